"""The render context of a real deck, shape boxes through groups, compositing."""

import pytest
from lxml import etree
from PIL import Image
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.enum.shapes import MSO_SHAPE
from pptx.opc.constants import RELATIONSHIP_TYPE as RT
from pptx.oxml.ns import qn
from pptx.util import Emu, Inches

from conftest import blank_slide
from tessaly.render import RenderContext
from tessaly.shapes import composite, shape_box_px

IN = 914400


def set_xfrm(xfrm, off, ext, ch_off=None, ch_ext=None):
    for name, (a, b), val in (("off", ("x", "y"), off), ("ext", ("cx", "cy"), ext),
                              ("chOff", ("x", "y"), ch_off), ("chExt", ("cx", "cy"), ch_ext)):
        if val is None:
            continue
        el = xfrm.find(qn("a:" + name))
        el.set(a, str(val[0]))
        el.set(b, str(val[1]))


def group_xfrm(group):
    return group._element.find(qn("p:grpSpPr") + "/" + qn("a:xfrm"))


# --- the context ---------------------------------------------------------------

@pytest.mark.parametrize("dpi, size, one_inch", [(96, (960, 720), 96.0), (72, (720, 540), 72.0), (150, (1500, 1125), 150.0)])
def test_context_canvas_and_units(dpi, size, one_inch):
    prs = Presentation()
    ctx = RenderContext(prs, blank_slide(prs), dpi=dpi)
    assert ctx.canvas.size == size and ctx.canvas.mode == "RGBA"
    assert ctx.canvas.getpixel((0, 0)) == (0, 0, 0, 0)
    assert ctx.LX(IN) == one_inch and ctx.LY(IN) == one_inch
    assert ctx.LY(12700 * 9) == pytest.approx(9 * dpi / 72)


def test_context_theme_of_the_default_deck():
    prs = Presentation()
    ctx = RenderContext(prs, blank_slide(prs))
    assert [ctx.theme.colors.get(f"accent{i}", "808080") for i in range(1, 7)] == [
        "4F81BD", "C0504D", "9BBB59", "8064A2", "4BACC6", "F79646"]
    assert ctx.theme.scheme_rgb("tx1") == "000000"
    assert ctx.theme.scheme_rgb("bg1") == "FFFFFF"
    assert ctx.theme.minor_font == "Calibri"
    assert ctx.theme.colors.get("accent9", "808080") == "808080"


def test_warn_collects_messages():
    prs = Presentation()
    ctx = RenderContext(prs, blank_slide(prs))
    assert ctx.warn("one") is None
    ctx.warn("two")
    assert ctx.warnings == ["one", "two"]


def rewrite_theme(prs, edit):
    part = prs.slide_masters[0].part.part_related_by(RT.THEME)
    root = etree.fromstring(part.blob)
    edit(root)
    part._blob = etree.tostring(root, xml_declaration=True, encoding="UTF-8", standalone=True)


def test_remapped_colour_map_and_theme_fonts_survive_a_save(tmp_path):
    prs = Presentation()
    master_map = prs.slide_masters[0]._element.find(qn("p:clrMap"))
    master_map.set("bg1", "dk1")
    master_map.set("tx1", "lt1")
    master_map.set("accent1", "accent6")

    def fonts(root):
        root.find(".//" + qn("a:minorFont") + "/" + qn("a:latin")).set("typeface", "Verdana")
        root.find(".//" + qn("a:majorFont") + "/" + qn("a:latin")).set("typeface", "+mn-lt")
    rewrite_theme(prs, fonts)
    blank_slide(prs)
    prs.save(tmp_path / "dark.pptx")
    prs = Presentation(tmp_path / "dark.pptx")

    ctx = RenderContext(prs, prs.slides[0])
    assert ctx.theme.scheme_rgb("tx1") == "FFFFFF"
    assert ctx.theme.scheme_rgb("bg1") == "000000"
    assert ctx.theme.colors["tx1"] == "FFFFFF"
    assert ctx.theme.colors.get("accent1", "808080") == "F79646"
    assert ctx.theme.minor_font == "Verdana"
    assert ctx.theme.font("+mn-lt") == "Verdana"
    assert ctx.theme.font(ctx.theme.major_font) == "Verdana"


