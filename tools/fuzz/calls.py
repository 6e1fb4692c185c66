"""Every public function of the native modules, and how to call it on a deck.

One entry per function: `Call(module, function, run, needs=...)`, where
`run(fn, target)` calls `fn` on the deck described by `target` and returns
the result. An entry whose module (or one of `needs`) does not import is
skipped. Adding a native module is one entry per public function here; the
fuzz harness and the leak script both read this table.
"""

import hashlib
import importlib
import io
import os
import re
import shutil
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

# Native modules whose public functions must all have an entry below.
NATIVE_MODULES = ["tessaly.opener", "tessaly.extract", "tessaly.fonts", "tessaly.chart",
                  "tessaly.collator", "tessaly.fastread"]


class Target:
    """One deck as the calls see it: its path, the password to try, a scratch directory."""

    def __init__(self, deck, password, scratch):
        self.deck = Path(deck)
        self.password = password
        self.scratch = Path(scratch)
        self._prs = None

    def presentation(self):
        """The deck opened by tessaly.opener (the same object for every reading call on this target)."""
        if self._prs is None:
            from tessaly.opener import open_presentation

            self._prs = open_presentation(self.deck, password=self.password)
        return self._prs

    def fresh_presentation(self):
        from tessaly.opener import open_presentation

        return open_presentation(self.deck, password=self.password)

    def out(self, name):
        """A path in the scratch directory, emptied first."""
        path = self.scratch / name
        if path.is_dir():
            shutil.rmtree(path)
        elif path.exists():
            path.unlink()
        return path

    def fonts(self, limit=4):
        """(family, size in pixels, bold, italic) requests taken from the deck's own XML.

        Sizes that are not integers are passed through as text, so the call sees them.
        """
        requests = []
        try:
            with zipfile.ZipFile(self.deck) as z:
                for name in z.namelist():
                    if re.search(r"^ppt/(slides|theme)/[^/]+\.xml$", name) and len(requests) < limit:
                        xml = z.read(name)
                        faces = re.findall(rb'typeface="([^"]*)"', xml)
                        sizes = re.findall(rb'\bsz="([^"]*)"', xml)
                        for k, face in enumerate(faces[:limit]):
                            raw = sizes[k % len(sizes)].decode("utf-8", "replace") if sizes else "1800"
                            size = int(raw) * 96 // 7200 if re.fullmatch(r"-?\d{1,30}", raw) else raw
                            requests.append((face.decode("utf-8", "replace"), size, bool(k & 1), bool(k & 2)))
        except Exception:
            pass
        return requests[:limit] or [("Calibri", 24, False, False), ("", 0, True, True)]


def walk_shapes(shapes):
    for shape in shapes:
        yield shape
        if getattr(shape, "shape_type", None) == 6:  # a group
            yield from walk_shapes(shape.shapes)


def summary(result):
    """A short, stable description of a result."""
    if isinstance(result, (list, tuple)):
        return f"{type(result).__name__}[{len(result)}]"
    return type(result).__name__


# --- how each function is called ---------------------------------------------------

def run_deck(fn, t):
    return fn(t.deck, password=t.password)


def picture_view(picture):
    """A fastread Picture as plain data, its image's bytes read (data())."""
    return {**{k: v for k, v in vars(picture).items() if not k.startswith("_")}, "data": picture.data()}


def reading_view(reading):
    return {**vars(reading), "pictures": [picture_view(p) for p in reading.pictures]}


def run_read(fn, t):
    # One pass over the deck, given as a path and as a file object of its
    # bytes: the two readings, pictures and their bytes included, must agree.
    reading = fn(t.deck, password=t.password)
    again = fn(io.BytesIO(t.deck.read_bytes()), password=t.password)
    assert reading_view(again) == reading_view(reading)
    return reading_view(reading)


def run_read_pictures(fn, t):
    # The pictures alone, each image's bytes read twice (the second from the
    # deck's bytes again, or the bytes held).
    pictures = fn(t.deck, password=t.password)
    views = [picture_view(p) for p in pictures]
    assert [p.data() for p in pictures] == [v["data"] for v in views]
    return views


def run_read_charts(fn, t):
    # Every chart's caches, from the path and from the deck's bytes alike.
    charts = fn(t.deck, password=t.password)
    assert fn(t.deck.read_bytes(), password=t.password) == charts
    return charts


