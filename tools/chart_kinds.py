"""Build a deck with one slide per chart kind and feature, for comparing chart renderers.

    python tools/chart_kinds.py OUT.pptx [--libreoffice]

Each slide has a title naming what it shows and one chart in the same box
(CHART_BOX), or a few small charts where the point is a variation (legend
positions). python-pptx's chart API builds what it can; the rest is written
into the chart part's XML the way PowerPoint writes it: a bar + line combination
on a secondary value axis, pie-of-pie, 3-D kinds, logarithmic axes,
c:style palettes, gradient fills, explicit number formats.

The deck's theme has accent6 white: the c:style 8 slide (shades of accent6) and
the six-series slide show how a renderer copes with a white accent. Pies and
doughnuts elsewhere keep to five slices so they never reach accent6.

--libreoffice also writes OUT-libreoffice.pptx: the same deck opened and saved
by LibreOffice Impress, to see how another producer writes the same charts.
"""

from __future__ import annotations

import argparse
import copy
import datetime as dt
import io
import re
import sys
import zipfile
from pathlib import Path

from lxml import etree
from pptx import Presentation
from pptx.chart.data import BubbleChartData, CategoryChartData, XyChartData
from pptx.dml.color import RGBColor
from pptx.enum.chart import XL_CHART_TYPE as T
from pptx.enum.chart import XL_LABEL_POSITION, XL_LEGEND_POSITION, XL_TICK_LABEL_POSITION
from pptx.oxml.ns import qn
from pptx.util import Emu, Inches, Pt

CHART_BOX = (Inches(0.5), Inches(1.3), Inches(9.0), Inches(5.9))
C_NS = "http://schemas.openxmlformats.org/drawingml/2006/chart"
A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"

REGIONS = ["North", "South", "East", "West"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]


def _el(xml: str) -> etree._Element:
    """A chart-namespace fragment (prefixes c and a bound) as an element."""
    return etree.fromstring(f'<root xmlns:c="{C_NS}" xmlns:a="{A_NS}">{xml}</root>')[0]


def _cat_data(series: dict[str, list[float | None]], categories: list[object] | None = None,
              number_format: str | None = None) -> CategoryChartData:
    data = CategoryChartData(number_format=number_format) if number_format else CategoryChartData()
    data.categories = categories if categories is not None else REGIONS
    for name, values in series.items():
        data.add_series(name, values)
    return data


THREE = {"2023": [120, 95, 143.5, 80], "2024": [134, 101, 128, 97.25], "2025": [150, 88, 160, 110]}


class Deck:
    """The deck being built: one method call per slide, `kinds` lists (slide number, key, description)."""

    def __init__(self) -> None:
        self.prs = Presentation()
        self.kinds: list[tuple[int, str, str]] = []

    def slide(self, key: str, title: str):
        slide = self.prs.slides.add_slide(self.prs.slide_layouts[5])  # title only
        slide.shapes.title.text = title
        slide.shapes.title.text_frame.paragraphs[0].runs[0].font.size = Pt(24)
        self.kinds.append((len(self.prs.slides), key, title))
        return slide

    def chart(self, key: str, title: str, kind, data, box=CHART_BOX, slide=None):
        slide = slide if slide is not None else self.slide(key, title)
        return slide.shapes.add_chart(kind, *box, data).chart

    def save(self, path: Path) -> None:
        self.prs.save(path)
        _white_accent6(path)


def _space(chart) -> etree._Element:
    return chart._chartSpace


def _plot_area(chart) -> etree._Element:
    return _space(chart).find(f".//{{{C_NS}}}plotArea")


def _legend(chart, pos: str = "r", overlay: bool = False) -> None:
    # PowerPoint writes the position out; python-pptx leaves the default "r" implicit.
    chart.has_legend = True
    chart.legend.include_in_layout = overlay
    chart.legend.position = XL_LEGEND_POSITION.BOTTOM  # makes c:legendPos
    chart.legend._element.find(qn("c:legendPos")).set("val", pos)


def _title(chart, text: str) -> None:
    chart.has_title = True
    chart.chart_title.text_frame.text = text


def _set_style(chart, style: int) -> None:
    # c:style sits after c:roundedCorners (or c:date1904/c:lang) and before c:clrMapOvr/c:chart.
    space = _space(chart)
    for old in space.findall(qn("c:style")):
        space.remove(old)
    space.find(qn("c:chart")).addprevious(_el(f'<c:style val="{style}"/>'))


def _solid(fill_owner, rgb: str) -> None:
    fill_owner.fill.solid()
    fill_owner.fill.fore_color.rgb = RGBColor.from_string(rgb)


def _scaling(axis_el: etree._Element, log_base: float | None = None, orientation: str | None = None) -> None:
    scaling = axis_el.find(qn("c:scaling"))
    if log_base is not None:
        scaling.insert(0, _el(f'<c:logBase val="{log_base:g}"/>'))
    if orientation is not None:
        scaling.find(qn("c:orientation")).set("val", orientation)