def test_slide_colour_map_override_wins_over_the_master():
    prs = Presentation()
    slide = blank_slide(prs)
    ovr = slide._element.find(qn("p:clrMapOvr"))
    if ovr is None:
        ovr = etree.SubElement(slide._element, qn("p:clrMapOvr"))
    for child in list(ovr):
        ovr.remove(child)
    mapping = etree.SubElement(ovr, qn("a:overrideClrMapping"))
    for k, v in {"bg1": "dk1", "tx1": "lt1", "bg2": "dk2", "tx2": "lt2"}.items():
        mapping.set(k, v)
    for i in range(1, 7):
        mapping.set(f"accent{i}", f"accent{i}")
    mapping.set("hlink", "hlink")
    mapping.set("folHlink", "folHlink")
    ctx = RenderContext(prs, slide)
    assert ctx.theme.scheme_rgb("tx1") == "FFFFFF"
    assert ctx.theme.scheme_rgb("tx2") == "EEECE1"
    other = RenderContext(prs, blank_slide(prs))
    assert other.theme.scheme_rgb("tx1") == "000000"


def test_theme_without_colour_scheme_or_fonts():
    prs = Presentation()

    def strip(root):
        elements = root.find(qn("a:themeElements"))
        for name in ("a:clrScheme", "a:fontScheme"):
            elements.remove(elements.find(qn(name)))
    rewrite_theme(prs, strip)
    ctx = RenderContext(prs, blank_slide(prs))
    assert ctx.theme.colors.get("accent1", "808080") == "808080"
    assert not ctx.theme.scheme_rgb("tx1")
    assert ctx.theme.minor_font == "Calibri"


# --- shape boxes ---------------------------------------------------------------

@pytest.fixture
def deck():
    prs = Presentation()
    slide = blank_slide(prs)
    return prs, slide, RenderContext(prs, slide, dpi=96)


