"""Slides drawn by tessaly.raster: pixels where the answer is certain, warnings
for what cannot be drawn, the deck writer and the render command; LibreOffice's
pages as the reference where soffice is installed."""

import inspect
import io
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
from lxml import etree
from PIL import Image
from pptx import Presentation
from pptx.dml.color import RGBColor
from pptx.enum.dml import MSO_THEME_COLOR
from pptx.enum.shapes import MSO_SHAPE
from pptx.oxml.ns import qn
from pptx.util import Inches, Pt

from conftest import blank_slide, wmf_bytes
from tessaly.raster import render_deck, render_slide

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import render_decks  # noqa: E402

WHITE = (255, 255, 255)


def near(pixel, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def red_box(slide, left, top, width, height, **xfrm):
    shape = slide.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(left), Inches(top), Inches(width), Inches(height))
    shape.fill.solid()
    shape.fill.fore_color.rgb = RGBColor(255, 0, 0)
    shape.line.fill.background()
    # No effects: the default shape style's shadow would blur the edges these tests measure.
    shape._element.spPr.append(etree.fromstring(f'<a:effectLst xmlns:a="{render_decks.A}"/>'))
    for name, value in xfrm.items():
        shape._element.spPr.find(qn("a:xfrm")).set(name, value)
    return shape


@pytest.fixture(scope="module")
def test_deck(tmp_path_factory):
    return render_decks.build(tmp_path_factory.mktemp("render") / "render-test.pptx")


# --- pixels where the answer is certain ------------------------------------------------
# The default slide is 10 x 7.5 inches: at 960 pixels wide, 96 pixels an inch.

def test_solid_background_and_rectangle_edges():
    prs = Presentation()
    slide = blank_slide(prs)
    red_box(slide, 1, 1, 3, 2)
    image = render_slide(prs, slide, width=960)
    assert image.size == (960, 720) and image.mode == "RGB"
    assert image.info["warnings"] == []
    for (x, y), colour in [((97, 97), (255, 0, 0)), ((382, 286), (255, 0, 0)), ((94, 150), WHITE),
                           ((150, 94), WHITE), ((386, 150), WHITE), ((150, 290), WHITE), ((800, 600), WHITE)]:
        assert near(image.getpixel((x, y)), colour), (x, y, image.getpixel((x, y)))


def test_rotated_and_flipped_shapes():
    prs = Presentation()
    slide = blank_slide(prs)
    # 4 x 1 inches centred on (3, 3), turned a quarter: 1 x 4 inches about the same centre.
    red_box(slide, 1, 2.5, 4, 1, rot=str(90 * 60000))
    # A right triangle has its right angle bottom-left; flipped, bottom-right.
    tri = slide.shapes.add_shape(MSO_SHAPE.RIGHT_TRIANGLE, Inches(6), Inches(1), Inches(3), Inches(3))
    tri.fill.solid()
    tri.fill.fore_color.rgb = RGBColor(0, 0, 255)
    tri._element.spPr.find(qn("a:xfrm")).set("flipH", "1")
    image = render_slide(prs, slide, width=960)
    assert near(image.getpixel((288, 110)), (255, 0, 0))   # within the turned box, outside the unturned one
    assert near(image.getpixel((130, 288)), WHITE)         # within the unturned box only
    assert near(image.getpixel((6 * 96 + 280, 3 * 96 + 80)), (0, 0, 255))  # bottom-right corner: filled
    assert near(image.getpixel((6 * 96 + 10, 3 * 96 + 80)), WHITE)        # bottom-left: empty after the flip


def test_group_maps_its_child_space():
    prs = Presentation()
    slide = blank_slide(prs)
    group = slide.shapes.add_group_shape()
    child = group.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(0), Inches(0), Inches(4), Inches(4))
    child.fill.solid()
    child.fill.fore_color.rgb = RGBColor(0, 128, 0)
    xfrm = group._element.grpSpPr.find(qn("a:xfrm"))
    # Children 0..4 inches drawn into a 2-inch box at (5, 1).
    xfrm.find(qn("a:off")).set("x", str(Inches(5)))
    xfrm.find(qn("a:off")).set("y", str(Inches(1)))
    for name in ("ext", "chExt"):
        el = xfrm.find(qn("a:" + name))
        el.set("cx", str(Inches(2 if name == "ext" else 4)))
        el.set("cy", str(Inches(2 if name == "ext" else 4)))
    image = render_slide(prs, slide, width=960)
    assert near(image.getpixel((5 * 96 + 96, 96 + 96)), (0, 128, 0))
    assert near(image.getpixel((5 * 96 + 200, 96 + 96)), WHITE)
    assert near(image.getpixel((5 * 96 - 4, 96 + 96)), WHITE)


