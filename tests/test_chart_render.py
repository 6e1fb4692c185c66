"""tessaly.chart's renderer (render_chart, paint_chart): every kind drawn, values at
their categories, the scale, colours, sizes, errors; the charts command on it.

The drawing itself is judged against LibreOffice in docs/charts (tools/chart_gallery.py);
these tests pin what a reader of the picture relies on, by the pixels of known colours.
"""

import contextlib
import json
import subprocess
import sys
from pathlib import Path

import pytest
from lxml import etree
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.util import Emu

import tessaly.chart as chart
from tessaly.render import RenderContext

skia = pytest.importorskip("skia")

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import chart_kinds  # noqa: E402

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
ACCENT1 = (0x4F, 0x81, 0xBD)  # python-pptx's default theme
ACCENT2 = (0xC0, 0x50, 0x4D)


@pytest.fixture(scope="module")
def kinds_deck(tmp_path_factory):
    path = tmp_path_factory.mktemp("kinds") / "kinds.pptx"
    return path, chart_kinds.build(path)


def _chart(kind, series, categories=("a", "b", "c", "d"), *, size=(4_000_000, 3_000_000), legend=False):
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[6])
    data = CategoryChartData()
    data.categories = list(categories)
    for name, values in series:
        data.add_series(name, values)
    frame = slide.shapes.add_chart(kind, Emu(0), Emu(0), Emu(size[0]), Emu(size[1]), data)
    frame.chart.has_legend = legend
    frame.chart.has_title = False
    return prs, slide, frame


def _runs(img, rgb, tol=6):
    """Columns holding the colour, grouped into runs: [(x0, x1, top, bottom)] of each run."""
    px = img.load()
    w, h = img.size
    hits = []
    for x in range(w):
        ys = [y for y in range(h) if all(abs(px[x, y][i] - rgb[i]) <= tol for i in range(3)) and px[x, y][3] > 200]
        hits.append((min(ys), max(ys)) if ys else None)
    runs, start = [], None
    for x, hit in enumerate(hits + [None]):
        if hit and start is None:
            start = x
        elif not hit and start is not None:
            tops = [hits[i][0] for i in range(start, x)]
            bottoms = [hits[i][1] for i in range(start, x)]
            if x - start >= 3:
                runs.append((start, x - 1, min(tops), max(bottoms)))
            start = None
    return runs


# --- every kind -------------------------------------------------------------------------------


def test_every_kind_of_the_kinds_deck_draws_with_only_the_expected_warnings(kinds_deck):
    path, kinds = kinds_deck
    prs = Presentation(str(path))
    expected = {"pie-of-pie": ["pie-of-pie drawn as one pie"]}
    for number, key, _ in kinds:
        slide = prs.slides[number - 1]
        for shape in (s for s in slide.shapes if getattr(s, "has_chart", False)):
            img = chart.render_chart(shape, width=400, height=300)
            assert img.mode == "RGBA" and img.size == (400, 300), key
            alpha = img.getchannel("A")
            assert alpha.getextrema()[1] == 255, f"{key}: nothing drawn"
            warnings = img.info["warnings"]
            if key.startswith("3d-"):
                assert warnings == ["3-D chart drawn flat"], key
            else:
                assert warnings == expected.get(key, []), (key, warnings)


def _both_readings(shape, size=(400, 300)):
    """The chart drawn from its part read natively, then read through lxml's API (an
    entity reference left in the part is what neither native reading takes)."""
    native = chart.render_chart(shape, width=size[0], height=size[1])
    space = shape.chart._chartSpace
    holder = etree.SubElement(space, "{urn:tessaly:test}holder")
    holder.append(etree.Entity("unresolved"))
    try:
        through_lxml = chart.render_chart(shape, width=size[0], height=size[1])
    finally:
        space.remove(holder)
    return native, through_lxml


def test_the_native_reading_draws_what_the_lxml_reading_draws(kinds_deck):
    path, kinds = kinds_deck
    prs = Presentation(str(path))
    for number, key, _ in kinds:
        slide = prs.slides[number - 1]
        for shape in (s for s in slide.shapes if getattr(s, "has_chart", False)):
            native, through_lxml = _both_readings(shape)
            assert native.tobytes() == through_lxml.tobytes(), key
            assert native.info["warnings"] == through_lxml.info["warnings"], key
            # Comments and processing instructions are children to lxml: the colours,
            # resolved on lxml's elements by position, must still be found.
            space = shape.chart._chartSpace
            extras = [etree.Comment(" a comment "), etree.ProcessingInstruction("pi", "x")]
            for i, extra in enumerate(extras):
                space.insert(i, extra)
            for holder in space.iter(f"{C}ser", "{http://schemas.openxmlformats.org/drawingml/2006/main}solidFill"):
                holder.insert(0, etree.Comment(" inside "))
            try:
                commented = chart.render_chart(shape, width=400, height=300)
            finally:
                for comment in list(space.iter(etree.Comment, etree.ProcessingInstruction)):
                    comment.getparent().remove(comment)
            assert commented.tobytes() == native.tobytes(), key


