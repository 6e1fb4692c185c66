"""tessaly.chart: entry and dispatch, reading the chart XML, layout, axis,
columns, lines, pie and legend.

Most tests drive the renderer through recording fakes rebound on the module
(ImageDraw, find_font, resolve_color) and check the drawing calls; the last
ones render real charts of python-pptx decks and look at pixels.
"""

import functools
import inspect
import logging
import math
import pickle
from types import SimpleNamespace

import pytest
from lxml import etree
from PIL import Image, ImageDraw
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.dml.color import RGBColor
from pptx.enum.chart import XL_CHART_TYPE, XL_LEGEND_POSITION
from pptx.util import Inches

import tessaly.chart as chart
import tessaly.shapes
from conftest import blank_slide, fresh_namespace
from tessaly.render import RenderContext

C_NS = "http://schemas.openxmlformats.org/drawingml/2006/chart"
A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"
ACCENTS = ["4F81BD", "C0504D", "9BBB59", "8064A2", "4BACC6", "F79646"]


def rgba(hexv):
    return (int(hexv[0:2], 16), int(hexv[2:4], 16), int(hexv[4:6], 16), 255)


# --- fakes --------------------------------------------------------------------

class FakeFont:
    """A font whose advance is 0.5 x size per character."""

    def __init__(self, size):
        self.size = size

    def getlength(self, text):
        return 0.5 * self.size * len(text)


class Recorder:
    """Stands in for ImageDraw.Draw(layer): records every call as (name, args, kwargs)."""

    def __init__(self, calls):
        self.calls = calls

    def __getattr__(self, name):
        def record(*args, **kwargs):
            self.calls.append((name, args, kwargs))
        return record


class FakeImageDraw:
    def __init__(self):
        self.calls = []
        self.draw_args = []

    def Draw(self, *args, **kwargs):
        self.draw_args.append((args, kwargs))
        return Recorder(self.calls)

    def named(self, name):
        return [c for c in self.calls if c[0] == name]

    def texts(self):
        return [(args[1], args[0], kwargs) for name, args, kwargs in self.calls if name == "text"]


class FakeTheme:
    def __init__(self, colors=None, tx1="000000", minor_font="Body Font"):
        self.colors = dict(zip([f"accent{i}" for i in range(1, 7)], ACCENTS)) if colors is None else colors
        self.tx1 = tx1
        self.minor_font = minor_font

    def scheme_rgb(self, name):
        return self.tx1 if name == "tx1" else None


class FakeCtx:
    """LY maps one point (12700 EMU) to 4/3 pixel, as at 96 dpi."""

    def __init__(self, **theme):
        self.theme = FakeTheme(**theme)
        self.warnings = []

    def LY(self, emu):
        return emu / 12700 * 4 / 3

    def warn(self, message):
        self.warnings.append(message)


@pytest.fixture
def fake_draw(monkeypatch):
    fake = FakeImageDraw()
    monkeypatch.setattr(chart, "ImageDraw", fake)
    return fake


@pytest.fixture
def fonts(monkeypatch):
    """find_font rebound: records (family, px) and returns a FakeFont of that size."""
    calls = []

    def find_font(family, px, *rest, **kw):
        calls.append((family, px, rest, kw))
        return FakeFont(px), True
    monkeypatch.setattr(chart, "find_font", find_font)
    return calls


# --- chart XML ---------------------------------------------------------------

def solid(hexv):
    return f'<a:solidFill><a:srgbClr val="{hexv}"/></a:solidFill>'


def txpr(hexv):
    return (f'<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr>{solid(hexv)}</a:defRPr></a:pPr>'
            f'<a:endParaRPr/></a:p></c:txPr>')


def ser(name=None, cats=(), vals=(), fill=None, dpts="", dlbls=""):
    tx = "" if name is None else (f'<c:tx><c:strRef><c:strCache><c:pt idx="0"><c:v>{name}</c:v></c:pt>'
                                  f'</c:strCache></c:strRef></c:tx>')
    sppr = "" if fill is None else f"<c:spPr>{solid(fill)}</c:spPr>"
    cat = "".join(f'<c:pt idx="{i}"><c:v>{c}</c:v></c:pt>' for i, c in enumerate(cats))
    val = "".join(f'<c:pt idx="{i}"><c:v>{v}</c:v></c:pt>' for i, v in enumerate(vals))
    return (f'<c:ser><c:idx val="0"/>{tx}{sppr}{dpts}{dlbls}'
            f'<c:cat><c:strRef><c:strCache>{cat}</c:strCache></c:strRef></c:cat>'
            f'<c:val><c:numRef><c:numCache>{val}</c:numCache></c:numRef></c:val></c:ser>')


def labels(show="1", colour=None):
    return f'<c:dLbls>{txpr(colour) if colour else ""}<c:showVal val="{show}"/></c:dLbls>'


def space(plot="", chart_extra="", top="", tail=""):
    xml = (f'<c:chartSpace xmlns:c="{C_NS}" xmlns:a="{A_NS}">{top}<c:chart>{chart_extra}'
           f'<c:plotArea><c:layout/>{plot}</c:plotArea>{tail}</c:chart></c:chartSpace>')
    return etree.fromstring(xml)


def legend(pos=None, colour=None):
    p = "" if pos is None else (f'<c:legendPos val="{pos}"/>' if pos != "noval" else "<c:legendPos/>")
    return f'<c:legend>{p}{txpr(colour) if colour else ""}</c:legend>'


def title(*runs):
    body = "".join(f'<a:r>{f"<a:rPr>{solid(c)}</a:rPr>" if c else "<a:rPr/>"}<a:t>{t}</a:t></a:r>'
                   for t, c in runs)
    return f'<c:title><c:tx><c:rich><a:bodyPr/><a:p>{body}</a:p></c:rich></c:tx></c:title>'


def make(kind_xml, ctx=None, size=(400, 300), **space_kw):
    """A _Chart over a chart space whose plot area holds `kind_xml`."""
    sp = space(kind_xml, **space_kw)
    el = sp.find(f".//{{{C_NS}}}plotArea")[1]
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    return chart._Chart(None, sp, el, ctx or FakeCtx(), layer)


def bar(*series, bar_dir="col"):
    d = "" if bar_dir is None else f'<c:barDir val="{bar_dir}"/>'
    return f'<c:barChart>{d}<c:grouping val="clustered"/>{"".join(series)}</c:barChart>'


def line(*series):
    return f'<c:lineChart><c:grouping val="standard"/>{"".join(series)}</c:lineChart>'


def pie(*series):
    return f'<c:pieChart><c:varyColors val="1"/>{"".join(series)}</c:pieChart>'


# --- the module as Python sees it ----------------------------------------------

def test_namespace_order_and_docstring():
    assert fresh_namespace("tessaly.chart") == [
        "logging", "math", "Image", "ImageDraw", "qn", "resolve_color", "find_font", "log",
        "_C", "EMU_PER_PT", "SUPPORTED", "draw_chart", "_Chart", "_fmt", "_series_cache", "_chart_caches",
        "_placed_points", "_chart_points", "RENDERED_KINDS", "_typefaces", "render_chart", "paint_chart",
        "_format_number"]
    assert chart.__doc__ == (
        "Chart rendering: clustered column, line (w/ markers), pie - the types that\n"
        "occur in the corpus. Anything else keeps the labeled placeholder.\n\n"
        "Reads the chart part XML (c:chartSpace) directly for what python-pptx doesn't\n"
        "expose (default text color, per-point colors, data-label flags).\n")
    assert chart._C == "{" + C_NS + "}"
    assert chart.EMU_PER_PT == 12700 and type(chart.EMU_PER_PT) is int
    assert chart.SUPPORTED == {"barChart", "lineChart", "pieChart"} and type(chart.SUPPORTED) is set
    assert chart.log is logging.getLogger("tessaly")
    from pptx.oxml.ns import qn
    from tessaly.color import resolve_color
    from tessaly.fonts import find_font
    assert chart.qn is qn and chart.resolve_color is resolve_color and chart.find_font is find_font
    assert chart.Image is Image and chart.ImageDraw is ImageDraw and chart.math is math


METHODS = ["__init__", "_default_text_color", "_el_text_color", "_color_of", "_read_series", "_has_legend",
           "_title", "font", "text", "draw", "_draw_legend", "_draw_pie", "_axis",
           "_plot_with_axis_margins", "_draw_columns", "_draw_line"]


def test_chart_class_is_a_plain_class_with_its_methods_in_order():
    cls = chart._Chart
    assert cls.__bases__ == (object,) and type(cls) is type
    assert cls.__module__ == "tessaly.chart"
    assert [n for n in vars(cls) if n in METHODS] == METHODS
    for name in METHODS:
        fn = vars(cls)[name]
        assert fn.__qualname__ == f"_Chart.{name}" and fn.__module__ == "tessaly.chart"
    c = make(bar(ser("a", ["x"], [1])))
    assert isinstance(c.__dict__, dict)
    assert list(vars(c)) == ["shape", "space", "el", "ctx", "layer", "draw_", "text_rgba", "accents", "series"]


