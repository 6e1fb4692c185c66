"""Compound lines (a:ln cmpd) and right-to-left text as the slide renderer draws
them: the strokes across a double line, the order of glyphs on a mixed line."""

import subprocess
import sys
from pathlib import Path

import pytest
from lxml import etree
from pptx import Presentation
from pptx.dml.color import RGBColor
from pptx.enum.shapes import MSO_CONNECTOR, MSO_SHAPE
from pptx.oxml.ns import qn
from pptx.util import Inches, Pt

from conftest import blank_slide
from tessaly.raster import render_slide

ROOT = Path(__file__).resolve().parent.parent
A = "http://schemas.openxmlformats.org/drawingml/2006/main"

# The default slide is 10 x 7.5 inches: at 960 pixels wide, 96 pixels an inch.


def dark_runs(pixels):
    """(start, length) of each run of dark pixels in a row or column of RGB pixels."""
    runs, start = [], None
    for i, p in enumerate(list(pixels) + [(255, 255, 255)]):
        dark = sum(p) < 3 * 128
        if dark and start is None:
            start = i
        elif not dark and start is not None:
            runs.append((start, i - start))
            start = None
    return runs


def column(image, x, y0, y1):
    return [image.getpixel((x, y)) for y in range(y0, y1)]


def row(image, y, x0, x1):
    return [image.getpixel((x, y)) for x in range(x0, x1)]


def outlined(slide, kind, left, top, width, height, cmpd, points=24):
    shape = slide.shapes.add_shape(kind, Inches(left), Inches(top), Inches(width), Inches(height))
    shape.fill.background()
    shape.line.width = Pt(points)
    shape.line.color.rgb = RGBColor(0, 0, 0)
    ln = shape.line._get_or_add_ln()
    if cmpd is not None:
        ln.set("cmpd", cmpd)
    # No effects: the default shape style's shadow would darken the gaps measured.
    shape._element.spPr.append(etree.fromstring(f'<a:effectLst xmlns:a="{A}"/>'))
    return shape


# --- compound lines -----------------------------------------------------------------------
# A 24-point line is 32 pixels wide, centred on the outline: the strokes are its shares,
# the first one outside (top of the top edge, left of the left edge).

@pytest.mark.parametrize("cmpd, strokes", [
    (None, [(0, 32)]),
    ("sng", [(0, 32)]),
    ("dbl", [(0, 10.7), (21.3, 10.7)]),
    ("thickThin", [(0, 16), (24, 8)]),
    ("thinThick", [(0, 8), (16, 16)]),
    ("tri", [(0, 5.3), (10.7, 10.7), (26.7, 5.3)]),
])
def test_compound_outline_strokes_across_the_line(cmpd, strokes):
    prs = Presentation()
    slide = blank_slide(prs)
    outlined(slide, MSO_SHAPE.RECTANGLE, 2, 2, 4, 3, cmpd)
    image = render_slide(prs, slide, width=960)
    edge = 2 * 96 - 16  # where the line's outer side lies
    across_top = dark_runs(column(image, 4 * 96, edge - 8, edge + 40))
    across_left = dark_runs(row(image, int(3.5 * 96), edge - 8, edge + 40))
    for runs in (across_top, across_left):
        assert len(runs) == len(strokes), runs
        for (start, length), (want_start, want_length) in zip(runs, strokes):
            assert abs(start - 8 - want_start) <= 1.5 and abs(length - want_length) <= 1.5, (runs, strokes)


@pytest.mark.parametrize("join, corner_inked", [("round", False), ("bevel", False), ("miter", True)])
def test_compound_outline_corners_take_the_join(join, corner_inked):
    prs = Presentation()
    slide = blank_slide(prs)
    shape = outlined(slide, MSO_SHAPE.RECTANGLE, 2, 2, 4, 3, "dbl")
    shape.line._get_or_add_ln().append(etree.fromstring(f'<a:{join} xmlns:a="{A}"/>'))
    image = render_slide(prs, slide, width=960)
    # The outline's outermost corner: inside a mitred corner, past a round or bevelled one.
    corner = image.getpixel((2 * 96 - 14, 2 * 96 - 14))
    assert (sum(corner) < 3 * 128) == corner_inked, corner
    # The inner stroke's corner inside the shape is sharp whatever the join.
    assert sum(image.getpixel((2 * 96 + 7, 2 * 96 + 7))) < 3 * 128