def test_box_of_a_top_level_shape_and_a_chart(deck):
    prs, slide, ctx = deck
    shape = slide.shapes.add_shape(MSO_SHAPE.RECTANGLE, Emu(IN), Emu(IN // 2), Emu(2 * IN), Emu(IN // 4))
    assert shape_box_px(shape, ctx) == (96.0, 48.0, 192.0, 24.0)
    chart = slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Inches(1), Inches(2), Inches(4), Inches(3),
                                   CategoryChartData())
    assert shape_box_px(chart, ctx) == (96.0, 192.0, 384.0, 288.0)


def test_box_of_a_placeholder_inherits_the_layout_position():
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    title = slide.shapes.title
    assert title._element.xfrm is None  # positioned by its layout
    layout_title = prs.slide_layouts[0].placeholders[0]
    ctx = RenderContext(prs, slide, dpi=96)
    assert shape_box_px(title, ctx) == tuple(
        float(v * 96 / IN) for v in (layout_title.left, layout_title.top, layout_title.width, layout_title.height))


def test_box_through_a_scaling_group(deck):
    prs, slide, ctx = deck
    group = slide.shapes.add_group_shape()
    inner = group.shapes.add_shape(MSO_SHAPE.RECTANGLE, Emu(IN), Emu(IN), Emu(IN // 2), Emu(IN // 4))
    # Child space 1..3 inches shown at 2..3 inches: half size, moved.
    set_xfrm(group_xfrm(group), (2 * IN, 2 * IN), (IN, IN), (IN, IN), (2 * IN, 2 * IN))
    assert shape_box_px(inner, ctx) == (192.0, 192.0, 24.0, 12.0)


def test_box_through_nested_groups(deck):
    prs, slide, ctx = deck
    outer = slide.shapes.add_group_shape()
    inner_group = outer.shapes.add_group_shape()
    shape = inner_group.shapes.add_shape(MSO_SHAPE.OVAL, Emu(2 * IN), Emu(2 * IN), Emu(IN), Emu(IN))
    # inner: child space (2, 2)+(2, 2) onto (0, 0)+(1, 1): half size
    set_xfrm(group_xfrm(inner_group), (0, 0), (IN, IN), (2 * IN, 2 * IN), (2 * IN, 2 * IN))
    # outer: child space (0, 0)+(1, 1) onto (1, 1)+(4, 2): x four times, y twice
    set_xfrm(group_xfrm(outer), (IN, IN), (4 * IN, 2 * IN), (0, 0), (IN, IN))
    assert shape_box_px(shape, ctx) == (96.0, 96.0, 192.0, 96.0)


def test_box_is_none_without_extent(deck):
    prs, slide, ctx = deck
    shape = slide.shapes.add_shape(MSO_SHAPE.RECTANGLE, Emu(0), Emu(0), Emu(IN), Emu(IN))
    sp_pr = shape._element.spPr
    sp_pr.remove(sp_pr.find(qn("a:xfrm")))
    assert shape_box_px(shape, ctx) is None

    group = slide.shapes.add_group_shape()
    child = group.shapes.add_shape(MSO_SHAPE.RECTANGLE, Emu(IN), Emu(IN), Emu(IN), Emu(IN))
    set_xfrm(group_xfrm(group), (0, 0), (IN, IN), (0, 0), (0, 0))
    assert shape_box_px(child, ctx) is None


# --- compositing ---------------------------------------------------------------

class Canvas:
    def __init__(self, size=(20, 20), background=(0, 0, 0, 0)):
        self.canvas = Image.new("RGBA", size, background)


RED = (255, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


@pytest.mark.parametrize("box, red, clear", [
    ((2.4, 3.6, 5, 5), [(2, 4), (6, 8)], [(1, 4), (7, 8), (2, 3), (6, 9)]),
    ((2.5, 3.5, 5, 5), [(2, 4), (6, 8)], [(1, 4), (7, 8)]),  # rounding ties to even
    ((-3.4, -2.6, 5, 5), [(0, 0), (1, 1)], [(2, 0), (0, 2)]),  # clipped top-left
    ((17, 18, 5, 5), [(17, 18), (19, 19)], [(16, 18), (17, 17)]),  # clipped bottom-right
])
def test_composite_places_and_clips(box, red, clear):
    ctx = Canvas()
    layer = Image.new("RGBA", (5, 5), RED)
    assert composite(layer, None, ctx, box) is None
    for xy in red:
        assert ctx.canvas.getpixel(xy) == RED, xy
    for xy in clear:
        assert ctx.canvas.getpixel(xy) == CLEAR, xy


@pytest.mark.parametrize("box", [(30, 5, 5, 5), (5, 30, 5, 5), (-6, 5, 5, 5), (5, -5, 5, 5)])
def test_composite_entirely_off_canvas_changes_nothing(box):
    ctx = Canvas()
    composite(Image.new("RGBA", (5, 5), RED), None, ctx, box)
    assert ctx.canvas.getbbox() is None


def test_composite_blends_by_alpha_and_keeps_transparent_pixels():
    ctx = Canvas(background=(255, 255, 255, 255))
    layer = Image.new("RGBA", (4, 4), (0, 0, 0, 0))
    layer.putpixel((1, 1), (0, 0, 255, 128))
    composite(layer, None, ctx, (0, 0, 4, 4))
    assert ctx.canvas.getpixel((0, 0)) == (255, 255, 255, 255)
    r, g, b, a = ctx.canvas.getpixel((1, 1))
    assert a == 255 and b == 255 and 120 <= r <= 135 and r == g


def test_composite_takes_an_rgb_layer():
    ctx = Canvas()
    composite(Image.new("RGB", (2, 2), (0, 255, 0)), None, ctx, (1, 1, 2, 2))
    assert ctx.canvas.getpixel((1, 1)) == (0, 255, 0, 255)
