import copy
import hashlib
import inspect
import io
import pathlib
import posixpath
import re
import sys
import zipfile
from types import SimpleNamespace

import pytest
from lxml import etree
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.opc.constants import CONTENT_TYPE as CT
from pptx.opc.constants import RELATIONSHIP_TYPE as RT
from pptx.oxml.ns import qn
from pptx.parts.slide import SlideLayoutPart, SlideMasterPart
from pptx.presentation import Presentation as PptxPresentation
from pptx.util import Emu, Pt

import tessaly.collator as collator
import tessaly.opener
from conftest import add_table, add_textbox, blank_slide, encrypt, fresh_namespace, png_bytes
from look_decks import C as C_NS
from look_decks import WIDE, declare_app_version, fill, look_decks, office_2007_labels, template
from tessaly.collator import (_append_slide, _blankest_layout, append_keeping_look, delete_slide, merge,
                              merge_keeping_look, reorder_slides, split)

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
import merge_scores  # noqa: E402
import reference  # noqa: E402

R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PERMUTATION = "new_order must be a permutation of all slide indices"


# ---------------------------------------------------------------- deck builders


def text_deck(path, n, prefix="S"):
    """`n` blank slides, each with one text box "<prefix><k>" (k from 1)."""
    prs = Presentation()
    for k in range(1, n + 1):
        add_textbox(blank_slide(prs), f"{prefix}{k}")
    prs.save(path)
    return path


def strip_notes_body(slide):
    """Give `slide` a notes page whose body placeholder is gone."""
    notes = slide.notes_slide
    notes.notes_text_frame.text = "lost body"
    body = notes.notes_placeholder._element
    body.getparent().remove(body)
    assert notes.notes_text_frame is None


def rich_deck(path, tag, color):
    """Four slides holding everything that crosses packages.

    1. title, two pictures (`color` and a fixed blue), notes "notes of <tag>"
    2. a column chart with its embedded workbook, an empty notes page
    3. a video part with its poster image, no notes page
    4. a web hyperlink on a run, a jump to slide 1 on a shape, a notes page
       without a body placeholder
    Two decks built with different colours share part names
    (/ppt/media/image1.png, /ppt/charts/chart1.xml, ...) with different bytes.
    """
    prs = Presentation()
    first = prs.slides.add_slide(prs.slide_layouts[0])
    first.shapes.title.text = f"Pictures {tag}"
    first.shapes.add_picture(io.BytesIO(png_bytes(color)), Emu(0), Emu(0))
    first.shapes.add_picture(io.BytesIO(png_bytes("blue", (9, 9))), Emu(100_000), Emu(0))
    first.notes_slide.notes_text_frame.text = f"notes of {tag}"

    chart_slide = blank_slide(prs)
    data = CategoryChartData()
    data.categories = ["a", "b", "c"]
    data.add_series(f"series {tag}", (1, 2, 3) if tag == "A" else (7, 5, 3))
    chart_slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, 0, 0, 3_000_000, 2_000_000, data)
    chart_slide.notes_slide  # a notes page with empty text

    video_slide = blank_slide(prs)
    video_slide.shapes.add_movie(io.BytesIO(b"not really a video " + tag.encode()), 0, 0, 1_000_000,
                                 1_000_000, mime_type="video/mp4")

    link_slide = blank_slide(prs)
    box = add_textbox(link_slide, f"see example {tag}")
    box.text_frame.paragraphs[0].runs[0].hyperlink.address = f"https://example.com/{tag}"
    jump = add_textbox(link_slide, "back to the start", top=600_000)
    jump.click_action.target_slide = first
    strip_notes_body(link_slide)

    prs.save(path)
    return path


def add_master(prs, n_layouts=3):
    """A second slide master (sharing the theme) with copies of the first `n_layouts` layouts."""
    package = prs.part.package
    first = prs.slide_masters[0]
    ids = [int(e.get("id")) for e in prs.part._element.iter(qn("p:sldMasterId"), qn("p:sldLayoutId"))]
    next_id = max(ids) + 1
    element = copy.deepcopy(first._element)
    layout_list = element.find(qn("p:sldLayoutIdLst"))
    for child in list(layout_list):
        layout_list.remove(child)
    for master in prs.slide_masters:
        for entry in master._element.find(qn("p:sldLayoutIdLst")):
            next_id = max(next_id, int(entry.get("id")) + 1)
    master_part = SlideMasterPart(package.next_partname("/ppt/slideMasters/slideMaster%d.xml"),
                                  CT.PML_SLIDE_MASTER, package, element)
    master_part.relate_to(first.part.part_related_by(RT.THEME), RT.THEME)
    entry = etree.SubElement(prs.part._element.find(qn("p:sldMasterIdLst")), qn("p:sldMasterId"))
    entry.set("id", str(next_id))
    entry.set(qn("r:id"), prs.part.relate_to(master_part, RT.SLIDE_MASTER))
    for layout in list(first.slide_layouts)[:n_layouts]:
        next_id += 1
        layout_part = SlideLayoutPart(package.next_partname("/ppt/slideLayouts/slideLayout%d.xml"),
                                      CT.PML_SLIDE_LAYOUT, package, copy.deepcopy(layout._element))
        layout_part.relate_to(master_part, RT.SLIDE_MASTER)
        entry = etree.SubElement(layout_list, qn("p:sldLayoutId"))
        entry.set("id", str(next_id))
        entry.set(qn("r:id"), master_part.relate_to(layout_part, RT.SLIDE_LAYOUT))
    return master_part.slide_master


def clear_placeholders(layout):
    for ph in list(layout.placeholders):
        ph._element.getparent().remove(ph._element)


def multi_master_deck(path, zero_at):
    """Two masters (11 and 3 layouts); the layouts at `zero_at` ((master, layout) pairs) lose
    every placeholder. Saved and reopened, so the package is a real one."""
    prs = Presentation()
    add_master(prs)
    for m, k in zero_at:
        clear_placeholders(prs.slide_masters[m].slide_layouts[k])
    prs.save(path)
    return Presentation(path)