def test_compound_lines_follow_curves_and_keep_their_arrowheads():
    prs = Presentation()
    slide = blank_slide(prs)
    # An ellipse's double outline: two rings, crossed twice by a line through its centre.
    outlined(slide, MSO_SHAPE.OVAL, 1, 1, 3, 3, "dbl")
    conn = slide.shapes.add_connector(MSO_CONNECTOR.STRAIGHT, Inches(5), Inches(4), Inches(9), Inches(4))
    conn.line.width = Pt(24)
    conn.line.color.rgb = RGBColor(0, 0, 0)
    ln = conn.line._get_or_add_ln()
    ln.set("cmpd", "dbl")
    ln.append(etree.fromstring(f'<a:tailEnd xmlns:a="{A}" type="triangle"/>'))
    image = render_slide(prs, slide, width=960)
    # Diagonally through the ring (45 degrees), where no straight-edge shortcut would pass.
    diagonal = [image.getpixel((x, x)) for x in range(60, 200)]
    assert len(dark_runs(diagonal)) == 2
    assert len(dark_runs(column(image, int(2.5 * 96), 50, 420))) == 4
    # The connector: two strokes along it, one solid arrowhead at its end.
    assert len(dark_runs(column(image, 6 * 96, 4 * 96 - 30, 4 * 96 + 30))) == 2
    assert len(dark_runs(column(image, 9 * 96 - 20, 4 * 96 - 60, 4 * 96 + 60))) == 1
    # By the tip the head is narrower than the line: the strokes end under its base.
    assert len(dark_runs(column(image, 9 * 96 - 4, 4 * 96 - 60, 4 * 96 + 60))) == 1


def test_compound_table_borders():
    prs = Presentation()
    slide = blank_slide(prs)
    table = slide.shapes.add_table(1, 2, Inches(1), Inches(2), Inches(6), Inches(2)).table
    for c_i in range(2):
        tc_pr = table.cell(0, c_i)._tc.get_or_add_tcPr()
        for tag in ("lnL", "lnR", "lnT", "lnB"):
            tc_pr.append(etree.fromstring(
                f'<a:{tag} xmlns:a="{A}" w="304800" cmpd="thickThin"><a:solidFill><a:srgbClr val="000000"/>'
                f'</a:solidFill></a:{tag}>'))
        table.cell(0, c_i)._tc.get_or_add_tcPr().append(etree.fromstring(f'<a:noFill xmlns:a="{A}"/>'))
    image = render_slide(prs, slide, width=960)
    # A 24-point border: the thick stroke outside the table, the thin one inside.
    top = dark_runs(column(image, 2 * 96, 2 * 96 - 24, 2 * 96 + 24))
    assert [round(n / 4) for _, n in top] == [4, 2], top
    left = dark_runs(row(image, 3 * 96, 96 - 24, 96 + 24))
    assert [round(n / 4) for _, n in left] == [4, 2], left


# --- right-to-left text ----------------------------------------------------------------------

def text_box(slide, paragraphs, left=1, top=1, width=8, height=2):
    """A text box of paragraphs given as DrawingML (a:p elements' XML)."""
    box = slide.shapes.add_textbox(Inches(left), Inches(top), Inches(width), Inches(height))
    box.text_frame.word_wrap = True
    tx_body = box.text_frame._txBody
    for p in tx_body.findall(qn("a:p")):
        tx_body.remove(p)
    for xml in paragraphs:
        tx_body.append(etree.fromstring(f'<a:p xmlns:a="{A}">{xml}</a:p>'))
    return box