# The same charts drawn in a process whose lxml the native reading cannot walk in
# place (its element type is not the one tessaly checks for): the parts are then
# serialised and scanned, or read through lxml's API where the scanner declines.
_SERIALISED_READING = """
import hashlib, json, sys
from lxml import etree
from pptx import Presentation
import tessaly.chart as chart
prs = Presentation(sys.argv[1])
charts = [(slide.slide_id, shape) for slide in prs.slides for shape in slide.shapes
          if getattr(shape, "has_chart", False)]
real = etree._Element
etree._Element = type("Elsewhere", (), {})
chart.render_chart(charts[0][1], width=40, height=30)  # tessaly decides at its first reading
etree._Element = real
serialised = []
tostring = etree.tostring
etree.tostring = lambda *a, **k: serialised.append(1) or tostring(*a, **k)
out = {}
for slide_id, shape in charts:
    scanned = chart.render_chart(shape, width=400, height=300)
    space = shape.chart._chartSpace
    space.insert(0, etree.Comment(" the scanner declines comments "))
    through_lxml = chart.render_chart(shape, width=400, height=300)
    space.remove(space[0])
    out.setdefault(slide_id, []).append(
        [hashlib.sha256(img.tobytes()).hexdigest() for img in (scanned, through_lxml)])
print(json.dumps({"serialised": len(serialised), "charts": out}))
"""


@contextlib.contextmanager
def _counting_serialisations():
    calls = []
    real = etree.tostring
    etree.tostring = lambda *a, **k: calls.append(1) or real(*a, **k)
    try:
        yield calls
    finally:
        etree.tostring = real


def test_a_part_that_cannot_be_walked_in_place_is_serialised_and_draws_the_same(kinds_deck):
    import hashlib

    path, kinds = kinds_deck
    run = subprocess.run([sys.executable, "-c", _SERIALISED_READING, str(path)],
                         capture_output=True, text=True, check=True)
    elsewhere = json.loads(run.stdout)
    assert elsewhere["serialised"] >= 2 * len(kinds)
    elsewhere = elsewhere["charts"]
    prs = Presentation(str(path))
    for number, key, _ in kinds:
        slide = prs.slides[number - 1]
        shapes = [s for s in slide.shapes if getattr(s, "has_chart", False)]
        for shape, (scanned, through_lxml) in zip(shapes, elsewhere[str(slide.slide_id)], strict=True):
            with _counting_serialisations() as serialised:
                in_place = hashlib.sha256(chart.render_chart(shape, width=400, height=300).tobytes()).hexdigest()
            assert serialised == [], key
            assert scanned == in_place, key
            assert through_lxml == in_place, key


def test_an_attribute_holding_an_entity_reference_is_read_as_lxml_reads_it():
    # A part parsed without resolving entities keeps "&e;" in the attribute's nodes:
    # lxml's get() gives the value with the entity's text, and so must the drawing.
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (1, 2, 3, 4))])
    columns = chart.render_chart(frame, width=400, height=300).tobytes()
    part = frame.chart_part
    part._element.find(f".//{C}barDir").set("val", "bar")
    bars = chart.render_chart(frame, width=400, height=300).tobytes()
    assert bars != columns
    xml = etree.tostring(part._element, encoding="unicode").replace('<c:barDir val="bar"/>', '<c:barDir val="b&e;r"/>')
    parser = etree.XMLParser(resolve_entities=False)
    part._element = etree.fromstring(f'<!DOCTYPE c:chartSpace [<!ENTITY e "a">]>{xml}', parser)
    assert part._element.find(f".//{C}barDir").get("val") == "bar"
    assert chart.render_chart(frame, width=400, height=300).tobytes() == bars


@pytest.mark.parametrize("color", [
    '<a:srgbClr val="C0504D"/>', '<a:srgbClr val="c0504d"/>', '<a:srgbClr val="C0504"/>', '<a:srgbClr val="C0504DD"/>',
    '<a:srgbClr val="+C0504"/>', '<a:srgbClr val="12345G"/>', '<a:srgbClr val=" 12345"/>', '<a:srgbClr/>',
    '<a:srgbClr val="C0504D"><a:alpha val="50000"/></a:srgbClr>',
    '<a:schemeClr val="accent2"/>', '<a:schemeClr val="tx1"/>', '<a:schemeClr val="bg1"/>',
    '<a:schemeClr val="accent9"/>', '<a:schemeClr val="phClr"/>', '<a:schemeClr val=""/>',
    '<a:schemeClr val="accent2"><a:lumMod val="60000"/><a:lumOff val="40000"/></a:schemeClr>',
    '<a:prstClr val="red"/>', '<a:sysClr val="windowText" lastClr="112233"/>',
])
def test_series_colours_are_read_as_resolve_color_reads_them(color):
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (1, 2, 3, 4)), ("T", (2, 3, 1, 2))])
    ser = frame.chart.plots[0].series[1]
    ser.format.fill.solid()
    sp = ser._element.find(f"{C}spPr")
    sp.replace(sp.find(f"{A}solidFill"), etree.fromstring(f'<a:solidFill xmlns:a="{A[1:-1]}">{color}</a:solidFill>'))
    native, through_lxml = _both_readings(frame)
    assert native.tobytes() == through_lxml.tobytes()


