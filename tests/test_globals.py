"""Every module global a native function reads is looked up at call time.

One table for every native module: each global is rebound to a spy that
delegates to the real object, one call that needs it runs, and the spy must
have been used.  A second check keeps the table complete: every name a fresh
import binds is either read at call time (in the table) or listed here as
read only at import (decorators, the package logger) or by nobody (entry
points, annotation aliases).  A refactoring that caches a global, or imports
a module itself instead of reading the module's name, fails here.
"""

import builtins
import io
import operator
import zipfile

from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.dml.color import RGBColor
from pptx.enum.chart import XL_CHART_TYPE, XL_LEGEND_POSITION
from pptx.util import Emu

import pytest

import tessaly.chart as chart
import tessaly.collator as collator
import tessaly.extract as extract
import tessaly.fastread as fastread
import tessaly.fonts as fonts
import tessaly.opener as opener
import tessaly.raster as raster
from conftest import add_textbox, blank_slide, encrypt, fresh_namespace, png_bytes
from tessaly.render import RenderContext


class Spy:
    """Stands in for a module global, counts every use and delegates it."""

    def __init__(self, real):
        object.__setattr__(self, "_real", real)
        object.__setattr__(self, "uses", 0)

    def _use(self):
        object.__setattr__(self, "uses", self.uses + 1)
        return self._real

    def __getattr__(self, name):
        return getattr(self._use(), name)

    def __call__(self, *args, **kwargs):
        return self._use()(*args, **kwargs)

    def __iter__(self):
        return iter(self._use())

    def __len__(self):
        return len(self._use())

    def __getitem__(self, key):
        return self._use()[key]

    def __setitem__(self, key, value):
        self._use()[key] = value

    def __contains__(self, value):
        return value in self._use()

    def __bool__(self):
        return bool(self._use())

    def __eq__(self, other):
        return self._use() == other

    def __ne__(self, other):
        return self._use() != other

    def __index__(self):
        return operator.index(self._use())

    __hash__ = None


def _delegate(op, reflected=False):
    def method(self, other):
        return op(other, self._use()) if reflected else op(self._use(), other)
    return method


for _name, _op in [("add", operator.add), ("sub", operator.sub), ("mul", operator.mul),
                   ("truediv", operator.truediv), ("floordiv", operator.floordiv)]:
    setattr(Spy, f"__{_name}__", _delegate(_op))
    setattr(Spy, f"__r{_name}__", _delegate(_op, reflected=True))


@pytest.fixture(scope="module")
def decks(tmp_path_factory):
    """A plain deck (title, notes, text box, picture, table, chart), its encrypted copy, one more deck."""
    where = tmp_path_factory.mktemp("globals")
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "Hello"
    slide.notes_slide.notes_text_frame.text = "notes"
    other = blank_slide(prs)
    add_textbox(other, "Big words", size=2400)
    group = other.shapes.add_group_shape()
    add_textbox(other, "grouped", shapes=group.shapes)
    (where / "p.png").write_bytes(png_bytes())
    other.shapes.add_picture(str(where / "p.png"), Emu(0), Emu(0))
    frame = other.shapes.add_table(1, 2, Emu(0), Emu(0), Emu(1_000_000), Emu(300_000))
    frame.table.cell(0, 0).text = "cell"
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1.5, 2))
    chart_frame = other.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Emu(0), Emu(0), Emu(4_000_000),
                                         Emu(3_000_000), data)
    chart_frame.chart.plots[0].has_data_labels = True
    fill = chart_frame.chart.plots[0].series[0].format.fill
    fill.solid()
    fill.fore_color.rgb = RGBColor(0x12, 0x34, 0x56)
    plain = where / "plain.pptx"
    prs.save(plain)
    # A comment inside a slide's text: the fast reader hands such a deck on.
    odd = where / "commented.pptx"
    with zipfile.ZipFile(plain) as zin, zipfile.ZipFile(odd, "w", zipfile.ZIP_DEFLATED) as zout:
        for info in zin.infolist():
            data_bytes = zin.read(info)
            if info.filename == "ppt/slides/slide1.xml":
                data_bytes = data_bytes.replace(b"<a:t>Hello</a:t>", b"<a:t>Hel<!-- c -->lo</a:t>")
            zout.writestr(info, data_bytes)
    return {"plain": plain, "encrypted": encrypt(plain, where / "locked.pptx", "pw"), "odd": odd,
            "too_large": _declaring_a_gib(plain, where / "too-large.pptx", "ppt/slides/slide1.xml"),
            "out": where / "out"}