@pytest.mark.parametrize("fn, signature, annotations, doc", [
    (chart.draw_chart, "(shape, ctx) -> 'bool'", {"return": "bool"},
     "Render shape.chart onto the canvas. Returns False if unsupported\n    (caller then draws the placeholder)."),
    (chart._fmt, "(v: 'float') -> 'str'", {"v": "float", "return": "str"}, None),
    (chart._Chart.__init__, "(self, shape, space, chart_el, ctx, layer)", {}, None),
    (chart._Chart._el_text_color, "(self, el)", {},
     "Text color from an element's (nested) txPr/defRPr solidFill, or None."),
    (chart._Chart._color_of, "(self, spPr_el, fallback_idx: 'int')", {"fallback_idx": "int"}, None),
    (chart._Chart._title, "(self)", {}, "(text, rgba|None) of the chart title, or (None, None)."),
    (chart._Chart.font, "(self, pt: 'float')", {"pt": "float"}, None),
    (chart._Chart.text, "(self, xy, s, f, anchor='la', fill=None)", {}, None),
    (chart._Chart.draw, "(self, kind)", {}, None),
    (chart._Chart._draw_legend, "(self, pos, kind, plot, f, w, h, pad)", {}, None),
    (chart._Chart._axis, "(self, plot, f)", {}, "Nice value axis 0..top; returns (top, step). Draws gridlines+labels."),
])
def test_signatures_annotations_and_docstrings(fn, signature, annotations, doc):
    assert str(inspect.signature(fn)) == signature
    assert fn.__annotations__ == annotations
    assert fn.__doc__ == doc


def test_functions_behave_like_python_functions():
    assert chart._Chart.text.__defaults__ == ("la", None)
    assert pickle.loads(pickle.dumps(chart._fmt)) is chart._fmt
    assert pickle.loads(pickle.dumps(chart._Chart.draw)) is chart._Chart.draw
    assert functools.lru_cache(chart._fmt)(1234.0) == "1,234"
    assert chart._fmt(v=3.0) == "3"
    with pytest.raises(TypeError):
        chart._fmt()
    with pytest.raises(TypeError):
        chart.draw_chart(1, 2, 3)


# --- _fmt ---------------------------------------------------------------------

@pytest.mark.parametrize("v, text", [
    (3.0, "3"), (1234567, "1,234,567"), (1234.5, "1,234.5"), (0.25, "0.25"), (2.999, "3"),
    (0.001, "0"), (-0.001, "-0"), (-1234.567, "-1,234.57"), (-0.0, "0"), (0, "0"), (True, "1"),
    (2.675, "2.67"), (0.5, "0.5"), (1e16, "10,000,000,000,000,000"), (-5.0, "-5"), (100.10, "100.1"),
])
def test_fmt(v, text):
    assert chart._fmt(v) == text


@pytest.mark.parametrize("v, error", [(float("nan"), ValueError), (float("inf"), OverflowError),
                                      (float("-inf"), OverflowError)])
def test_fmt_rejects_nan_and_infinity(v, error):
    with pytest.raises(error):
        chart._fmt(v)


# --- draw_chart: entry and dispatch ----------------------------------------------

class FakeChartShape:
    def __init__(self, chart_space, name="Chart 3"):
        self.chart = SimpleNamespace(_chartSpace=chart_space)
        self.name = name


@pytest.fixture
def shapes(monkeypatch):
    """shape_box_px and composite of tessaly.shapes rebound; the box is settable."""
    rec = SimpleNamespace(box=(5, 5, 200, 150), composited=[], box_calls=[])

    def shape_box_px(shape, ctx):
        rec.box_calls.append((shape, ctx))
        return rec.box

    def composite(layer, shape, ctx, box):
        rec.composited.append((layer, shape, ctx, box))
        return "ignored"
    monkeypatch.setattr(tessaly.shapes, "shape_box_px", shape_box_px)
    monkeypatch.setattr(tessaly.shapes, "composite", composite)
    return rec


@pytest.fixture
def kinds(monkeypatch):
    """_Chart.draw rebound to record the kind it was asked to draw."""
    seen = []
    monkeypatch.setattr(chart._Chart, "draw", lambda self, kind: seen.append((kind, self.el.tag)))
    return seen


ONE = ser("s", ["a", "b"], [1, 2])


@pytest.mark.parametrize("plot, result, kind", [
    (bar(ONE), True, "barChart"),
    (bar(ONE, bar_dir=None), True, "barChart"),  # no c:barDir: columns
    (bar(ONE).replace("clustered", "stacked"), True, "barChart"),
    (bar(ONE, bar_dir="bar"), False, None),
    (bar(ONE).replace('<c:barDir val="col"/>', "<c:barDir/>"), False, None),
    (line(ONE), True, "lineChart"),
    (pie(ONE), True, "pieChart"),
    ("<c:areaChart/>" + line(ONE), True, "lineChart"),
    (bar(ONE) + line(ONE), False, None),
    ("<c:areaChart/><c:scatterChart/><c:doughnutChart/><c:bar3DChart/>", False, None),
    ("", False, None),
])
def test_dispatch(shapes, kinds, plot, result, kind):
    assert chart.draw_chart(FakeChartShape(space(plot)), FakeCtx()) is result
    assert [k for k, _ in kinds] == ([kind] if kind else [])
    assert len(shapes.composited) == (1 if kind else 0)


def test_chart_space_without_plot_area(shapes, kinds):
    sp = etree.fromstring(f'<c:chartSpace xmlns:c="{C_NS}"><c:chart/></c:chartSpace>')
    assert chart.draw_chart(FakeChartShape(sp), FakeCtx()) is False


def test_plot_area_child_without_namespace_raises(shapes, kinds):
    sp = space(line(ONE))
    sp.find(f".//{{{C_NS}}}plotArea").append(etree.Element("plain"))
    with pytest.raises(IndexError):
        chart.draw_chart(FakeChartShape(sp), FakeCtx())


@pytest.mark.parametrize("box, drawn, layer_size", [
    (None, False, None),
    ((0, 0, 9.9, 50), False, None),
    ((0, 0, 50, 9.99), False, None),
    ((0, 0, 10, 10), True, (10, 10)),
    ((0, 0, 10.5, 20), True, (10, 20)),
    ((0, 0, 11.5, 20.5), True, (12, 20)),
    ((3.2, 4.7, 300.4, 200.6), True, (300, 201)),
])
def test_box_sizes_and_layer(shapes, kinds, box, drawn, layer_size):
    shapes.box = box
    ctx = FakeCtx()
    shape = FakeChartShape(space(bar(ONE)))
    assert chart.draw_chart(shape, ctx) is True
    assert shapes.box_calls == [(shape, ctx)]
    if not drawn:
        assert kinds == [] and shapes.composited == []
        return
    (layer, got_shape, got_ctx, got_box), = shapes.composited
    assert layer.size == layer_size and layer.mode == "RGBA"
    assert layer.getbbox() is None  # fully transparent: nothing drawn by the fake
    assert got_shape is shape and got_ctx is ctx and got_box is box


def test_draw_failure_warns_once_logs_and_composites_nothing(shapes, monkeypatch, caplog):
    def boom(self, kind):
        raise ZeroDivisionError("x")
    monkeypatch.setattr(chart._Chart, "draw", boom)
    ctx = FakeCtx()
    with caplog.at_level(logging.DEBUG, logger="tessaly"):
        assert chart.draw_chart(FakeChartShape(space(bar(ONE)), name="Chart 3"), ctx) is False
    assert ctx.warnings == ["chart 'Chart 3' render failed (ZeroDivisionError); placeholder"]
    assert shapes.composited == []
    record, = [r for r in caplog.records if r.name == "tessaly"]
    assert record.levelno == logging.DEBUG and record.getMessage() == "chart draw failed"
    assert record.exc_info[0] is ZeroDivisionError


def test_failure_message_formats_a_non_string_name(shapes, monkeypatch):
    class Name:
        def __format__(self, format_spec):
            assert format_spec == ""
            return "formatted"
    monkeypatch.setattr(chart._Chart, "draw", lambda self, kind: {}["missing"])
    ctx = FakeCtx()
    assert chart.draw_chart(FakeChartShape(space(line(ONE)), name=Name()), ctx) is False
    assert ctx.warnings == ["chart 'formatted' render failed (KeyError); placeholder"]


