"""Shape outlines from DrawingML's preset geometry (tessaly.raster._outline)."""

import math
import subprocess
import sys
import xml.etree.ElementTree as ET
from importlib import resources
from pathlib import Path

import pytest

from tessaly.raster import _outline

ROOT = Path(__file__).resolve().parents[1]
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def preset_names():
    data = resources.files("tessaly") / "data" / "drawingml" / "presetShapeDefinitions.xml"
    return sorted(el.tag for el in ET.fromstring(data.read_bytes()))


def points(outline):
    for path in outline["paths"]:
        for seg in path["segments"]:
            yield from zip(seg[1::2], seg[2::2])


def cubic_at(p0, seg, t):
    (x1, y1), (x2, y2), (x3, y3) = zip(seg[1::2], seg[2::2])
    s = 1 - t
    return (s**3 * p0[0] + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t**3 * x3,
            s**3 * p0[1] + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t**3 * y3)


def trace(path, steps=8):
    """The points along a path's segments (cubics sampled)."""
    current = start = None
    for seg in path["segments"]:
        if seg[0] in "ML":
            current = seg[1:]
            if seg[0] == "M":
                start = current
            yield current
        elif seg[0] == "C":
            for i in range(1, steps + 1):
                yield cubic_at(current, seg, i / steps)
            current = seg[5:]
        else:
            current = start


@pytest.mark.parametrize("size", [(914400, 457200), (100, 300), (1, 1), (0, 50)])
def test_every_preset_evaluates_to_finite_points_near_its_box(size):
    w, h = size
    for name in preset_names():
        outline = _outline(name, w, h)
        assert outline["paths"], name
        for x, y in points(outline):
            assert math.isfinite(x) and math.isfinite(y), name
            # Callouts and arrows reach outside their box by their adjust values, not by much more.
            assert -1.5 * max(w, h, 1) <= x <= 2.5 * max(w, h, 1), (name, x)
            assert -1.5 * max(w, h, 1) <= y <= 2.5 * max(w, h, 1), (name, y)
        l, t, r, b = outline["text_rect"]
        assert all(math.isfinite(v) for v in (l, t, r, b)), name


def test_the_bundled_definitions_are_the_ones_compiled_in():
    assert len(preset_names()) == 187
    check = subprocess.run([sys.executable, str(ROOT / "tools/preset_geometry.py"), "--check"],
                           capture_output=True, text=True)
    assert check.returncode == 0, check.stderr


@pytest.mark.parametrize("w, h", [(200, 100), (100, 300)])
def test_ellipse_lies_on_the_ellipse(w, h):
    path = _outline("ellipse", w, h)["paths"][0]
    for x, y in trace(path):
        assert ((x - w / 2) / (w / 2)) ** 2 + ((y - h / 2) / (h / 2)) ** 2 == pytest.approx(1, abs=1e-3)


@pytest.mark.parametrize("start, end", [(16200000, 0), (0, 5400000), (2700000, 13500000), (19000000, 3000000)])
def test_arc_angles_are_those_of_rays_from_the_centre(start, end):
    """An arc from ray angle `start` to `end` of a flat ellipse ends where the ray at `end`
    meets the ellipse, as the preset's own guides (x2, y2) place that point."""
    w, h = 400, 100
    outline = _outline("arc", w, h, {"adj1": start, "adj2": end})
    stroked = [p for p in outline["paths"] if p["stroke"]][0]
    last = stroked["segments"][-1]
    a = math.radians(end / 60000)
    t = math.atan2(w / 2 * math.sin(a), h / 2 * math.cos(a))
    assert last[-2] == pytest.approx(w / 2 + w / 2 * math.cos(t), abs=1e-6)
    assert last[-1] == pytest.approx(h / 2 + h / 2 * math.sin(t), abs=1e-6)
    # ... and the points along it stay on the ellipse.
    for x, y in list(trace(stroked))[1:]:
        assert ((x - w / 2) / (w / 2)) ** 2 + ((y - h / 2) / (h / 2)) ** 2 == pytest.approx(1, abs=1e-3)


def test_adjust_values_replace_the_presets_by_name():
    # roundRect: the corners' radius is adj (default 16667) 100,000ths of the shorter side.
    default = _outline("roundRect", 200, 100)
    rounder = _outline("roundRect", 200, 100, {"adj": 50000})
    same = _outline("roundRect", 200, 100, {"adj": "val 50000", "unused": 7})
    assert rounder == same
    assert default["paths"][0]["segments"][0][1:] == (0.0, pytest.approx(16.667))
    assert rounder["paths"][0]["segments"][0][1:] == (0.0, 50.0)
    # The text rectangle follows: inset by radius * (1 - cos 45°).
    assert rounder["text_rect"] == pytest.approx((50 * (1 - math.sqrt(0.5)), 50 * (1 - math.sqrt(0.5)),
                                                  200 - 50 * (1 - math.sqrt(0.5)), 100 - 50 * (1 - math.sqrt(0.5))),
                                                 abs=0.01)


def test_paths_with_a_space_of_their_own_are_scaled_to_the_shape():
    # flowChartPunchedCard draws in a 5 x 5 space.
    outline = _outline("flowChartPunchedCard", 500, 250)
    xs = [x for x, _ in points(outline)]
    ys = [y for _, y in points(outline)]
    assert (min(xs), max(xs), min(ys), max(ys)) == (0, 500, 0, 250)


def test_quadratic_curves_and_fill_modes_come_through():
    can = _outline("can", 100, 200)
    assert {p["fill"] for p in can["paths"]} == {"norm", "lighten", "none"}
    assert any(not p["stroke"] for p in can["paths"])
    # A drawing command after a close starts where the closed figure started.
    callout = _outline("accentBorderCallout1", 100, 100)["paths"][1]["segments"]
    assert [s[0] for s in callout] == ["M", "Z", "M", "L"]
    assert callout[2] == callout[0]


@pytest.mark.parametrize("args, error, words", [
    (("noSuchShape", 10, 10), ValueError, "unknown preset geometry: noSuchShape"),
    (("rect", "10", 10), TypeError, "width must be a number, not str"),
    (("rect", 10, True), TypeError, "height must be a number, not bool"),
    (("roundRect", 10, 10, {"adj": [1]}), TypeError, "an adjust value must be a number, not list"),
    (("roundRect", 10, 10, {"adj": "*/ nowhere 2 3"}), ValueError, "preset geometry roundRect: unknown guide: nowhere"),
    (("roundRect", 10, 10, {"adj": "frobnicate 1"}), ValueError, "unknown operator frobnicate"),
    (("roundRect", 10, 10, {"adj": ""}), ValueError, "guide adj has no formula"),
    (("roundRect", 10, 10, {"adj": "*/ 1"}), ValueError, "too few arguments"),
])
def test_bad_input_raises_clear_errors(args, error, words):
    with pytest.raises(error, match=words.replace("*", r"\*")):
        _outline(*args)


def test_degenerate_sizes_and_huge_adjust_values_stay_finite():
    for name in ("arc", "blockArc", "donut", "pie", "circularArrow", "wave", "gear9"):
        for adjust in ({"adj1": 10**12}, {"adj1": -10**12, "adj2": 10**12}, {"adj": 1e300}):
            outline = _outline(name, 0, 0, adjust)
            assert all(math.isfinite(v) for p in points(outline) for v in p)
