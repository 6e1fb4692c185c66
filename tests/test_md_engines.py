"""`tessaly md` through both engines: the slide model read by tessaly.fastread and the one
built from python-pptx's objects give byte-identical Markdown (with and without
--all-text) over every kind of deck, damaged copies of them and decks other producers
saved, or the fast reader counts a fallback and the deck is read through python-pptx."""

import copy
import random
import re
import zipfile

import pytest
from pptx import Presentation
from pptx.chart.data import BubbleChartData, CategoryChartData, XyChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.enum.shapes import PP_PLACEHOLDER
from pptx.util import Emu

import tessaly.fastread as fastread
from conftest import add_textbox, blank_slide
from tessaly.cli.markdown import pptx_slides, slides_markdown
from tessaly.opener import open_presentation
from test_cli import run
from test_fastread import BUILDERS, CORE_WITHOUT_PART, decks, mutations, rewrite  # noqa: F401 - decks is a fixture
from test_markdown import add_chart, drop_points, ink, refs

# --- decks with charts, columns, furniture and ink -------------------------------------------


def chart_categories(prs):
    """Points left out of value caches and of a literal category cache; a chart in a group."""
    data = CategoryChartData()
    data.categories = ["Q1", "Q2", "Q3", "Q4"]
    data.add_series("North", (1, 2.5, 3, 4))
    data.add_series("South", (5, 6, 7, 8))
    slide = blank_slide(prs)
    chart = add_chart(slide, XL_CHART_TYPE.COLUMN_CLUSTERED, data)
    north, south = refs(chart, "val")
    drop_points(north, 0, 2)
    drop_points(south, 3)
    drop_points(refs(chart, "cat")[0], 2)
    group = slide.shapes.add_group_shape()
    group.shapes.add_chart(XL_CHART_TYPE.LINE, Emu(0), Emu(3_000_000), Emu(2_000_000), Emu(2_000_000), data)
    multi = CategoryChartData()
    year = multi.add_category("2025")
    year.add_sub_category("H1")
    year.add_sub_category("H2")
    multi.add_series("Sales", (1, 2))
    add_chart(blank_slide(prs), XL_CHART_TYPE.BAR_STACKED, multi)


def chart_points(prs):
    """Scatter and bubble charts, a point left out; a slide title above them."""
    slide = prs.slides.add_slide(prs.slide_layouts[5])
    slide.shapes.title.text = "Points"
    xy = XyChartData()
    a = xy.add_series("A")
    for x, y in [(1, 10), (2.5, 20), (4, 40)]:
        a.add_data_point(x, y)
    xy.add_series("").add_data_point(7, 70)
    drop_points(refs(add_chart(slide, XL_CHART_TYPE.XY_SCATTER, xy), "yVal")[0], 1)
    bubbles = BubbleChartData()
    s = bubbles.add_series("Sizes")
    s.add_data_point(1, 2, 30)
    s.add_data_point(3, 4, 50)
    add_chart(slide, XL_CHART_TYPE.BUBBLE, bubbles)


def columns_and_furniture(prs):
    """Two columns one EMU apart, a title repeated as text, date, footer and slide-number
    placeholders, hidden slides, bullets by level."""
    layout = prs.slide_layouts[1]
    slide = prs.slides.add_slide(layout)
    slide.shapes.title.text = "Results"
    body = slide.placeholders[1].text_frame
    body.text = "Up"
    for level, text in [(1, "  more  words  "), (2, "# not a heading"), (0, "")]:
        p = body.add_paragraph()
        p.text, p.level = text, level
    for ph in layout.placeholders:
        if ph.placeholder_format.type in (PP_PLACEHOLDER.DATE, PP_PLACEHOLDER.FOOTER, PP_PLACEHOLDER.SLIDE_NUMBER):
            slide.shapes._spTree.append(copy.deepcopy(ph._element))
            slide.placeholders[ph.placeholder_format.idx].text_frame.text = "furniture"
    add_textbox(slide, "Results", top=6_000_000)
    other = blank_slide(prs)
    add_textbox(other, "Right column", top=1_000_000, left=5_000_000)
    add_textbox(other, "Left column\nsecond line\vbreak", top=1_000_001, left=0, height=3_000_000)
    add_textbox(other, "> quoted | piped", top=4_500_000, left=0)
    other._element.set("show", "0")
    prs.slides.add_slide(prs.slide_layouts[5])._element.set("show", "false")