def test_base_exceptions_and_construction_errors_pass_through(shapes, monkeypatch):
    draw = chart._Chart.draw
    monkeypatch.setattr(chart._Chart, "draw", lambda self, kind: (_ for _ in ()).throw(KeyboardInterrupt))
    with pytest.raises(KeyboardInterrupt):
        chart.draw_chart(FakeChartShape(space(bar(ONE))), FakeCtx())
    monkeypatch.setattr(chart._Chart, "draw", draw)
    bad = ser("s", ["a"], [1], dpts='<c:dPt><c:idx val="x"/></c:dPt>')
    ctx = FakeCtx()
    with pytest.raises(ValueError):
        chart.draw_chart(FakeChartShape(space(pie(bad))), ctx)
    assert ctx.warnings == []


def test_module_globals_are_looked_up_at_call_time(shapes, monkeypatch):
    monkeypatch.setattr(chart, "SUPPORTED", {"areaChart"})
    seen = []
    monkeypatch.setattr(chart._Chart, "draw", lambda self, kind: seen.append(kind))
    assert chart.draw_chart(FakeChartShape(space("<c:areaChart/>" + bar(ONE))), FakeCtx()) is True
    assert seen == ["areaChart"]
    monkeypatch.setattr(chart, "_Chart", lambda *a: SimpleNamespace(draw=lambda kind: seen.append(("fake", kind))))
    assert chart.draw_chart(FakeChartShape(space(bar(ONE))), FakeCtx()) is False  # areaChart missing
    monkeypatch.setattr(chart, "SUPPORTED", {"barChart"})
    assert chart.draw_chart(FakeChartShape(space(bar(ONE))), FakeCtx()) is True
    assert seen[-1] == ("fake", "barChart")


def test_missing_shapes_module_raises_import_error(monkeypatch):
    import sys
    monkeypatch.setitem(sys.modules, "tessaly.shapes", None)
    with pytest.raises(ImportError):
        chart.draw_chart(FakeChartShape(space(bar(ONE))), FakeCtx())


# --- reading the chart part -------------------------------------------------------

def test_construction_reads_colours_accents_and_series(fake_draw):
    ctx = FakeCtx(colors={"accent1": "112233", "accent3": "445566"})
    c = make(bar(ser("a", ["x"], [1])), ctx)
    assert fake_draw.draw_args == [((c.layer,), {})]
    assert c.accents == ["112233", "808080", "445566", "808080", "808080", "808080"]
    assert c.text_rgba == (0, 0, 0, 255)
    assert c.el.tag == f"{{{C_NS}}}barChart" and c.shape is None and c.ctx is ctx


@pytest.mark.parametrize("top, tx1, expected", [
    ("", "000000", (0, 0, 0, 255)),
    ("", None, (0, 0, 0, 255)),
    ("", "", (0, 0, 0, 255)),
    ("", "1f497d", (0x1F, 0x49, 0x7D, 255)),
    ("", "ABCDEF99", (0xAB, 0xCD, 0xEF, 255)),  # characters after the sixth are ignored
    (txpr("FF0000"), "00FF00", (255, 0, 0, 255)),
    ('<c:txPr><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:rPr/></a:r><a:pPr><a:defRPr>'
     + solid("0000FF") + '</a:defRPr></a:pPr></a:p></c:txPr>', "000000", (0, 0, 255, 255)),
    ('<c:txPr><a:p><a:pPr><a:defRPr><a:solidFill/></a:defRPr></a:pPr></a:p></c:txPr>', "00FF00", (0, 255, 0, 255)),
])
def test_default_text_colour(top, tx1, expected):
    assert make(bar(), FakeCtx(tx1=tx1), top=top).text_rgba == expected


@pytest.mark.parametrize("tx1, error", [("1234", ValueError), ("GG0000", ValueError)])
def test_bad_text_colour_fails_construction(tx1, error):
    with pytest.raises(error):
        make(bar(), FakeCtx(tx1=tx1))


def test_text_colours_go_through_resolve_color(monkeypatch):
    seen = []

    def resolve(el, ctx):
        seen.append((etree.QName(el).localname, el.get("val"), ctx))
        return None if el.get("val") == "000001" else (1, 2, 3, 4)
    monkeypatch.setattr(chart, "resolve_color", resolve)
    ctx = FakeCtx(tx1="ABCDEF")
    c = make(bar(), ctx, top=txpr("000001"))
    assert c.text_rgba == (0xAB, 0xCD, 0xEF, 255)  # a falsy resolution falls back to tx1
    assert seen == [("srgbClr", "000001", ctx)]
    assert c._el_text_color(None) is None
    assert c._el_text_color(etree.fromstring(f'<c:x xmlns:c="{C_NS}"/>')) is None
    assert c._el_text_color(space(top=txpr("123456")).find(f"{{{C_NS}}}txPr")) == (1, 2, 3, 4)


@pytest.mark.parametrize("vals, expected", [
    (["12", " 3.5 ", "", "n/a", "1e3"], [12.0, 3.5, 0.0, 0.0, 1000.0]),
    (["inf", "-Infinity", "1_000", "-0"], [math.inf, -math.inf, 1000.0, -0.0]),
])
def test_values_parse_like_float(vals, expected):
    s, = make(line(ser("a", [], vals))).series
    assert s["vals"] == expected and all(type(v) is float for v in s["vals"])


def test_value_parse_nan_and_missing_text():
    xml = ser("a", [], ["nan"]).replace("</c:numCache>", '<c:pt idx="1"><c:v/></c:pt><c:pt idx="2"/></c:numCache>')
    s, = make(line(xml)).series
    assert math.isnan(s["vals"][0]) and s["vals"][1:] == [0.0]


def test_series_records():
    xml = bar(
        ser("Sales", ["North", "", "East"], [1, 2, 3], fill="102030", dlbls=labels("1", "A0B0C0")),
        ser(None, ["x"], [4]),
        ser("third", [], [], dlbls=labels("true")),
    )
    s1, s2, s3 = make(xml).series
    assert list(s1) == ["name", "cats", "vals", "color", "pt_colors", "labels", "label_rgba"]
    assert s1 == {"name": "Sales", "cats": ["North", "", "East"], "vals": [1.0, 2.0, 3.0],
                  "color": (0x10, 0x20, 0x30, 255), "pt_colors": {}, "labels": True,
                  "label_rgba": (0xA0, 0xB0, 0xC0, 255)}
    assert s2 == {"name": None, "cats": ["x"], "vals": [4.0], "color": rgba(ACCENTS[1]), "pt_colors": {},
                  "labels": False, "label_rgba": None}
    assert s3["color"] == rgba(ACCENTS[2]) and s3["labels"] is False and s3["cats"] == [] and s3["vals"] == []


def test_series_name_edge_cases():
    empty_v = ser("x").replace("<c:v>x</c:v>", "<c:v/>")
    direct_v = ser().replace("<c:idx val=\"0\"/>", '<c:idx val="0"/><c:tx><c:v>Direct</c:v></c:tx>')
    no_v = ser().replace("<c:idx val=\"0\"/>", '<c:idx val="0"/><c:tx/>')
    assert [s["name"] for s in make(bar(empty_v, direct_v, no_v)).series] == [None, "Direct", None]


def test_points_are_read_in_document_order_without_their_idx():
    xml = ser("a", ["p", "q", "r"], []).replace(
        "<c:numCache></c:numCache>",
        '<c:numCache><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="2"><c:v>3</c:v></c:pt></c:numCache>')
    s, = make(line(xml)).series
    assert s["vals"] == [1.0, 3.0] and s["cats"] == ["p", "q", "r"]


def test_chart_caches_are_the_series_the_renderer_reads():
    columns = bar(ser("Sales", ["a", "b"], ["1", "x"]), ser(None, [], [" 2 "]))
    plot = (columns + "<!-- a comment has no str tag -->" + line(ser("L", ["c"], [3]))
            + f"<c:areaChart>{ser('A', [], ['1e3'])}</c:areaChart><c:valAx/>")
    assert chart._chart_caches(space(plot)) == [
        ("barChart", [("Sales", ["a", "b"], [1.0, 0.0]), (None, [], [2.0])]),
        ("lineChart", [("L", ["c"], [3.0])]),
        ("areaChart", [("A", [], [1000.0])]),
    ]
    series = make(columns).series
    assert [(s["name"], s["cats"], s["vals"]) for s in series] == chart._chart_caches(space(columns))[0][1]
    assert chart._chart_caches(etree.fromstring(f'<c:chartSpace xmlns:c="{C_NS}"/>')) == []



def ref(local, cache):
    return etree.fromstring(f'<c:{local} xmlns:c="{C_NS}">{cache}</c:{local}>')


def pts(*pairs):
    return "".join(f'<c:pt idx="{i}"><c:v>{v}</c:v></c:pt>' if i is not None else f"<c:pt><c:v>{v}</c:v></c:pt>"
                   for i, v in pairs)