def run(text, colour="000000", size=4000):
    return (f'<a:r><a:rPr lang="he-IL" sz="{size}"><a:solidFill><a:srgbClr val="{colour}"/></a:solidFill>'
            f'</a:rPr><a:t>{text}</a:t></a:r>')


INKS = {"red": lambda p: p[0] > 150 and p[1] < 110 and p[2] < 110,
        "blue": lambda p: p[2] > 150 and p[0] < 110 and p[1] < 110,
        "green": lambda p: p[1] > 120 and p[0] < 110 and p[2] < 110,
        "black": lambda p: sum(p) < 200}


def ink_span(image, ink, box):
    """The leftmost and rightmost x of the ink's pixels in the box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    xs = [x for x in range(x0, x1) for y in range(y0, y1) if INKS[ink](image.getpixel((x, y)))]
    assert xs, f"no {ink} ink in {box}"
    return min(xs), max(xs)


def draw(paragraphs, **box):
    prs = Presentation()
    slide = blank_slide(prs)
    text_box(slide, paragraphs, **box)
    image = render_slide(prs, slide, width=960)
    assert image.info["warnings"] == []
    return image


# One line of runs in three colours, and the colours' order on the page, left to right.
@pytest.mark.parametrize("paragraph, order", [
    # Latin, then two Hebrew runs: the Hebrew words read from the right, as one span.
    (run("abc ", "FF0000") + run("אבג", "0000FF") + run(" דהו", "00A000"), ["red", "green", "blue"]),
    # Right to left: Hebrew first (at the right), then the number, whose digits keep their order.
    ('<a:pPr rtl="1"/>' + run("שלום ", "FF0000") + run("12", "0000FF") + run("34", "00A000"),
     ["blue", "green", "red"]),
    # Right to left with Latin inside: the Latin words keep their order among themselves.
    ('<a:pPr rtl="1"/>' + run("שלום ", "FF0000") + run("one ", "0000FF") + run("two", "00A000"),
     ["blue", "green", "red"]),
    # Arabic digits after Arabic letters, in a left-to-right paragraph: letters and
    # number read right to left together.
    (run("abc ", "000000") + run("مرحبا ", "FF0000") + run("١٢", "0000FF"), ["black", "blue", "red"]),
    # Brackets round Hebrew in a right-to-left paragraph stay round it.
    ('<a:pPr rtl="1"/>' + run("א ", "FF0000") + run("(ב)", "0000FF") + run(" ג", "00A000"),
     ["green", "blue", "red"]),
])
def test_mixed_direction_line_order(paragraph, order):
    image = draw([paragraph])
    band = (96, 96, 9 * 96, 96 + 90)
    spans = {ink: ink_span(image, ink, band) for ink in order}
    lefts = [spans[ink][0] for ink in order]
    assert lefts == sorted(lefts), spans
    for a, b in zip(order, order[1:]):
        assert spans[a][1] <= spans[b][0] + 2, spans  # side by side, not interleaved


def test_brackets_face_their_contents_in_right_to_left_text():
    # Left to right, "(ב)" keeps its order; right to left it is reversed as a whole,
    # and the brackets, mirrored, still open towards the letter: the same page.
    ltr, rtl = (draw([f'<a:pPr algn="l"{attr}/>' + run("(ב)")]) for attr in ("", ' rtl="1"'))
    assert ltr.tobytes() == rtl.tobytes()


def test_a_mark_stays_on_its_letter_when_the_line_is_reversed():
    # Aleph (black), bet (red), a qamats under the bet (blue, a run of its own): reversed,
    # the mark sits under the bet, not beside it over the aleph or past the line's end.
    image = draw(['<a:pPr rtl="1"/>' + run("א") + run("ב", "FF0000") + run("\u05b8", "0000FF")])
    band = (96, 96, 9 * 96, 96 + 90)
    red, blue, black = (ink_span(image, ink, band) for ink in ("red", "blue", "black"))
    assert red[1] < black[0]
    assert red[0] - 2 <= blue[0] and blue[1] <= red[1] + 2, (red, blue)


def test_right_to_left_paragraph_starts_at_the_right_with_its_bullet():
    bullet = '<a:buClr><a:srgbClr val="FF0000"/></a:buClr><a:buFont typeface="Arial"/><a:buChar char="&#8226;"/>'
    image = draw([f'<a:pPr rtl="1" marL="457200" indent="-457200">{bullet}</a:pPr>' + run("שלום"),
                  run("שלום")])
    box_left, box_right = 96, 9 * 96
    first, second = (box_left, 96, box_right, 96 + 70), (box_left, 96 + 75, box_right, 96 + 150)
    text_left, text_right = ink_span(image, "black", first)
    bullet_left, bullet_right = ink_span(image, "red", first)
    # The bullet hangs at the right margin, the text half an inch (48 pixels) in from it.
    assert box_right - 30 < bullet_right <= box_right
    assert text_right < bullet_left and abs(box_right - 48 - text_right) < 16
    # Without rtl the paragraph stays at the left.
    assert ink_span(image, "black", second)[0] < box_left + 30


@pytest.mark.parametrize("algn, where", [(None, "right"), ("l", "left"), ("ctr", "centre"), ("r", "right")])
def test_right_to_left_alignment(algn, where):
    ppr = f'<a:pPr rtl="1"{f" algn={chr(34)}{algn}{chr(34)}" if algn else ""}/>'
    image = draw([ppr + run("שלום")])
    left, right = ink_span(image, "black", (96, 96, 9 * 96, 96 + 70))
    middle = (left + right) / 2
    expected = {"left": 96 + 10 + (right - left) / 2, "right": 9 * 96 - 10 - (right - left) / 2,
                "centre": 5 * 96}[where]
    assert abs(middle - expected) < 20, (left, right)


def test_wrapped_right_to_left_paragraph_reorders_each_line():
    # The first word (red) opens the first line at the right; the last (blue) ends the
    # second line at its left.
    words = " ".join(["מילה"] * 12)
    image = draw(['<a:pPr rtl="1"/>' + run("ראשון ", "FF0000") + run(words) + run(" אחרון", "0000FF")],
                 height=3)
    first_line = (96, 96, 9 * 96, 96 + 70)
    red = ink_span(image, "red", first_line)
    assert red[0] > ink_span(image, "black", first_line)[1]
    # The blue word's line: it is the line's logical end, so its leftmost ink.
    blue_ys = [y for y in range(96 + 70, 96 + 280) for x in range(96, 9 * 96, 3)
               if INKS["blue"](image.getpixel((x, y)))]
    line = (96, min(blue_ys) - 4, 9 * 96, max(blue_ys) + 4)
    assert ink_span(image, "blue", line)[1] < ink_span(image, "black", line)[0]


def test_arabic_letters_join():
    # The word as typed, its presentation forms written out (initial, medial, final),
    # and the isolated forms: the first two draw alike, the third does not.
    typed, joined, isolated = "بيت", "\ufe91\ufef4\ufe96", "\ufe8f\ufef1\ufe95"
    images = [draw(['<a:pPr rtl="1"/>' + run(t)]) for t in (typed, joined, isolated)]
    assert images[0].tobytes() == images[1].tobytes()
    assert images[0].tobytes() != images[2].tobytes()
    # Lam and alef make one glyph, narrower than the two apart.
    lam_alef, apart = (draw(['<a:pPr rtl="1"/>' + run(t)]) for t in ("لا", "\ufedd\ufe8d"))
    width = lambda im: (lambda s: s[1] - s[0])(ink_span(im, "black", (96, 96, 9 * 96, 96 + 70)))  # noqa: E731
    assert width(lam_alef) < width(apart)


def test_the_bidi_tables_are_the_interpreters():
    result = subprocess.run([sys.executable, str(ROOT / "tools" / "bidi_tables.py"), "--check"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