P = "http://schemas.openxmlformats.org/presentationml/2006/main"


MD_BUILDERS = {"chart_categories": chart_categories, "chart_points": chart_points,
               "columns_and_furniture": columns_and_furniture, "ink": ink}

# Damage to chart parts: (label, bytes pattern, replacements).
CHART_EDITS = [
    ("point value", rb"<c:v>[\d.]+</c:v>", [b"<c:v>1e3</c:v>", b"<c:v> 7 </c:v>", b"<c:v>abc</c:v>", b"<c:v>inf</c:v>",
                                           b"<c:v></c:v>", b"<c:v>1_0</c:v>", b"<c:v>-0</c:v>", b"<c:v>nan</c:v>",
                                           b"<c:v>0.1</c:v>", b"<c:v>1.5E-7</c:v>", b"<c:v>&#49;2</c:v>"]),
    ("point idx", rb'<c:pt idx="\d+"', [b'<c:pt idx="x"', b'<c:pt', b'<c:pt idx="-1"', b'<c:pt idx="9"',
                                        b'<c:pt idx="0"', b'<c:pt idx="2000000"', b'<c:pt idx=" 1"']),
    ("ptCount", rb'<c:ptCount val="\d+"/>', [b'<c:ptCount val="7"/>', b'<c:ptCount/>', b'<c:ptCount val="x"/>',
                                             b'<c:ptCount val="-3"/>', b'<c:ptCount val="99999999"/>']),
    ("series name", rb"<c:tx>", [b"<c:tx><c:v>Named</c:v>", b"<c:tx><!--c-->"]),
    # a cache written as a literal
    ("literal", rb"<c:numRef><c:f>[^<]*</c:f><c:numCache>(.*?)</c:numCache></c:numRef>", [rb"<c:numLit>\1</c:numLit>"]),
    ("literal", rb"<c:strRef><c:f>[^<]*</c:f><c:strCache>(.*?)</c:strCache></c:strRef>", [rb"<c:strLit>\1</c:strLit>"]),
    ("chart rid", rb'<c:chart ([^>]*)r:id="rId\d+"', [b'<c:chart \\1r:id="rId77"', b"<c:chart \\1"]),
]
CHART_RENAMES = [b"c:pt", b"c:v", b"c:ser", b"c:numCache", b"c:strCache", b"c:plotArea", b"c:tx", b"c:val", b"c:cat",
                 b"c:ptCount", b"c:lvl", b"c:barChart", b"c:multiLvlStrCache", b"c:yVal", b"c:chart"]


def chart_mutations(path, rng):
    with zipfile.ZipFile(path) as z:
        members = {n: z.read(n) for n in z.namelist()}
    charts = sorted(n for n in members if re.match(r"ppt/(charts/chart\d+|slides/slide\d+)\.xml$", n))
    out = []
    for label, pattern, options in CHART_EDITS:
        for new in options:
            candidates = [n for n in charts if re.search(pattern, members[n], re.S)]
            if not candidates:
                continue
            name = rng.choice(candidates)
            hits = list(re.finditer(pattern, members[name], re.S))
            hit = rng.choice(hits)

            def change(n, d, name=name, hit=hit, new=new, pattern=pattern):
                return d[:hit.start()] + re.sub(pattern, new, d[hit.start():hit.end()], flags=re.S) + d[hit.end():] \
                    if n == name else d
            out.append((f"{label} in {name} -> {new!r}", change))
    for tag in CHART_RENAMES:
        candidates = [n for n in charts if b"<" + tag + b" " in members[n] or b"<" + tag + b">" in members[n]]
        if not candidates:
            continue
        name = rng.choice(candidates)

        def change(n, d, name=name, tag=tag):
            if n != name:
                return d
            return re.sub(rb"(</?)" + re.escape(tag) + rb"(?=[ />])", rb"\g<1>" + tag + b"zz", d, count=2)
        out.append((f"rename {tag!r} in {name}", change))
    return out


