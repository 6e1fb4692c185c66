"""Markdown of decks as other producers write them: chart caches with points left out,
scatter and bubble charts, shapes in columns and rows, slide furniture, hidden slides."""

import copy
from types import SimpleNamespace

import pytest
from pptx import Presentation
from pptx.chart.data import BubbleChartData, CategoryChartData, XyChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.enum.shapes import PP_PLACEHOLDER
from pptx.util import Emu

from conftest import add_textbox, blank_slide
from test_cli import run
from tessaly.cli.markdown import _reading_order, deck_markdown

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"


def md(prs, **kw):
    return deck_markdown(prs, {}, **kw)


def add_chart(slide, kind, data):
    return slide.shapes.add_chart(kind, Emu(0), Emu(0), Emu(4_000_000), Emu(3_000_000), data).chart


def drop_points(ref, *idxs):
    """Leave the points `idxs` out of the cache under `ref` (c:val, c:cat, c:yVal, ...), its
    ptCount unchanged, as producers do for empty cells."""
    for pt in list(ref.iter(C + "pt")):
        if int(pt.get("idx")) in idxs:
            pt.getparent().remove(pt)


def refs(chart, local):
    return list(chart._chartSpace.iter(C + local))


# --- charts ---------------------------------------------------------------------------


def test_points_left_out_of_a_cache_stay_in_their_own_row():
    prs = Presentation()
    data = CategoryChartData()
    data.categories = ["Q1", "Q2", "Q3", "Q4"]
    data.add_series("North", (1, 2, 3, 4))
    data.add_series("South", (5, 6, 7, 8))
    chart = add_chart(blank_slide(prs), XL_CHART_TYPE.COLUMN_CLUSTERED, data)
    north, south = refs(chart, "val")
    drop_points(north, 0, 2)
    drop_points(south, 3)
    # A literal category cache, its third label left out too.
    cat = refs(chart, "cat")[0]
    lit = (f'<c:strLit xmlns:c="{C[1:-1]}"><c:ptCount val="4"/><c:pt idx="0"><c:v>Q1</c:v></c:pt>'
           '<c:pt idx="1"><c:v>Q2</c:v></c:pt><c:pt idx="3"><c:v>Q4</c:v></c:pt></c:strLit>')
    from lxml import etree

    cat[:] = [etree.fromstring(lit)]
    assert md(prs) == ("## Slide 1\n\n*Chart: Chart 1 (barChart)*\n\n"
                       "| Category | North | South |\n|---|---|---|\n"
                       "| Q1 |  | 5 |\n| Q2 | 2 | 6 |\n|  |  | 7 |\n| Q4 | 4 |  |\n")


def test_scatter_and_bubble_charts_are_point_tables():
    prs = Presentation()
    slide = blank_slide(prs)
    xy = XyChartData()
    a = xy.add_series("A")
    for x, y in [(1, 10), (2.5, 20), (4, 40)]:
        a.add_data_point(x, y)
    b = xy.add_series("B")
    b.add_data_point(7, 70)
    scatter = add_chart(slide, XL_CHART_TYPE.XY_SCATTER, xy)
    drop_points(refs(scatter, "yVal")[0], 1)  # an empty cell in column y
    bubbles = BubbleChartData()
    s = bubbles.add_series("Sizes")
    s.add_data_point(1, 2, 30)
    s.add_data_point(3, 4, 50)
    add_chart(slide, XL_CHART_TYPE.BUBBLE, bubbles)
    out = md(prs)
    assert ("*Chart: Chart 1 (scatterChart)*\n\n| Series | X | Y |\n|---|---|---|\n"
            "| A | 1 | 10 |\n| A | 2.5 |  |\n| A | 4 | 40 |\n| B | 7 | 70 |\n") in out
    assert ("*Chart: Chart 2 (bubbleChart)*\n\n| Series | X | Y | Size |\n|---|---|---|---|\n"
            "| Sizes | 1 | 2 | 30 |\n| Sizes | 3 | 4 | 50 |\n") in out


def test_a_chart_with_a_multi_level_category_axis_names_rows_by_the_inner_level():
    prs = Presentation()
    data = CategoryChartData()
    year = data.add_category("2025")
    year.add_sub_category("H1")
    year.add_sub_category("H2")
    data.add_series("Sales", (1, 2))
    chart = add_chart(blank_slide(prs), XL_CHART_TYPE.LINE, data)
    assert refs(chart, "multiLvlStrCache")
    assert md(prs).endswith("| Category | Sales |\n|---|---|\n| H1 | 1 |\n| H2 | 2 |\n")


# --- reading order ----------------------------------------------------------------------


def box(name, top, left, height=500_000, width=None):
    return SimpleNamespace(name=name, top=top, left=left, height=height, width=width)