def _declaring_a_gib(src, dst, member):
    """A copy of *src* whose central directory declares 1 GiB for *member*."""
    data = bytearray(src.read_bytes())
    at = data.find(b"PK\x01\x02")
    while data[at + 46:at + 46 + len(member)] != member.encode():
        at = data.find(b"PK\x01\x02", at + 4)
    data[at + 24:at + 28] = (1 << 30).to_bytes(4, "little")
    dst.write_bytes(bytes(data))
    return dst


def run_opener(d):
    opener.open_presentation(d["plain"])
    opener.open_presentation(d["encrypted"], "pw")
    with pytest.raises(ValueError, match="over the 268435456-byte limit for an XML part"):
        opener.open_presentation(d["too_large"])
    extract.extract_metadata(d["plain"])  # imports open_presentation from the module at each call


def run_extract(d):
    extract.extract_text(d["plain"])
    extract.extract_tables(d["plain"])
    extract.extract_images(d["plain"], d["out"] / "images")
    extract.extract_metadata(d["plain"])


def run_fastread(d):
    fastread.extract_text(d["encrypted"], password="pw")
    fastread.extract_text(d["odd"])  # falls back: counted and logged
    fastread.read(d["plain"])
    fastread.read(d["encrypted"].read_bytes(), password="pw")
    fastread.read(d["odd"].read_bytes())  # falls back through a temporary file
    fastread._slides(d["encrypted"], password="pw")
    fastread._slides(d["odd"])  # falls back: counted, logged, None
    fastread.read_pictures(d["plain"])
    fastread.read_pictures(d["encrypted"].read_bytes(), password="pw")
    with pytest.raises(ValueError, match="over the 268435456-byte limit for an XML part"):
        fastread.read(d["too_large"])
    fastread.fallbacks()


_REAL_INDEX, _REAL_FIND = fonts._index, fonts.find_font


def run_fonts(d):
    # The index is built afresh so that building it reads its globals; the
    # caches are emptied through the real objects, not through a spy.
    _REAL_INDEX.cache_clear()
    _REAL_FIND.cache_clear()
    try:
        fonts._index()
        fonts.find_font("Carlito", 12, True)
        fonts.find_font("No Such Family", 12)
        fonts.find_font("Calibri", 12)
        fonts.was_substituted("Calibri")
        fonts.was_substituted("No Such Family")
    finally:
        _REAL_INDEX.cache_clear()
        _REAL_FIND.cache_clear()


def run_chart(d):
    prs = Presentation(d["plain"])
    slide = prs.slides[1]
    shape = next(s for s in slide.shapes if s.has_chart)
    assert chart.draw_chart(shape, RenderContext(prs, slide)) is True
    assert chart._chart_points(shape.chart._chartSpace)
    # A drawing that fails is logged: a pie whose legend lacks category names.
    pie = prs.slides[1].shapes.add_chart(XL_CHART_TYPE.PIE, Emu(0), Emu(0), Emu(3_000_000), Emu(3_000_000),
                                         _pie_data())
    pie.chart.has_legend = True
    pie.chart.legend.position = XL_LEGEND_POSITION.BOTTOM
    for pt in pie.chart._chartSpace.iter("{http://schemas.openxmlformats.org/drawingml/2006/chart}cat"):
        pt.getparent().remove(pt)
    assert chart.draw_chart(pie, RenderContext(prs, slide)) is False
    # The renderer reads its colours, fonts, caches and image class at call time too.
    assert chart.render_chart(shape, width=120, height=90).size == (120, 90)


def _pie_data():
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    return data


def run_collator(d):
    out = d["out"] / "collated"
    collator.split(d["plain"], out, per_file=1)
    collator.merge([d["plain"], d["plain"]], out / "merged.pptx")
    collator.merge_keeping_look([d["plain"], d["plain"]], out / "kept.pptx")
    prs = opener.open_presentation(d["plain"])
    collator.reorder_slides(prs, [1, 0])
    collator.delete_slide(prs, 0)


def run_raster(d):
    prs = Presentation(d["plain"])
    for slide in prs.slides:
        raster.render_slide(prs, slide, width=200)