def run_slides(fn, t):
    # The md command's slide model (None: a counted fallback).  Where the reader
    # gives one, the Markdown must be the one python-pptx's objects give.
    slides = fn(t.deck, password=t.password)
    if slides is None:
        return None
    from tessaly.cli.markdown import pptx_slides, slides_markdown

    text = slides_markdown(slides, {}, all_text=True)
    assert text == slides_markdown(pptx_slides(t.fresh_presentation()), {}, all_text=True)
    return text


def run_read_deck(fn, t):
    # A corpus run's worker: whatever the deck does, rows come back (an errors row for a
    # deck that fails), every row naming the deck, its size and hash; a deck read
    # without error has the one-pass reader's slides.
    rows = fn(str(t.deck), password=t.password)
    data = t.deck.read_bytes()
    key = {"deck": str(t.deck), "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    assert all({k: row[k] for k in key} == key for table in rows.values() for row in table)
    if rows["errors"]:
        assert len(rows["errors"]) == 1 and not any(rows[table] for table in rows if table != "errors")
        return rows["errors"][0]["type"]
    from tessaly.fastread import extract_text

    assert [{k: v for k, v in row.items() if k not in key} for row in rows["slides"]] == \
        extract_text(t.deck, password=t.password)
    return {table: len(table_rows) for table, table_rows in rows.items()}


def run_open(fn, t):
    return fn(t.deck, password=t.password)


def run_slide_title(fn, t):
    return [fn(slide) for slide in t.presentation().slides]


def run_extract_images(fn, t):
    return fn(t.deck, t.out("images"), password=t.password)


def run_find_font(fn, t):
    return [fn(family, size, bold, italic) for family, size, bold, italic in t.fonts()]


def run_was_substituted(fn, t):
    return [fn(family) for family, _, _, _ in t.fonts()]


def run_draw_chart(fn, t):
    from tessaly.render import RenderContext

    prs = t.presentation()
    drawn = []
    for slide in prs.slides:
        for shape in walk_shapes(slide.shapes):
            if getattr(shape, "has_chart", False):
                try:
                    ctx = RenderContext(prs, slide, dpi=24)
                except TypeError:
                    ctx = RenderContext(prs, slide)
                drawn.append(fn(shape, ctx))
    return drawn


def run_render_slide(fn, t):
    # Every slide, at a small size: a broken element must cost a warning, never the slide.
    prs = t.presentation()
    return [fn(prs, slide, width=96).size for slide in prs.slides]


def run_render_deck(fn, t):
    return [r["slide"] for r in fn(t.presentation(), t.out("render"), width=64)]


def _chart_frames(t):
    prs = t.presentation()
    for slide in prs.slides:
        for shape in walk_shapes(slide.shapes):
            if getattr(shape, "has_chart", False):
                yield prs, slide, shape


def run_render_chart(fn, t):
    # Small pictures keep the run short; the drawing's paths are the same at any size.
    return [(fn(shape, width=96, height=72).size, fn(shape, dpi=12).info["warnings"])
            for _, _, shape in _chart_frames(t)]


def run_paint_chart(fn, t):
    import skia

    from tessaly.render import RenderContext

    surface = skia.Surface(160, 120)
    return [fn(surface.getCanvas(), shape, (8, 8, 144, 104), RenderContext(prs, slide))
            for prs, slide, shape in _chart_frames(t)]


def run_split(fn, t):
    return fn(t.deck, t.out("split"), per_file=2, password=t.password)


def run_merge(fn, t):
    return fn([t.deck, t.deck], t.out("merged.pptx"), password=t.password)


def _other_base(t):
    """A deck on python-pptx's template in 16:9, so the fuzzed deck's masters are copied and its
    slides fitted to another size."""
    from pptx import Presentation
    from pptx.util import Emu

    prs = Presentation()
    prs.slide_width, prs.slide_height = Emu(12_192_000), Emu(6_858_000)
    return prs


def run_merge_keeping_look(fn, t):
    base = t.out("base.pptx")
    _other_base(t).save(base)
    return fn([base, t.deck, t.deck], t.out("kept.pptx"), password=t.password)


def run_append_keeping_look(fn, t):
    base = _other_base(t)
    for slide in t.fresh_presentation().slides:
        fn(base, slide, scale=len(base.slides) % 2 == 0)
    base.save(io.BytesIO())
    return len(base.slides)


def run_delete_slide(fn, t):
    prs = t.fresh_presentation()
    count = len(prs.slides)
    fn(prs, -1)
    if count > 1:
        fn(prs, 0)
    prs.save(io.BytesIO())
    return len(prs.slides)


def run_reorder_slides(fn, t):
    prs = t.fresh_presentation()
    fn(prs, list(reversed(range(len(prs.slides)))))
    prs.save(io.BytesIO())
    return len(prs.slides)


def run_fallbacks(fn, t):
    # The reader's counter of decks it handed on; the deck itself plays no part.
    counts = fn()
    assert all(isinstance(k, str) and isinstance(v, int) for k, v in counts.items())
    return sum(counts.values())


@dataclass
class Call:
    module: str
    function: str
    run: object
    needs: tuple = field(default=())

    @property
    def name(self):
        return f"{self.module}.{self.function}"

    def resolve(self):
        return getattr(importlib.import_module(self.module), self.function)


CALLS = [
    Call("tessaly.opener", "open_presentation", run_open),
    Call("tessaly.extract", "slide_title", run_slide_title),
    Call("tessaly.extract", "extract_text", run_deck),
    Call("tessaly.extract", "extract_tables", run_deck),
    Call("tessaly.extract", "extract_images", run_extract_images),
    Call("tessaly.extract", "extract_metadata", run_deck),
    Call("tessaly.fonts", "find_font", run_find_font),
    Call("tessaly.fonts", "was_substituted", run_was_substituted),
    Call("tessaly.chart", "draw_chart", run_draw_chart, needs=("tessaly.render",)),
    Call("tessaly.raster", "render_slide", run_render_slide),
    Call("tessaly.raster", "render_deck", run_render_deck),
    Call("tessaly.chart", "render_chart", run_render_chart, needs=("tessaly.render", "skia")),
    Call("tessaly.chart", "paint_chart", run_paint_chart, needs=("tessaly.render", "skia")),
    Call("tessaly.collator", "split", run_split),
    Call("tessaly.collator", "merge", run_merge),
    Call("tessaly.collator", "merge_keeping_look", run_merge_keeping_look),
    Call("tessaly.collator", "append_keeping_look", run_append_keeping_look),
    Call("tessaly.collator", "delete_slide", run_delete_slide),
    Call("tessaly.collator", "reorder_slides", run_reorder_slides),
    Call("tessaly.fastread", "extract_text", run_deck),
    Call("tessaly.fastread", "extract_tables", run_deck),
    Call("tessaly.fastread", "extract_metadata", run_deck),
    Call("tessaly.fastread", "read", run_read),
    Call("tessaly.fastread", "_slides", run_slides),
    Call("tessaly.fastread", "read_pictures", run_read_pictures),
    Call("tessaly.fastread", "read_charts", run_read_charts),
    Call("tessaly.fastread", "fallbacks", run_fallbacks),
    Call("tessaly.corpus", "read_deck", run_read_deck),
]


# TESSALY_FUZZ_CALLS names a Python file whose CALLS list replaces the table
# above (the harness's own tests use it to stage crashes and hangs).
if os.environ.get("TESSALY_FUZZ_CALLS"):
    import runpy

    CALLS = runpy.run_path(os.environ["TESSALY_FUZZ_CALLS"])["CALLS"]


def available(calls=None, report=print):
    """The entries whose modules import; `report` is told about each module skipped."""
    usable, skipped = [], {}
    for call in CALLS if calls is None else calls:
        missing = None
        for module in (call.module, *call.needs):
            if module in skipped:
                missing = module
                break
            try:
                importlib.import_module(module)
            except ImportError as e:
                skipped[module] = f"{type(e).__name__}: {e}"
                report(f"skipped {module} ({skipped[module]})")
                missing = module
                break
        if missing is None:
            usable.append(call)
    return usable


def uncovered(calls=None):
    """Public functions of importable native modules that have no entry in `calls`."""
    covered = {call.name for call in (CALLS if calls is None else calls)}
    missing = []
    for name in NATIVE_MODULES:
        try:
            module = importlib.import_module(name)
        except ImportError:
            continue
        for attr, value in vars(module).items():
            if (not attr.startswith("_") and callable(value) and not isinstance(value, type)
                    and getattr(value, "__module__", None) == name and f"{name}.{attr}" not in covered):
                missing.append(f"{name}.{attr}")
    return missing