def test_picture_crop_shows_the_kept_part(test_deck):
    prs = Presentation(str(test_deck))
    slide = prs.slides[render_decks.TITLES.index("Pictures: stretched, cropped, transparent")]
    image = render_slide(prs, slide, width=960)
    y = 3 * 96
    # Uncropped: blue left half, orange right half; cropped to its right half: orange throughout.
    assert near(image.getpixel((int(0.5 * 96) + 20, y)), (70, 130, 180), 10)
    assert near(image.getpixel((int(2.5 * 96) + 20, y)), (255, 165, 0), 10)
    assert near(image.getpixel((int(3.5 * 96) + 20, y)), (255, 165, 0), 10)
    # 40 % opaque over white.
    r, g, b = image.getpixel((int(6.5 * 96) + 20, y))
    assert 150 < r < 190 and b > 210


@pytest.mark.parametrize("title, point, colour", [
    ("solid background", (480, 200), (0x33, 0x66, 0x99)),
    ("linear gradient background", (5, 200), (255, 0, 0)),
    ("linear gradient background", (954, 200), (0, 0, 255)),
    ("pattern background", (480, 200), (128, 128, 128)),
    ("picture background (stretched)", (100, 200), (0, 100, 0)),
    ("picture background (stretched)", (860, 200), (255, 215, 0)),
    # The master's band shows on every slide but the one that hides master shapes.
    ("solid background", (480, 715), (0x1F, 0x4E, 0x79)),
    ("Master shapes hidden (showMasterSp=0)", (480, 715), WHITE),
])
def test_backgrounds_and_master_shapes(test_deck, title, point, colour):
    prs = Presentation(str(test_deck))
    slide = prs.slides[render_decks.TITLES.index(title)]
    assert near(render_slide(prs, slide, width=960).getpixel(point), colour, 8)


def test_outer_shadow_falls_below_and_right(test_deck):
    prs = Presentation(str(test_deck))
    image = render_slide(prs, prs.slides[render_decks.TITLES.index("Outer shadow")], width=960)
    # The box spans 240..720 x 240..480 pixels; the shadow is 16 pixels away at 45 degrees.
    for point in ((600, 490), (730, 400)):
        assert 100 < image.getpixel(point)[0] < 240, point
    for point in ((230, 400), (600, 232)):
        assert near(image.getpixel(point), WHITE), point


def test_placeholders_take_the_layout_position_and_empty_ones_show_nothing():
    prs = Presentation()
    layout = prs.slide_layouts[0]
    slide = prs.slides.add_slide(layout)
    assert render_slide(prs, slide, width=480).getextrema() == ((255, 255), (255, 255), (255, 255))
    slide.shapes.title.text = "Title"
    image = render_slide(prs, slide, width=960)
    title = layout.placeholders[0]
    box = tuple(round(v * 960 / prs.slide_width) for v in (title.left, title.top, title.left + title.width,
                                                             title.top + title.height))
    inside = image.crop(box).convert("L").getextrema()
    assert inside[0] < 80  # dark glyphs in the layout's title box
    outside = image.crop((0, box[3] + 5, 960, 720)).convert("L").getextrema()
    assert outside[0] > 240


def test_no_break_spaces_draw_as_spaces_in_fonts_without_them():
    # Carlito, Calibri's stand-in, has no glyph for U+00A0: a title of no-break spaces
    # (LibreOffice writes them for an emptied title) shows nothing, not missing-glyph boxes.
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "\u00a0\u2007\u202f \u00a0"
    for run in slide.shapes.title.text_frame.paragraphs[0].runs:
        run.font.name = "Calibri"
    image = render_slide(prs, slide, width=480)
    assert image.getextrema() == ((255, 255), (255, 255), (255, 255))