def rewrite_members(path, change):
    """Rewrite the zip at `path`, passing every member's (name, bytes) through `change`."""
    with zipfile.ZipFile(path) as z:
        members = [(info.filename, z.read(info)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(name, change(name, data))


# ---------------------------------------------------------------- checks


def check_package(path):
    """The saved package is sound: unique member names, a content type for every part,
    every internal relationship target present, every relationship id the XML names
    present, and every part reachable from the package relationships."""
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        assert len(names) == len(set(names)), sorted(n for n in set(names) if names.count(n) > 1)
        members = set(names)
        types = etree.fromstring(z.read("[Content_Types].xml"))
        defaults = {e.get("Extension").lower() for e in types if e.tag.endswith("Default")}
        overrides = {e.get("PartName").lower() for e in types if e.tag.endswith("Override")}
        parts = {n for n in names if n != "[Content_Types].xml" and not n.endswith(".rels")}
        for name in parts:
            ext = name.rsplit(".", 1)[-1].lower()
            assert "/" + name.lower() in overrides or ext in defaults, f"no content type: {name}"
        reached, todo = set(), ["/"]
        while todo:
            source = todo.pop()
            folder, base = posixpath.split(source)
            rels_name = posixpath.join(folder, "_rels", base + ".rels").lstrip("/")
            ids = set()
            if rels_name in members:
                for rel in etree.fromstring(z.read(rels_name)):
                    ids.add(rel.get("Id"))
                    if rel.get("TargetMode") == "External":
                        continue
                    ref = rel.get("Target")
                    target = posixpath.normpath(ref if ref.startswith("/") else posixpath.join(folder, ref))
                    assert target.lstrip("/") in members, f"{source} -> missing {target}"
                    if target not in reached:
                        reached.add(target)
                        todo.append(target)
            if source.endswith(".xml"):
                for element in etree.fromstring(z.read(source.lstrip("/"))).iter():
                    for attr, value in element.attrib.items():
                        if attr.startswith("{%s}" % R_NS) and value:  # a movie's play action has r:id=""
                            assert value in ids, f"{source}: {attr}={value} names no relationship"
        orphans = parts - {t.lstrip("/") for t in reached}
        assert not orphans, f"orphaned parts: {sorted(orphans)}"
        for name in members - parts - {"[Content_Types].xml", "_rels/.rels"}:
            folder, base = posixpath.split(name)
            owner = posixpath.join(posixpath.dirname(folder), base[: -len(".rels")])
            assert owner in members, f"relationships of a missing part: {name}"


def slide_texts(slide):
    return [shape.text_frame.text for shape in slide.shapes if shape.has_text_frame]


def notes_of(slide):
    if not slide.has_notes_slide:
        return None
    frame = slide.notes_slide.notes_text_frame
    return None if frame is None else frame.text or None  # empty notes travel as none


def part_bytes(part):
    """A part's bytes with those of the parts it relates to (a chart's workbook)."""
    children = [part_bytes(r.target_part) for r in part.rels.values()
                if not r.is_external and r.reltype not in (RT.SLIDE_LAYOUT, RT.SLIDE, RT.NOTES_SLIDE)]
    return part.blob, children


def slide_content(slide):
    """What a reader sees of a slide: its texts and notes, and for every relationship the
    slide XML names, in document order: the bytes of pictures, media and charts, the
    address of web links and the texts of the slide a jump leads to."""
    refs = []
    for element in slide._element.iter():
        for attr, value in element.attrib.items():
            if not attr.startswith("{%s}" % R_NS) or not value:
                continue
            rel = slide.part.rels[value]
            tag = etree.QName(element).localname
            if rel.is_external:
                refs.append((tag, rel.reltype, rel.target_ref))
            elif rel.reltype == RT.SLIDE:
                refs.append((tag, rel.reltype, slide_texts(rel.target_part.slide)))
            else:
                refs.append((tag, rel.reltype, part_bytes(rel.target_part)))
    return slide_texts(slide), notes_of(slide), refs


def deck_content(path):
    return [slide_content(s) for s in Presentation(str(path)).slides]


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


@pytest.fixture
def untouched():
    """Call with input paths; asserts at teardown that their bytes did not change."""
    seen = {}

    def watch(*paths):
        for p in paths:
            seen[p] = digest(p)
        return paths[0] if len(paths) == 1 else paths

    yield watch
    for p, h in seen.items():
        assert digest(p) == h, f"input changed: {p}"


@pytest.fixture(scope="module")
def decks(tmp_path_factory):
    d = tmp_path_factory.mktemp("collator")
    return SimpleNamespace(
        a=rich_deck(d / "a.pptx", "A", "red"),
        b=rich_deck(d / "b.pptx", "B", "green"),
        a_twin=rich_deck(d / "a_twin.pptx", "A", "red"),  # same images, other file
        ten=text_deck(d / "ten.pptx", 10),
        empty=text_deck(d / "empty.pptx", 0),
    )


def test_rich_deck_is_what_the_tests_rely_on(decks):
    check_package(decks.a)
    content = deck_content(decks.a)
    assert [c[1] for c in content] == ["notes of A", None, None, None]
    kinds = [[r[1].rsplit("/", 1)[-1] for r in c[2]] for c in content]
    assert kinds == [["image", "image"], ["chart"], ["video", "media", "image"], ["hyperlink", "slide"]]
    b = deck_content(decks.b)
    assert content[0][2][0] != b[0][2][0] and content[0][2][1] == b[0][2][1]
    with zipfile.ZipFile(decks.a) as za, zipfile.ZipFile(decks.b) as zb:
        shared = {"ppt/media/image1.png", "ppt/charts/chart1.xml", "ppt/embeddings/Microsoft_Excel_Sheet1.xlsx"}
        assert shared <= set(za.namelist()) & set(zb.namelist())
        assert all(za.read(n) != zb.read(n) for n in shared)


# ---------------------------------------------------------------- the module


def test_namespace_and_introspection():
    assert fresh_namespace("tessaly.collator") == [
        "copy", "Path", "RT", "qn", "_Prs", "open_presentation",
        "split", "delete_slide", "reorder_slides", "merge", "_append_slide", "_blankest_layout",
        "append_keeping_look", "merge_keeping_look",
    ]
    assert collator.copy is copy and collator.Path is pathlib.Path and collator.RT is RT
    assert collator.qn is qn and collator._Prs is PptxPresentation
    assert collator.open_presentation is tessaly.opener.open_presentation
    assert collator.__doc__.startswith(
        "Deck operations: split, delete, reorder, merge.\n\n"
        "Split/delete/reorder manipulate one package in place - fully safe.\n"
        "Merge copies slide parts across packages including their images/media and\n"
        "notes; layout/master references resolve against the target deck's template.\n"
    )
    assert "similar templates" in collator.__doc__

    expected = {
        split: ("(pptx_path, out_dir, *, per_file: 'int' = 1, password: 'str | None' = None) -> 'list[Path]'",
                "Split a deck into files of *per_file* slides each. Returns paths."),
        merge: ("(pptx_paths, out_path, *, password: 'str | None' = None) -> 'Path'",
                "Concatenate decks: first file is the base (its size/theme win), slides\n"
                "    of the rest are appended. Returns out_path. *password* opens any encrypted\n"
                "    inputs (one password applies to all)."),
        delete_slide: ("(prs: '_Prs', index: 'int') -> 'None'",
                       "Remove slide *index* (0-based) from an open Presentation."),
        reorder_slides: ("(prs: '_Prs', new_order: 'list[int]') -> 'None'",
                         "Reorder slides of an open Presentation. new_order is a permutation of\n"
                         "    0-based current positions."),
        _append_slide: ("(base: '_Prs', src_slide) -> 'None'",
                        "Deep-copy one slide (XML + media/image rels + notes) into *base*."),
        _blankest_layout: ("(prs: '_Prs')", "Layout with the fewest placeholders (ideally 'Blank')."),
        append_keeping_look: ("(base: '_Prs', src_slide, *, scale: 'bool' = True) -> 'None'",
                              append_keeping_look.__doc__),
        merge_keeping_look: ("(pptx_paths, out_path, *, password: 'str | None' = None, scale: 'bool' = True)"
                             " -> 'Path'", merge_keeping_look.__doc__),
    }
    for fn, (signature, doc) in expected.items():
        assert str(inspect.signature(fn)) == signature, fn.__name__
        assert fn.__doc__ == doc
        assert fn.__module__ == "tessaly.collator"
        assert fn.__defaults__ is None
    assert split.__kwdefaults__ == {"per_file": 1, "password": None}
    assert merge.__kwdefaults__ == {"password": None}
    assert merge_keeping_look.__kwdefaults__ == {"password": None, "scale": True}
    assert append_keeping_look.__doc__.startswith("Copy one slide to the end of *base* keeping its look")
    assert _blankest_layout.__annotations__ == {"prs": "_Prs"}


@pytest.mark.parametrize("fn, args", [
    (split, ("a.pptx", "out", 2)),
    (merge, (["a.pptx"], "out.pptx", "pw")),
    (delete_slide, (None,)),
    (reorder_slides, (None, [0], 1)),
    (_append_slide, (None,)),
    (_blankest_layout, ()),
])
def test_wrong_argument_counts(fn, args, tmp_path):
    with pytest.raises(TypeError, match=fn.__name__):
        fn(*args)
    assert not (tmp_path / "out").exists()


# ---------------------------------------------------------------- _blankest_layout


def fake_prs(*masters):
    """A presentation-like object whose masters hold layouts with these placeholder counts."""
    return SimpleNamespace(slide_masters=[
        SimpleNamespace(slide_layouts=[SimpleNamespace(name=f"m{m}l{k}", placeholders=[None] * n)
                                       for k, n in enumerate(counts)])
        for m, counts in enumerate(masters)])


@pytest.mark.parametrize("masters, chosen", [
    (([3, 1, 2],), "m0l1"),
    (([2, 0, 0], [0]), "m0l1"),          # equal counts: the first met wins
    (([2, 1], [0, 0]), "m1l0"),          # a later master may hold the blankest
    (([4, 4], [], [4]), "m0l0"),         # a master without layouts is passed over
])
def test_blankest_layout_picks_fewest_placeholders_first_met(masters, chosen):
    assert _blankest_layout(fake_prs(*masters)).name == chosen


def test_blankest_layout_without_layouts_raises_min_error():
    with pytest.raises(ValueError, match="empty"):
        _blankest_layout(fake_prs([], []))


@pytest.mark.parametrize("zero_at, chosen", [
    ([], (0, 6)),                  # the stock template: 'Blank' with its three footer placeholders
    ([(0, 9), (1, 0)], (0, 9)),    # zero-placeholder layouts in both masters: the first master's
    ([(1, 2), (1, 1)], (1, 1)),    # both in the second master: the earlier position
])
def test_blankest_layout_on_real_masters_and_append_uses_it(tmp_path, zero_at, chosen):
    base = multi_master_deck(tmp_path / "masters.pptx", zero_at)
    expected = base.slide_masters[chosen[0]].slide_layouts[chosen[1]]
    assert _blankest_layout(base) == expected
    src = Presentation(str(text_deck(tmp_path / "src.pptx", 1)))
    _append_slide(base, src.slides[0])
    new = base.slides[-1]
    layout_rels = [r for r in new.part.rels.values() if r.reltype == RT.SLIDE_LAYOUT]
    assert [r.target_part for r in layout_rels] == [expected.part]
    base.save(tmp_path / "out.pptx")
    check_package(tmp_path / "out.pptx")
    assert slide_texts(Presentation(str(tmp_path / "out.pptx")).slides[-1]) == ["S1"]


# ---------------------------------------------------------------- _append_slide


def test_append_slide_copies_content_and_leaves_the_source_alone(decks, tmp_path):
    base = Presentation(str(decks.b))
    src = Presentation(str(decks.a))
    before = [etree.tostring(s._element) for s in src.slides]
    names_before = sorted(str(p.partname) for p in src.part.package.iter_parts())
    for slide in src.slides:
        assert _append_slide(base, slide) is None
    assert [etree.tostring(s._element) for s in src.slides] == before
    assert sorted(str(p.partname) for p in src.part.package.iter_parts()) == names_before

    blankest = _blankest_layout(base).part
    for copied in list(base.slides)[4:]:
        layouts = [r.target_part for r in copied.part.rels.values() if r.reltype == RT.SLIDE_LAYOUT]
        assert layouts == [blankest]
    out = tmp_path / "appended.pptx"
    base.save(out)
    check_package(out)
    merged = Presentation(str(out))
    for copied, source in zip(list(merged.slides)[4:], src.slides):
        assert copied.slide_layout.name == "Blank"
        # the shape tree and background are the source's: no layout placeholders are left over
        assert [s.name for s in copied.shapes] == [s.name for s in source.shapes]
    # web link: a new external relationship with the same address
    link = merged.slides[7].shapes[0].text_frame.paragraphs[0].runs[0].hyperlink
    assert link.address == "https://example.com/A"
    assert merged.slides[7].part.rels[link._hlinkClick.rId].is_external
    assert deck_content(out)[4:] == deck_content(decks.a)


@pytest.mark.parametrize("notes, expected", [
    ("filled", "some notes"),
    ("empty", None),
    ("missing", None),
    ("no body", None),  # a notes page without a body placeholder copies no notes
])
def test_append_slide_notes(tmp_path, notes, expected):
    src = Presentation()
    slide = blank_slide(src)
    if notes == "filled":
        slide.notes_slide.notes_text_frame.text = "some notes"
    elif notes == "empty":
        slide.notes_slide
    elif notes == "no body":
        strip_notes_body(slide)
    base = Presentation()
    _append_slide(base, slide)
    new = base.slides[0]
    assert new.has_notes_slide == (expected is not None)
    assert notes_of(new) == expected


def test_append_slide_rewrites_each_reference_once(tmp_path):
    """The source slide's pictures A and B are rId1 and rId2, its layout rId3; the copy
    relates A as rId2 and B as rId3, so A's new id equals B's old id."""
    path = tmp_path / "shuffled.pptx"
    prs = Presentation()
    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    slide.shapes.add_picture(io.BytesIO(png_bytes("green")), 0, 0)
    pictures = slide._element.findall(".//" + qn("p:pic"))
    assert [p.find(".//" + qn("a:blip")).get(qn("r:embed")) for p in pictures] == ["rId2", "rId3"]
    # namespace-less attributes that look like relationship ids are never touched
    pictures[0].find(".//" + qn("p:cNvPr")).set("descr", "rId2")
    pictures[1].find(".//" + qn("p:cNvPr")).set("name", "rId1")
    prs.save(path)
    shift = {"rId1": "rId3", "rId2": "rId1", "rId3": "rId2"}

    def change(name, data):
        if name in ("ppt/slides/slide1.xml", "ppt/slides/_rels/slide1.xml.rels"):
            data = re.sub(rb'(r:embed|Id)="(rId\d)"', lambda m: b'%s="%s"' % (
                m.group(1), shift[m.group(2).decode()].encode()), data)
        return data

    rewrite_members(path, change)
    src = Presentation(str(path)).slides[0]
    # python-pptx gives them in file order: the layout first, then rId1 (A) -> new rId2 and
    # rId2 (B) -> new rId3; rewriting rId2 once more would send A's picture to B.
    assert list(src.part.rels.keys()) == ["rId3", "rId1", "rId2"]
    assert src.part.rels["rId3"].reltype == RT.SLIDE_LAYOUT

    base = Presentation()
    _append_slide(base, src)
    new = base.slides[0]
    pics = new._element.findall(".//" + qn("p:pic"))
    embeds = [p.find(".//" + qn("a:blip")).get(qn("r:embed")) for p in pics]
    assert embeds == ["rId2", "rId3"]
    assert [new.part.related_part(e).blob for e in embeds] == [png_bytes("red"), png_bytes("green")]
    assert pics[0].find(".//" + qn("p:cNvPr")).get("descr") == "rId2"
    assert pics[1].find(".//" + qn("p:cNvPr")).get("name") == "rId1"
    assert [r.reltype for r in new.part.rels.values()].count(RT.SLIDE_LAYOUT) == 1


def test_append_slide_within_one_deck_shares_the_parts(decks, tmp_path):
    prs = Presentation(str(decks.a))
    for slide in list(prs.slides):
        _append_slide(prs, slide)
    originals = [r.target_part for r in prs.slides[0].part.rels.values() if r.reltype == RT.IMAGE]
    copies = [r.target_part for r in prs.slides[4].part.rels.values() if r.reltype == RT.IMAGE]
    assert copies == originals  # the same part objects: nothing to rename, nothing duplicated
    out = tmp_path / "doubled.pptx"
    prs.save(out)
    check_package(out)
    content = deck_content(out)
    assert content[4:] == content[:4]


def test_append_slide_looks_up_the_layout_choice_at_call_time(monkeypatch):
    base = Presentation()
    chosen = base.slide_layouts[3]
    monkeypatch.setattr(collator, "_blankest_layout", lambda prs: chosen)
    _append_slide(base, blank_slide(Presentation()))
    assert base.slides[0].slide_layout == chosen


def test_append_slide_takes_over_parts_whose_names_are_free(tmp_path):
    """Without a collision the new slide relates the source's own part object."""
    src = Presentation()
    slide = blank_slide(src)
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    base = Presentation()
    _append_slide(base, slide)
    [rel] = [r for r in base.slides[0].part.rels.values() if r.reltype == RT.IMAGE]
    assert rel.target_part is slide.part.rels["rId2"].target_part


# ---------------------------------------------------------------- merge


@pytest.mark.parametrize("others", [
    ["b"],               # different images, charts and media under the same part names
    ["a_twin"],          # the same images under the same part names
    ["a"],               # a deck merged with itself
    ["b", "a", "b"],
])
@pytest.mark.parametrize("merger", [merge, merge_keeping_look])
def test_merge_keeps_every_part(decks, tmp_path, untouched, others, merger):
    inputs = [decks.a] + [getattr(decks, name) for name in others]
    untouched(*inputs)
    out = tmp_path / "merged.pptx"
    assert merger(inputs, out) == out
    check_package(out)
    expected = [c for path in inputs for c in deck_content(path)]
    assert deck_content(out) == expected


def media_members(path):
    """{member name: bytes} of the pictures, media and embedded workbooks of a saved deck."""
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist() if n.startswith(("ppt/media/", "ppt/embeddings/"))}


def one_picture_twice(path, second_rel=False):
    """Two blank slides showing one PNG (one image part). With `second_rel`, one slide instead,
    whose two pictures name that part through two relationships of their own."""
    prs = Presentation()
    for slide in [blank_slide(prs)] if second_rel else [blank_slide(prs), blank_slide(prs)]:
        for _ in range(2 if second_rel else 1):
            slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    prs.save(path)
    if second_rel:
        def change(name, data):
            if name == "ppt/slides/_rels/slide1.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="rId9" Type="%s" '
                                    b'Target="../media/image1.png"/></Relationships>' % RT.IMAGE.encode())
            elif name == "ppt/slides/slide1.xml":
                head, sep, tail = data.rpartition(b'r:embed="rId2"')
                data = head + b'r:embed="rId9"' + tail
            return data

        rewrite_members(path, change)
        [slide] = Presentation(str(path)).slides
        rels = [r for r in slide.part.rels.values() if r.reltype == RT.IMAGE]
        assert [r.rId for r in rels] == ["rId2", "rId9"] and rels[0].target_part is rels[1].target_part
    return path