@pytest.mark.parametrize("local, cache, expected", [
    # a point left out of the cache stays an empty place; ptCount gives the length
    ("val", f'<c:numRef><c:numCache><c:ptCount val="5"/>{pts((0, 1), (3, 4))}</c:numCache></c:numRef>',
     [1.0, None, None, 4.0, None]),
    # points out of document order, an unreadable number, ptCount smaller than the points
    ("val", f'<c:numLit><c:ptCount val="1"/>{pts((2, "3"), (0, "n/a"), (1, " 2.5 "))}</c:numLit>', [None, 2.5, 3.0]),
    ("cat", f'<c:strRef><c:strCache><c:ptCount val="3"/>{pts((0, "a"), (2, ""))}</c:strCache></c:strRef>',
     ["a", None, ""]),
    ("cat", f'<c:strLit><c:ptCount val="2"/>{pts((1, "b"))}</c:strLit>', [None, "b"]),
    # the first level of a multi-level cache: the labels next to the axis
    ("cat", '<c:multiLvlStrRef><c:multiLvlStrCache><c:ptCount val="3"/>'
            f'<c:lvl>{pts((0, "Q1"), (2, "Q3"))}</c:lvl><c:lvl>{pts((0, "2024"))}</c:lvl>'
            '</c:multiLvlStrCache></c:multiLvlStrRef>', ["Q1", None, "Q3"]),
    # a point without its idx follows the one before; negative, bad or forged counts are ignored
    ("xVal", f'<c:numRef><c:numCache><c:ptCount val="x"/>{pts((None, 1), (2, 3), (None, 4), (-1, 9))}'
             '</c:numCache></c:numRef>', [1.0, None, 3.0, 4.0]),
    ("yVal", f'<c:numRef><c:numCache><c:ptCount val="-4"/>{pts((1, 7))}<c:pt idx="2"/></c:numCache></c:numRef>',
     [None, 7.0, None]),
    ("bubbleSize", '<c:numRef><c:f>Sheet1!$C$2</c:f></c:numRef>', []),
    ("cat", "", []),
])
def test_placed_points(local, cache, expected):
    assert chart._placed_points(ref(local, cache)) == expected


def test_placed_points_are_bounded_by_the_sheet_rows():
    forged = ref("val", f'<c:numLit><c:ptCount val="99999999999"/>{pts((0, 1), (2_000_000, 2))}</c:numLit>')
    placed = chart._placed_points(forged)
    assert len(placed) == 1_048_576 and placed[0] == 1.0 and placed.count(None) == 1_048_575


def test_chart_points_name_each_reference_and_leave_the_renderer_alone():
    gappy = ser("Sales", ["a", "b", "c"], []).replace(
        "<c:numCache></c:numCache>", f'<c:numCache><c:ptCount val="3"/>{pts((0, 1), (2, 3))}</c:numCache>')
    scatter = ('<c:scatterChart><c:ser><c:idx val="0"/>'
               f'<c:xVal><c:numRef><c:numCache>{pts((0, 1.5), (1, 2))}</c:numCache></c:numRef></c:xVal>'
               f'<c:yVal><c:numLit>{pts((1, 10))}</c:numLit></c:yVal></c:ser></c:scatterChart>')
    plot = line(gappy) + "<!-- no str tag -->" + scatter + "<c:valAx/>"
    assert chart._chart_points(space(plot)) == [
        ("lineChart", [("Sales", {"cat": ["a", "b", "c"], "val": [1.0, None, 3.0]})]),
        ("scatterChart", [(None, {"xVal": [1.5, 2.0], "yVal": [None, 10.0]})]),
    ]
    assert chart._chart_caches(space(plot))[0][1] == [("Sales", ["a", "b", "c"], [1.0, 3.0])]
    assert chart._chart_points(etree.fromstring(f'<c:chartSpace xmlns:c="{C_NS}"/>')) == []

def test_series_are_read_through_the_module_function(fake_draw, monkeypatch):
    read = []

    def series_cache(ser):
        read.append(ser.tag)
        return "n", ["k"], [5.0]

    monkeypatch.setattr(chart, "_series_cache", series_cache)
    s, = make(bar(ser("a", ["x"], [1]))).series
    assert (s["name"], s["cats"], s["vals"]) == ("n", ["k"], [5.0]) and read == [f"{{{C_NS}}}ser"]


def test_point_colours_and_accent_fallbacks():
    dpts = ('<c:dPt><c:idx val="0"/><c:spPr>' + solid("ABCDEF") + '</c:spPr></c:dPt>'
            '<c:dPt><c:idx val="7"/></c:dPt>'
            '<c:dPt><c:idx val="-1"/><c:spPr><a:ln>' + solid("FF0000") + '</a:ln></c:spPr></c:dPt>'
            '<c:dPt><c:spPr>' + solid("FF0000") + '</c:spPr></c:dPt>'
            '<c:dPt><c:idx val="0"/><c:spPr>' + solid("123456") + '</c:spPr></c:dPt>')
    s, = make(pie(ser("a", [], [1], dpts=dpts))).series
    assert s["pt_colors"] == {0: (0x12, 0x34, 0x56, 255), 7: rgba(ACCENTS[1]), -1: rgba(ACCENTS[5])}
    assert list(s["pt_colors"]) == [0, 7, -1]


@pytest.mark.parametrize("sppr, expected", [
    (None, ACCENTS[3]),
    ("<c:spPr/>", ACCENTS[3]),
    ("<c:spPr><a:solidFill/></c:spPr>", ACCENTS[3]),
    ("<c:spPr><a:ln>" + solid("FF0000") + "</a:ln></c:spPr>", ACCENTS[3]),
    ("<c:spPr><a:gradFill/></c:spPr>", ACCENTS[3]),
    ('<c:spPr><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></c:spPr>', ACCENTS[3]),
    ("<c:spPr>" + solid("0A0B0C") + "</c:spPr>", "0A0B0C"),
])
def test_colour_of_takes_a_direct_solid_fill_or_the_accent(sppr, expected):
    c = make(bar())
    el = None if sppr is None else etree.fromstring(sppr.replace("<c:spPr", f'<c:spPr xmlns:c="{C_NS}" xmlns:a="{A_NS}"', 1))
    assert c._color_of(el, 9) == rgba(expected)
    assert c._color_of(el, -3) == rgba(ACCENTS[3] if expected == ACCENTS[3] else expected)


@pytest.mark.parametrize("dlbls, flag", [
    (None, False),
    ("<c:dLbls/>", False),
    (labels("1"), True),
    (labels("0"), False),
    (labels("true"), False),
    ('<c:dLbls><c:dLbl><c:idx val="2"/><c:showVal val="1"/></c:dLbl><c:showVal val="0"/></c:dLbls>', True),
    ('<c:dLbls><c:showVal/></c:dLbls>', False),
])
def test_label_flags(dlbls, flag):
    s, = make(bar(ser("a", ["x"], [1], dlbls=dlbls or ""))).series
    assert s["labels"] is flag


@pytest.mark.parametrize("tail, expected", [
    ("", None),
    (legend(), "r"),
    (legend("b"), "b"),
    (legend("tr"), "tr"),
    (legend("noval"), None),
])
def test_legend_position(tail, expected):
    assert make(bar(), tail=tail)._has_legend() == expected


@pytest.mark.parametrize("chart_extra, expected", [
    ("", (None, None)),
    (title(("Total", None), ("2024", None)), ("Total 2024", None)),
    (title(("Red", "FF0000"), ("Blue", "0000FF")), ("Red Blue", (255, 0, 0, 255))),
    (title(("plain", None), ("Blue", "0000FF")), ("plain Blue", (0, 0, 255, 255))),
    (title(("", None), ("x", None)), ("x", None)),
    (title(("", None)), (None, None)),
    ("<c:title/>", (None, None)),
])
def test_title(chart_extra, expected):
    assert make(bar(), chart_extra=chart_extra)._title() == expected


def test_title_colour_from_title_txpr_and_axis_titles_ignored():
    t = title(("T", None)).replace("</c:title>", txpr("00AA00") + "</c:title>")
    c = make(bar(), chart_extra=t)
    assert c._title() == ("T", (0, 0xAA, 0, 255))
    axis_title = bar() + '<c:valAx><c:title><c:tx><c:rich><a:p><a:r><a:t>Axis</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx>'
    assert make(axis_title)._title() == (None, None)


def test_title_colour_walk_stops_at_the_first_fill_even_if_unresolvable(monkeypatch):
    monkeypatch.setattr(chart, "resolve_color", lambda el, ctx: None if el.get("val") == "000001" else (9, 9, 9, 9))
    t = title(("a", "000001"), ("b", "0000FF")).replace("</c:title>", txpr("00AA00") + "</c:title>")
    assert make(bar(), chart_extra=t)._title() == ("a b", (9, 9, 9, 9))  # falls back to the title's txPr


@pytest.mark.parametrize("pt, px", [(9, 12), (12, 16), (0.1, 1), (0, 1), (1.5, 2), (4.5, 6)])
def test_font_size_goes_through_ly_and_rounds(fonts, pt, px):
    c = make(bar(), FakeCtx(minor_font="Minor"))
    f = c.font(pt)
    assert f.size == px
    assert fonts == [("Minor", px, (), {})]