def test_characters_the_font_lacks_are_drawn_with_a_face_that_has_them():
    import skia

    # Carlito (Calibri's stand-in) has no check mark; the machine's font manager offers
    # a face that has one, as a presentation program falls back to it.
    if skia.FontMgr().matchFamilyStyleCharacter("", skia.FontStyle(), [], ord("\u2713")) is None:
        pytest.skip("no installed face has a check mark")

    def title_image(text):
        prs = Presentation()
        slide = prs.slides.add_slide(prs.slide_layouts[5])
        slide.shapes.title.text = text
        slide.shapes.title.text_frame.paragraphs[0].runs[0].font.name = "Calibri"
        return render_slide(prs, slide, width=480)

    tick, missing = title_image("\u2713\u2713\u2713"), title_image("\ue000\ue000\ue000")  # U+E000: no face has it
    assert tick.getextrema() != ((255, 255), (255, 255), (255, 255))
    assert tick.tobytes() != missing.tobytes()  # not the missing-glyph boxes


# --- warnings, not lost slides -------------------------------------------------------------

def test_what_cannot_be_drawn_is_a_warning():
    prs = Presentation()
    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(wmf_bytes()), Inches(1), Inches(1), Inches(2), Inches(2))
    shape = red_box(slide, 5, 1, 2, 2)
    shape._element.spPr.find(qn("a:prstGeom")).set("prst", "noSuchShape")
    broken = red_box(slide, 1, 4, 2, 2)
    broken._element.spPr.find(qn("a:prstGeom")).set("prst", "roundRect")
    broken._element.spPr.find(qn("a:prstGeom") + "/" + qn("a:avLst")).append(etree.fromstring(
        '<a:gd xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="adj" fmla="bogus op"/>'))
    red_box(slide, 7, 4, 2, 2)
    image = render_slide(prs, slide, width=960)
    warnings = image.info["warnings"]
    assert any("picture not decoded" in w for w in warnings)
    assert any("noSuchShape" in w for w in warnings)
    assert len(warnings) == 3, warnings
    assert near(image.getpixel((6 * 96, 2 * 96)), (255, 0, 0))   # drawn as a rectangle
    assert near(image.getpixel((8 * 96, 5 * 96)), (255, 0, 0))   # the shape after the broken one


@pytest.mark.parametrize("kwargs, error", [
    ({"width": 0}, ValueError), ({"width": 1.5}, TypeError), ({"width": True}, TypeError),
    ({"dpi": 0}, ValueError), ({"dpi": "96"}, TypeError),
])
def test_bad_sizes_raise(kwargs, error):
    prs = Presentation()
    with pytest.raises(error):
        render_slide(prs, blank_slide(prs), **kwargs)


def test_signature_and_sizes():
    assert str(inspect.signature(render_slide)) == "(prs, slide, *, width: 'int | None' = None, dpi: 'float' = 96) -> 'Image.Image'"
    prs = Presentation()
    slide = blank_slide(prs)
    assert render_slide(prs, slide).size == (960, 720)
    assert render_slide(prs, slide, dpi=48).size == (480, 360)
    assert render_slide(prs, slide, width=401).size == (401, 301)


def test_render_deck_writes_the_chosen_slides(tmp_path, test_deck):
    prs = Presentation(str(test_deck))
    records = render_deck(prs, tmp_path / "out", width=320, slides=[2, 16], format="jpeg")
    assert [r["slide"] for r in records] == [2, 16]
    for record in records:
        assert Path(record["path"]).name == f"slide{record['slide']}.jpg"
        with Image.open(record["path"]) as im:
            assert (im.format, im.size) == ("JPEG", (320, 240)) == ("JPEG", (record["width"], record["height"]))
    assert records[1]["warnings"] == ["picture not decoded (OSError)"]
    with pytest.raises(ValueError, match="format"):
        render_deck(prs, tmp_path / "x", format="gif")


GRADIENT_CASES = [
    # (a:lin angle, rotation, a:path, a point as fractions of the shape's box, the last stop's share there)
    (0, 0, None, (0.25, 0.5), 0.25),
    (0, 0, None, (0.75, 0.5), 0.75),
    (90, 0, None, (0.5, 0.2), 0.2),
    (45, 0, None, (0.5, 0.5), 0.5),
    (0, 90, None, (0.5, 0.25), 0.25),  # the gradient turns with the shape: left to right becomes top to bottom
    (0, 0, "circle", (0.5, 0.5), 0.0),
    (0, 0, "circle", (0.5, 0.02), 0.68),  # 0.48 of the height from the centre; the radius reaches the corners
]