@pytest.mark.parametrize("copies", [2, 3])
@pytest.mark.parametrize("second_rel", [False, True], ids=["two slides", "two relationships"])
def test_merge_copies_each_shared_part_once(tmp_path, copies, second_rel):
    """Every slide (and every relationship) that shows one picture of a source deck shares
    one copy of it in the merged deck: a deck merged with itself k times holds its picture
    k times, once per opened input, not once per relationship."""
    deck = one_picture_twice(tmp_path / "deck.pptx", second_rel)
    out = tmp_path / "merged.pptx"
    merge([deck] * copies, out)
    check_package(out)
    members = media_members(out)
    assert sorted(members) == [f"ppt/media/image{k}.png" for k in range(1, copies + 1)]
    assert set(members.values()) == {png_bytes("red")}
    merged = Presentation(str(out))
    per_input = 1 if second_rel else 2
    for k in range(copies):
        slides = list(merged.slides)[k * per_input:(k + 1) * per_input]
        parts = {r.target_part for s in slides for r in s.part.rels.values() if r.reltype == RT.IMAGE}
        assert len(parts) == 1
        if second_rel and k:  # a copied slide: both pictures name its one relationship
            [slide] = slides
            embeds = [b.get(qn("r:embed")) for b in slide._element.iter(qn("a:blip"))]
            assert len(embeds) == 2 and len(set(embeds)) == 1
    assert [len(s.shapes) for s in merged.slides] == [2 if second_rel else 1] * len(merged.slides)