def test_font_uses_ctx_ly_with_emus(fonts):
    ctx = FakeCtx()
    seen = []
    ctx.LY = lambda emu: seen.append(emu) or 12.5
    make(bar(), ctx).font(9)
    assert seen == [9 * 12700] and fonts[0][1] == 12  # round(12.5) ties to even


def test_text_falls_back_to_the_default_colour(fake_draw):
    c = make(bar(), top=txpr("010203"))
    f = FakeFont(10)
    c.text((1, 2), "a", f)
    c.text((3, 4), "b", f, anchor="mm", fill=(9, 9, 9, 9))
    c.text((5, 6), "c", f, fill=None)
    assert fake_draw.calls == [
        ("text", ((1, 2), "a"), {"font": f, "fill": (1, 2, 3, 255), "anchor": "la"}),
        ("text", ((3, 4), "b"), {"font": f, "fill": (9, 9, 9, 9), "anchor": "mm"}),
        ("text", ((5, 6), "c"), {"font": f, "fill": (1, 2, 3, 255), "anchor": "la"}),
    ]
    assert all(list(kw) == ["font", "fill", "anchor"] for _, _, kw in fake_draw.calls)


# --- layout ------------------------------------------------------------------------

@pytest.fixture
def layout(monkeypatch, fonts, fake_draw):
    """draw() with the kind-specific drawing rebound to record the plot box it gets."""
    got = {}
    for name in ("_draw_pie", "_draw_columns", "_draw_line"):
        monkeypatch.setattr(chart._Chart, name,
                            lambda self, plot, *f, _n=name: got.setdefault("calls", []).append((_n, plot, f)))
    monkeypatch.setattr(chart._Chart, "_draw_legend",
                        lambda self, *a: got.setdefault("legend", []).append(a))
    return got


def test_layout_without_title_or_legend(layout, fake_draw):
    c = make(bar(ser("a", ["x"], [1])), size=(400, 300))
    assert c.draw("barChart") is None
    (name, plot, (f,)), = layout["calls"]
    assert name == "_draw_columns" and f.size == 12
    assert plot == (12.0, 12.0, 388.0, 288.0)
    assert "legend" not in layout and fake_draw.texts() == []
    assert c.legend_rgba is None and c.axis_rgba is None


def test_layout_with_title(layout, fake_draw):
    c = make(line(ser("a", ["x"], [1])), chart_extra=title(("Hi", "FF0000")), size=(400, 300))
    c.draw("lineChart")
    (text, xy, kw), = fake_draw.texts()
    assert text == "Hi" and xy == (200.0, 12.0) and kw == {"font": kw["font"], "fill": (255, 0, 0, 255), "anchor": "ma"}
    assert kw["font"].size == 16
    name, plot, _ = layout["calls"][0]
    assert name == "_draw_line" and plot == (12.0, 12.0 + 16 * 1.6, 388.0, 288.0)


@pytest.mark.parametrize("kind, series, pos, plot_right, plot_bottom", [
    ("barChart", [ser("a"), ser("bbbb")], "b", 388.0, 288.0 - 12 * 2.2),
    ("barChart", [ser("a"), ser("bbbb")], "r", 388.0 - (0.5 * 12 * 4 + 12 * 1.6 + 12), 288.0),
    ("barChart", [ser(None), ser(None)], "r", 388.0 - (0 + 12 * 1.6 + 12), 288.0),
    ("pieChart", [ser("a name", ["xx", "yyyyyy"], [1, 2])], "r", 388.0 - (0.5 * 12 * 6 + 12 * 1.6 + 12), 288.0),
    ("pieChart", [], "r", 388.0 - (12 * 1.6 + 12), 288.0),
    ("barChart", [ser("a")], "t", 388.0, 288.0),
    ("barChart", [ser("a")], "l", 388.0, 288.0),
    ("barChart", [ser("a")], "tr", 388.0, 288.0),
])
def test_legend_room(layout, kind, series, pos, plot_right, plot_bottom):
    wrap = {"barChart": bar, "pieChart": pie}[kind]
    c = make(wrap(*series), tail=legend(pos), size=(400, 300))
    c.draw(kind)
    _, plot, _ = layout["calls"][0]
    assert plot[0] == 12.0 and plot[1] == 12.0
    assert plot[2] == pytest.approx(plot_right) and plot[3] == pytest.approx(plot_bottom)
    (args,) = layout["legend"]
    assert args[0] == pos and args[1] == kind and args[2] == plot and args[3].size == 12
    assert args[4:] == (400, 300, 12.0)


def test_legend_without_position_value_is_not_drawn(layout):
    c = make(bar(ser("a", ["x"], [1])), tail=legend("noval"))
    c.draw("barChart")
    assert "legend" not in layout and layout["calls"][0][1][2] == 400 - 12.0


def test_legend_and_axis_colours(layout):
    axes = '<c:catAx><c:axId val="1"/></c:catAx><c:valAx>' + txpr("0000AA") + "</c:valAx>"
    c = make(bar(ser("a", ["x"], [1])) + axes, tail=legend("b", "00AA00"))
    c.draw("barChart")
    assert c.legend_rgba == (0, 0xAA, 0, 255) and c.axis_rgba == (0, 0, 0xAA, 255)
    axes = "<c:catAx>" + txpr("AA0000") + "</c:catAx><c:valAx>" + txpr("0000AA") + "</c:valAx>"
    c = make(bar(ser("a", ["x"], [1])) + axes)
    c.draw("barChart")
    assert c.axis_rgba == (0xAA, 0, 0, 255) and c.legend_rgba is None


def test_draw_asks_for_fonts_in_order(fonts, layout):
    make(bar(ser("a", ["x"], [1]))).draw("barChart")
    assert [px for _, px, _, _ in fonts] == [16, 12]


# --- value axis -------------------------------------------------------------------

AXIS_PLOT = (50.0, 20.0, 350.0, 220.0)


def axis_of(series_vals, fake_draw, axis_colour=None):
    c = make(bar(*[ser("s", [], v) for v in series_vals]))
    c.axis_rgba = axis_colour
    fake_draw.calls.clear()
    return c, c._axis(AXIS_PLOT, FakeFont(16))


@pytest.mark.parametrize("vals, step, top, labels", [
    ([], 0.5, 1.0, ["0", "0.5", "1"]),
    ([[]], 0.5, 1.0, ["0", "0.5", "1"]),
    ([[0, 0]], 0.5, 1.0, ["0", "0.5", "1"]),
    ([[-5, -1]], 0.5, 1.0, ["0", "0.5", "1"]),
    ([[3.0]], 1.0, 3.0, ["0", "1", "2", "3"]),
    ([[4.0]], 1, 4, ["0", "1", "2", "3", "4"]),
    ([[5.0]], 2, 6, ["0", "2", "4", "6"]),
    ([[9.0]], 5, 10, ["0", "5", "10"]),
    ([[12, 37.0], [20]], 10, 40, ["0", "10", "20", "30", "40"]),
    ([[1234.0]], 500, 1500, ["0", "500", "1,000", "1,500"]),
    ([[0.07]], 0.02, 0.08, ["0", "0.02", "0.04", "0.06", "0.08"]),
])
def test_nice_axis(fake_draw, vals, step, top, labels):
    c, result = axis_of(vals, fake_draw)
    assert result == (top, step) and type(result) is tuple
    assert [type(x) for x in result] == [type(top), type(step)]
    texts = fake_draw.texts()
    assert [t for t, _, _ in texts] == labels
    x0, y0, x1, y1 = AXIS_PLOT
    n = len(labels) - 1
    for i, (_, xy, kw) in enumerate(texts):
        assert xy == (x0 - 16 * 0.4, y1 - (i * step / top) * (y1 - y0))
        assert kw["anchor"] == "rm" and kw["fill"] == c.text_rgba
    lines = fake_draw.named("line")
    assert len(lines) == n + 1
    for i, (_, args, kw) in enumerate(lines[:-1], start=1):
        y = y1 - (i * step / top) * (y1 - y0)
        assert args == ([(x0, y), (x1, y)],) and kw == {"fill": (0, 0, 0, 70), "width": 1}
    assert lines[-1] == ("line", ([(x0, y0), (x0, y1), (x1, y1)],), {"fill": (0, 0, 0, 255), "width": 2})
    # gridline then label for each step, the axis line last
    names = [name for name, _, _ in fake_draw.calls]
    assert names == ["text"] + ["line", "text"] * n + ["line"]