@pytest.mark.parametrize("angle, rotation, path, where, share", GRADIENT_CASES)
def test_gradient_fills_of_shapes(angle, rotation, path, where, share):
    prs = Presentation()
    slide = blank_slide(prs)
    box = (Inches(3), Inches(2), Inches(4), Inches(4))
    shape = slide.shapes.add_shape(MSO_SHAPE.RECTANGLE, *box)
    shape.shadow.inherit = False
    shape.line.fill.background()
    shape.fill.gradient()
    shape.fill._xPr.find(qn("a:gradFill")).find(qn("a:lin")).set("ang", str(angle * 60000))  # clockwise
    stops = shape.fill.gradient_stops
    stops[0].color.rgb, stops[0].position = RGBColor(255, 0, 0), 0.0
    stops[1].color.rgb, stops[1].position = RGBColor(0, 0, 255), 1.0
    if path:
        grad = shape.fill._xPr.find(qn("a:gradFill"))
        grad.remove(grad.find(qn("a:lin")))
        grad.append(etree.fromstring(f'<a:path xmlns:a="{render_decks.A}" path="{path}">'
                                     '<a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>'))
    shape.rotation = rotation
    image = render_slide(prs, slide, width=960)
    px = 96 / 914400
    x = round((box[0] + where[0] * box[2]) * px)
    y = round((box[1] + where[1] * box[3]) * px)
    red, _, blue = image.getpixel((x, y))
    assert red == pytest.approx(255 * (1 - share), abs=12) and blue == pytest.approx(255 * share, abs=12)


def test_render_deck_png_files_hold_exactly_the_drawn_pixels(tmp_path, test_deck):
    """The deck writer encodes PNG itself: every page must decode to render_slide's pixels."""
    prs = Presentation(str(test_deck))
    records = render_deck(prs, tmp_path / "png", width=333)
    assert len(records) == len(prs.slides)
    for record, slide in zip(records, prs.slides):
        with Image.open(record["path"]) as im:
            assert (im.format, im.mode, im.size) == ("PNG", "RGB", (333, 250))
            assert im.tobytes() == render_slide(prs, slide, width=333).tobytes(), record["slide"]
    assert not [p.name for p in (tmp_path / "png").iterdir() if not p.name.startswith("slide")]


@pytest.mark.parametrize("width", [1, 7, 257])
def test_png_of_noise_and_odd_sizes_round_trips(tmp_path, width):
    """A page of random pixels (no runs, few repeats), and pages a few pixels wide."""
    import random

    height = round(width * 3 / 4) or 1
    rng = random.Random(width)
    noise = Image.frombytes("RGB", (width, height), bytes(rng.randrange(256) for _ in range(width * height * 3)))
    prs = Presentation()
    slide = blank_slide(prs)
    stream = io.BytesIO()
    noise.save(stream, format="PNG")
    stream.seek(0)
    slide.shapes.add_picture(stream, 0, 0, prs.slide_width, prs.slide_height)
    [record] = render_deck(prs, tmp_path, width=width)
    with Image.open(record["path"]) as im:
        assert im.size == (width, height)
        assert im.tobytes() == render_slide(prs, slide, width=width).tobytes()