def test_merge_copies_each_part_of_a_rich_deck_once(decks, tmp_path):
    """Pictures, the video and its poster, the chart's workbook and, through the jump link,
    the linked slide with its own pictures: every one is in the merged deck once per input."""
    out = tmp_path / "merged.pptx"
    merge([decks.a, decks.a, decks.a], out)
    check_package(out)
    once = media_members(decks.a)
    counts = {}
    for data in media_members(out).values():
        counts[data] = counts.get(data, 0) + 1
    assert counts == {data: 3 for data in once.values()}
    assert deck_content(out) == deck_content(decks.a) * 3


PACKAGE_ITEM_TARGETS = [
    ("ppt/slides/_rels/slide2.xml.rels", "../../[Content_Types].xml"),
    ("ppt/slides/_rels/slide2.xml.rels", "_rels/slide1.xml.rels"),
    ("ppt/slides/_rels/slide2.xml.rels", "/ppt/_rels/presentation.xml.rels"),
    ("ppt/charts/_rels/chart1.xml.rels", "../../[Content_Types].xml"),  # reached from a copied chart
]


@pytest.mark.parametrize("rels, target", PACKAGE_ITEM_TARGETS)
@pytest.mark.parametrize("base", ["a", "ten"], ids=["names taken", "names free"])
def test_merge_never_copies_package_items(decks, tmp_path, rels, target, base):
    """A relationship whose target is [Content_Types].xml or a .rels item is not carried
    over: the merged deck holds one member of each name and opens."""
    odd = tmp_path / "odd.pptx"
    odd.write_bytes(decks.a.read_bytes())
    extra = b'<Relationship Id="rId99" Type="%s" Target="%s"/>' % (RT.CUSTOM_XML.encode(), target.encode())
    rewrite_members(odd, lambda name, data: data.replace(b"</Relationships>", extra + b"</Relationships>")
                    if name == rels else data)
    assert any(r.rId == "rId99" for p in Presentation(str(odd)).part.package.iter_parts()
               for r in p.rels.values())
    out = tmp_path / "merged.pptx"
    merge([getattr(decks, base), odd], out)
    with zipfile.ZipFile(out) as z:
        names = z.namelist()
    assert len(names) == len(set(names))
    check_package(out)
    merged = Presentation(str(out))
    assert all(r.rId != "rId99" for p in merged.part.package.iter_parts() for r in p.rels.values())
    base_slides = len(Presentation(str(getattr(decks, base))).slides)
    assert deck_content(out)[base_slides:] == deck_content(decks.a)