# --- column and bar ------------------------------------------------------------------------------

def columns_and_bars(d: Deck) -> None:
    for key, title, kind in [
        ("column-clustered", "Columns, clustered", T.COLUMN_CLUSTERED),
        ("column-stacked", "Columns, stacked", T.COLUMN_STACKED),
        ("column-stacked-100", "Columns, 100 % stacked", T.COLUMN_STACKED_100),
        ("bar-clustered", "Bars, clustered", T.BAR_CLUSTERED),
        ("bar-stacked", "Bars, stacked", T.BAR_STACKED),
        ("bar-stacked-100", "Bars, 100 % stacked", T.BAR_STACKED_100),
    ]:
        chart = d.chart(key, title, kind, _cat_data(THREE))
        _legend(chart, "b")
    chart = d.chart("column-gap-overlap", "Columns, gap width 20 and overlap 40", T.COLUMN_CLUSTERED,
                    _cat_data(THREE))
    chart.plots[0].gap_width = 20
    chart.plots[0].overlap = 40
    _legend(chart, "r")
    chart = d.chart("bar-overlap-negative", "Bars, gap width 300, overlap -30 (a gap between series)",
                    T.BAR_CLUSTERED, _cat_data(THREE))
    chart.plots[0].gap_width = 300
    chart.plots[0].overlap = -30


# --- line and area -------------------------------------------------------------------------------

def lines_and_areas(d: Deck) -> None:
    two = {"Margin": [4.5, 3.2, -0.5, 2.0, 6.25, 7.5], "Cash flow": [2.0, -0.75, 0.5, 1.5, 3.0, 5.0]}
    pos = {"Margin": [4.5, 3.2, 0.5, 2.0, 6.25, 7.5], "Cash flow": [2.0, 0.75, 0.5, 1.5, 3.0, 5.0]}
    chart = d.chart("line", "Lines, no markers", T.LINE, _cat_data(two, MONTHS))
    _legend(chart, "b")
    chart = d.chart("line-markers", "Lines with markers", T.LINE_MARKERS, _cat_data(two, MONTHS))
    _legend(chart, "b")
    chart = d.chart("line-stacked", "Lines, stacked, with markers", T.LINE_MARKERS_STACKED, _cat_data(pos, MONTHS))
    _legend(chart, "b")
    chart = d.chart("line-smooth", "Lines, smoothed, with markers", T.LINE_MARKERS, _cat_data(two, MONTHS))
    for s in chart.plots[0].series:
        s.smooth = True
    _legend(chart, "b")
    for key, title, kind in [("area", "Area", T.AREA), ("area-stacked", "Area, stacked", T.AREA_STACKED),
                             ("area-stacked-100", "Area, 100 % stacked", T.AREA_STACKED_100)]:
        chart = d.chart(key, title, kind, _cat_data(pos, MONTHS))
        _legend(chart, "b")


# --- pie family ----------------------------------------------------------------------------------

def pies(d: Deck) -> None:
    costs = {"Costs": [42, 30, 12, 10, 6]}
    cats = ["Rent", "Staff", "Travel", "Tools", "Other"]
    chart = d.chart("pie", "Pie with value labels", T.PIE, _cat_data(costs, cats))
    _legend(chart, "r")
    chart.plots[0].has_data_labels = True
    chart.plots[0].data_labels.show_value = True
    chart = d.chart("pie-exploded", "Pie, exploded", T.PIE_EXPLODED, _cat_data(costs, cats))
    _legend(chart, "r")
    chart = d.chart("pie-point-explosion", "Pie, one slice pulled out, per-point colours", T.PIE,
                    _cat_data(costs, cats))
    pts = chart.plots[0].series[0].points
    pts[1].format.fill.solid()
    pts[1].format.fill.fore_color.rgb = RGBColor.from_string("E4572E")
    # In a c:dPt, c:explosion comes right before c:spPr.
    dpt = chart.plots[0].series[0]._element.find(qn("c:dPt"))
    dpt.find(qn("c:spPr")).addprevious(_el('<c:explosion val="25"/>'))
    _legend(chart, "r")
    chart = d.chart("doughnut", "Doughnut", T.DOUGHNUT, _cat_data(costs, cats))
    _legend(chart, "r")
    chart = d.chart("doughnut-two-rings", "Doughnut, two series as rings, hole 30 %", T.DOUGHNUT,
                    _cat_data({"2024": [42, 30, 12, 10, 6], "2025": [38, 33, 9, 14, 6]}, cats))
    _plot_area(chart).find(f"{{{C_NS}}}doughnutChart/{{{C_NS}}}holeSize").set("val", "30")
    _legend(chart, "r")
    # Pie-of-pie: python-pptx has no writer for it, so a pie's element becomes
    # c:ofPieChart, written as PowerPoint writes it (last two points in the second pie).
    chart = d.chart("pie-of-pie", "Pie of pie (ofPieChart, second pie with the last 2 points)", T.PIE,
                    _cat_data({"Costs": [42, 30, 12, 10, 6, 4]}, cats + ["Fees"]))
    pie = _plot_area(chart).find(qn("c:pieChart"))
    pie.tag = qn("c:ofPieChart")
    for child in pie.findall(qn("c:firstSliceAng")):
        pie.remove(child)
    pie.insert(0, _el('<c:ofPieType val="pie"/>'))
    pie.append(_el('<c:gapWidth val="100"/>'))
    pie.append(_el('<c:splitType val="pos"/>'))
    pie.append(_el('<c:splitPos val="2"/>'))
    pie.append(_el('<c:secondPieSize val="75"/>'))
    pie.append(_el("<c:serLines><c:spPr><a:ln><a:solidFill><a:srgbClr val=\"7F7F7F\"/></a:solidFill>"
                   "</a:ln></c:spPr></c:serLines>"))
    # varyColors must come after ofPieType
    vary = pie.find(qn("c:varyColors"))
    pie.remove(vary)
    pie.insert(1, vary)
    _legend(chart, "r")