def test_slides_sharing_a_layout_match_their_own_drawing(tmp_path):
    """render_deck draws what lies under a layout's slides once and reuses it; each page
    must still equal the slide drawn alone, whatever the slide changes of that layer."""
    prs = Presentation()
    layout = prs.slide_layouts[6]
    slides = [prs.slides.add_slide(layout) for _ in range(5)]
    # A band along the master's foot, made on a slide and moved (python-pptx adds no master shapes).
    band = slides[0].shapes.add_shape(MSO_SHAPE.RECTANGLE, 0, prs.slide_height - Inches(1), prs.slide_width,
                                      Inches(1))
    band.fill.solid()
    band.fill.fore_color.theme_color = MSO_THEME_COLOR.ACCENT_1  # the colour map decides what it shows
    prs.slide_master.shapes._spTree.append(band._element)
    slides[1].background.fill.solid()
    slides[1].background.fill.fore_color.rgb = RGBColor(0x20, 0x60, 0x20)
    slides[2]._element.set("showMasterSp", "0")
    slides[3]._element.append(etree.fromstring(
        f'<p:clrMapOvr xmlns:p="{P_NS}" xmlns:a="{render_decks.A}"><a:overrideClrMapping bg1="dk1" tx1="lt1" '
        'bg2="dk2" tx2="lt2" accent1="accent6" accent2="accent2" accent3="accent3" accent4="accent4" '
        'accent5="accent5" accent6="accent1" hlink="hlink" folHlink="folHlink"/></p:clrMapOvr>'))
    slides[4].shapes.add_shape(MSO_SHAPE.OVAL, Inches(1), Inches(1), Inches(2), Inches(2))
    records = render_deck(prs, tmp_path, width=200)
    for record, slide in zip(records, slides):
        with Image.open(record["path"]) as im:
            assert im.tobytes() == render_slide(prs, slide, width=200).tobytes(), record["slide"]
    with Image.open(records[3]["path"]) as plain, Image.open(records[0]["path"]) as mapped:
        assert plain.getpixel((100, 145)) != mapped.getpixel((100, 145))  # the override shows


def test_one_picture_in_several_parts_draws_the_same_on_every_slide(tmp_path):
    """A deck merged with itself holds each picture twice, in parts of their own: the deck
    writer decodes such a picture once, and every slide still shows it (or says it cannot)."""
    from conftest import png_bytes, wmf_bytes
    from tessaly.collator import merge

    prs = Presentation()
    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(png_bytes("green", (40, 30))), Inches(1), Inches(1), Inches(4), Inches(3))
    slide.shapes.add_picture(io.BytesIO(wmf_bytes()), Inches(6), Inches(1), Inches(2), Inches(2))
    prs.save(tmp_path / "one.pptx")
    merge([str(tmp_path / "one.pptx")] * 2, str(tmp_path / "twice.pptx"))
    merged = Presentation(str(tmp_path / "twice.pptx"))
    first, second = merged.slides
    parts = [s.shapes[0]._element.blipFill.blip.rEmbed for s in (first, second)]
    assert first.part.related_part(parts[0]) is not second.part.related_part(parts[1])
    records = render_deck(merged, tmp_path / "out", width=240)
    for record, slide in zip(records, merged.slides):
        assert record["warnings"] == ["picture not decoded (OSError)"]
        with Image.open(record["path"]) as im:
            assert im.tobytes() == render_slide(merged, slide, width=240).tobytes()
            assert im.getpixel((60, 50)) == (0, 128, 0)


def test_render_deck_leaves_no_partial_file_when_a_write_fails(tmp_path, test_deck):
    prs = Presentation(str(test_deck))
    (tmp_path / "slide1.png").mkdir()  # a directory where the file should go: the rename fails
    with pytest.raises(OSError):
        render_deck(prs, tmp_path, width=64, slides=[1])
    assert sorted(p.name for p in tmp_path.iterdir()) == ["slide1.png"]


def test_every_test_slide_draws_without_warnings_but_the_wmf(test_deck):
    prs = Presentation(str(test_deck))
    for number, slide in enumerate(prs.slides, start=1):
        warnings = render_slide(prs, slide, width=320).info["warnings"]
        title = render_decks.TITLES[number - 1]
        assert warnings == (["picture not decoded (OSError)"] if "WMF" in title else []), title


# --- the command ------------------------------------------------------------------------

def tessaly(*args):
    return subprocess.run([sys.executable, "-m", "tessaly", *map(str, args)], capture_output=True, text=True)


def test_cli_render_records_and_files(tmp_path, test_deck):
    other = tmp_path / "other.pptx"
    shutil.copy(test_deck, other)
    run = tessaly("render", test_deck, other, tmp_path / "out", "--width", 200, "--slides", "1,3-4", "--jobs", 1)
    assert run.returncode == 0, run.stderr
    records = [json.loads(line) for line in run.stdout.splitlines()]
    assert [(Path(r["deck"]).name, r["slide"]) for r in records] == [
        ("render-test.pptx", 1), ("render-test.pptx", 3), ("render-test.pptx", 4),
        ("other.pptx", 1), ("other.pptx", 3), ("other.pptx", 4)]
    assert records[0]["path"] == str(tmp_path / "out" / "render-test" / "slide1.png")
    assert all((r["width"], r["height"], r["warnings"]) == (200, 150, []) for r in records)
    # Existing files stay unless --force.
    again = tessaly("render", test_deck, tmp_path / "out" / "render-test", "--slides", "1")
    assert again.returncode == 1 and "exists" in again.stderr