@pytest.mark.parametrize("idx, value", [
    (" 2 ", "7"), ("+1", " 3.5e0 "), ("1_0", "4"), (None, "1_000"), ("x", "inf"), ("-1", "2"),
    ("99999999999999999999", "5"), ("2", "nan"), ("0", "0x10"), ("3", ""), ("1", "١٢"),
])
def test_odd_cached_points_are_placed_as_the_lxml_reading_places_them(idx, value):
    prs, slide, frame = _chart(XL_CHART_TYPE.LINE_MARKERS, [("S", (1, 2, 3, 4))])
    cache = frame.chart._chartSpace.find(f".//{C}val//{C}numCache")
    pt = cache.findall(f"{C}pt")[1]
    if idx is None:
        del pt.attrib["idx"]
    else:
        pt.set("idx", idx)
    pt.find(f"{C}v").text = value
    native, through_lxml = _both_readings(frame)
    assert native.tobytes() == through_lxml.tobytes()


def test_charts_command_reports_no_unsupported_kind_and_names_what_it_left_out(kinds_deck, tmp_path):
    path, kinds = kinds_deck
    run = subprocess.run([sys.executable, "-m", "tessaly", "charts", str(path), str(tmp_path / "out")],
                         capture_output=True, text=True, check=True)
    records = [json.loads(line) for line in run.stdout.splitlines()]
    assert len(records) >= len(kinds)
    assert {r["status"] for r in records} == {"drawn"}
    assert all(Path(r["path"]).is_file() for r in records)
    pie_of_pie = next(n for n, k, _ in kinds if k == "pie-of-pie")
    assert [r["warning"] for r in records if r["slide"] == pie_of_pie] == ["pie-of-pie drawn as one pie"]


def test_charts_command_reports_a_kind_outside_the_renderer_unsupported(tmp_path):
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (1, 2, 3, 4))])
    bar = frame.chart._chartSpace.find(f".//{C}barChart")
    bar.tag = f"{C}surfaceChart"  # a kind this renderer does not draw
    deck = tmp_path / "surface.pptx"
    prs.save(deck)
    run = subprocess.run([sys.executable, "-m", "tessaly", "charts", str(deck), str(tmp_path / "out")],
                         capture_output=True, text=True, check=True)
    (record,) = [json.loads(line) for line in run.stdout.splitlines()]
    assert record["kind"] == "surfaceChart" and record["status"] == "unsupported" and record["path"] is None


def test_charts_command_goes_on_after_a_chart_without_a_plot_area(tmp_path):
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (1, 2, 3, 4))])
    slide.shapes.add_chart(XL_CHART_TYPE.PIE, Emu(0), Emu(0), Emu(2_000_000), Emu(2_000_000), _data())
    plot = frame.chart._chartSpace.find(f".//{C}plotArea")
    plot.getparent().remove(plot)
    deck = tmp_path / "broken.pptx"
    prs.save(deck)
    run = subprocess.run([sys.executable, "-m", "tessaly", "charts", str(deck), str(tmp_path / "out")],
                         capture_output=True, text=True, check=True)
    broken, pie = [json.loads(line) for line in run.stdout.splitlines()]
    assert (broken["kind"], broken["status"], broken["path"]) == (None, "unsupported", None)
    assert pie["status"] == "drawn" and Path(pie["path"]).is_file()


def _data():
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    return data


# --- data where it belongs --------------------------------------------------------------------------


def test_a_missing_point_is_a_gap_and_later_values_stay_at_their_categories():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (4, 8, 6, 2))])
    val = frame.chart._chartSpace.find(f".//{C}val//{C}numCache")
    second = [pt for pt in val.findall(f"{C}pt") if pt.get("idx") == "1"][0]
    val.remove(second)  # the cache leaves category b out
    img = chart.render_chart(frame, width=400, height=300)
    runs = _runs(img, ACCENT1)
    assert len(runs) == 3
    centres = [(r[0] + r[1]) / 2 for r in runs]
    width = img.size[0]
    # categories a, c, d: one quarter of the plot each, so c's column sits right of the middle
    assert centres[0] < width * 0.35 and width * 0.5 < centres[1] < width * 0.75 and centres[2] > width * 0.7
    heights = [r[3] - r[2] for r in runs]
    assert heights[1] > heights[0] > heights[2]  # 6 > 4 > 2: values kept with their categories