# --- scatter, bubble, radar ----------------------------------------------------------------------

def scatter_bubble_radar(d: Deck) -> None:
    def xy():
        data = XyChartData()
        a = data.add_series("Plant A")
        for x, y in [(1, 2.5), (2, 3.9), (3.5, 3.1), (5, 6.2), (6.5, 5.4), (8, 7.7)]:
            a.add_data_point(x, y)
        b = data.add_series("Plant B")
        for x, y in [(0.5, 1.0), (2.5, 1.6), (4, 2.9), (6, 2.2), (7.5, 4.4)]:
            b.add_data_point(x, y)
        return data

    for key, title, kind in [("scatter", "Scatter, markers only", T.XY_SCATTER),
                             ("scatter-lines", "Scatter with straight lines and markers", T.XY_SCATTER_LINES),
                             ("scatter-smooth", "Scatter with smooth lines, no markers",
                              T.XY_SCATTER_SMOOTH_NO_MARKERS)]:
        chart = d.chart(key, title, kind, xy())
        _legend(chart, "b")
    data = BubbleChartData()
    s = data.add_series("Markets")
    for x, y, size in [(1, 3, 10), (2.5, 5, 25), (4, 2, 5), (5.5, 6.5, 40), (7, 4, 15)]:
        s.add_data_point(x, y, size)
    s = data.add_series("Entrants")
    for x, y, size in [(1.5, 6, 8), (3.5, 4, 18), (6, 1.5, 30)]:
        s.add_data_point(x, y, size)
    chart = d.chart("bubble", "Bubbles (size by area)", T.BUBBLE, data)
    _legend(chart, "b")
    skills = ["Speed", "Range", "Cost", "Comfort", "Safety", "Style"]
    radar = {"Model A": [4, 3, 5, 2, 4, 3], "Model B": [3, 5, 2, 4, 3, 5]}
    for key, title, kind in [("radar", "Radar", T.RADAR), ("radar-markers", "Radar with markers", T.RADAR_MARKERS),
                             ("radar-filled", "Radar, filled", T.RADAR_FILLED)]:
        chart = d.chart(key, title, kind, _cat_data(radar, skills))
        _legend(chart, "r")


# --- combination and 3-D -------------------------------------------------------------------------

def combo(d: Deck) -> None:
    """Columns on the primary axis and a line on a secondary value axis at the right."""
    chart = d.chart("combo-secondary-axis", "Columns and a line on a secondary value axis", T.COLUMN_CLUSTERED,
                    _cat_data({"Revenue": [120, 135, 150, 170], "Costs": [100, 110, 118, 126]}))
    plot = _plot_area(chart)
    bar = plot.find(qn("c:barChart"))
    ser = copy.deepcopy(bar.findall(qn("c:ser"))[-1])
    ser.find(qn("c:idx")).set("val", "2")
    ser.find(qn("c:order")).set("val", "2")
    ser.find(f"{qn('c:tx')}//{qn('c:v')}").text = "Margin %"
    ser.find(f"{qn('c:tx')}//{qn('c:f')}").text = "Sheet1!$D$1"
    for pt, v in zip(ser.find(qn("c:val")).iter(qn("c:pt")), [16.7, 18.5, 21.3, 25.9]):
        pt.find(qn("c:v")).text = str(v)
    ser.find(f"{qn('c:val')}//{qn('c:f')}").text = "Sheet1!$D$2:$D$5"
    for tag in ("c:invertIfNegative",):
        for el in ser.findall(qn(tag)):
            ser.remove(el)
    ser.find(qn("c:tx")).addnext(_el('<c:marker><c:symbol val="circle"/><c:size val="7"/></c:marker>'))
    ser.find(qn("c:tx")).addnext(_el('<c:spPr><a:ln w="28575" cap="rnd"><a:solidFill><a:schemeClr val="accent2"/>'
                                     '</a:solidFill><a:round/></a:ln></c:spPr>'))
    ser.append(_el('<c:smooth val="0"/>'))
    line = _el('<c:lineChart><c:grouping val="standard"/><c:varyColors val="0"/></c:lineChart>')
    line.append(ser)
    line.append(_el('<c:marker val="1"/>'))
    line.append(_el('<c:axId val="50000001"/>'))
    line.append(_el('<c:axId val="50000002"/>'))
    bar.addnext(line)
    # The line's own axes: a hidden category axis and a value axis at the right,
    # crossing the category axis at its maximum; written after the primary axes.
    last_ax = plot.findall(qn("c:valAx"))[-1]
    cat_id = bar.findall(qn("c:axId"))[0].get("val")
    last_ax.addnext(_el(
        '<c:valAx><c:axId val="50000002"/><c:scaling><c:orientation val="minMax"/></c:scaling>'
        '<c:delete val="0"/><c:axPos val="r"/><c:numFmt formatCode="0&quot;%&quot;" sourceLinked="0"/>'
        '<c:majorTickMark val="out"/><c:minorTickMark val="none"/><c:tickLblPos val="nextTo"/>'
        '<c:crossAx val="50000001"/><c:crosses val="max"/><c:crossBetween val="between"/></c:valAx>'))
    last_ax.addnext(_el(
        '<c:catAx><c:axId val="50000001"/><c:scaling><c:orientation val="minMax"/></c:scaling>'
        '<c:delete val="1"/><c:axPos val="b"/><c:majorTickMark val="out"/><c:minorTickMark val="none"/>'
        '<c:tickLblPos val="nextTo"/><c:crossAx val="50000002"/><c:crosses val="autoZero"/>'
        '<c:auto val="1"/><c:lblAlgn val="ctr"/><c:lblOffset val="100"/><c:noMultiLvlLbl val="0"/></c:catAx>'))
    assert cat_id
    _legend(chart, "b")