def test_cli_render_one_deck_over_several_workers(tmp_path, test_deck):
    run = tessaly("render", test_deck, tmp_path, "--dpi", 24, "--format", "webp", "--jobs", 2, "--slides", "1-5")
    assert run.returncode == 0, run.stderr
    records = [json.loads(line) for line in run.stdout.splitlines()]
    assert [r["slide"] for r in records] == [1, 2, 3, 4, 5]
    assert {Image.open(r["path"]).format for r in records} == {"WEBP"}
    assert sorted(p.name for p in tmp_path.iterdir()) == [f"slide{n}.webp" for n in (1, 2, 3, 4, 5)]


def test_slides_claimed_one_at_a_time():
    """The render command's processes share one deck by claiming its slides as they go."""
    from tessaly.raster import _render_claimed

    prs = Presentation()
    for _ in range(3):
        blank_slide(prs)
    import tempfile

    with tempfile.TemporaryDirectory() as out:
        claims = iter([3, 1, None, 2])
        records = _render_claimed(prs, out, lambda: next(claims), width=40)
        assert [r["slide"] for r in records] == [3, 1]
        assert sorted(os.listdir(out)) == ["slide1.png", "slide3.png"]
        for bad, error in [(4, ValueError), (0, ValueError), ("2", TypeError), (True, TypeError)]:
            with pytest.raises(error):
                _render_claimed(prs, out, lambda bad=bad: bad, width=40)


@pytest.mark.parametrize("args, message", [(["--slides", "3-1"], "rising"), (["--slides", "x"], "1,3-5"),
                                           (["--width", "10", "--dpi", "5"], "not allowed")])
def test_cli_render_usage_errors(tmp_path, test_deck, args, message):
    run = tessaly("render", test_deck, tmp_path, *args)
    assert run.returncode == 2 and message in run.stderr


# --- against LibreOffice ------------------------------------------------------------------

@pytest.mark.skipif(shutil.which("soffice") is None or shutil.which("pdftoppm") is None,
                    reason="LibreOffice Impress and poppler-utils are not installed")
def test_pages_match_libreoffice(tmp_path, test_deck):
    import reference

    pages = reference.libreoffice_pages(test_deck, 480, tmp_path / "lo")
    prs = Presentation(str(test_deck))
    scores = [reference.score(render_slide(prs, slide, width=480), page) for slide, page in zip(prs.slides, pages)]
    assert len(scores) == len(prs.slides)
    # Most pages agree closely; none is far off (a lost slide would score near a blank page).
    assert sum(s >= 0.95 for s in scores) >= 0.8 * len(scores), scores
    assert min(scores) > 0.8, scores


# --- SmartArt and OLE objects: their drawings stand in --------------------------------------

DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
DSP = "http://schemas.microsoft.com/office/drawing/2008/diagram"
P_NS = "http://schemas.openxmlformats.org/presentationml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def frame_xml(shape_id, name, left, graphic):
    return etree.fromstring(
        f'<p:graphicFrame xmlns:p="{P_NS}" xmlns:a="{render_decks.A}" xmlns:r="{R_NS}">'
        f'<p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="{name}"/><p:cNvGraphicFramePr/><p:nvPr/>'
        f'</p:nvGraphicFramePr><p:xfrm><a:off x="{Inches(left)}" y="{Inches(2)}"/>'
        f'<a:ext cx="{Inches(3)}" cy="{Inches(3)}"/></p:xfrm><a:graphic>{graphic}</a:graphic></p:graphicFrame>')