@pytest.fixture(scope="module")
def md_decks(tmp_path_factory, decks):
    folder = tmp_path_factory.mktemp("md")
    paths = dict(decks)
    for name, build in MD_BUILDERS.items():
        prs = Presentation()
        build(prs)
        paths[name] = folder / f"{name}.pptx"
        prs.save(paths[name])
    return paths


# --- the comparison ---------------------------------------------------------------------


def markdown_outcome(slides):
    """The Markdown without and with --all-text, or the type of the exception writing raised."""
    try:
        return "ok", slides_markdown(slides, {}), slides_markdown(slides, {}, all_text=True), repr(slides)
    except Exception as e:  # noqa: BLE001 - the exception type is the outcome
        return "raised", type(e)


def compare(path, password=None):
    """A mismatch between the engines on one deck (None when they agree), and whether the
    fast reader fell back."""
    before = sum(fastread.fallbacks().values())
    try:
        fast = fastread._slides(path, password=password)
    except Exception as e:  # noqa: BLE001
        fast = e
    fell = sum(fastread.fallbacks().values()) - before
    try:
        slow = markdown_outcome(pptx_slides(open_presentation(path, password)))
    except Exception as e:  # noqa: BLE001
        slow = ("raised", type(e))
    if fell:
        return (None if fell == 1 and fast is None else ("counted", fell, fast)), True
    if isinstance(fast, Exception):
        return (None if slow == ("raised", type(fast)) else ("fast raised", fast, slow)), False
    got = markdown_outcome(fast)
    return (None if got == slow else ("differ", got, slow)), False


@pytest.mark.parametrize("name", [*BUILDERS, *MD_BUILDERS, "masters", "encrypted", "dates", "zip_comment", "voided",
                                  "libreoffice", "title_graphics", "placeholder_pictures",
                                  *(f"core_{how}" for how in CORE_WITHOUT_PART), "chain", "groups_16"])
def test_both_engines_write_the_same_markdown_without_fallback(md_decks, name):
    fastread.fallbacks(clear=True)
    assert compare(md_decks[name], "pw") == (None, False)
    assert fastread.fallbacks() == {}


def test_damaged_decks_give_the_same_markdown_or_fall_back(md_decks, tmp_path):
    rng = random.Random(20261213)
    mismatches, total, fell = [], 0, 0

    def check(label, path):
        nonlocal total, fell
        found, fell_back = compare(path)
        if found is not None:
            mismatches.append((label, path.name, found))
        total, fell = total + 1, fell + fell_back

    for name in ["plain", "groups", "placeholders", "notes", "tables", "unicode", "fields", "masters", "media",
                 "libreoffice", "title_graphics", "placeholder_pictures", *MD_BUILDERS]:
        edits, raw = mutations(md_decks[name], rng)
        if name.startswith("chart"):
            edits += chart_mutations(md_decks[name], rng)
        for i, (label, change) in enumerate(edits):
            check(label, rewrite(md_decks[name], tmp_path / f"{name}-{i}.pptx", change))
        for i, (label, damage) in enumerate(raw):
            path = tmp_path / f"{name}-raw{i}.pptx"
            path.write_bytes(damage(md_decks[name].read_bytes()))
            check(label, path)
    assert mismatches == []
    assert total >= 300
    assert 0 < fell < total  # damage reaches both paths


# --- the command ------------------------------------------------------------------------


@pytest.mark.parametrize("name", ["chart_categories", "columns_and_furniture", "ink", "libreoffice", "encrypted"])
def test_the_command_gives_the_same_bytes_from_both_engines(md_decks, name):
    outs = [run("md", md_decks[name], "--password", "pw", "--all-text", *engine)
            for engine in ([], ["--engine", "fast"], ["--engine", "pptx"])]
    assert outs[0][0] == 0 and outs[0][2] == ""
    assert outs[0] == outs[1] == outs[2]