def _to_3d(chart, tag: str, *, shape: bool = False, ser_axis: bool = False, gap_depth: bool = False) -> None:
    """Turn the plot's one chart-type element into its 3-D form, with c:view3D and walls as PowerPoint writes."""
    space = _space(chart)
    chart_el = space.find(qn("c:chart"))
    plot = _plot_area(chart)
    kind = next(ch for ch in plot if ch.tag.endswith("Chart"))
    kind.tag = qn(tag)
    chart_el.find(qn("c:autoTitleDeleted")).addnext(_el(
        '<c:view3D><c:rotX val="15"/><c:rotY val="20"/><c:depthPercent val="100"/>'
        '<c:rAngAx val="1"/></c:view3D>'))
    if tag != "c:pie3DChart":
        view = chart_el.find(qn("c:view3D"))
        for wall in ("c:backWall", "c:sideWall", "c:floor"):  # each put right after view3D
            view.addnext(_el(f'<{wall}><c:thickness val="0"/></{wall}>'))
    else:
        chart_el.find(f"{qn('c:view3D')}/{qn('c:rAngAx')}").set("val", "0")
        chart_el.find(f"{qn('c:view3D')}/{qn('c:rotX')}").set("val", "30")
        chart_el.find(f"{qn('c:view3D')}/{qn('c:rotY')}").set("val", "0")
        for child in kind.findall(qn("c:firstSliceAng")):
            kind.remove(child)
    ax_ids = kind.findall(qn("c:axId"))
    if gap_depth:
        (ax_ids[0] if ax_ids else kind[-1]).addprevious(_el('<c:gapDepth val="150"/>'))
    if shape:
        ax_ids[0].addprevious(_el('<c:shape val="box"/>'))
    if ser_axis:
        ax_ids[-1].addnext(_el('<c:axId val="50000003"/>'))
        plot.findall(qn("c:valAx"))[-1].addnext(_el(
            '<c:serAx><c:axId val="50000003"/><c:scaling><c:orientation val="minMax"/></c:scaling>'
            '<c:delete val="1"/><c:axPos val="b"/><c:majorTickMark val="out"/><c:minorTickMark val="none"/>'
            f'<c:tickLblPos val="nextTo"/><c:crossAx val="{ax_ids[1].get("val")}"/>'
            '<c:crosses val="autoZero"/></c:serAx>'))