def test_helpers_rebound_on_the_module_are_used(fake_draw, fonts, monkeypatch):
    monkeypatch.setattr(chart, "_fmt", lambda v: f"<{v}>")
    axis_of([[4]], fake_draw)
    assert [t for t, _, _ in fake_draw.texts()] == ["<0>", "<1>", "<2>", "<3>", "<4>"]
    monkeypatch.setattr(chart, "EMU_PER_PT", 25400)
    assert make(bar()).font(9).size == 24
    monkeypatch.setattr(chart, "math", SimpleNamespace(floor=math.floor, log10=math.log10, ceil=lambda x: 7))
    _, (top, step) = axis_of([[4]], fake_draw)
    assert (top, step) == (7, 1)


@pytest.mark.parametrize("size, width", [(7, 1), (8, 1), (15, 1), (16, 2), (24, 3)])
def test_axis_line_width(fake_draw, size, width):
    c = make(bar(ser("s", [], [4])))
    c.axis_rgba = None
    fake_draw.calls.clear()
    c._axis(AXIS_PLOT, FakeFont(size))
    assert fake_draw.calls[-1][2]["width"] == width


def test_axis_colour_for_grid_labels_and_axis(fake_draw):
    c, _ = axis_of([[4]], fake_draw, axis_colour=(10, 20, 30, 200))
    grid = fake_draw.named("line")[0][2]["fill"]
    assert grid == (10, 20, 30, 70) and type(grid) is tuple
    assert fake_draw.named("line")[-1][2]["fill"] == (10, 20, 30, 200)
    assert {kw["fill"] for _, _, kw in fake_draw.texts()} == {(10, 20, 30, 200)}


@pytest.mark.parametrize("vals, label", [([[9]], "9"), ([[-5]], "-5"), ([], "1"), ([[1234.5]], "1,234.5")])
def test_plot_margins(vals, label):
    c = make(bar(*[ser("s", [], v) for v in vals]))
    f = FakeFont(10)
    got = c._plot_with_axis_margins((10.0, 20.0, 300.0, 200.0), f)
    assert got == (10.0 + f.getlength(label) + 10, 20.0 + 15.0, 300.0, 200.0 - 16.0)


# --- columns and lines -----------------------------------------------------------------

PLOT = (0.0, 0.0, 300.0, 200.0)


def draw_kind(fake_draw, xml, method, f=None, **kw):
    c = make(xml, **kw)
    f = f or FakeFont(10)
    c.axis_rgba = (1, 1, 1, 255)
    fake_draw.calls.clear()
    getattr(c, method)(PLOT, f)
    return c, f


def after_axis(fake_draw):
    """The calls after the axis line (the first line with three points)."""
    for i, (name, args, _) in enumerate(fake_draw.calls):
        if name == "line" and len(args[0]) == 3:
            return fake_draw.calls[i + 1:]
    raise AssertionError("no axis line")


def shrunk(c, f):
    return c._plot_with_axis_margins(PLOT, f)


def test_columns_geometry_and_order(fake_draw):
    xml = bar(ser("a", ["N", "S", "E"], [4, 2, 3], fill="FF0000", dlbls=labels("1", "00FF00")),
              ser("b", ["ignored"], [1, -1], fill="0000FF"))
    c, f = draw_kind(fake_draw, xml, "_draw_columns")
    x0, y0, x1, y1 = shrunk(c, f)
    top = 4
    group_w = (x1 - x0) / 3
    bar_w = group_w * 0.6 / 2
    expected = []
    series = [([4, 2, 3], (255, 0, 0, 255), True), ([1, -1], (0, 0, 255, 255), False)]
    for ci, cat in enumerate(["N", "S", "E"]):
        gx = x0 + ci * group_w + group_w * 0.2
        expected.append(("text", ((x0 + (ci + 0.5) * group_w, y1 + 0.4 * 10), cat),
                         {"font": f, "fill": (1, 1, 1, 255), "anchor": "ma"}))
        for si, (vals, colour, lbl) in enumerate(series):
            if ci >= len(vals):
                continue
            bh = (vals[ci] / top) * (y1 - y0)
            bx = gx + si * bar_w
            expected.append(("rectangle", ([bx, min(y1, y1 - bh), bx + bar_w * 0.9, max(y1, y1 - bh)],),
                             {"fill": colour}))
            if lbl:
                expected.append(("text", ((bx + bar_w * 0.45, y1 - bh - 1.2 * 10), chart._fmt(float(vals[ci]))),
                                 {"font": f, "fill": (0, 255, 0, 255), "anchor": "ma"}))
    got = after_axis(fake_draw)
    assert [g[0] for g in got] == [e[0] for e in expected]
    for g, e in zip(got, expected):
        assert g[0] == e[0] and g[2] == e[2]
        if g[0] == "rectangle":
            assert g[1][0] == pytest.approx(e[1][0])
        else:
            assert g[1] == e[1]
    # a negative value draws downwards from the baseline
    neg = [g for g in got if g[0] == "rectangle"][3][1][0]
    assert neg[1] == y1 and neg[3] > y1


def test_single_series_column_width_and_zero_value(fake_draw):
    c, f = draw_kind(fake_draw, bar(ser("a", ["x", "y"], [0, 5])), "_draw_columns")
    x0, y0, x1, y1 = shrunk(c, f)
    rects = [args[0] for name, args, _ in after_axis(fake_draw) if name == "rectangle"]
    zero, five = rects
    assert zero[1] == zero[3] == y1
    assert five[2] - five[0] == pytest.approx((x1 - x0) / 2 * 0.54)
    assert five[0] == pytest.approx(x0 + (x1 - x0) / 2 * 1.2)
    assert all(isinstance(v, float) for v in five)


def test_columns_without_series_fail_after_the_axis(fake_draw):
    c = make(bar())
    c.axis_rgba = None
    with pytest.raises(IndexError):
        c._draw_columns(PLOT, FakeFont(10))
    assert fake_draw.named("line")  # the axis was drawn first


def test_line_geometry_markers_and_labels(fake_draw):
    xml = line(ser("a", ["J", "F"], [2, -1, 4], fill="FF0000", dlbls=labels("1")),
               ser("b", ["x", "y", "z"], [1], fill="0000FF"))
    c, f = draw_kind(fake_draw, xml, "_draw_line", f=FakeFont(12))
    x0, y0, x1, y1 = shrunk(c, f)
    stepx = (x1 - x0) / 3
    got = after_axis(fake_draw)
    assert [g[1][1] for g in got[:2]] == ["J", "F"]  # category labels of the first series only
    assert got[0][1][0] == (x0 + 0.5 * stepx, y1 + 0.4 * 12)
    pts = [(x0 + (i + 0.5) * stepx, y1 - (v / 4) * (y1 - y0)) for i, v in enumerate([2, -1, 4])]
    assert got[2] == ("line", (pts,), {"fill": (255, 0, 0, 255), "width": 3, "joint": "curve"})
    r = 3.0
    assert got[3] == ("ellipse", ([pts[0][0] - r, pts[0][1] - r, pts[0][0] + r, pts[0][1] + r],), {"fill": (255, 0, 0, 255)})
    assert got[4] == ("text", ((pts[0][0], pts[0][1] - 1.4 * 12), "2"), {"font": f, "fill": c.text_rgba, "anchor": "ma"})
    assert [g[0] for g in got[2:]] == ["line"] + ["ellipse", "text"] * 3 + ["ellipse"]
    assert got[-1][1][0] == [x0 + 0.5 * stepx - r, y1 - (1 / 4) * (y1 - y0) - r,
                             x0 + 0.5 * stepx + r, y1 - (1 / 4) * (y1 - y0) + r]


@pytest.mark.parametrize("size, width, radius", [(4, 2, 2.0), (8, 2, 2.0), (12, 3, 3.0), (17, 4, 4.25)])
def test_line_width_and_marker_radius(fake_draw, size, width, radius):
    c, f = draw_kind(fake_draw, line(ser("a", [], [1, 2])), "_draw_line", f=FakeFont(size))
    got = after_axis(fake_draw)
    assert got[0][2]["width"] == width
    e = got[1][1][0]
    assert e[2] - e[0] == 2 * radius and type(e[0]) is float


def test_single_point_line_has_markers_only(fake_draw):
    draw_kind(fake_draw, line(ser("a", ["x"], [3]), ser("b", ["x"], [1])), "_draw_line")
    assert [g[0] for g in after_axis(fake_draw)] == ["text", "ellipse", "ellipse"]


# --- pie ------------------------------------------------------------------------------

def pie_calls(fake_draw, fonts, xml, plot=(0.0, 0.0, 200.0, 100.0)):
    c = make(xml)
    fake_draw.calls.clear()
    c._draw_pie(plot)
    return c, fake_draw.calls