def test_smartart_drawing_and_ole_preview_stand_in():
    from pptx.opc.package import Part
    from pptx.opc.packuri import PackURI

    prs = Presentation()
    slide = blank_slide(prs)
    package = slide.part.package
    drawing = Part(PackURI("/ppt/diagrams/drawing1.xml"), "application/vnd.ms-office.drawingml.diagramDrawing+xml",
                   package, (
                       f'<dsp:drawing xmlns:dsp="{DSP}" xmlns:a="{render_decks.A}"><dsp:spTree><dsp:nvGrpSpPr>'
                       '<dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/><dsp:sp>'
                       '<dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm>'
                       f'<a:off x="0" y="0"/><a:ext cx="{Inches(1)}" cy="{Inches(1)}"/></a:xfrm>'
                       '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="00C000"/>'
                       '</a:solidFill></dsp:spPr></dsp:sp></dsp:spTree></dsp:drawing>').encode())
    drawing_rid = slide.part.relate_to(drawing, "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing")
    data = Part(PackURI("/ppt/diagrams/data1.xml"), "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
                package, (f'<dgm:dataModel xmlns:dgm="{DGM}" xmlns:a="{render_decks.A}"><dgm:ptLst/><dgm:extLst>'
                          f'<a:ext uri="{DSP}"><dsp:dataModelExt xmlns:dsp="{DSP}" relId="{drawing_rid}" minVer="x"/>'
                          '</a:ext></dgm:extLst></dgm:dataModel>').encode())
    data_rid = slide.part.relate_to(data, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData")
    tree = slide.shapes._spTree
    tree.append(frame_xml(10, "Diagram 1", 1, f'<a:graphicData uri="{DGM}"><dgm:relIds xmlns:dgm="{DGM}" '
                                             f'xmlns:r="{R_NS}" r:dm="{data_rid}" r:lo="" r:qs="" r:cs=""/></a:graphicData>'))
    image_rid = slide.part.get_or_add_image_part(render_decks.picture((40, 40), ("purple", "purple")))[1]
    tree.append(frame_xml(11, "Object 2", 5, (
        f'<a:graphicData uri="{P_NS.replace("main", "ole")}"><p:oleObj xmlns:p="{P_NS}" xmlns:r="{R_NS}" '
        'progId="Package" r:id=""><p:embed/><p:pic><p:nvPicPr><p:cNvPr id="0" name=""/><p:cNvPicPr/><p:nvPr/>'
        f'</p:nvPicPr><p:blipFill><a:blip r:embed="{image_rid}"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
        '<p:spPr/></p:pic></p:oleObj></a:graphicData>')))
    tree.append(frame_xml(12, "Diagram 3", 8, f'<a:graphicData uri="{DGM}"><dgm:relIds xmlns:dgm="{DGM}" '
                                             f'xmlns:r="{R_NS}" r:dm="rId999"/></a:graphicData>'))
    image = render_slide(prs, slide, width=960)
    assert near(image.getpixel((96 + 48, 2 * 96 + 48)), (0, 192, 0))     # the diagram's shape, at the frame
    assert near(image.getpixel((96 + 48, 2 * 96 + 150)), WHITE)          # and only it
    assert near(image.getpixel((5 * 96 + 144, 2 * 96 + 144)), (128, 0, 128), 10)  # the object's preview
    assert image.info["warnings"] == ["graphicFrame 'Diagram 3' not drawn (KeyError)"]


def test_a_slide_without_its_layout_still_draws_its_shapes():
    prs = Presentation()
    slide = blank_slide(prs)
    red_box(slide, 1, 1, 2, 2)
    layout_rid = next(rid for rid, rel in slide.part.rels.items() if rel.reltype.endswith("/slideLayout"))
    slide.part.rels.pop(layout_rid)
    image = render_slide(prs, slide, width=960)
    assert near(image.getpixel((2 * 96, 2 * 96)), (255, 0, 0))
    assert image.info["warnings"] == ["theme not read (KeyError)", "slide layout not found (KeyError)"]


def test_table_rows_grow_to_hold_their_text():
    prs = Presentation()
    slide = blank_slide(prs)
    frame = slide.shapes.add_table(2, 2, Inches(1), Inches(1), Inches(6), Inches(0.4))
    table = frame.table
    for row in table.rows:
        row.height = Inches(0.2)
    table.cell(0, 0).text = "one\ntwo\nthree"
    table.cell(1, 0).text = "body"
    image = render_slide(prs, slide, width=960)
    accent1 = (0x4F, 0x81, 0xBD)  # the header row's fill (Medium Style 2 - Accent 1)
    assert near(image.getpixel((int(5 * 96), int(1.5 * 96))), accent1, 12)   # well below the written 0.2 inch
    assert image.info["warnings"] == []