@pytest.mark.parametrize("shapes, expected", [
    # two columns whose tops differ by 1 EMU: the left column first
    ([box("right", 1_000_000, 5_000_000), box("left", 1_000_001, 0)], ["left", "right"]),
    ([box("right", 1_000_001, 5_000_000), box("left", 1_000_000, 0)], ["left", "right"]),
    # stacked shapes, touching or apart, the lower one further left
    ([box("low", 500_000, 0), box("high", 0, 3_000_000)], ["high", "low"]),
    ([box("low", 2_000_000, 0), box("high", 0, 3_000_000)], ["high", "low"]),
    # rows one after another, each read left to right
    ([box("b2", 3_000_000, 4_000_000), box("a2", 3_000_100, 0), box("b1", 0, 4_000_000), box("a1", 100, 0)],
     ["a1", "b1", "a2", "b2"]),
    # a box that only grazes the bottom of a tall placeholder comes after it
    ([box("note", 5_900_000, 0), box("body", 1_600_000, 457_200, height=4_500_000)], ["body", "note"]),
    # a caption beside a tall picture, within its extent, is in its row
    ([box("caption", 2_000_000, 0), box("picture", 1_000_000, 3_000_000, height=3_000_000)],
     ["caption", "picture"]),
    # a slide-sized background first, then the shapes on it in their own rows
    ([box("body", 1_600_000, 457_200, height=4_500_000, width=8_000_000),
      box("title", 300_000, 2_000_000, height=1_000_000, width=5_000_000),
      box("background", 0, 0, height=6_858_000, width=9_144_000)], ["background", "title", "body"]),
    # shapes without a position keep their place at the end
    ([box("loose", None, None), box("b", 0, 10), box("free", None, 5), box("a", 0, 0)],
     ["a", "b", "loose", "free"]),
    # shapes without height side by side
    ([box("r", 0, 10, height=None), box("l", 0, 0, height=0)], ["l", "r"]),
])
def test_reading_order(shapes, expected):
    assert [s.name for s in _reading_order(shapes)] == expected


def test_two_columns_one_emu_apart_in_a_deck():
    prs = Presentation()
    slide = blank_slide(prs)
    add_textbox(slide, "Right column", top=1_000_000, left=5_000_000)
    add_textbox(slide, "Left column", top=1_000_001, left=0, height=3_000_000)
    add_textbox(slide, "Under both", top=4_500_000, left=0)
    assert md(prs) == "## Slide 1\n\nLeft column\n\nRight column\n\nUnder both\n"


# --- slide furniture and hidden slides ------------------------------------------------


@pytest.fixture
def furnished_deck(tmp_path):
    """A slide with date, footer and slide-number placeholders copied from its layout (as
    PowerPoint writes them when those are switched on), and a hidden slide."""
    prs = Presentation()
    layout = prs.slide_layouts[1]
    slide = prs.slides.add_slide(layout)
    slide.shapes.title.text = "Results"
    slide.placeholders[1].text_frame.text = "Up"
    texts = {PP_PLACEHOLDER.DATE: "13/12/2026", PP_PLACEHOLDER.FOOTER: "Company confidential",
             PP_PLACEHOLDER.SLIDE_NUMBER: "1"}
    for ph in layout.placeholders:
        if ph.placeholder_format.type in texts:
            slide.shapes._spTree.append(copy.deepcopy(ph._element))
            slide.placeholders[ph.placeholder_format.idx].text_frame.text = texts[ph.placeholder_format.type]
    hidden = prs.slides.add_slide(prs.slide_layouts[5])
    hidden.shapes.title.text = "Backup"
    hidden._element.set("show", "0")
    untitled = blank_slide(prs)
    untitled._element.set("show", "false")
    add_textbox(untitled, "spare")
    shown = blank_slide(prs)
    shown._element.set("show", "1")
    path = tmp_path / "furnished.pptx"
    prs.save(path)
    return path


def test_slide_furniture_only_with_all_text_and_hidden_slides_marked(furnished_deck):
    rest = "## Backup (hidden)\n\n## Slide 3 (hidden)\n\nspare\n\n## Slide 4\n"
    status, out, err = run("md", furnished_deck)
    assert (status, err) == (0, "")
    assert out == "## Results\n\n- Up\n\n" + rest
    status, out, err = run("md", furnished_deck, "--all-text")
    assert (status, err) == (0, "")
    assert out == "## Results\n\n- Up\n\n13/12/2026\n\nCompany confidential\n\n1\n\n" + rest


# --- shapes python-pptx has no shape type for ------------------------------------------

P = "http://schemas.openxmlformats.org/presentationml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"


def ink(prs):
    """Ink (a p:contentPart) in a group beside a text box, and a p:sp without geometry that
    is not a text box: python-pptx raises for their shape_type, and the ink has no
    position at all."""
    from pptx.oxml import parse_xml

    slide = blank_slide(prs)
    group = slide.shapes.add_group_shape()
    add_textbox(slide, "Beside the ink", top=100, left=0, shapes=group.shapes)
    group._element.append(parse_xml(
        f'<p:contentPart xmlns:p="{P}" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
        ' r:id="rId99"/>'))
    slide.shapes._spTree.append(parse_xml(
        f'<p:sp xmlns:p="{P}" xmlns:a="{A}"><p:nvSpPr><p:cNvPr id="9" name="Bare"/><p:cNvSpPr/><p:nvPr/>'
        '</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>Shape without geometry</a:t></a:r></a:p>'
        '</p:txBody></p:sp>'))


@pytest.fixture
def ink_deck(tmp_path):
    prs = Presentation()
    ink(prs)
    path = tmp_path / "ink.pptx"
    prs.save(path)
    return path


def test_ink_and_shapes_without_geometry_do_not_end_the_deck(ink_deck):
    status, out, err = run("md", ink_deck)
    assert (status, err) == (0, "")
    assert out == "## Slide 1\n\nBeside the ink\n\nShape without geometry\n"