@pytest.mark.parametrize("kind, horizontal", [
    (XL_CHART_TYPE.COLUMN_STACKED_100, False),
    (XL_CHART_TYPE.BAR_STACKED_100, True),
])
def test_percent_stacked_bars_reach_the_same_end_in_every_category(kind, horizontal):
    prs, slide, frame = _chart(kind, [("A", (1, 5, 30, 2)), ("B", (3, 5, 10, 8))])
    img = chart.render_chart(frame, width=400, height=300)
    if horizontal:
        img = img.rotate(90, expand=True)  # bars become columns, the first category on the right
    ends = []
    for rgb in (ACCENT1, ACCENT2):
        runs = _runs(img, rgb)
        assert len(runs) == 4
        ends.append(runs[::-1] if horizontal else runs)
    tops = [r[2] for r in ends[1]]
    assert max(tops) - min(tops) <= 1
    # the two series split each category at its share: 1:3, 1:1, 3:1, 1:4
    shares = [(a[3] - a[2]) / ((a[3] - a[2]) + (b[3] - b[2])) for a, b in zip(ends[0], ends[1])]
    assert shares == pytest.approx([0.25, 0.5, 0.75, 0.2], abs=0.03)


def test_negative_values_extend_the_axis_below_zero_and_stay_in_the_picture():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (5, -10, 3, -2))])
    img = chart.render_chart(frame, width=400, height=300)
    runs = _runs(img, ACCENT1)
    assert len(runs) == 4
    zero = runs[0][3]  # the positive column ends on the zero line (the axis line covers a pixel or two)
    assert abs(runs[1][2] - zero) <= 3 and runs[1][3] < img.size[1] - 5  # the negative one hangs from it
    assert (runs[1][3] - runs[1][2]) == pytest.approx(2 * (runs[0][3] - runs[0][2]), rel=0.05)


def test_stacked_columns_stack_and_clustered_ones_stand_side_by_side():
    series = [("A", (2, 2, 2, 2)), ("B", (3, 3, 3, 3))]
    stacked = chart.render_chart(_chart(XL_CHART_TYPE.COLUMN_STACKED, series)[2], width=400, height=300)
    a, b = _runs(stacked, ACCENT1), _runs(stacked, ACCENT2)
    assert [r[0] for r in a] == [r[0] for r in b] and all(rb[3] <= ra[2] + 1 for ra, rb in zip(a, b))
    clustered = chart.render_chart(_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, series)[2], width=400, height=300)
    a, b = _runs(clustered, ACCENT1), _runs(clustered, ACCENT2)
    assert all(rb[0] > ra[1] for ra, rb in zip(a, b))


# --- colours ----------------------------------------------------------------------------------------


def _colours(img):
    return {img.getpixel((x, y))[:3] for x in range(img.size[0]) for y in range(0, img.size[1], 2)
            if img.getpixel((x, y))[3] == 255}


def test_point_colours_and_monochrome_styles():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (1, 2, 3, 4))])
    point = frame.chart.plots[0].series[0].points[2]
    point.format.fill.solid()
    point.format.fill.fore_color.rgb = __import__("pptx.dml.color", fromlist=["RGBColor"]).RGBColor(0x11, 0xAA, 0x22)
    img = chart.render_chart(frame, width=400, height=300)
    assert len(_runs(img, (0x11, 0xAA, 0x22))) == 1 and len(_runs(img, ACCENT1)) == 3
    # c:style 3: shades of accent1, from dark to light, none of them accent2
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("A", (1, 2)), ("B", (2, 1)), ("C", (1, 1))], ("x", "y"))
    space = frame.chart._chartSpace
    style = etree.SubElement(space, f"{C}style")
    style.set("val", "3")
    space.insert(space.index(space.find(f"{C}chart")), style)
    img = chart.render_chart(frame, width=400, height=300)
    assert not _runs(img, ACCENT2)
    runs = {rgb: _runs(img, rgb, tol=2) for rgb in _colours(img)}
    bars = sorted((r[0][0], rgb) for rgb, r in runs.items() if len(r) == 2)
    lum = [0.3 * r + 0.59 * g + 0.11 * b for _, (r, g, b) in bars]
    assert len(lum) == 3 and lum == sorted(lum)


# --- sizes, canvas, errors ----------------------------------------------------------------------------


def test_sizes_follow_the_arguments_or_the_frame():
    prs, slide, frame = _chart(XL_CHART_TYPE.LINE, [("S", (1, 2, 3, 4))], size=(914400 * 4, 914400 * 3))
    assert chart.render_chart(frame).size == (384, 288)
    assert chart.render_chart(frame, dpi=48).size == (192, 144)
    assert chart.render_chart(frame, width=200).size == (200, 150)
    assert chart.render_chart(frame, height=60).size == (80, 60)
    ctx = RenderContext(prs, slide)
    img = chart.render_chart(frame, width=100, height=100, ctx=ctx)
    assert img.size == (100, 100) and ctx.warnings == img.info["warnings"] == []