def test_pie_angles_colours_and_labels(fake_draw, fonts):
    dpts = '<c:dPt><c:idx val="1"/><c:spPr>' + solid("ABCDEF") + "</c:spPr></c:dPt>"
    xml = pie(ser("p", ["a", "b", "c", "d"], [50, 25, 23, 2], dpts=dpts, dlbls=labels("1", "FFFFFF")))
    c, calls = pie_calls(fake_draw, fonts, xml)
    d = 90.0
    bbox = [100 - 45.0, 50 - 45.0, 100 + 45.0, 50 + 45.0]
    slices = [args for name, args, _ in calls if name == "pieslice"]
    assert [s[0] for s in slices] == [bbox] * 4
    assert [s[1] for s in slices] == pytest.approx([-90, 90, 180, 262.8])
    assert [s[2] for s in slices] == pytest.approx([90, 180, 262.8, 270])
    assert slices[0][1] == -90.0 and type(slices[0][1]) is float
    assert [kw["fill"] for name, _, kw in calls if name == "pieslice"] == [
        rgba(ACCENTS[0]), (0xAB, 0xCD, 0xEF, 255), rgba(ACCENTS[2]), rgba(ACCENTS[3])]
    labels_ = [(args, kw) for name, args, kw in calls if name == "text"]
    assert [a[1] for a, _ in labels_] == ["50", "25", "23"]  # 7.2 degrees: no label
    (lx, ly), _ = labels_[0][0]
    assert (lx, ly) == pytest.approx((100 + d * 0.32, 50))
    (lx, ly), _ = labels_[1][0]
    mid = math.radians(135)
    assert (lx, ly) == (100 + math.cos(mid) * d * 0.32, 50 + math.sin(mid) * d * 0.32)
    assert all(kw["anchor"] == "mm" and kw["fill"] == (255, 255, 255, 255) for _, kw in labels_)
    assert fonts[-1][1] == 12  # its own 9-point font


def test_pie_edge_cases(fake_draw, fonts):
    _, calls = pie_calls(fake_draw, fonts, pie(ser("p", [], [0, 0], dlbls=labels("1"))))
    assert [(a[1], a[2]) for n, a, _ in calls if n == "pieslice"] == [(-90.0, -90.0), (-90.0, -90.0)]
    assert [n for n, _, _ in calls] == ["pieslice", "pieslice"]
    _, calls = pie_calls(fake_draw, fonts, pie(ser("p", [], [0.02, 0.0225])))  # sum used as is
    assert calls[0][1][2] == pytest.approx(-90 + 0.02 / 0.0425 * 360)
    _, calls = pie_calls(fake_draw, fonts, pie(ser("p", [], [10, 10]), ser("q", [], [1, 2, 3])))
    assert len(calls) == 2  # only the first series
    c = make(pie())
    with pytest.raises(IndexError):
        c._draw_pie(PLOT)


@pytest.mark.parametrize("vals, labelled", [([8, 352], ["352"]), ([9, 351], ["9", "351"]), ([1, 44], ["44"])])
def test_pie_labels_only_on_slices_wider_than_8_degrees(fake_draw, fonts, vals, labelled):
    _, calls = pie_calls(fake_draw, fonts, pie(ser("p", [], vals, dlbls=labels("1"))))
    assert [a[1] for n, a, _ in calls if n == "text"] == labelled


# --- legend ---------------------------------------------------------------------------

def legend_calls(fake_draw, xml, pos, kind, plot=(10.0, 20.0, 300.0, 220.0), w=400, h=300, pad=12.0):
    c = make(xml, size=(w, h))
    c.legend_rgba = (5, 5, 5, 255)
    fake_draw.calls.clear()
    f = FakeFont(10)
    assert c._draw_legend(pos, kind, plot, f, w, h, pad) is None
    return c, f, fake_draw.calls


def test_legend_column_at_the_right(fake_draw):
    xml = bar(ser("North", [], [1], fill="FF0000"), ser(None, [], [1]), ser("", [], [1]))
    c, f, calls = legend_calls(fake_draw, xml, "r", "barChart")
    total_h = 3 * 10 * 1.8
    assert total_h == pytest.approx(5.4 * 10)
    y = (20.0 + 220.0) / 2 - total_h / 2
    x = 300.0 + 12.0
    expected = []
    for name, colour in [("North", (255, 0, 0, 255)), ("Series 2", rgba(ACCENTS[1])), ("Series 3", rgba(ACCENTS[2]))]:
        expected.append(("rectangle", ([x, y + 2.5, x + 8.0, y + 2.5 + 8.0],), {"fill": colour}))
        expected.append(("text", ((x + 8.0 + 4.0, y), name), {"font": f, "fill": (5, 5, 5, 255), "anchor": "la"}))
        y += 18.0
    assert calls == expected


@pytest.mark.parametrize("pos", ["b", "t", "l", "tr", "x"])
def test_legend_row_at_the_bottom_for_every_other_position(fake_draw, pos):
    c, f, calls = legend_calls(fake_draw, line(ser("ab", [], [1]), ser("cdef", [], [1])), pos, "lineChart")
    widths = [8.0 + 4.0 + 5.0 * len(n) + 14.0 for n in ("ab", "cdef")]
    x = (400 - sum(widths)) / 2
    y = 300 - 12.0 - 14.0
    rects = [args[0] for name, args, _ in calls if name == "rectangle"]
    texts = [(args, kw) for name, args, kw in calls if name == "text"]
    assert rects == [[x, y + 2.5, x + 8.0, y + 10.5], [x + widths[0], y + 2.5, x + widths[0] + 8.0, y + 10.5]]
    assert [a for a, _ in texts] == [((x + 12.0, y), "ab"), ((x + widths[0] + 12.0, y), "cdef")]


def test_legend_row_wider_than_the_canvas_starts_left_of_it(fake_draw):
    _, _, calls = legend_calls(fake_draw, bar(ser("n" * 100, [], [1])), "b", "barChart")
    assert calls[0][1][0][0] < 0


def test_pie_legend_lists_points_with_slice_colours(fake_draw):
    dpts = '<c:dPt><c:idx val="2"/><c:spPr>' + solid("ABCDEF") + "</c:spPr></c:dPt>"
    _, _, calls = legend_calls(fake_draw, pie(ser("s", ["a", "b", "c"], [1, 2, 3], dpts=dpts)), "r", "pieChart")
    assert [kw["fill"] for n, _, kw in calls if n == "rectangle"] == [rgba(ACCENTS[0]), rgba(ACCENTS[1]), (0xAB, 0xCD, 0xEF, 255)]
    assert [a[1] for n, a, _ in calls if n == "text"] == ["a", "b", "c"]


def test_pie_legend_with_fewer_names_than_values_fails(fake_draw):
    with pytest.raises(IndexError):
        legend_calls(fake_draw, pie(ser("s", ["a"], [1, 2])), "b", "pieChart")
    _, _, calls = legend_calls(fake_draw, pie(), "b", "pieChart")  # no series: one entry per series
    assert calls == []


def test_pie_legend_failure_goes_through_the_guard(shapes, fonts):
    shape = FakeChartShape(space(pie(ser("s", ["a"], [1, 2])), tail=legend("b")), name="Pie 1")
    ctx = FakeCtx()
    assert chart.draw_chart(shape, ctx) is False
    assert ctx.warnings == ["chart 'Pie 1' render failed (IndexError); placeholder"]
    assert shapes.composited == []


# --- whole charts through the fakes -----------------------------------------------------------

@pytest.mark.parametrize("xml, error", [
    (bar(ser("a", ["x"], ["nan"], dlbls=labels("1"))), "ValueError"),
    (line(ser("a", ["x"], ["inf"])), "OverflowError"),
    (bar(), "IndexError"),
    (pie(), "IndexError"),
])
def test_bad_values_end_in_the_placeholder(shapes, fonts, fake_draw, xml, error):
    ctx = FakeCtx()
    assert chart.draw_chart(FakeChartShape(space(xml)), ctx) is False
    assert ctx.warnings == [f"chart 'Chart 3' render failed ({error}); placeholder"]


def test_calls_between_methods_go_through_the_instance(shapes, fonts, monkeypatch):
    seen = []
    orig = chart._Chart.__init__

    def init(self, *a):
        orig(self, *a)
        self._draw_pie = lambda plot: seen.append(("pie", plot))
        self._draw_legend = lambda *a: seen.append(("legend",) + a[:2])
    monkeypatch.setattr(chart._Chart, "__init__", init)
    assert chart.draw_chart(FakeChartShape(space(pie(ser("s", ["a"], [1])), tail=legend("t"))), FakeCtx()) is True
    assert [s[0] for s in seen] == ["pie", "legend"] and seen[1][1:] == ("t", "pieChart")


# --- real renders -------------------------------------------------------------------------

def render(kind, data, dpi=96, setup=None, background=(0, 0, 0, 0)):
    prs = Presentation()
    slide = blank_slide(prs)
    gf = slide.shapes.add_chart(kind, Inches(1), Inches(1), Inches(6), Inches(4), data)
    if setup:
        setup(gf.chart)
    ctx = RenderContext(prs, slide, dpi=dpi, background=background)
    return gf, ctx