def test_a_deck_the_reader_cannot_read_is_counted_and_read_through_python_pptx(md_decks, tmp_path):
    odd = rewrite(md_decks["plain"], tmp_path / "odd.pptx",
                  lambda n, d: d.replace(b"<a:t>", b"<a:t><!--c-->", 1) if n == "ppt/slides/slide1.xml" else d)
    fastread.fallbacks(clear=True)
    assert fastread._slides(odd) is None
    assert sum(fastread.fallbacks().values()) == 1
    assert run("md", odd) == run("md", odd, "--engine", "pptx")


def test_the_fast_engine_imports_no_python_pptx(md_decks):
    import subprocess
    import sys

    result = subprocess.run([sys.executable, "-X", "importtime", "-m", "tessaly", "md", str(md_decks["chart_categories"])],
                            capture_output=True, text=True, check=True)
    imported = {line.split("|")[-1].strip().split(".")[0] for line in result.stderr.splitlines() if "|" in line}
    assert not imported & {"pptx", "lxml", "PIL", "msoffcrypto"}
    assert "| Q1 |" in result.stdout


@pytest.mark.parametrize("name", ["media", "placeholder_pictures", "libreoffice"])
def test_pictures_are_written_and_linked_alike_by_both_engines(md_decks, tmp_path, name):
    outs = {}
    for engine in ("fast", "pptx"):
        cwd = tmp_path / engine
        cwd.mkdir()
        status, out, err = run("md", md_decks[name], "--images", "pics", "--engine", engine, cwd=cwd)
        assert (status, err) == (0, "")
        outs[engine] = out, {p.name: p.read_bytes() for p in (cwd / "pics").iterdir()}
    assert outs["fast"] == outs["pptx"]
    if name != "libreoffice":
        assert "](pics/" in outs["fast"][0] and outs["fast"][1]


# --- the charts' caches on their own ------------------------------------------------------


def pptx_charts(path, password=None):
    """read_charts's records as python-pptx and tessaly.chart read them."""
    from tessaly.chart import _chart_points

    def walk(shapes, number):
        for shape in shapes:
            if shape._element.tag == f"{{{P}}}grpSp":
                yield from walk(shape.shapes, number)
            elif getattr(shape, "has_chart", False):
                yield {"slide": number, "shape_id": shape.shape_id, "name": shape.name,
                       "charts": _chart_points(shape.chart._chartSpace)}

    prs = open_presentation(path, password)
    return [r for number, slide in enumerate(prs.slides, start=1) for r in walk(slide.shapes, number)]


def charts_outcome(fn, *args):
    try:
        return "ok", repr(fn(*args))  # repr: a cached "nan" is a float that equals nothing
    except Exception as e:  # noqa: BLE001 - the exception type is the outcome
        return "raised", type(e)


@pytest.mark.parametrize("name", [*MD_BUILDERS, "libreoffice", "plain", "groups", "encrypted"])
def test_read_charts_gives_python_pptxs_caches(md_decks, name):
    fastread.fallbacks(clear=True)
    records = fastread.read_charts(md_decks[name], password="pw")
    assert fastread.fallbacks() == {}
    assert records == pptx_charts(md_decks[name], "pw")
    if name.startswith("chart"):
        assert records and all(isinstance(r["shape_id"], int) for r in records)
    # The deck's contents read as its path does.
    assert fastread.read_charts(md_decks[name].read_bytes(), password="pw") == records


def test_read_charts_on_damaged_decks_matches_or_falls_back_to_the_same(md_decks, tmp_path):
    rng = random.Random(1213)
    mismatches = []
    for name in ["chart_categories", "chart_points"]:
        edits = chart_mutations(md_decks[name], rng)
        for i, (label, change) in enumerate(edits):
            path = rewrite(md_decks[name], tmp_path / f"{name}-{i}.pptx", change)
            got, want = charts_outcome(fastread.read_charts, path), charts_outcome(pptx_charts, path)
            if got != want:
                mismatches.append((label, got, want))
    assert mismatches == []