def three_d(d: Deck) -> None:
    chart = d.chart("3d-column-clustered", "3-D clustered columns (bar3DChart)", T.COLUMN_CLUSTERED, _cat_data(THREE))
    _to_3d(chart, "c:bar3DChart", shape=True, gap_depth=False)
    _legend(chart, "b")
    chart = d.chart("3d-column", "3-D columns with a series axis (bar3DChart, standard)", T.COLUMN_CLUSTERED,
                    _cat_data(THREE))
    _plot_area(chart).find(f"{qn('c:barChart')}/{qn('c:grouping')}").set("val", "standard")
    _to_3d(chart, "c:bar3DChart", shape=True, ser_axis=True, gap_depth=True)
    _legend(chart, "b")
    chart = d.chart("3d-pie", "3-D pie (pie3DChart)", T.PIE, _cat_data({"Costs": [42, 30, 12, 10, 6]},
                    ["Rent", "Staff", "Travel", "Tools", "Other"]))
    _to_3d(chart, "c:pie3DChart")
    _legend(chart, "r")
    chart = d.chart("3d-line", "3-D line (line3DChart)", T.LINE,
                    _cat_data({"Margin": [4.5, 3.2, 0.5, 2.0, 6.25, 7.5], "Cash flow": [2.0, 0.75, 0.5, 1.5, 3.0, 5.0]},
                              MONTHS))
    line = _plot_area(chart).find(qn("c:lineChart"))
    for child in line.findall(qn("c:marker")):
        line.remove(child)
    _to_3d(chart, "c:line3DChart", ser_axis=True, gap_depth=True)
    _legend(chart, "b")
    chart = d.chart("3d-area", "3-D area, stacked (area3DChart)", T.AREA_STACKED,
                    _cat_data({"Margin": [4.5, 3.2, 0.5, 2.0, 6.25, 7.5], "Cash flow": [2.0, 0.75, 0.5, 1.5, 3.0, 5.0]},
                              MONTHS))
    _to_3d(chart, "c:area3DChart", gap_depth=True)
    _legend(chart, "b")


# --- data ----------------------------------------------------------------------------------------

def data_features(d: Deck) -> None:
    chart = d.chart("missing-points", "Missing points: no c:pt for Feb and Apr (gaps, never a shift)", T.LINE_MARKERS,
                    _cat_data({"Visits": [12, None, 15, None, 19, 21], "Orders": [5, 6, None, 8, 9, 11]}, MONTHS))
    _legend(chart, "b")
    chart = d.chart("missing-points-columns", "Missing column values (idx 1 and 3 absent)", T.COLUMN_CLUSTERED,
                    _cat_data({"2024": [134, None, 128, None], "2025": [150, 88, None, 110]}))
    _legend(chart, "b")
    for s in chart.plots[0].series:
        s.data_labels.show_value = True
    chart = d.chart("number-formats", "Number formats: percentages from the cache's formatCode, labels source-linked", T.COLUMN_CLUSTERED,
                    _cat_data({"Share": [0.125, 0.3, 0.2575, 0.3175]}, number_format="0.0%"))
    chart.plots[0].has_data_labels = True
    chart.plots[0].data_labels.number_format_is_linked = True
    chart.plots[0].data_labels.show_value = True
    chart = d.chart("number-format-axis", "Number formats: axis \"$#,##0\" and labels \"#,##0.00\" not linked",
                    T.COLUMN_CLUSTERED, _cat_data({"Revenue": [1250000, 980000, 1432500, 801000]}))
    chart.value_axis.tick_labels.number_format = '"$"#,##0'
    chart.value_axis.tick_labels.number_format_is_linked = False
    chart.plots[0].has_data_labels = True
    chart.plots[0].data_labels.number_format = "#,##0.00"
    chart.plots[0].data_labels.number_format_is_linked = False
    chart.plots[0].data_labels.show_value = True
    dates = [dt.date(2025, 1, 1) + dt.timedelta(days=30 * i) for i in range(8)]
    chart = d.chart("date-axis", "A date axis (c:dateAx, days, \"mmm yy\")", T.LINE_MARKERS,
                    _cat_data({"Price": [10.2, 10.8, 10.1, 11.5, 12.0, 11.7, 12.9, 13.4]}, dates, "0.0"))
    axis = _plot_area(chart).find(qn("c:dateAx"))
    if axis is not None:
        axis.find(qn("c:numFmt")).set("formatCode", "mmm yy")
        axis.find(qn("c:numFmt")).set("sourceLinked", "0")
    months = [dt.date(2024, m, 1) for m in (1, 2, 3, 6, 7, 8, 12)] + [dt.date(2025, 2, 1)]
    chart = d.chart("date-axis-months", "A date axis in months: columns at their months, empty months left free, "
                    "a label every 2 months", T.COLUMN_CLUSTERED,
                    _cat_data({"Orders": [42, 48, 51, 39, 57, 60, 66, 58]}, months, "0"))
    axis = _plot_area(chart).find(qn("c:dateAx"))
    if axis is not None:
        axis.find(qn("c:numFmt")).set("formatCode", "mmm yyyy")
        axis.find(qn("c:numFmt")).set("sourceLinked", "0")
        axis.find(qn("c:baseTimeUnit")).set("val", "months") if axis.find(qn("c:baseTimeUnit")) is not None else \
            axis.find(qn("c:lblOffset")).addnext(_el('<c:baseTimeUnit val="months"/>'))
        axis.find(qn("c:baseTimeUnit")).addnext(_el('<c:majorUnit val="2"/>'))
        axis.find(qn("c:majorUnit")).addnext(_el('<c:majorTimeUnit val="months"/>'))


def _analysis(series_el, xml: str) -> None:
    """Trendline or error-bar XML put where CT_LineSer / CT_BarSer / CT_ScatterSer order them."""
    el = _el(xml)
    after = [qn(f"c:{t}") for t in ("tx", "spPr", "marker", "dPt", "dLbls", "trendline", "errBars")]
    before = [child for child in series_el if child.tag in after]
    if el.tag == qn("c:trendline"):
        before = [c for c in before if c.tag != qn("c:errBars")]
    if before:
        before[-1].addnext(el)
    else:
        series_el.insert(0, el)