@pytest.mark.parametrize("kwargs, error", [
    ({"width": 0}, ValueError), ({"height": -3}, ValueError), ({"width": 10**6}, ValueError),
    ({"dpi": 0}, ValueError), ({"width": "wide"}, TypeError), ({"width": True}, TypeError),
])
def test_bad_sizes_raise(kwargs, error):
    prs, slide, frame = _chart(XL_CHART_TYPE.PIE, [("S", (1, 2, 3, 4))])
    with pytest.raises(error):
        chart.render_chart(frame, **kwargs)


def test_a_shape_without_a_chart_and_an_unreadable_chart_raise():
    prs, slide, frame = _chart(XL_CHART_TYPE.PIE, [("S", (1, 2, 3, 4))])
    box = slide.shapes.add_textbox(0, 0, 100, 100)
    with pytest.raises(ValueError, match="no chart"):
        chart.render_chart(box)
    plot = frame.chart._chartSpace.find(f".//{C}plotArea")
    plot.getparent().remove(plot)
    with pytest.raises(ValueError, match="plotArea"):
        chart.render_chart(frame)


def test_a_chart_outside_a_slide_needs_a_render_context():
    prs, slide, frame = _chart(XL_CHART_TYPE.PIE, [("S", (1, 2, 3, 4))])
    layout = prs.slide_layouts[6]
    rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    rid = layout.part.relate_to(frame.chart.part, rels + "/chart")
    frame._element.xpath(".//c:chart")[0].set("{" + rels + "}id", rid)
    layout.shapes._spTree.append(frame._element)  # the same chart frame, now on a layout
    on_layout = next(s for s in layout.shapes if getattr(s, "has_chart", False))
    with pytest.raises(ValueError, match="needs ctx"):
        chart.render_chart(on_layout)
    assert chart.render_chart(on_layout, width=50, ctx=RenderContext(prs, slide)).size[0] == 50


def test_paint_chart_draws_inside_its_box_only():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (1, 2, 3, 4))], legend=True)
    surface = skia.Surface(300, 200)
    canvas = surface.getCanvas()
    canvas.clear(skia.ColorTRANSPARENT)
    warnings = chart.paint_chart(canvas, frame, (100, 50, 150, 100), RenderContext(prs, slide))
    assert warnings == []
    alpha = surface.makeImageSnapshot().toarray()[:, :, 3]
    ys, xs = alpha.nonzero()
    assert xs.min() >= 100 and xs.max() < 250 and ys.min() >= 50 and ys.max() < 150
    with pytest.raises(ValueError, match="box"):
        chart.paint_chart(canvas, frame, (0, 0, 0, 10), RenderContext(prs, slide))


def test_importing_the_module_does_not_import_skia():
    code = "import sys, tessaly.chart; print('skia' in sys.modules)"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.strip() == "False"


# --- number formats ----------------------------------------------------------------------------------


@pytest.mark.parametrize("value, code, shown", [
    (1234.5, "General", "1234.5"),
    (0.1 + 0.2, "General", "0.3"),
    (1234.5, "#,##0", "1,235"),
    (2.675, "0.00", "2.68"),
    (0.256, "0.0%", "25.6%"),
    (1234567, "$#,##0", "$1,234,567"),
    (-5, "0;(0)", "(5)"),
    (0, '0.0;-0.0;"none"', "none"),
    (12.5, '0.00" kg"', "12.50 kg"),
    (1500, '#,##0,"k"', "2k"),
    (2, "[$€-407] #,##0.00", "€ 2.00"),
    (123456, "0.00E+00", "1.23E+05"),
    (45658, "yyyy-mm-dd", "2025-01-01"),
    (45658, "mmm yy", "Jan 25"),
    (45658, "d-mmm", "1-Jan"),
    (45658.75, "h:mm AM/PM", "6:00 PM"),
    (60, "m/d/yyyy", "2/29/1900"),  # the 1900 system's phantom day
    (1e20, "General", "1e+20"),
    (-1e15, "General", "-1e+15"),
    (123456789.123, "General", "123456789"),
    (-0.0, "General", "-0"),
    (1e80, "0.0", f"{1e80:.1f}"),  # every digit of a long number
])
def test_number_formats(value, code, shown):
    assert chart._format_number(value, code) == shown


# --- titles and legends -------------------------------------------------------------------------------