def test_merge_sources_of_different_sizes_and_paths(decks, tmp_path, untouched):
    untouched(decks.ten, decks.a)
    out = tmp_path / "new" / "dir" / "merged.pptx"
    result = merge((p for p in [str(decks.ten), decks.a]), str(out))  # read once, str or Path
    assert result == out and isinstance(result, pathlib.Path)
    check_package(out)
    merged = Presentation(str(out))
    assert (merged.slide_width, merged.slide_height) == (Presentation(str(decks.ten)).slide_width,
                                                         Presentation(str(decks.ten)).slide_height)
    assert [slide_texts(s) for s in merged.slides][:10] == [[f"S{k}"] for k in range(1, 11)]
    assert deck_content(out)[10:] == deck_content(decks.a)


def test_merge_onto_a_split_part_whose_slide_names_do_not_start_at_one(decks, tmp_path):
    """A split output keeps its slides' part names (slide4.xml ...); slides added to it
    must not take those names again."""
    middle = split(decks.ten, tmp_path / "parts", per_file=3)[1]
    out = tmp_path / "merged.pptx"
    merge([middle, decks.ten, decks.a], out)
    check_package(out)
    content = deck_content(out)
    assert [c[0] for c in content[:13]] == [[f"S{k}"] for k in [4, 5, 6] + list(range(1, 11))]
    assert content[13:] == deck_content(decks.a)


def test_merge_onto_a_split_part_holding_a_linked_slide(decks, tmp_path):
    """The second half of the rich deck keeps its jump to slide 1, so slide 1 stays in the
    package, unlisted, under its old name, which python-pptx gives to the first listed slide
    when it lists them."""
    second = split(decks.a, tmp_path / "parts", per_file=2)[1]
    out = tmp_path / "merged.pptx"
    merge([second, decks.b], out)
    check_package(out)
    assert deck_content(out) == deck_content(decks.a)[2:] + deck_content(decks.b)


def test_merge_single_deck_is_a_resaved_copy(decks, tmp_path, untouched):
    untouched(decks.a)
    out = tmp_path / "copy.pptx"
    merge([decks.a], out)
    assert deck_content(out) == deck_content(decks.a)
    check_package(out)


def test_merge_replaces_an_existing_output(decks, tmp_path):
    out = tmp_path / "out.pptx"
    out.write_bytes(b"old")
    merge([decks.ten, decks.ten], out)
    assert len(Presentation(str(out)).slides) == 20


def test_merge_encrypted_inputs_with_one_password(decks, tmp_path, untouched):
    locked = encrypt(decks.a, tmp_path / "locked.pptx", "pw")
    untouched(locked, decks.ten)
    out = tmp_path / "out.pptx"
    merge([decks.ten, locked], out, password="pw")
    assert deck_content(out)[10:] == deck_content(decks.a)


@pytest.mark.parametrize("inputs, error, message", [
    ([], ValueError, "^no input decks$"),
    (iter(()), ValueError, "^no input decks$"),
    (["ten", "missing"], FileNotFoundError, "missing"),
    (["missing", "ten"], FileNotFoundError, "missing"),
    (["ten", "not_a_deck"], ValueError, "is not a valid .pptx file"),
    (["ten", "locked"], ValueError, "is password-protected"),
])
@pytest.mark.parametrize("merger", [merge, merge_keeping_look])
def test_merge_errors_write_nothing(decks, tmp_path, untouched, inputs, error, message, merger):
    (tmp_path / "not_a_deck.pptx").write_text("plain text")
    encrypt(decks.ten, tmp_path / "locked.pptx", "pw")
    files = {"ten": decks.ten, "missing": tmp_path / "missing.pptx",
             "not_a_deck": tmp_path / "not_a_deck.pptx", "locked": tmp_path / "locked.pptx"}
    if isinstance(inputs, list):
        inputs = [files[k] for k in inputs]
    untouched(decks.ten, tmp_path / "locked.pptx")
    out = tmp_path / "sub" / "out.pptx"
    with pytest.raises(error, match=message):
        merger(inputs, out)
    assert not out.parent.exists()


def test_merge_looks_its_helpers_up_at_call_time(decks, tmp_path, monkeypatch):
    opened, appended = [], []
    real_open = collator.open_presentation

    def recording_open(path, password):
        opened.append((pathlib.Path(path).name, password))
        return real_open(path, password)

    monkeypatch.setattr(collator, "open_presentation", recording_open)
    monkeypatch.setattr(collator, "_append_slide", lambda base, slide: appended.append(slide_texts(slide)))
    merge([decks.ten, decks.ten], tmp_path / "out.pptx", password="pw")
    assert opened == [("ten.pptx", "pw"), ("ten.pptx", "pw")]
    assert appended == [[f"S{k}"] for k in range(1, 11)]


# ---------------------------------------------------------------- keeping each slide's look


@pytest.fixture(scope="module")
def looks(tmp_path_factory):
    return SimpleNamespace(**look_decks(tmp_path_factory.mktemp("looks")))


def master_of(slide):
    return slide.slide_layout.slide_master


def theme_blob(master):
    return master.part.part_related_by(RT.THEME).blob


def master_pictures(master):
    return [r.target_part.blob for r in master.part.rels.values() if r.reltype == RT.IMAGE]


def presentation_ids(prs):
    ids = [e.get("id") for e in prs.part._element.iter(qn("p:sldMasterId"))]
    for master in prs.slide_masters:
        ids += [e.get("id") for e in master._element.iter(qn("p:sldLayoutId"))]
    return ids