def analysis(d: Deck) -> None:
    chart = d.chart("trendlines-error-bars", "Trendlines (linear, moving average) and error bars (fixed, custom)",
                    T.LINE_MARKERS, _cat_data({"Visits": [12, 15, 11, 18, 21, 19], "Orders": [5, 9, 6, 10, 8, 12]},
                                              MONTHS))
    visits, orders = chart.plots[0].series
    _analysis(visits._element, '<c:trendline><c:trendlineType val="linear"/><c:forward val="1"/></c:trendline>')
    _analysis(visits._element, '<c:errBars><c:errDir val="y"/><c:errBarType val="both"/><c:errValType val="fixedVal"/>'
                               '<c:noEndCap val="0"/><c:val val="2"/></c:errBars>')
    _analysis(orders._element, '<c:trendline><c:spPr><a:ln w="19050"><a:solidFill><a:srgbClr val="C00000"/>'
                               '</a:solidFill><a:prstDash val="dash"/></a:ln></c:spPr><c:trendlineType val="movingAvg"/>'
                               '<c:period val="2"/></c:trendline>')
    _analysis(orders._element, '<c:errBars><c:errBarType val="plus"/><c:errValType val="cust"/><c:noEndCap val="0"/>'
                               '<c:plus><c:numLit><c:ptCount val="6"/><c:pt idx="0"><c:v>1</c:v></c:pt>'
                               '<c:pt idx="1"><c:v>2</c:v></c:pt><c:pt idx="2"><c:v>1</c:v></c:pt>'
                               '<c:pt idx="3"><c:v>3</c:v></c:pt><c:pt idx="4"><c:v>1</c:v></c:pt>'
                               '<c:pt idx="5"><c:v>2</c:v></c:pt></c:numLit></c:plus></c:errBars>')
    _legend(chart, "b")
    data = XyChartData()
    s = data.add_series("Yield")
    for x, y in ((1, 2.1), (2, 3.9), (3, 7.2), (4, 12.5), (5, 19.0), (6, 28.4), (7, 38.0)):
        s.add_data_point(x, y)
    chart = d.chart("trendlines-scatter", "Scatter: polynomial and exponential trendlines, percentage error bars "
                    "in x and y", T.XY_SCATTER, data)
    ser = chart.plots[0].series[0]._element
    _analysis(ser, '<c:trendline><c:trendlineType val="poly"/><c:order val="2"/></c:trendline>')
    _analysis(ser, '<c:trendline><c:spPr><a:ln w="12700"><a:solidFill><a:srgbClr val="70AD47"/></a:solidFill>'
                   '</a:ln></c:spPr><c:trendlineType val="exp"/></c:trendline>')
    for direction in ("x", "y"):
        _analysis(ser, f'<c:errBars><c:errDir val="{direction}"/><c:errBarType val="both"/>'
                       '<c:errValType val="percentage"/><c:noEndCap val="0"/><c:val val="10"/></c:errBars>')


# --- axes ----------------------------------------------------------------------------------------

def axes(d: Deck) -> None:
    chart = d.chart("axis-min-max-unit", "Value axis 50 to 175, major unit 25, minor gridlines",
                    T.COLUMN_CLUSTERED, _cat_data(THREE))
    va = chart.value_axis
    va.minimum_scale, va.maximum_scale, va.major_unit = 50, 175, 25
    va.has_minor_gridlines = True
    _legend(chart, "b")
    chart = d.chart("axis-negative-crossing", "Negative values, category axis crossing at -20", T.COLUMN_CLUSTERED,
                    _cat_data({"Result": [35, -42, 18, -7], "Plan": [20, -10, 25, 5]}))
    chart.value_axis.crosses_at = -20
    _legend(chart, "b")
    chart = d.chart("axis-all-negative", "All values negative (auto range below zero), labels low",
                    T.COLUMN_CLUSTERED, _cat_data({"Loss": [-35, -42, -18, -7]}))
    chart.category_axis.tick_label_position = XL_TICK_LABEL_POSITION.LOW
    chart = d.chart("axis-reversed", "Reversed axes: categories right to left, values top down",
                    T.COLUMN_CLUSTERED, _cat_data(THREE))
    chart.category_axis.reverse_order = True
    chart.value_axis.reverse_order = True
    _legend(chart, "b")
    chart = d.chart("axis-log", "Logarithmic value axis (base 10)", T.LINE_MARKERS,
                    _cat_data({"Users": [12, 150, 1900, 23000, 410000, 5200000]}, MONTHS))
    _scaling(_plot_area(chart).find(qn("c:valAx")), log_base=10)
    chart = d.chart("axis-titles", "Axis titles and major gridlines on both axes", T.LINE_MARKERS,
                    _cat_data({"Temperature": [3.5, 5.0, 9.25, 13.0, 17.5, 21.0]}, MONTHS))
    chart.value_axis.has_title = True
    chart.value_axis.axis_title.text_frame.text = "Degrees Celsius"
    chart.category_axis.has_title = True
    chart.category_axis.axis_title.text_frame.text = "Month of 2025"
    chart.category_axis.has_major_gridlines = True
    chart = d.chart("axis-crowded", "40 crowded category labels", T.COLUMN_CLUSTERED,
                    _cat_data({"Sales": [((i * 37) % 23) + 5 for i in range(40)]},
                              [f"Store {i + 1:02d} Main Street" for i in range(40)]))
    chart = d.chart("bar-long-labels", "Bars with long category names", T.BAR_CLUSTERED,
                    _cat_data({"Score": [7.5, 6.25, 8.0, 5.5]},
                              ["Customer satisfaction after first contact", "Average handling time (normalised)",
                               "Resolution on first call", "Escalations per thousand tickets"]))


