"""tools/reference.py: the page score's calibration and LibreOffice's pages (skipped without soffice)."""

import csv
import json
import subprocess
import sys
from pathlib import Path

import pytest
from PIL import Image, ImageDraw
from pptx import Presentation
from pptx.dml.color import RGBColor
from pptx.enum.shapes import MSO_SHAPE
from pptx.util import Inches

pytest.importorskip("numpy")

TOOLS = Path(__file__).resolve().parent.parent / "tools"
sys.path.insert(0, str(TOOLS))

import reference  # noqa: E402

needs_libreoffice = pytest.mark.skipif(not reference.available(), reason="LibreOffice (soffice, pdftoppm) not installed")


@pytest.fixture(scope="module")
def calibration():
    return reference.calibration()


def test_score_calibration_orders_the_faults_a_page_can_have(calibration):
    # A pixel or two of shift is forgiven; missing content and a blank page are not.
    assert calibration["identical"] == pytest.approx(1.0, abs=1e-9)
    assert 0.97 < calibration["shift 2 px"] < 0.999
    assert 0.75 < calibration["half missing"] < 0.92
    assert 0.65 < calibration["blank"] < calibration["half missing"] - 0.03
    assert calibration["shift 2 px"] - calibration["half missing"] > 0.1


@pytest.mark.parametrize("case, expected", [
    ("other resolution, same aspect", (0.99, 1.0)),  # pages compare at 256 px, whatever their size
    ("transparent page against white", (1.0, 1.0)),  # transparency is paper
    ("one misplaced box", (0.9, 0.99)),
    ("inverted page", (-1.0, 0.5)),
])
def test_score_cases(case, expected):
    page = reference.synthetic_page(960)
    if case == "other resolution, same aspect":
        a, b = page, reference.synthetic_page(1600)
    elif case == "transparent page against white":
        a, b = Image.new("RGBA", (960, 540), (0, 0, 0, 0)), Image.new("RGB", (960, 540), "white")
    elif case == "one misplaced box":
        a, b = page.copy(), page.copy()
        ImageDraw.Draw(a).rectangle((100, 420, 300, 500), fill=(200, 60, 60))
        ImageDraw.Draw(b).rectangle((100, 150, 300, 230), fill=(200, 60, 60))
    else:
        a, b = page, Image.eval(page, lambda v: 255 - v)
    lo, hi = expected
    s = reference.score(a, b)
    assert lo - 1e-9 <= s <= hi + 1e-9, s
    assert reference.score(b, a) == pytest.approx(s, abs=0.02)  # near-symmetric (b is resized to a)


def test_score_refuses_pages_too_small_to_score():
    with pytest.raises(ValueError, match="smaller than the 11-pixel window"):
        reference.score(Image.new("L", (400, 10)), Image.new("L", (400, 10)))


def test_side_by_side_puts_ours_theirs_and_the_difference_in_a_row(tmp_path):
    page = reference.synthetic_page(320)
    sheet = reference.side_by_side(reference.synthetic_page(640), page, tmp_path / "s.png", label="x")
    assert (tmp_path / "s.png").is_file()
    assert sheet.size == (3 * 320 + 2 * 8, 22 + 180)  # our bigger page is scaled to LibreOffice's width

    def diff_panel(sheet):
        return sheet.crop((2 * (320 + 8) + 2, 24, 3 * 320 + 16 - 2, sheet.height - 2)).convert("L")

    # Equal pages leave the difference panel white; a missing half darkens it.
    assert diff_panel(reference.side_by_side(page, page)).getextrema()[0] == 255
    assert diff_panel(reference.side_by_side(reference.synthetic_page(320, half=True), page)).getextrema()[0] < 100
    blank_ours = reference.side_by_side(None, page)
    assert blank_ours.size == sheet.size


def test_without_soffice_the_pages_are_skipped_with_the_install_hint(tmp_path, monkeypatch):
    monkeypatch.setenv("PATH", str(tmp_path))
    deck = tmp_path / "d.pptx"
    Presentation().save(deck)
    with pytest.raises(reference.LibreOfficeMissing, match="apt-get install"):
        reference.libreoffice_pages(deck, 320, tmp_path / "out")
    assert reference.main([str(deck), str(tmp_path / "out")]) == 3


def _deck(path):
    prs = Presentation()
    blank = prs.slide_layouts[6]
    prs.slides.add_slide(blank)
    slide = prs.slides.add_slide(blank)
    box = slide.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(1), Inches(1), Inches(8), Inches(5.5))
    box.fill.solid()
    box.fill.fore_color.rgb = RGBColor(0x20, 0x40, 0x80)
    prs.save(path)
    return path


@needs_libreoffice
def test_libreoffice_round_trip(tmp_path):
    deck = _deck(tmp_path / "two.pptx")
    pages = reference.libreoffice_pages(deck, 320, tmp_path / "lo")
    assert [p.name for p in pages] == ["slide1.png", "slide2.png"]
    blank, boxed = (Image.open(p) for p in pages)
    assert blank.size == boxed.size == (320, 240)  # 4:3 deck
    assert blank.convert("L").getextrema()[0] > 240  # nothing on the first slide
    assert boxed.convert("RGB").getpixel((160, 120))[2] > boxed.convert("RGB").getpixel((160, 120))[0]
    assert reference.score(blank, boxed) < 0.8

    # The CLI with LibreOffice's own pages as ours: every slide scores 1.
    ours = tmp_path / "ours"
    ours.mkdir()
    for p in pages:
        (ours / p.name).write_bytes(p.read_bytes())
    out = tmp_path / "cmp"
    run = subprocess.run([sys.executable, str(TOOLS / "reference.py"), str(deck), str(out), "--width", "320",
                          "--ours", str(ours)], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    rows = json.loads((out / "scores.json").read_text())
    assert [(r["slide"], r["score"]) for r in rows] == [(1, 1.0), (2, 1.0)]
    assert [r["slide"] for r in csv.DictReader(open(out / "scores.csv"))] == ["1", "2"]
    assert all(Path(r["side"]).is_file() for r in rows)

    # Ours from a command: it writes a blank first page only; slide 2 has no score.
    cmd = (f"{sys.executable} -c \"from PIL import Image; "
           f"Image.new('RGB', (320, 240), 'white').save(r'{{outdir}}/slide1.png')\"")
    rows = reference.compare(deck, tmp_path / "cmd", width=320, ours=cmd)
    assert rows[0]["score"] > 0.99 and rows[1]["score"] is None
