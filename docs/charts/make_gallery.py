"""Build docs/charts/gallery.pptx, the deck whose charts the README's gallery shows.

Run from the repository root:

    python docs/charts/make_gallery.py
    tessaly charts docs/charts/gallery.pptx docs/charts
"""

from pathlib import Path

from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.dml.color import RGBColor
from pptx.enum.chart import XL_CHART_TYPE, XL_LEGEND_POSITION
from pptx.oxml.ns import qn
from pptx.util import Inches, Pt

HERE = Path(__file__).resolve().parent

X, Y, CX, CY = Inches(0.5), Inches(1.0), Inches(9.0), Inches(6.0)


def _slide(prs, title):
    slide = prs.slides.add_slide(prs.slide_layouts[5])  # title only
    slide.shapes.title.text = title
    return slide


def _add(slide, kind, data):
    return slide.shapes.add_chart(kind, X, Y, CX, CY, data).chart


def _legend_right(chart):
    """A legend at the right, its position written out as PowerPoint writes it.

    python-pptx leaves the schema default "r" implicit (<c:legendPos/>); the
    renderer reads a position without a value as "no legend".
    """
    chart.has_legend = True
    chart.legend.position = XL_LEGEND_POSITION.RIGHT
    chart.legend.include_in_layout = False
    chart.legend._element.find(qn("c:legendPos")).set("val", "r")


def columns(prs):
    """Clustered columns with a title, the legend at the right and value labels."""
    data = CategoryChartData()
    data.categories = ["North", "South", "East", "West"]
    data.add_series("2023", (120, 95, 143.5, 80))
    data.add_series("2024", (134, 101, 128, 97.25))
    data.add_series("2025", (150, 88, 160, 110))
    chart = _add(_slide(prs, "Clustered columns"), XL_CHART_TYPE.COLUMN_CLUSTERED, data)
    chart.has_title = True
    chart.chart_title.text_frame.text = "Sales by region"
    _legend_right(chart)
    # Value labels are read per series (c:ser/c:dLbls).
    for series in chart.plots[0].series:
        series.data_labels.show_value = True


def lines(prs):
    """A line chart with markers, the legend at the bottom and negative values."""
    data = CategoryChartData()
    data.categories = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]
    data.add_series("Margin", (4.5, 3.2, -0.5, 2.0, 6.25, 7.5))
    data.add_series("Cash flow", (2.0, -0.75, 0.5, 1.5, 3.0, 5.0))
    chart = _add(_slide(prs, "Lines with markers"), XL_CHART_TYPE.LINE_MARKERS, data)
    chart.has_title = True
    chart.chart_title.text_frame.text = "Monthly margin (%)"
    chart.has_legend = True
    chart.legend.position = XL_LEGEND_POSITION.BOTTOM
    chart.legend.include_in_layout = False
    series = chart.plots[0].series[0]
    series.data_labels.show_value = True


def pie(prs):
    """A pie with colours of its own on some points and value labels."""
    data = CategoryChartData()
    data.categories = ["Rent", "Staff", "Travel", "Tools", "Other"]
    data.add_series("Costs", (42, 30, 12, 10, 6))
    chart = _add(_slide(prs, "Pie"), XL_CHART_TYPE.PIE, data)
    chart.has_title = True
    chart.chart_title.text_frame.text = "Where the money goes"
    _legend_right(chart)
    plot = chart.plots[0]
    plot.series[0].data_labels.show_value = True
    plot.series[0].data_labels.font.color.rgb = RGBColor.from_string("FFFFFF")
    for idx, rgb in ((0, "2E4057"), (1, "E4572E"), (3, "17BEBB")):
        fill = plot.series[0].points[idx].format.fill
        fill.solid()
        fill.fore_color.rgb = RGBColor.from_string(rgb)


def text_colours(prs):
    """Text colours from the chart's own text properties (c:txPr)."""
    data = CategoryChartData()
    data.categories = ["Q1", "Q2", "Q3", "Q4"]
    data.add_series("Plan", (3.5, 4.0, 4.5, 5.0))
    data.add_series("Actual", (3.1, 4.4, 4.2, 5.6))
    chart = _add(_slide(prs, "Text colours from the chart"), XL_CHART_TYPE.COLUMN_CLUSTERED, data)
    chart.font.color.rgb = RGBColor.from_string("7A1F5C")  # c:chartSpace/c:txPr
    chart.font.size = Pt(12)
    chart.has_title = True
    chart.chart_title.text_frame.text = "Plan and actual"
    chart.has_legend = True
    chart.legend.position = XL_LEGEND_POSITION.BOTTOM
    chart.legend.include_in_layout = False
    chart.legend.font.color.rgb = RGBColor.from_string("1B6E3A")  # c:legend/c:txPr
    for series in chart.plots[0].series:
        series.data_labels.show_value = True
        series.data_labels.font.color.rgb = RGBColor.from_string("C05A00")  # c:ser/c:dLbls/c:txPr


def build(path):
    prs = Presentation()
    columns(prs)
    lines(prs)
    pie(prs)
    text_colours(prs)
    prs.save(path)
    return path


if __name__ == "__main__":
    print(build(HERE / "gallery.pptx"))