class Spy:
    """Real ImageDraw, with every call on a Draw object also recorded."""

    def __init__(self):
        self.calls = []

    def Draw(self, layer, *a):
        real = ImageDraw.Draw(layer, *a)
        calls = self.calls

        class Wrapper:
            def __getattr__(self, name):
                fn = getattr(real, name)

                def record(*args, **kwargs):
                    calls.append((name, args, kwargs))
                    return fn(*args, **kwargs)
                return record
        return Wrapper()


def categories(*series):
    data = CategoryChartData()
    data.categories = ["A", "B", "C"]
    for name, vals in series:
        data.add_series(name, vals)
    return data


def fill_series(colours):
    def setup(ch):
        for s, colour in zip(ch.plots[0].series, colours):
            s.format.fill.solid()
            s.format.fill.fore_color.rgb = RGBColor.from_string(colour)
    return setup


def test_real_columns_pixels(monkeypatch):
    spy = Spy()
    monkeypatch.setattr(chart, "ImageDraw", spy)
    gf, ctx = render(XL_CHART_TYPE.COLUMN_CLUSTERED, categories(("a", (1, 2, 3)), ("b", (3, 2, 1))),
                     setup=fill_series(["FF0000", "0000FF"]))
    assert chart.draw_chart(gf, ctx) is True and ctx.warnings == []
    rects = [args[0] for name, args, _ in spy.calls if name == "rectangle"]
    assert len(rects) == 6
    for rect, colour in zip(rects, [(255, 0, 0, 255), (0, 0, 255, 255)] * 3):
        cx, cy = (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2
        assert ctx.canvas.getpixel((96 + int(cx), 96 + int(cy))) == colour
    assert ctx.canvas.getpixel((96 + 2, 96 + 2)) == (0, 0, 0, 0)  # corner of the chart box
    assert ctx.canvas.getpixel((50, 50)) == (0, 0, 0, 0)  # outside the chart
    assert ctx.canvas.getpixel((96 + 576 - 3, 96 + 384 - 3)) == (0, 0, 0, 0)
    assert ctx.canvas.getbbox()[0] >= 96 and ctx.canvas.getbbox()[2] <= 96 + 576


def test_real_pie_pixels():
    def setup(ch):
        pt = ch.plots[0].series[0].points[1]
        pt.format.fill.solid()
        pt.format.fill.fore_color.rgb = RGBColor.from_string("00C000")
    data = CategoryChartData()
    data.categories = ["x", "y"]
    data.add_series("s", (50, 50))
    gf, ctx = render(XL_CHART_TYPE.PIE, data, setup=setup)
    assert chart.draw_chart(gf, ctx) is True
    box = tessaly.shapes.shape_box_px(gf, ctx)
    w, h = round(box[2]), round(box[3])
    pad = h * 0.04
    cx, cy = 96 + (pad + (w - pad)) / 2, 96 + h / 2
    assert ctx.canvas.getpixel((int(cx + 40), int(cy))) == rgba(ACCENTS[0])  # right half: first slice
    assert ctx.canvas.getpixel((int(cx - 40), int(cy))) == (0, 0xC0, 0, 255)  # left half: its own colour


def test_real_line_chart_and_text_colour_from_txpr():
    def setup(ch):
        ch.font.color.rgb = RGBColor.from_string("FF00FF")
        ch.has_title = True
        ch.chart_title.text_frame.text = "Title"
    gf, ctx = render(XL_CHART_TYPE.LINE_MARKERS, categories(("a", (1, -2, 3))), setup=setup)
    assert chart.draw_chart(gf, ctx) is True
    pixels = {colour for _, colour in ctx.canvas.getcolors(1 << 20)}
    assert (255, 0, 255, 255) in pixels  # title, labels and axis in the chart's text colour
    assert rgba(ACCENTS[0]) in pixels  # the line and its markers


def test_real_unsupported_and_horizontal_charts():
    gf, ctx = render(XL_CHART_TYPE.BAR_CLUSTERED, categories(("a", (1, 2, 3))))
    assert chart.draw_chart(gf, ctx) is False
    gf, ctx = render(XL_CHART_TYPE.AREA, categories(("a", (1, 2, 3))))
    assert chart.draw_chart(gf, ctx) is False
    assert ctx.canvas.getbbox() is None and ctx.warnings == []


def test_real_legend_at_the_right_and_bottom():
    for position in (XL_LEGEND_POSITION.RIGHT, XL_LEGEND_POSITION.BOTTOM):
        def setup(ch, position=position):
            ch.has_legend = True
            ch.legend.position = position
            fill_series(["FF0000", "0000FF"])(ch)
        gf, ctx = render(XL_CHART_TYPE.COLUMN_CLUSTERED, categories(("a", (1, 2, 3)), ("b", (1, 2, 3))), setup=setup)
        assert chart.draw_chart(gf, ctx) is True and ctx.warnings == []



# --- the charts command ------------------------------------------------------------------

@pytest.fixture
def chart_deck(tmp_path):
    """Slide 1: columns and a horizontal bar chart; slide 2: a line chart in a group and a
    pie whose legend cannot be built (fewer names than values)."""
    from pptx.oxml.ns import qn
    prs = Presentation()
    s1 = blank_slide(prs)
    cols = s1.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Inches(1), Inches(1), Inches(4), Inches(3),
                               categories(("a", (1, 2, 3))))
    fill_series(["FF0000"])(cols.chart)
    s1.shapes.add_chart(XL_CHART_TYPE.BAR_CLUSTERED, Inches(5), Inches(1), Inches(4), Inches(3),
                        categories(("a", (1, 2, 3))))
    s2 = blank_slide(prs)
    group = s2.shapes.add_group_shape()
    group.shapes.add_chart(XL_CHART_TYPE.LINE_MARKERS, Inches(1), Inches(1), Inches(3), Inches(2),
                           categories(("a", (1, 2, 3))))
    pie_shape = s2.shapes.add_chart(XL_CHART_TYPE.PIE, Inches(5), Inches(4), Inches(3), Inches(3),
                                    categories(("a", (1, 2, 3))))
    pie_shape.chart.has_legend = True
    pie_shape.chart.legend._element.get_or_add_legendPos().set("val", "b")
    cache = pie_shape.chart._chartSpace.find(".//" + qn("c:cat") + "//" + qn("c:strCache"))
    cache.remove(cache.findall(qn("c:pt"))[-1])
    path = tmp_path / "charts.pptx"
    prs.save(path)
    return path, [cols.shape_id, group.shapes[0].shape_id, pie_shape.shape_id]


def test_cli_charts(chart_deck, tmp_path, capsys):
    import json
    from tessaly import cli
    path, (cols_id, line_id, pie_id) = chart_deck
    out = tmp_path / "out" / "pngs"
    assert cli.main(["charts", str(path), str(out), "--dpi", "72"]) == 0
    records = [json.loads(line_) for line_ in capsys.readouterr().out.splitlines()]
    # The renderer draws horizontal bars, and a pie whose legend lacks a name (draw_chart's placeholder cases).
    assert [(r["slide"], r["kind"], r["status"]) for r in records] == [
        (1, "barChart", "drawn"), (1, "barChart", "drawn"), (2, "lineChart", "drawn"), (2, "pieChart", "drawn")]
    assert list(records[0]) == ["slide", "shape_id", "name", "kind", "status", "warning", "path"]
    drawn, bars, grouped, pie = records
    assert drawn["shape_id"] == cols_id and all(r["warning"] is None for r in records)
    assert drawn["path"] == str(out / f"slide1_{cols_id}.png")
    assert grouped["path"] == str(out / f"slide2_{line_id}.png")
    assert pie["path"] == str(out / f"slide2_{pie_id}.png")
    assert sorted(p.name for p in out.iterdir()) == sorted(r["path"].rsplit("/", 1)[1] for r in records)
    with Image.open(drawn["path"]) as im:
        assert im.size == (288, 216) and im.mode == "RGBA"
        assert im.getpixel((0, 0)) == (0, 0, 0, 0)
        assert (255, 0, 0, 255) in {c for _, c in im.getcolors(1 << 20)}


def test_cli_charts_with_password_and_errors(chart_deck, tmp_path, capsys):
    from conftest import encrypt
    from tessaly import cli
    path, _ = chart_deck
    locked = encrypt(path, tmp_path / "locked.pptx", "pw")
    assert cli.main(["charts", str(locked), str(tmp_path / "a"), "--password", "pw"]) == 0
    assert len(capsys.readouterr().out.splitlines()) == 4
    assert cli.main(["charts", str(locked), str(tmp_path / "b")]) == 1
    err = capsys.readouterr().err
    assert err.startswith("tessaly: error: ") and len(err.splitlines()) == 1
    assert not (tmp_path / "b").exists()
    with pytest.raises(SystemExit):
        cli.main(["charts", str(path), str(tmp_path / "c"), "--dpi", "0"])
