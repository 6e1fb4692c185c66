"""Deck builders shared by the tests: every deck is made at test time."""

import gc
import io
import subprocess
import sys

import msoffcrypto
import pytest
from PIL import Image
from pptx import Presentation
from pptx.util import Emu


def fresh_namespace(module_name):
    """The non-dunder names of a module as a fresh import binds them, in order.

    Tests that delete and restore module globals reorder the live namespace,
    so the binding order is read in a new interpreter.
    """
    code = f"import {module_name} as m; print(*[n for n in vars(m) if not n.startswith('__')])"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return out.stdout.split()


def block_growth(run, calls):
    """Allocated blocks left behind by `run(calls)`, with the interpreter's caches emptied.

    The type attribute cache keeps the name of each lookup alive in its slot,
    so lookups by names made afresh (pybind11 makes one for every Python error
    it fetches) leave up to a few thousand dead strings there: a bounded cache,
    emptied before each count as CPython's own leak runs do.
    """
    gc.collect()
    sys._clear_internal_caches()
    before = sys.getallocatedblocks()
    run(calls)
    gc.collect()
    sys._clear_internal_caches()
    return sys.getallocatedblocks() - before


def add_textbox(slide, text, *, size=None, top=0, left=0, width=2_000_000, height=500_000, shapes=None):
    """A text box on `slide` (or in the group `shapes`) whose first run has `size` (hundredths of a point)."""
    target = shapes if shapes is not None else slide.shapes
    box = target.add_textbox(Emu(left), Emu(top), Emu(width), Emu(height))
    box.text_frame.text = text
    if size is not None:
        box.text_frame.paragraphs[0].runs[0]._r.get_or_add_rPr().set("sz", str(size))
    return box


def add_table(slide, rows, *, top=0):
    """A table shape whose cells hold `rows` (a list of lists of str)."""
    frame = slide.shapes.add_table(len(rows), len(rows[0]), Emu(0), Emu(top), Emu(4_000_000), Emu(1_000_000))
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            frame.table.cell(r, c).text = text
    return frame


def png_bytes(color="red", size=(8, 8)):
    buf = io.BytesIO()
    Image.new("RGB", size, color).save(buf, format="PNG")
    return buf.getvalue()


def blank_slide(prs):
    return prs.slides.add_slide(prs.slide_layouts[6])


def encrypt(plain_path, out_path, password):
    with open(plain_path, "rb") as src, open(out_path, "wb") as dst:
        msoffcrypto.OfficeFile(src).encrypt(password, dst)
    return out_path


@pytest.fixture
def new_deck():
    return Presentation()


@pytest.fixture(scope="session")
def simple_deck(tmp_path_factory):
    """Two slides: a title slide with notes, and a blank slide with one text box."""
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "Hello"
    slide.notes_slide.notes_text_frame.text = "first notes"
    add_textbox(blank_slide(prs), "body text")
    path = tmp_path_factory.mktemp("decks") / "simple.pptx"
    prs.save(path)
    return path


@pytest.fixture(scope="session")
def encrypted_deck(simple_deck, tmp_path_factory):
    path = tmp_path_factory.mktemp("decks") / "locked.pptx"
    return encrypt(simple_deck, path, "s3cret")