# module: (the calls that read its globals, the globals they read)
READ_AT_CALL_TIME = {
    opener: (run_opener, ["io", "Presentation", "_OLE_MAGIC", "open_presentation", "DeckTooLarge", "MAX_DECK_SIZE",
                          "MAX_PART_SIZE", "MAX_RATIO"]),
    extract: (run_extract, ["Path", "MSO_SHAPE_TYPE", "slide_title", "_walk_text", "_walk_images", "_is_picture",
                            "_image_name"]),
    fastread: (run_fastread, ["io", "os", "tempfile", "_OLE_MAGIC", "_FALLBACKS", "_log", "Reading", "Picture",
                              "DeckTooLarge"]),
    fonts: (run_fonts, ["os", "sys", "ImageFont", "SUBSTITUTIONS", "_FALLBACK_CHAIN", "_font_dirs",
                        "_bundled_font_dir", "_index", "_styles", "_lookup", "_resolve"]),
    chart: (run_chart, ["math", "Image", "ImageDraw", "qn", "resolve_color", "find_font", "log", "_C",
                        "EMU_PER_PT", "SUPPORTED", "_Chart", "_fmt", "_series_cache", "_placed_points",
                        "_typefaces"]),
    collator: (run_collator, ["copy", "Path", "RT", "qn", "open_presentation", "delete_slide",
                              "_append_slide", "_blankest_layout", "append_keeping_look"]),
    raster: (run_raster, ["Image", "RenderContext", "resolve_color", "find_font", "paint_chart", "shape_box_px"]),
}

# Names no function reads at call time: used at import (decorators, the
# logger's module), only in annotations, or entry points nothing else calls.
NOT_READ = {
    opener: {"_Prs"},
    extract: {"extract_text", "extract_tables", "extract_images", "extract_metadata"},
    fastread: {"logging", "extract_text", "extract_tables", "extract_metadata", "read", "read_pictures", "read_charts", "_slides", "fallbacks",
               "_xml_events", "_image_ext"},
    fonts: {"cache", "lru_cache", "find_font", "was_substituted"},
    chart: {"logging", "draw_chart", "_chart_caches", "_chart_points", "RENDERED_KINDS", "render_chart",
            "paint_chart", "_format_number"},
    collator: {"_Prs", "split", "reorder_slides", "merge", "merge_keeping_look"},
    raster: {"Iterable", "_outline", "render_slide", "render_deck", "_render_claimed"},
}


@pytest.mark.parametrize("module", list(READ_AT_CALL_TIME), ids=lambda m: m.__name__)
def test_the_table_names_every_global(module):
    listed = set(READ_AT_CALL_TIME[module][1]) | NOT_READ[module]
    assert sorted(listed) == sorted(fresh_namespace(module.__name__))


@pytest.mark.parametrize("module, name", [(m, n) for m, (_, names) in READ_AT_CALL_TIME.items() for n in names],
                         ids=lambda v: getattr(v, "__name__", v))
def test_a_rebound_global_is_used(module, name, decks, monkeypatch):
    spy = Spy(getattr(module, name))
    monkeypatch.setattr(module, name, spy)
    READ_AT_CALL_TIME[module][0](decks)
    assert spy.uses > 0, f"{module.__name__}.{name} was not read at call time"


# ---------------------------------------------------------------- look-ups, counted

class _CountedName(str):
    """Stands in for a global's name as the key of its module's dict: a look-up of that
    name finds the key by comparing with it, so every look-up is logged, used or not."""

    log = None

    def __eq__(self, other):
        _CountedName.log.append(str(self))
        return str.__eq__(self, other)

    __hash__ = str.__hash__


@pytest.fixture
def lookups():
    """Call with a module and names (a builtin is put into the module's dict as the same
    object); returns the list that logs every look-up of those names, in order."""
    restore = []

    def count(module, names):
        namespace = vars(module)
        for name in names:
            present = name in namespace
            value = namespace.pop(name) if present else getattr(builtins, name)
            restore.append((namespace, name, present, value))
            namespace[_CountedName(name)] = value
        _CountedName.log = []
        return _CountedName.log

    yield count
    for namespace, name, present, value in restore:
        del namespace[name]
        if present:
            namespace[name] = value
    _CountedName.log = None