@pytest.mark.parametrize("inputs, masters", [
    (["base", "dark"], 2),
    (["base", "dark", "dark"], 2),           # one copy per distinct master, found by content
    (["base", "dark", "wide", "base"], 3),   # the base's own master serves its own slides again
    (["base", "base"], 1),
])
def test_keeping_look_brings_each_master_once(looks, tmp_path, untouched, inputs, masters):
    paths = [getattr(looks, name) for name in inputs]
    untouched(*paths)
    out = tmp_path / "merged.pptx"
    assert merge_keeping_look(paths, out) == out
    check_package(out)
    merged = Presentation(str(out))
    assert len(merged.slide_masters) == masters
    ids = presentation_ids(merged)
    assert len(ids) == len(set(ids)) and all(int(i) >= 2**31 for i in ids)
    sources = [s for path in paths for s in Presentation(str(path)).slides]
    assert len(merged.slides) == len(sources)
    for new, old in zip(merged.slides, sources, strict=True):
        assert slide_texts(new) == slide_texts(old) and notes_of(new) == notes_of(old)
        assert new.slide_layout.name == old.slide_layout.name
        new_master, old_master = master_of(new), master_of(old)
        assert theme_blob(new_master) == theme_blob(old_master)
        assert master_pictures(new_master) == master_pictures(old_master)  # the logo
        background = new_master._element.find(qn("p:cSld")).find(qn("p:bg"))
        assert etree.tostring(background) == etree.tostring(old_master._element.find(qn("p:cSld")).find(qn("p:bg")))


def test_keeping_look_on_open_presentations_leaves_the_source_alone(looks, decks):
    base = Presentation(str(looks.base))
    source = Presentation(str(looks.dark))
    before = {str(p.partname): p.blob for p in source.part.package.iter_parts()}
    for slide in source.slides:
        append_keeping_look(base, slide)
    append_keeping_look(base, source.slides[0])
    assert len(base.slide_masters) == 2 and len(base.slides) == 4 + 5
    assert {str(p.partname): p.blob for p in source.part.package.iter_parts()} == before
    # A deck on the target's own template (python-pptx's, like `decks.a`) adds no master.
    plain = Presentation(str(decks.ten))
    append_keeping_look(plain, Presentation(str(decks.a)).slides[0])
    assert len(plain.slide_masters) == 1


def test_keeping_look_refuses_a_slide_without_a_shape_tree_before_changing_anything(decks):
    base = Presentation(str(decks.ten))
    source = Presentation(str(decks.ten))
    tree = source.slides[0]._element.find(qn("p:cSld"))
    tree.getparent().remove(tree)
    with pytest.raises(ValueError, match=r"^the slide has no shape tree \(p:cSld\) to copy$"):
        append_keeping_look(base, source.slides[0])
    assert len(base.slides) == 10 and len(base.slide_masters) == 1


def boxes(slide):
    """(name, x, y, cx, cy) of every shape placed by a box of its own."""
    out = []
    for shape in slide.shapes:
        if shape.left is not None and shape._element.xpath("./*/a:xfrm | ./p:xfrm"):
            out.append((shape.name, shape.left, shape.top, shape.width, shape.height))
    return out


def sized_deck(path):
    """A 16:9 slide with a group, a framed rectangle with a shadow, a cropped picture and a
    table whose run has its own size."""
    prs = template(WIDE)
    slide = blank_slide(prs)
    group = slide.shapes.add_group_shape()
    add_textbox(slide, "in the group", left=1_000_000, top=1_000_000, shapes=group.shapes)
    add_textbox(slide, "also in it", left=3_000_000, top=2_000_000, shapes=group.shapes)
    rect = slide.shapes.add_shape(1, Emu(8_000_000), Emu(500_000), Emu(4_000_000), Emu(1_000_000))
    rect.line.width = Emu(25_400)
    picture = slide.shapes.add_picture(io.BytesIO(png_bytes("green", (20, 20))), Emu(9_000_000), Emu(4_000_000),
                                       Emu(2_000_000), Emu(2_000_000))
    picture.crop_left = 0.25
    table = add_table(slide, [["a", "b"], ["c", "d"]], top=4_500_000)
    table.table.cell(0, 0).text_frame.paragraphs[0].runs[0].font.size = Pt(20)
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    chart = slide.shapes.add_chart(XL_CHART_TYPE.PIE, Emu(6_000_000), Emu(2_000_000), Emu(2_000_000),
                                   Emu(2_000_000), data).chart
    chart.part._element.remove(chart.part._element.find(qn("c:txPr")))
    prs.save(path)
    return path


@pytest.mark.parametrize("scale", [True, False])
def test_keeping_look_fits_slides_of_another_size(looks, tmp_path, untouched, scale):
    wide = sized_deck(tmp_path / "wide.pptx")
    untouched(wide, looks.base)
    out = tmp_path / "merged.pptx"
    merge_keeping_look([looks.base, looks.wide, wide], out, scale=scale)
    check_package(out)
    merged = Presentation(str(out))
    width, height = merged.slide_width, merged.slide_height
    s, dy = (0.75, 857_250) if scale else (1, 0)  # 16:9 into 4:3: three quarters, centred vertically
    sources = list(Presentation(str(looks.wide)).slides) + list(Presentation(str(wide)).slides)
    placed = []
    for new, old in zip(list(merged.slides)[4:], sources, strict=True):
        assert boxes(new) == [(n, round(x * s), round(y * s) + dy, round(cx * s), round(cy * s))
                              for n, x, y, cx, cy in boxes(old)]
        placed += boxes(new)
    inside = all(x + cx <= width and y + cy <= height for _, x, y, cx, cy in placed)
    assert inside == scale  # unscaled, the text box at the right edge runs off the slide
    # Placeholders sit where the (fitted) copy of their layout puts them.
    title = list(merged.slides)[4].shapes.title
    source_title = sources[0].shapes.title
    assert (title.left, title.width) == (round(source_title.left * s), round(source_title.width * s))
    new = list(merged.slides)[-1]
    group = next(sh for sh in new.shapes if sh.shape_type == 6)
    assert [sh.left for sh in group.shapes] == [1_000_000, 3_000_000]  # members keep their child frame
    rect = next(sh for sh in new.shapes if sh.shape_type == 1)
    assert rect.line.width == round(25_400 * s)
    picture = next(sh for sh in new.shapes if sh.shape_type == 13)
    assert picture.crop_left == pytest.approx(0.25)
    table = next(sh for sh in new.shapes if sh.has_table).table
    assert sum(c.width for c in table.columns) == round(4_000_000 * s)
    sizes = [r.font.size for row in table.rows for cell in row.cells for r in cell.text_frame.paragraphs[0].runs]
    # The sized run scales; the others get the source's default size (18 pt) written out, scaled.
    assert sizes == [round(Pt(20) * s), round(Pt(18) * s), round(Pt(18) * s), round(Pt(18) * s)]
    # A chart's text scales: python-pptx's charts give 18 pt to all their text; a chart
    # without that gets the default 10 pt written out.
    defaults = []
    for slide in (list(merged.slides)[7], list(merged.slides)[-1]):
        space = next(sh for sh in slide.shapes if sh.has_chart).chart.part._element
        default = space.find(qn("c:txPr"))
        defaults.append(None if default is None else default.find(".//" + qn("a:defRPr")).get("sz"))
    assert defaults == ([str(round(1800 * s)), str(round(1000 * s))] if scale else ["1800", None])
    master = master_of(list(merged.slides)[4])
    title_size = master._element.find(qn("p:txStyles")).find(qn("p:titleStyle")).find(qn("a:lvl1pPr"))
    assert title_size.find(qn("a:defRPr")).get("sz") == str(round(4400 * s))