def _ink_rows(img, top, bottom):
    """Whether any opaque dark pixel (text) lies between rows top and bottom, in the middle third."""
    px = img.load()
    w = img.size[0]
    return any(px[x, y][3] > 200 and sum(px[x, y][:3]) < 300
               for y in range(top, bottom) for x in range(w // 3, 2 * w // 3))


def _blobs(img, rgb, tol=6):
    """Bounding boxes (x0, y0, x1, y1) of the 4-connected regions of a colour."""
    px = img.load()
    w, h = img.size
    mask = {(x, y) for x in range(w) for y in range(h)
            if px[x, y][3] > 200 and all(abs(px[x, y][i] - rgb[i]) <= tol for i in range(3))}
    boxes = []
    while mask:
        stack = [mask.pop()]
        xs, ys = [], []
        while stack:
            x, y = stack.pop()
            xs.append(x)
            ys.append(y)
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in mask:
                    mask.remove(n)
                    stack.append(n)
        boxes.append((min(xs), min(ys), max(xs), max(ys)))
    return boxes


def test_a_one_series_chart_shows_its_name_as_the_automatic_title_unless_deleted():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("Units sold", (3, 5, 4, 6))])
    assert frame.chart._chartSpace.find(f".//{C}autoTitleDeleted").get("val") == "1"
    assert not _ink_rows(chart.render_chart(frame, width=400, height=300), 0, 30)
    frame.chart._chartSpace.find(f".//{C}autoTitleDeleted").set("val", "0")
    assert _ink_rows(chart.render_chart(frame, width=400, height=300), 0, 30)


@pytest.mark.parametrize("position, where", [
    ("r", lambda x, y, w, h: x > w * 0.75), ("l", lambda x, y, w, h: x < w * 0.25),
    ("t", lambda x, y, w, h: y < h * 0.25), ("b", lambda x, y, w, h: y > h * 0.75),
    ("tr", lambda x, y, w, h: x > w * 0.75 and y < h * 0.5),
])
def test_legend_positions(position, where):
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("A", (1, 2, 3, 4)), ("B", (2, 2, 1, 3))],
                               legend=True)
    frame.chart.legend._element.get_or_add_legendPos().set("val", position)
    img = chart.render_chart(frame, width=800, height=300)
    # the legend's square of series B is the small region of its colour; the columns are wider
    squares = [b for b in _blobs(img, ACCENT2) if b[2] - b[0] < 25 and b[3] - b[1] < 25]
    assert len(squares) == 1 and where(squares[0][0], squares[0][1], *img.size), (position, squares)


def _kind_shape(kinds_deck, key):
    path, kinds = kinds_deck
    prs = Presentation(str(path))
    number = next(n for n, k, _ in kinds if k == key)
    return prs, next(s for s in prs.slides[number - 1].shapes if getattr(s, "has_chart", False))


