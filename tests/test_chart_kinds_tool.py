"""tools/chart_kinds.py: the chart XML it writes by hand holds together, and the deck opens."""

import sys
import zipfile
from pathlib import Path

import pytest
from lxml import etree
from pptx import Presentation
from pptx.oxml.ns import qn

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))

import chart_kinds  # noqa: E402

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"


@pytest.fixture(scope="module")
def deck(tmp_path_factory):
    path = tmp_path_factory.mktemp("kinds") / "kinds.pptx"
    kinds = chart_kinds.build(path)
    return path, kinds, Presentation(str(path))


def _spaces(prs, number):
    slide = prs.slides[number - 1]
    return [s.chart._chartSpace for s in slide.shapes if getattr(s, "has_chart", False)]


def _by_key(deck, key):
    _, kinds, prs = deck
    number = next(n for n, k, _ in kinds if k == key)
    return _spaces(prs, number)[0]


def test_every_slide_has_its_chart_and_every_key_is_once(deck):
    _, kinds, prs = deck
    assert [n for n, _, _ in kinds] == list(range(1, len(prs.slides) + 1))
    assert len({k for _, k, _ in kinds}) == len(kinds)
    assert all(_spaces(prs, n) for n, _, _ in kinds)


def test_axes_referenced_by_chart_types_exist_and_cross_each_other(deck):
    # Hand-written axes (combo, 3-D series axes) must pair up, or a reader drops the chart.
    _, kinds, prs = deck
    for number, key, _ in kinds:
        for space in _spaces(prs, number):
            plot = space.find(f".//{C}plotArea")
            axes = {ax.find(f"{C}axId").get("val"): ax for ax in plot
                    if etree.QName(ax).localname in ("catAx", "valAx", "dateAx", "serAx")}
            for kind in plot:
                if etree.QName(kind).localname.endswith("Chart"):
                    ids = [a.get("val") for a in kind.findall(f"{C}axId")]
                    assert all(i in axes for i in ids), (key, ids, list(axes))
            for ax_id, ax in axes.items():
                assert ax.find(f"{C}crossAx").get("val") in axes, (key, ax_id)


@pytest.mark.parametrize("key, kinds, extra", [
    ("pie-of-pie", ["ofPieChart"], "ofPieType"),
    ("combo-secondary-axis", ["barChart", "lineChart"], None),
    ("3d-column", ["bar3DChart"], "shape"),
    ("3d-pie", ["pie3DChart"], None),
    ("3d-line", ["line3DChart"], "gapDepth"),
    ("3d-area", ["area3DChart"], "gapDepth"),
])
def test_kinds_written_as_xml(deck, key, kinds, extra):
    space = _by_key(deck, key)
    plot = space.find(f".//{C}plotArea")
    found = [etree.QName(k).localname for k in plot if etree.QName(k).localname.endswith("Chart")]
    assert found == kinds
    if extra:
        assert plot.find(f"{C}{kinds[0]}/{C}{extra}") is not None
    if key.startswith("3d"):
        chart = space.find(f"{C}chart")
        order = [etree.QName(ch).localname for ch in chart]
        assert order.index("view3D") < order.index("plotArea")
        if "floor" in order:
            assert order.index("floor") < order.index("sideWall") < order.index("backWall") < order.index("plotArea")


def test_data_and_axis_features(deck):
    missing = _by_key(deck, "missing-points")
    val = missing.find(f".//{C}ser/{C}val//{C}numCache")
    assert val.find(f"{C}ptCount").get("val") == "6"
    assert [p.get("idx") for p in val.findall(f"{C}pt")] == ["0", "2", "4", "5"]
    assert _by_key(deck, "axis-log").find(f".//{C}valAx/{C}scaling/{C}logBase").get("val") == "10"
    assert _by_key(deck, "date-axis").find(f".//{C}dateAx") is not None
    chart = _by_key(deck, "title-auto").find(f"{C}chart")
    assert chart.find(f"{C}title") is None and chart.find(f"{C}autoTitleDeleted") is None
    assert _by_key(deck, "style-8").find(f"{C}style").get("val") == "8"
    assert _by_key(deck, "fills-outlines").find(f".//{C}ser/{C}spPr/{qn('a:gradFill')}") is not None


def test_theme_accent6_is_white(deck):
    path, _, _ = deck
    with zipfile.ZipFile(path) as z:
        themes = [n for n in z.namelist() if n.startswith("ppt/theme/theme")]
        assert themes
        for name in themes:
            root = etree.fromstring(z.read(name))
            acc = root.find(f".//{qn('a:accent6')}")
            assert acc[0].get("val") == "FFFFFF"