def chart_xml(prs):
    return [etree.tostring(sh.chart.part._element) for slide in prs.slides for sh in slide.shapes if sh.has_chart]


def yes_no_without_val(prs):
    found = []
    for slide in prs.slides:
        for shape in slide.shapes:
            if shape.has_chart:
                space = shape.chart.part._element
                found += [etree.QName(e).localname for e in space.iter()
                          if etree.QName(e).namespace == C_NS and e.get("val") is None and len(e) == 0
                          and etree.QName(e).localname in ("showVal", "showCatName", "showSerName",
                                                           "showLegendKey", "smooth", "marker")]
    return found


def office_2007_deck(path, version):
    """Office 2007's data labels (yes/no elements without `val`), a line chart whose chart-level
    marker has none either, and an empty series marker (not a yes/no)."""
    prs = template(colors={"accent1": "7030A0"})
    fill(prs, "old", table=False)
    office_2007_labels(prs)
    slide = blank_slide(prs)
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    line = slide.shapes.add_chart(XL_CHART_TYPE.LINE_MARKERS, 0, 0, 4_000_000, 3_000_000, data).chart
    plot = line.part._element.find(f".//{{{C_NS}}}lineChart")
    plot.find(f"{{{C_NS}}}marker").attrib.pop("val")
    series = plot.find(f"{{{C_NS}}}ser")
    old_marker = series.find(f"{{{C_NS}}}marker")
    if old_marker is not None:
        series.remove(old_marker)
    anchor = [e for e in series if etree.QName(e).localname in ("order", "tx", "spPr")][-1]
    anchor.addnext(etree.Element(f"{{{C_NS}}}marker"))
    prs.save(path)
    if version is not None:
        declare_app_version(path, version)
    return path


@pytest.mark.parametrize("source, target, pinned", [
    ("12.0000", "14.0000", True),    # Office 2007 into a later producer's package
    ("12.0000", "16.0000", True),
    ("14.0000", "14.0000", False),
    ("16.0000", "14.0000", False),
    ("12.0000", "12.0000", False),   # both read the 2007 way
])
def test_keeping_look_pins_yes_no_elements_of_office_2007_charts(looks, tmp_path, untouched, source, target, pinned):
    old = office_2007_deck(tmp_path / "old.pptx", source)
    base = tmp_path / "base.pptx"
    base.write_bytes(pathlib.Path(looks.base).read_bytes())
    declare_app_version(base, target)
    untouched(old, base)
    out = tmp_path / "merged.pptx"
    merge_keeping_look([base, old], out)
    check_package(out)
    merged = Presentation(str(out))
    appended = Presentation(str(old))
    before = yes_no_without_val(appended)
    assert sorted(before) == sorted(["showLegendKey", "showVal", "showCatName", "showSerName", "marker", "marker"])
    after = yes_no_without_val(merged)
    if pinned:
        assert after == ["marker"]  # the series' marker, which is no yes/no
        pinned_labels = merged.slides[len(merged.slides) - 2].shapes[-1].chart.part._element
        assert {e.get("val") for e in pinned_labels.iter(f"{{{C_NS}}}showVal", f"{{{C_NS}}}showCatName")} == {"0"}
    else:
        assert sorted(after) == sorted(before)
        assert chart_xml(merged)[-2:] == chart_xml(appended)
    # The plain merge leaves charts as they are.
    plain = tmp_path / "plain.pptx"
    merge([base, old], plain)
    assert yes_no_without_val(Presentation(str(plain))) == yes_no_without_val(Presentation(str(base))) + before


@pytest.mark.skipif(not reference.available(), reason="LibreOffice and pdftoppm are not installed")
def test_merged_slides_look_like_their_sources_in_libreoffice(tmp_path):
    pytest.importorskip("numpy")  # the page score's; the test extra installs it
    rows = merge_scores.run(tmp_path, list(look_decks(tmp_path / "decks").values()), 320, True)
    appended = [r for r in rows if r["deck"] != "base.pptx"]
    assert len(appended) == 11
    assert min(r["kept"] for r in appended) > 0.95, rows
    # On the base's theme the dark deck's slides are a different picture.
    assert all(r["plain"] < 0.6 for r in appended if r["deck"] == "dark.pptx"), rows
    # Another producer's XML: the decks as LibreOffice writes them (three masters each).
    resaved = [reference.libreoffice_convert(tmp_path / "decks" / f"{name}.pptx", "pptx", tmp_path / "resaved")
               for name in ("dark", "wide")]
    rows = merge_scores.run(tmp_path / "again", [tmp_path / "decks" / "base.pptx", *resaved], 320, True)
    assert min(r["kept"] for r in rows) > 0.95, rows
    check_package(tmp_path / "again" / "merged-kept.pptx")


# ---------------------------------------------------------------- split


@pytest.mark.parametrize("per_file, suffixes, sizes", [
    (3, ["001", "004", "007", "010"], [3, 3, 3, 1]),
    (1, [f"{k:03d}" for k in range(1, 11)], [1] * 10),
    (10, ["001"], [10]),
    (25, ["001"], [10]),
])
def test_split_chunks(decks, tmp_path, untouched, per_file, suffixes, sizes):
    untouched(decks.ten)
    paths = split(decks.ten, tmp_path / "out", per_file=per_file)
    assert paths == [tmp_path / "out" / f"ten_{s}.pptx" for s in suffixes]
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == [p.name for p in paths]
    source = Presentation(str(decks.ten))
    start = 0
    for path, size in zip(paths, sizes):
        check_package(path)
        part = Presentation(str(path))
        assert [slide_texts(s) for s in part.slides] == [[f"S{k}"] for k in range(start + 1, start + size + 1)]
        assert (part.slide_width, part.slide_height) == (source.slide_width, source.slide_height)
        assert [len(m.slide_layouts) for m in part.slide_masters] == [len(m.slide_layouts) for m in source.slide_masters]
        start += size


@pytest.mark.parametrize("per_file", [1, 3])
def test_split_keeps_pictures_charts_media_and_links(decks, tmp_path, untouched, per_file):
    untouched(decks.a)
    paths = split(str(decks.a), str(tmp_path), per_file=per_file)
    got = []
    for path in paths:
        check_package(path)
        got += deck_content(path)
    assert got == deck_content(decks.a)