def test_path_gradients_grow_from_their_focus():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (10, 10, 10, 10))])
    light, dark = (0xFF, 0xE6, 0x99), (0xC5, 0x5A, 0x11)
    ser = frame.chart.plots[0].series[0]
    ser.format.fill.solid()
    sp = ser._element.find(f"{C}spPr")
    for child in list(sp):
        sp.remove(child)
    grad = etree.fromstring(
        '<a:gradFill xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:gsLst>'
        '<a:gs pos="0"><a:srgbClr val="FFE699"/></a:gs><a:gs pos="100000"><a:srgbClr val="C55A11"/></a:gs>'
        '</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>'
        '</a:gradFill>')
    sp.append(grad)

    def bar_pixels():
        img = chart.render_chart(frame, width=400, height=300)
        px = img.load()
        # the first bar: columns where the bar's colours are, then its middle and its top
        xs = [x for x in range(img.width // 4) if px[x, img.height // 2][2] < 0xB0 and px[x, img.height // 2][3] == 255]
        x0, x1 = min(xs), max(xs)
        ys = [y for y in range(img.height) if px[(x0 + x1) // 2, y][2] < 0xB0 and px[(x0 + x1) // 2, y][3] == 255]
        y0, y1 = min(ys), max(ys)
        dist = lambda p, c: sum(abs(p[i] - c[i]) for i in range(3))  # noqa: E731
        return img.info["warnings"], dist(px[(x0 + x1) // 2, (y0 + y1) // 2], light), dist(px[x0 + 1, y0 + 1], dark), \
            dist(px[x0 + 1, y0 + 1], light)

    warnings, centre_to_light, corner_to_dark, _ = bar_pixels()
    assert warnings == [] and centre_to_light < 45 and corner_to_dark < 45
    # a focus in the top left corner: that corner is the light one
    grad.find("{http://schemas.openxmlformats.org/drawingml/2006/main}path").set("path", "rect")
    to = grad.find(".//{http://schemas.openxmlformats.org/drawingml/2006/main}fillToRect")
    for side, v in (("l", "0"), ("t", "0"), ("r", "100000"), ("b", "100000")):
        to.set(side, v)
    _, _, _, corner_to_light = bar_pixels()
    assert corner_to_light < 45


def test_a_date_axis_places_points_at_their_dates(kinds_deck):
    _, shape = _kind_shape(kinds_deck, "date-axis-months")
    img = chart.render_chart(shape, width=800, height=500)
    centres = [(x0 + x1) / 2 for x0, x1, _, _ in _runs(img, ACCENT1)]
    # Jan Feb Mar, (Apr May empty), Jun Jul Aug, (Sep Oct Nov empty), Dec, (Jan empty), Feb 2025
    months = [0, 1, 2, 5, 6, 7, 11, 13]
    assert len(centres) == len(months)
    step = (centres[-1] - centres[0]) / (months[-1] - months[0])
    for c, m in zip(centres, months):
        assert abs(c - (centres[0] + step * m)) < 2, (centres, months)
    # a line over a date axis runs on over days without a point: no gap
    _, shape = _kind_shape(kinds_deck, "date-axis")
    line = _runs(chart.render_chart(shape, width=800, height=500), ACCENT1)
    assert line[0][1] - line[0][0] > 500  # one unbroken run over the plot (the legend's sample after it)


def _style_colours(style):
    """The colours of the three columns of a three-series chart in c:style `style`, left to right."""
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [(f"S{i}", (8, 8, 8, 8)) for i in range(3)])
    space = frame.chart._chartSpace
    el = space.find(f"{C}style")
    if el is None:
        el = etree.Element(f"{C}style")
        space.insert(0, el)
    el.set("val", str(style))
    return _column_colours(chart.render_chart(frame, width=400, height=300))


def _column_colours(img):
    """The colours of the columns of the first category, left to right."""
    row = [img.getpixel((x, img.height // 2)) for x in range(img.width // 3)]
    runs = []
    for p in row:  # colours that hold for at least 5 pixels in a row: the columns
        if runs and runs[-1][0] == p:
            runs[-1][1] += 1
        else:
            runs.append([p, 1])
    return [p[:3] for p, n in runs if n >= 5 and p[3] == 255]


def test_every_chart_style_has_a_palette_repeating_every_eight_styles():
    base = {s: _style_colours(s) for s in range(1, 9)}
    assert base[2] == [ACCENT1, ACCENT2, (0x9B, 0xBB, 0x59)]
    for s in (1, *range(3, 9)):  # greys, then one accent from dark to light: three different columns
        assert len(base[s]) == 3 and len(set(base[s])) == 3, (s, base[s])
    for s in range(9, 49):
        assert _style_colours(s) == base[(s - 1) % 8 + 1], s


def test_the_office_2010_style_stands_in_when_no_chart_style_is_given():
    # PowerPoint writes c14:style (100 + the style) in an mc:AlternateContent beside
    # c:style; a part that keeps only the former is drawn in that style.
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [(f"S{i}", (8, 8, 8, 8)) for i in range(3)])
    space = frame.chart._chartSpace
    for el in space.findall(f"{C}style"):
        space.remove(el)
    mc = "http://schemas.openxmlformats.org/markup-compatibility/2006"
    space.insert(0, etree.fromstring(
        f'<mc:AlternateContent xmlns:mc="{mc}"><mc:Choice Requires="c14" '
        'xmlns:c14="http://schemas.microsoft.com/office/drawing/2007/8/2/chart"><c14:style val="101"/></mc:Choice>'
        '</mc:AlternateContent>'))
    native, through_lxml = _both_readings(frame)
    assert native.tobytes() == through_lxml.tobytes()
    assert _column_colours(native) == _style_colours(1)  # greys


def _with_analysis(frame, xml, axis=(0, 5)):
    """Trendline or error-bar XML added to the first series, the value axis fixed to `axis`."""
    ser = frame.chart._chartSpace.find(f".//{C}ser")
    el = etree.fromstring(f'<r xmlns:c="{C[1:-1]}" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
                          f'{xml}</r>')[0]
    ser.find(f"{C}val").addprevious(el)
    if axis is not None:
        va = frame.chart.value_axis
        va.minimum_scale, va.maximum_scale = axis
    return el


def _rows(img, rgb, x, tol=40):
    px = img.load()
    return [y for y in range(img.height) if sum(abs(px[x, y][i] - rgb[i]) for i in range(3)) <= tol and px[x, y][3] > 200]


GREEN, MAGENTA = (0x00, 0xB0, 0x50), (0xFF, 0x00, 0xFF)
_PEN = '<c:spPr><a:ln w="19050"><a:solidFill><a:srgbClr val="{}"/></a:solidFill></a:ln></c:spPr>'


@pytest.mark.parametrize("trend, fitted", [
    ('<c:trendlineType val="linear"/>', (1.3, 2.1, 2.9, 3.7)),  # least squares through 1, 3, 2, 4
    ('<c:trendlineType val="movingAvg"/><c:period val="2"/>', (None, 2, 2.5, 3)),
    ('<c:trendlineType val="poly"/><c:order val="3"/>', (1, 3, 2, 4)),  # a cubic through four points is exact
])
def test_trendlines_follow_their_fit(trend, fitted):
    prs, slide, frame = _chart(XL_CHART_TYPE.LINE, [("S", (1, 3, 2, 4))], size=(4_000_000, 3_000_000))
    _with_analysis(frame, f'<c:trendline>{_PEN.format("00B050")}{trend}</c:trendline>')
    img = chart.render_chart(frame, width=400, height=300)
    # the same values drawn as a series, in a chart of the same axes
    ref_values = [v if v is not None else 0 for v in fitted]
    prs2, slide2, ref = _chart(XL_CHART_TYPE.LINE, [("S", ref_values)], size=(4_000_000, 3_000_000))
    ref.chart.value_axis.minimum_scale, ref.chart.value_axis.maximum_scale = 0, 5
    ref_img = chart.render_chart(ref, width=400, height=300)
    assert img.info["warnings"] == []
    (x0, x1, _, _), = [r for r in _runs(ref_img, ACCENT1) if r[1] - r[0] > 100]
    # at the second and third categories (vertices of the reference line; a moving average
    # of period 2 begins at the second, so it is read at the third only)
    for k in (2,) if fitted[0] is None else (1, 2):
        x = round(x0 + (x1 - x0) * k / 3)
        want, got = _rows(ref_img, ACCENT1, x), _rows(img, GREEN, x)
        assert got and abs(sum(got) / len(got) - sum(want) / len(want)) < 2, (k, got, want)
    if fitted[0] is None:
        assert _rows(img, GREEN, x0 + 8) == [], "a moving average starts at its period"


@pytest.mark.parametrize("bars, extent", [
    ('<c:errBarType val="both"/><c:errValType val="fixedVal"/><c:val val="1"/>', (1, 3)),
    ('<c:errBarType val="plus"/><c:errValType val="percentage"/><c:val val="50"/>', (2, 3)),
    ('<c:errBarType val="minus"/><c:errValType val="cust"/><c:minus><c:numLit><c:ptCount val="4"/>'
     '<c:pt idx="0"><c:v>2</c:v></c:pt></c:numLit></c:minus>', (0, 2)),
])
def test_error_bars_reach_their_values(bars, extent):
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (2, 2, 2, 2))])
    _with_analysis(frame, f'<c:errBars>{bars}<c:noEndCap val="1"/>{_PEN.format("FF00FF")}</c:errBars>')
    img = chart.render_chart(frame, width=400, height=300)
    runs = _runs(img, ACCENT1)
    x0, x1, top, bottom = runs[0]
    if runs[1][0] - x1 <= 6:  # an error bar over the whole column splits it in two
        x1 = runs[1][1]
    unit = (bottom - top) / 2  # the column stands from 0 to 2
    mid = (x0 + x1) // 2
    rows = sorted({y for x in (mid - 1, mid, mid + 1) for y in _rows(img, MAGENTA, x, tol=90)})
    assert rows, "no error bar"
    assert abs(min(rows) - (bottom - extent[1] * unit)) < 3 and abs(max(rows) - (bottom - extent[0] * unit)) < 3


def test_trendlines_and_error_bars_of_a_pie_are_named_as_left_out():
    prs, slide, frame = _chart(XL_CHART_TYPE.PIE, [("S", (1, 2, 3, 4))])
    ser = frame.chart._chartSpace.find(f".//{C}ser")
    ser.find(f"{C}val").addprevious(etree.fromstring(
        f'<c:errBars xmlns:c="{C[1:-1]}"><c:errBarType val="both"/><c:errValType val="fixedVal"/></c:errBars>'))
    assert chart.render_chart(frame, width=200, height=200).info["warnings"] == ["error bars not drawn"]


def test_trendlines_follow_the_series_in_the_legend(kinds_deck):
    _, shape = _kind_shape(kinds_deck, "trendlines-error-bars")
    img = chart.render_chart(shape, width=800, height=520)
    legend = img.crop((0, img.height - 40, img.width, img.height))
    dark_red = [x for x in range(legend.width) for y in range(legend.height)
                if sum(abs(legend.getpixel((x, y))[i] - (0xC0, 0x00, 0x00)[i]) for i in range(3)) < 40]
    series_red = [x for x in range(legend.width) for y in range(legend.height)
                  if sum(abs(legend.getpixel((x, y))[i] - ACCENT2[i]) for i in range(3)) < 20]
    # the moving average's sample (its own dark red) comes after the series' samples
    assert dark_red and series_red and min(dark_red) > max(series_red)


def test_an_automatic_value_axis_makes_room_for_error_bars():
    prs, slide, frame = _chart(XL_CHART_TYPE.COLUMN_CLUSTERED, [("S", (4, 4, 4, 4))])
    _with_analysis(frame, '<c:errBars><c:errBarType val="plus"/><c:errValType val="fixedVal"/><c:val val="3"/>'
                          f'<c:noEndCap val="1"/>{_PEN.format("FF00FF")}</c:errBars>', axis=None)
    img = chart.render_chart(frame, width=400, height=300)
    runs = _runs(img, ACCENT1)
    x0, x1, top, bottom = runs[0]
    if runs[1][0] - x1 <= 6:
        x1 = runs[1][1]
    unit = (bottom - top) / 4
    mid = (x0 + x1) // 2
    rows = sorted({y for x in (mid - 1, mid, mid + 1) for y in _rows(img, MAGENTA, x, tol=90)})
    assert rows and abs(min(rows) - (bottom - 7 * unit)) < 3  # reaches 7, not cut at an axis maximum of 5