COLLATOR_BUILTINS = ["len", "list", "min", "sorted", "range", "set", "str", "int", "isinstance"]


@pytest.fixture(scope="module")
def small_decks(tmp_path_factory):
    where = tmp_path_factory.mktemp("lookups")
    prs = Presentation()
    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(png_bytes()), Emu(0), Emu(0))
    slide.notes_slide.notes_text_frame.text = "notes"
    prs.save(where / "picture.pptx")
    prs = Presentation()
    blank_slide(prs)
    blank_slide(prs)
    prs.save(where / "two.pptx")
    return where


def _append_reads(layouts):
    # the layout's relationship type is tested once, the picture's and the notes' twice
    return ["_blankest_layout", "min"] + ["len"] * layouts + ["copy", "qn", "qn"] + ["RT"] * 5


def _keeping_look_reads(layouts):
    # qn for the check of the slide's tree; the source layout's master; the content of the source's master and of the base's
    # (one master of `layouts` layouts each: copy for its XML, sorted for its relationships
    # and each layout's); the slide copied and its children moved; the source's app
    # version (not 12, so the target's is not read); then the relationships as _append_slide
    return (["qn", "RT"] + (["copy"] + ["sorted"] * (1 + layouts)) * 2 + ["copy", "list", "list", "RT"]
            + ["RT"] * 5)


_DELETE_READS = ["list", "len", "len", "qn"]
_CHUNK_READS = ["set", "range", "min", "open_presentation", "sorted", "range", "delete_slide", *_DELETE_READS,
                "str"]


def _prepare(case, d):
    """The call to count, with its decks opened and its function fetched beforehand."""
    split, merge, append = collator.split, collator.merge, collator._append_slide
    delete, reorder = collator.delete_slide, collator.reorder_slides
    picture, two = d / "picture.pptx", d / "two.pptx"
    if case == "split":
        return lambda: split(two, d / "parts")
    if case == "merge":
        return lambda: merge([picture, picture], d / "merged.pptx")
    if case == "_append_slide":
        base, src = opener.open_presentation(picture), opener.open_presentation(picture)
        return lambda: append(base, src.slides[0])
    if case == "merge_keeping_look":
        keeping = collator.merge_keeping_look
        return lambda: keeping([picture, picture], d / "kept.pptx")
    if case == "append_keeping_look":
        keep, base, src = collator.append_keeping_look, opener.open_presentation(picture), opener.open_presentation(picture)
        return lambda: keep(base, src.slides[0])
    prs = opener.open_presentation(two)
    if case == "delete_slide":
        return lambda: delete(prs, 0)
    return lambda: reorder(prs, [1, 0])


# the global look-ups of each call, as the Python it stands for makes them (given the
# number of slide layouts, which _blankest_layout measures one by one)
COLLATOR_READS = {
    "split": lambda layouts: ["len", "list", "open_presentation", "Path", "Path", "range", *_CHUNK_READS * 2],
    "merge": lambda layouts: ["list", "open_presentation", "open_presentation", "_append_slide",
                              *_append_reads(layouts), "Path", "str"],
    "_append_slide": _append_reads,
    "append_keeping_look": lambda layouts: _keeping_look_reads(layouts),
    "merge_keeping_look": lambda layouts: ["list", "open_presentation", "open_presentation", "append_keeping_look",
                                           *_keeping_look_reads(layouts), "Path", "str"],
    "delete_slide": lambda layouts: _DELETE_READS,
    "reorder_slides": lambda layouts: ["list", "list", "isinstance", "int", "isinstance", "int",
                                       "sorted", "list", "range", "len"],
}


@pytest.mark.parametrize("case", list(COLLATOR_READS))
def test_collator_looks_each_global_up_as_its_python_does(case, small_decks, lookups):
    """A callee is looked up before its arguments (len and list before open_presentation,
    isinstance before int), a global once per use (qn, open_presentation), and nothing is
    looked up for the module's own bookkeeping."""
    run = _prepare(case, small_decks)
    masters = opener.open_presentation(small_decks / "picture.pptx").slide_masters
    layouts = sum(len(m.slide_layouts) for m in masters)
    log = lookups(collator, fresh_namespace("tessaly.collator") + COLLATOR_BUILTINS)
    run()
    assert log == COLLATOR_READS[case](layouts)