def test_split_edge_names_and_places(decks, tmp_path, monkeypatch):
    assert split(decks.empty, tmp_path / "none") == []
    assert (tmp_path / "none").is_dir()
    dotted = tmp_path / "q3.final.pptx"
    dotted.write_bytes(decks.ten.read_bytes())
    monkeypatch.chdir(tmp_path)
    paths = split("q3.final.pptx", "rel", per_file=6)
    assert paths == [pathlib.Path("rel/q3.final_001.pptx"), pathlib.Path("rel/q3.final_007.pptx")]
    assert not paths[0].is_absolute()


def test_split_encrypted_source(decks, tmp_path):
    locked = encrypt(decks.ten, tmp_path / "locked.pptx", "pw")
    paths = split(locked, tmp_path / "out", per_file=5, password="pw")
    assert [len(Presentation(str(p)).slides) for p in paths] == [5, 5]


def test_split_calls_in_order_through_module_globals(tmp_path, monkeypatch):
    """1001 slides by 100: the counting opening, then one opening per chunk deleting from the
    top down; the chunk starting at slide 1001 is named with four digits."""
    calls = []

    class FakePrs:
        slides = [None] * 1001

        def save(self, name):
            calls.append(("save", pathlib.Path(name).name))

    monkeypatch.setattr(collator, "open_presentation", lambda path, pw: calls.append(("open", pw)) or FakePrs())
    monkeypatch.setattr(collator, "delete_slide", lambda prs, i: calls.append(i))
    paths = split("deck.pptx", tmp_path, per_file=100, password="pw")
    assert [p.name for p in paths][-2:] == ["deck_901.pptx", "deck_1001.pptx"]
    assert calls[:2] == [("open", "pw"), ("open", "pw")]
    first_chunk = calls[2:calls.index(("save", "deck_001.pptx"))]
    assert first_chunk == list(range(1000, 99, -1))
    assert calls[-2:] == [0, ("save", "deck_1001.pptx")]


@pytest.mark.parametrize("per_file", [0, -1])
def test_split_rejects_per_file_below_one_before_touching_anything(tmp_path, per_file):
    with pytest.raises(ValueError, match=rf"^per_file must be >= 1, got {per_file}$"):
        split(tmp_path / "missing.pptx", tmp_path / "out", per_file=per_file)
    assert not (tmp_path / "out").exists()


def test_split_unopenable_source_creates_no_directory(tmp_path):
    with pytest.raises(FileNotFoundError):
        split(tmp_path / "missing.pptx", tmp_path / "out")
    assert not (tmp_path / "out").exists()


# ---------------------------------------------------------------- delete and reorder


def texts_in_order(prs):
    return [slide_texts(s)[0] for s in prs.slides]


@pytest.fixture
def five(tmp_path):
    return Presentation(str(text_deck(tmp_path / "five.pptx", 5)))


@pytest.mark.parametrize("index, left", [
    (0, ["S2", "S3", "S4", "S5"]),
    (2, ["S1", "S2", "S4", "S5"]),
    (-1, ["S1", "S2", "S3", "S4"]),
    (-5, ["S2", "S3", "S4", "S5"]),
])
def test_delete_slide(five, tmp_path, index, left):
    rid = five.slides._sldIdLst[index].get(qn("r:id"))
    assert delete_slide(five, index) is None
    assert rid not in five.part.rels
    assert texts_in_order(five) == left
    five.save(tmp_path / "out.pptx")
    check_package(tmp_path / "out.pptx")
    reopened = Presentation(str(tmp_path / "out.pptx"))
    assert texts_in_order(reopened) == left
    with zipfile.ZipFile(tmp_path / "out.pptx") as z:
        assert sum(n.startswith("ppt/slides/slide") for n in z.namelist()) == 4


@pytest.mark.parametrize("index, error, message", [
    (5, ValueError, r"^slide index 5 out of range \(0\.\.4\)$"),
    (-6, ValueError, r"^slide index -6 out of range \(0\.\.4\)$"),
    ("1", TypeError, "not supported between"),
    (None, TypeError, "not supported between"),
])
def test_delete_slide_errors_change_nothing(five, index, error, message):
    with pytest.raises(error, match=message):
        delete_slide(five, index)
    assert texts_in_order(five) == ["S1", "S2", "S3", "S4", "S5"]
    assert len(five.part.rels) == 11


def test_delete_slide_on_empty_deck(new_deck):
    with pytest.raises(ValueError, match=r"^slide index 0 out of range \(0\.\.-1\)$"):
        delete_slide(new_deck, 0)


@pytest.mark.parametrize("order, expected", [
    ([2, 0, 1, 3, 4], ["S3", "S1", "S2", "S4", "S5"]),
    ([0, 1, 2, 3, 4], ["S1", "S2", "S3", "S4", "S5"]),
    ((4, 3, 2, 1, 0), ["S5", "S4", "S3", "S2", "S1"]),
    (lambda: iter([1, 0, 2, 3, 4]), ["S2", "S1", "S3", "S4", "S5"]),  # a one-shot iterator is read once
    ([True, False, 2, 3, 4], ["S2", "S1", "S3", "S4", "S5"]),  # bools are ints
])
def test_reorder_slides(five, tmp_path, order, expected):
    order = order() if callable(order) else order
    assert reorder_slides(five, order) is None
    assert texts_in_order(five) == expected
    five.save(tmp_path / "out.pptx")
    check_package(tmp_path / "out.pptx")
    assert texts_in_order(Presentation(str(tmp_path / "out.pptx"))) == expected


@pytest.mark.parametrize("order", [
    [0, 0, 1, 2, 3],
    [0, 1, 2, 3],
    [0, 1, 2, 3, 4, 5],
    [-1, 0, 1, 2, 3],
    [1, 2, 3, 4, 5],
    [],
    [1.0, 0, 2, 3, 4],                  # equal to a position, not an int
    lambda: iter([1.0, 0.0, 2.0, 3.0, 4.0]),
    lambda: (x for x in [4, 3, 2, 1, 0.0]),
    ["0", 1, 2, 3, 4],
    [None, 1, 2, 3, 4],
])
def test_reorder_slides_refuses_non_permutations_before_changing_anything(five, order):
    order = order() if callable(order) else order
    with pytest.raises(ValueError, match=f"^{PERMUTATION}$"):
        reorder_slides(five, order)
    assert texts_in_order(five) == ["S1", "S2", "S3", "S4", "S5"]
    assert len(five.part.rels) == 11


def test_reorder_empty_deck(new_deck):
    reorder_slides(new_deck, [])
    assert len(new_deck.slides) == 0
    with pytest.raises(ValueError, match=PERMUTATION):
        reorder_slides(new_deck, [0])


def test_delete_and_reorder_rounds_keep_the_package_sound(decks, tmp_path, untouched):
    untouched(decks.a)
    prs = Presentation(str(decks.a))
    source = deck_content(decks.a)
    reorder_slides(prs, [3, 1, 0, 2])
    delete_slide(prs, 1)
    reorder_slides(prs, [2, 0, 1])
    out = tmp_path / "out.pptx"
    prs.save(out)
    check_package(out)
    assert deck_content(out) == [source[2], source[3], source[0]]