# --- titles, legends, labels ---------------------------------------------------------------------

def titles_legends_labels(d: Deck) -> None:
    chart = d.chart("title-auto", "One series, no c:title, autoTitleDeleted absent (automatic title)",
                    T.COLUMN_CLUSTERED, _cat_data({"Units sold": [12, 15, 9, 17]}))
    space_chart = _space(chart).find(qn("c:chart"))
    for el in space_chart.findall(qn("c:title")) + space_chart.findall(qn("c:autoTitleDeleted")):
        space_chart.remove(el)
    chart = d.chart("title-long", "A long chart title that wraps", T.COLUMN_CLUSTERED, _cat_data(THREE))
    _title(chart, "Revenue by region for the financial years 2023, 2024 and 2025, before one-off items "
                  "and currency effects, in thousands of euros")
    _legend(chart, "r")
    # Legends at every position: five small charts on one slide.
    slide = d.slide("legend-positions", "Legends: top, bottom, left, right, top right")
    w, h = Inches(3.0), Inches(2.7)
    for i, pos in enumerate(["t", "b", "l", "r", "tr"]):
        box = (Inches(0.3) + (i % 3) * Inches(3.15), Inches(1.3) + (i // 3) * Inches(2.95), w, h)
        chart = d.chart("", "", T.COLUMN_CLUSTERED, _cat_data({"A": [3, 5, 4], "B": [4, 2, 5]}, ["x", "y", "z"]),
                        box=box, slide=slide)
        _legend(chart, pos)
        _title(chart, f'legendPos "{pos}"')
    chart = d.chart("legend-overlay", "Legend at the right, overlaying the plot", T.COLUMN_CLUSTERED, _cat_data(THREE))
    _legend(chart, "r", overlay=True)
    chart = d.chart("data-labels", "Data labels from the plot: values at the outside end",
                    T.COLUMN_CLUSTERED, _cat_data({"2024": [134, 101, 128, 97.25], "2025": [150, 88, 160, 110]}))
    plot = chart.plots[0]
    plot.has_data_labels = True
    plot.data_labels.show_value = True
    plot.data_labels.position = XL_LABEL_POSITION.OUTSIDE_END
    _legend(chart, "b")
    chart = d.chart("data-labels-pie", "Pie labels: category and percentage, best fit", T.PIE,
                    _cat_data({"Costs": [42, 30, 12, 10, 6]}, ["Rent", "Staff", "Travel", "Tools", "Other"]))
    plot = chart.plots[0]
    plot.has_data_labels = True
    plot.data_labels.show_percentage = True
    plot.data_labels.show_category_name = True
    plot.data_labels.show_value = False
    plot.data_labels.number_format = "0%"
    plot.data_labels.number_format_is_linked = False
    plot.data_labels.position = XL_LABEL_POSITION.BEST_FIT


# --- colours and fills ---------------------------------------------------------------------------

def colours(d: Deck) -> None:
    six = {f"S{i}": [3 + i, 5 + (i % 3), 4 + (i % 2) * 2] for i in range(1, 7)}
    for style, note in [(1, "greys"), (8, "shades of accent6, which this theme makes white"),
                        (42, "a coloured style with effects")]:
        chart = d.chart(f"style-{style}", f"c:style {style}: {note}", T.COLUMN_CLUSTERED,
                        _cat_data(six, ["p", "q", "r"]))
        _set_style(chart, style)
        _legend(chart, "r")
    chart = d.chart("six-series", "Six series: the sixth takes accent6 (white in this theme)", T.LINE_MARKERS,
                    _cat_data(six, ["p", "q", "r"]))
    _legend(chart, "r")
    chart = d.chart("vary-colors", "One series with varyColors: a colour per point", T.COLUMN_CLUSTERED,
                    _cat_data({"Units": [12, 15, 9, 17]}))
    chart.plots[0].vary_by_categories = True
    chart = d.chart("point-colours", "Per-point colours (c:dPt) and a series colour", T.COLUMN_CLUSTERED,
                    _cat_data({"2024": [134, 101, 128, 97.25], "2025": [150, 88, 160, 110]}))
    series = chart.plots[0].series
    _solid(series[0].format, "2E4057")
    for idx, rgb in ((1, "E4572E"), (3, "17BEBB")):
        _solid(series[1].points[idx].format, rgb)
    _legend(chart, "b")
    chart = d.chart("fills-outlines", "A gradient fill; no fill with a thick dashed outline", T.COLUMN_CLUSTERED,
                    _cat_data({"Gradient": [120, 95, 143.5, 80], "Outlined": [134, 101, 128, 97.25]}))
    s0, s1 = chart.plots[0].series
    sp = s0.format._element.get_or_add_spPr() if hasattr(s0.format._element, "get_or_add_spPr") else None
    if sp is None:
        s0.format.fill.solid()
        sp = s0._element.find(qn("c:spPr"))
    for child in list(sp):
        sp.remove(child)
    sp.append(_el('<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="1F4E79"/></a:gs>'
                  '<a:gs pos="100000"><a:srgbClr val="9DC3E6"/></a:gs></a:gsLst>'
                  '<a:lin ang="5400000" scaled="0"/></a:gradFill>'))
    s1.format.fill.background()
    s1.format.line.color.rgb = RGBColor.from_string("C00000")
    s1.format.line.width = Pt(2.5)
    ln = s1._element.find(qn("c:spPr")).find(qn("a:ln"))
    ln.append(_el('<a:prstDash val="dash"/>'))
    _legend(chart, "b")
    chart = d.chart("gradient-radial", "Path gradients: a circle from the centre, a rectangle from a corner",
                    T.COLUMN_CLUSTERED, _cat_data({"Circle": [120, 95, 143.5, 80], "Rectangle": [134, 101, 128, 97.25]}))
    for ser, path, focus in ((chart.plots[0].series[0], "circle", 'l="50000" t="50000" r="50000" b="50000"'),
                             (chart.plots[0].series[1], "rect", 'l="0" t="0" r="100000" b="100000"')):
        ser.format.fill.solid()
        sp = ser._element.find(qn("c:spPr"))
        for child in list(sp):
            sp.remove(child)
        sp.append(_el('<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="FFE699"/></a:gs>'
                      '<a:gs pos="100000"><a:srgbClr val="C55A11"/></a:gs></a:gsLst>'
                      f'<a:path path="{path}"><a:fillToRect {focus}/></a:path></a:gradFill>'))
    _legend(chart, "b")
    chart = d.chart("plot-area-fill", "Chart and plot area fills, rounded corners off", T.LINE_MARKERS,
                    _cat_data({"Margin": [4.5, 3.2, 0.5, 2.0, 6.25, 7.5]}, MONTHS))
    space = _space(chart)
    space.find(qn("c:chart")).addnext(_el(
        '<c:spPr><a:solidFill><a:srgbClr val="FFF2CC"/></a:solidFill><a:ln><a:solidFill>'
        '<a:srgbClr val="BF9000"/></a:solidFill></a:ln></c:spPr>'))
    plot = _plot_area(chart)
    plot.append(_el('<c:spPr><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill></c:spPr>'))


def _white_accent6(path: Path) -> None:
    """Rewrite the saved deck so its theme's accent6 is white (FFFFFF)."""
    with zipfile.ZipFile(path) as z:
        items = [(info, z.read(info.filename)) for info in z.infolist()]
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in items:
            if re.fullmatch(r"ppt/theme/theme\d+\.xml", info.filename):
                root = etree.fromstring(data)
                for acc in root.iter(f"{{{A_NS}}}accent6"):
                    for child in list(acc):
                        acc.remove(child)
                    etree.SubElement(acc, f"{{{A_NS}}}srgbClr", val="FFFFFF")
                data = etree.tostring(root, xml_declaration=True, encoding="UTF-8", standalone=True)
            z.writestr(info, data)
    path.write_bytes(buf.getvalue())


BUILDERS = [columns_and_bars, lines_and_areas, pies, scatter_bubble_radar, combo, three_d, data_features, analysis,
            axes,
            titles_legends_labels, colours]


def build(path: str | Path) -> list[tuple[int, str, str]]:
    """Write the deck to `path`; the list of (slide number, key, title) it holds."""
    d = Deck()
    for builder in BUILDERS:
        builder(d)
    d.save(Path(path))
    return d.kinds


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("out", metavar="OUT.pptx")
    p.add_argument("--libreoffice", action="store_true", help="also write OUT-libreoffice.pptx, re-saved by LibreOffice")
    args = p.parse_args(argv)
    out = Path(args.out)
    kinds = build(out)
    for number, key, title in kinds:
        print(f"{number:3d}  {key:28s} {title}")
    if args.libreoffice:
        sys.path.insert(0, str(Path(__file__).resolve().parent))
        import reference

        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            made = reference.libreoffice_convert(out, "pptx", tmp)
            target = out.with_name(f"{out.stem}-libreoffice.pptx")
            made.replace(target)
        print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
