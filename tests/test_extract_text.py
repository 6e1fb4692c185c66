import json
import sys

import pytest
from pptx import Presentation
from pptx.enum.shapes import MSO_SHAPE_TYPE
from pptx.util import Pt

import tessaly.extract as extract
import tessaly.opener as opener
from conftest import add_textbox, blank_slide, block_growth, fresh_namespace
from tessaly.extract import extract_text, slide_title


def test_module_frame():
    assert extract.__doc__ == (
        "Content extraction: text, tables, images, speaker notes, metadata.\n\n"
        "Everything returns plain Python data (dicts/lists/strings) - JSON-ready.\n"
    )
    names = fresh_namespace("tessaly.extract")
    assert names[:5] == ["Path", "MSO_SHAPE_TYPE", "slide_title", "extract_text", "_walk_text"]
    assert extract.MSO_SHAPE_TYPE is MSO_SHAPE_TYPE


def test_signatures_and_docstrings():
    import inspect

    assert str(inspect.signature(extract_text)) == "(pptx_path, *, password: 'str | None' = None) -> 'list[dict]'"
    assert extract_text.__kwdefaults__ == {"password": None}
    assert extract_text.__defaults__ is None
    assert extract_text.__doc__ == "[{'slide': 1, 'title': str|None, 'texts': [str], 'notes': str|None}]"
    assert slide_title.__annotations__ == {"return": "str | None"}
    assert slide_title.__doc__ == (
        "Best-effort slide title: the title placeholder if the deck uses one,\n"
        "    else the largest-font text shape in the top part of the slide (template\n"
        "    decks routinely use plain text boxes as titles)."
    )
    assert extract._walk_text.__annotations__ == {"acc": "list[str]", "return": "None"}


# Each case: text boxes as (text, size in hundredths of a point or None, top in EMU), expected title.
TITLE_CASES = {
    "largest size wins": ([("small", 2000, 0), ("large", 3200, 900_000)], "large"),
    "equal size, higher wins": ([("lower", 2400, 800_000), ("higher", 2400, 100_000)], "higher"),
    "equal size and top, first wins": ([("first", 2400, 100_000), ("second", 2400, 100_000)], "first"),
    "exactly 20 pt qualifies": ([("twenty", 2000, 0)], "twenty"),
    "19.99 pt does not": ([("almost", 1999, 0)], None),
    "no size means 18 pt": ([("plain", None, 0)], None),
    "digits and punctuation never": ([("2024 - 25", 4000, 0)], None),
    "any letter is enough": ([("Q3 2024", 4000, 0)], "Q3 2024"),
    "unicode letters count": ([("Ärger", 2400, 0)], "Ärger"),
    "whitespace only is skipped": ([(" \u00a0\t", 4000, 0), ("real", 2000, 500_000)], "real"),
    "newlines become blanks": ([("two\nlines", 2400, 0)], "two lines"),
    "anywhere on the slide": ([("bottom", 2400, 6_000_000)], "bottom"),
}


@pytest.mark.parametrize("boxes, expected", TITLE_CASES.values(), ids=TITLE_CASES.keys())
def test_title_by_size(new_deck, boxes, expected):
    slide = blank_slide(new_deck)
    for text, size, top in boxes:
        add_textbox(slide, text, size=size, top=top)
    assert slide_title(slide) == expected


def test_only_first_run_properties_count(new_deck):
    slide = blank_slide(new_deck)
    box = add_textbox(slide, "small start")
    run = box.text_frame.paragraphs[0].add_run()
    run.text = " BIG"
    run.font.size = Pt(40)
    box.text_frame.paragraphs[0].runs[0]._r.get_or_add_rPr()  # first a:rPr, no sz
    assert slide_title(slide) is None


def test_size_rule_ignores_groups_and_bad_sizes(new_deck):
    slide = blank_slide(new_deck)
    group = slide.shapes.add_group_shape()
    add_textbox(slide, "grouped", size=4000, shapes=group.shapes)
    assert slide_title(slide) is None
    box = add_textbox(slide, "odd size", size=2400)
    box.text_frame.paragraphs[0].runs[0]._r.rPr.set("sz", "big")
    with pytest.raises(ValueError, match="invalid literal for int"):
        slide_title(slide)


def test_title_placeholder_wins(new_deck):
    slide = new_deck.slides.add_slide(new_deck.slide_layouts[5])  # title only
    slide.shapes.title.text = "  Placeholder\nTitle  "
    add_textbox(slide, "Huge", size=6000, top=0)
    assert slide_title(slide) == "Placeholder\nTitle"
    slide.shapes.title.text = "   "
    assert slide_title(slide) == "Huge"


def test_title_placeholder_without_text_frame(title_graphics_deck):
    """A picture, table or chart in the title placeholder gives no title there; the size rule goes on."""
    path, expected = title_graphics_deck
    prs = Presentation(path)
    kinds = [type(slide.shapes.title).__name__ for slide in prs.slides]
    assert kinds == ["PlaceholderPicture", "PlaceholderGraphicFrame", "PlaceholderGraphicFrame", "SlidePlaceholder"]
    assert [slide_title(slide) for slide in prs.slides] == [r["title"] for r in expected]
    assert extract_text(path) == expected


@pytest.fixture
def rich_deck(tmp_path):
    prs = Presentation()
    s1 = prs.slides.add_slide(prs.slide_layouts[1])
    s1.shapes.title.text = "Agenda"
    s1.placeholders[1].text = "  point one  "
    add_textbox(s1, "Agenda")  # equal to the title: dropped
    s1.notes_slide.notes_text_frame.text = "  speak slowly \n"

    s2 = blank_slide(prs)
    add_textbox(s2, "Big\nHeading", size=3600)
    add_textbox(s2, "before")
    outer = s2.shapes.add_group_shape()
    add_textbox(s2, "outer text", shapes=outer.shapes)
    inner = outer.shapes.add_group_shape()
    add_textbox(s2, "inner text", shapes=inner.shapes)
    add_textbox(s2, "after")
    s2.notes_slide.notes_text_frame.text = "   "

    blank_slide(prs)
    path = tmp_path / "rich.pptx"
    prs.save(path)
    return path


def test_extract_text_records(rich_deck):
    records = extract_text(rich_deck)
    assert records == [
        {"slide": 1, "title": "Agenda", "texts": ["point one"], "notes": "speak slowly"},
        {
            "slide": 2,
            "title": "Big Heading",
            # The size-rule title keeps its newline in texts, so it is not filtered.
            "texts": ["Big\nHeading", "before", "outer text", "inner text", "after"],
            "notes": None,
        },
        {"slide": 3, "title": None, "texts": [], "notes": None},
    ]
    assert all(list(r) == ["slide", "title", "texts", "notes"] for r in records)
    json.dumps(records)


def test_extract_text_reads_notes_without_adding_them(rich_deck):
    extract_text(rich_deck)
    prs = Presentation(rich_deck)
    assert [s.has_notes_slide for s in prs.slides] == [True, True, False]


def test_notes_page_without_body_placeholder(tmp_path):
    prs = Presentation()
    slide = blank_slide(prs)
    notes = slide.notes_slide
    body = notes.placeholders[1]._element  # the body placeholder
    body.getparent().remove(body)
    path = tmp_path / "nobody.pptx"
    prs.save(path)
    assert extract_text(path) == [{"slide": 1, "title": None, "texts": [], "notes": None}]


def test_empty_deck_and_encrypted_deck(tmp_path, encrypted_deck):
    path = tmp_path / "empty.pptx"
    Presentation().save(path)
    assert extract_text(path) == []
    records = extract_text(encrypted_deck, password="s3cret")
    assert [r["title"] for r in records] == ["Hello", None]
    with pytest.raises(ValueError, match="password-protected"):
        extract_text(encrypted_deck)


def test_slide_numbers_follow_deck_order(tmp_path):
    prs = Presentation()
    for text in ("a", "b", "c"):
        add_textbox(blank_slide(prs), text)
    ids = prs.slides._sldIdLst
    ids.insert(0, ids[2])  # move the last slide (highest id) to the front
    path = tmp_path / "order.pptx"
    prs.save(path)
    assert [(r["slide"], r["texts"]) for r in extract_text(path)] == [(1, ["c"]), (2, ["a"]), (3, ["b"])]


def test_rebound_open_presentation_is_used_each_call(simple_deck, monkeypatch):
    calls = []
    real = opener.open_presentation

    def fake(path, password):
        calls.append((path, password))
        return real(path, password)

    monkeypatch.setattr(opener, "open_presentation", fake)
    extract_text(simple_deck, password="pw")
    assert calls == [(simple_deck, "pw")]


def test_rebound_helpers_are_found_at_call_time(simple_deck, monkeypatch):
    monkeypatch.setattr(extract, "slide_title", lambda slide: "Hello")
    monkeypatch.setattr(extract, "_walk_text", lambda shapes, acc: acc.extend(["Hello", "", "x"]))
    assert [r["texts"] for r in extract_text(simple_deck)] == [["x"], ["x"]]


def test_errors_from_python_pptx_propagate(simple_deck, monkeypatch):
    class Boom(Exception):
        pass

    def walk(shapes, acc):
        raise Boom("from the walk")

    monkeypatch.setattr(extract, "_walk_text", walk)
    with pytest.raises(Boom, match="from the walk") as info:
        extract_text(simple_deck)
    assert info.value.__cause__ is None and info.value.__context__ is None
    assert info.traceback[-1].name == "walk"  # the original traceback survives


def test_command_line_text(simple_deck, encrypted_deck, tmp_path, capsys):
    from tessaly import cli

    assert cli.main(["text", str(encrypted_deck), "--password", "s3cret"]) == 0
    assert [json.loads(line) for line in capsys.readouterr().out.splitlines()] == extract_text(simple_deck)
    assert cli.main(["text", str(tmp_path / "missing.pptx")]) == 1
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.count("\n") == 1 and captured.err.startswith("tessaly: error: ")


def test_python_dash_m(simple_deck):
    import subprocess
    import sys

    out = subprocess.run([sys.executable, "-m", "tessaly", "text", str(simple_deck)], capture_output=True, text=True)
    assert out.returncode == 0 and json.loads(out.stdout.splitlines()[0])["title"] == "Hello"
    out = subprocess.run([sys.executable, "-m", "tessaly", "text", "nowhere.pptx", "--password", "x"],
                         capture_output=True, text=True)
    assert out.returncode == 1 and "Traceback" not in out.stderr


def test_repeated_calls_do_not_leak(simple_deck):
    def run(n):
        for _ in range(n):
            extract_text(simple_deck)
            with pytest.raises(TypeError):
                extract_text()

    run(250)  # warm caches and allocator pools first
    # One leaked object per call would leave at least 150 blocks behind in
    # every window; a one-off step (a cache or table growing) shows in one only.
    assert min(block_growth(run, 150), block_growth(run, 150)) < 100


def test_imports_go_through_builtins_import(simple_deck, monkeypatch):
    import builtins

    imported = []
    real_import = builtins.__import__

    def recording_import(name, globals=None, locals=None, fromlist=(), level=0):
        imported.append((name, fromlist, level))
        return real_import(name, globals, locals, fromlist, level)

    monkeypatch.setattr(builtins, "__import__", recording_import)
    extract_text(simple_deck)
    assert ("tessaly.opener", ("open_presentation",), 0) in imported


def test_texts_filter_walks_the_live_list(monkeypatch):
    class Slide:
        shapes = ()
        has_notes_slide = False

    class Deck:
        slides = [Slide()]

    class Shrinking:
        def __init__(self, acc):
            self.acc = acc

        def __bool__(self):
            self.acc.clear()  # the list empties under the filter, as Python tolerates
            return True

    keep = []
    monkeypatch.setattr(opener, "open_presentation", lambda path, password: Deck())
    monkeypatch.setattr(extract, "slide_title", lambda slide: None)
    monkeypatch.setattr(extract, "_walk_text", lambda shapes, acc: keep.append(Shrinking(acc)) or acc.extend([keep[0], "b"]))
    assert extract_text("deck.pptx")[0]["texts"] == [keep[0]]


def test_from_import_of_a_missing_name(monkeypatch):
    monkeypatch.delattr(opener, "open_presentation")
    with pytest.raises(ImportError, match=r"^cannot import name 'open_presentation' from 'tessaly.opener' \(") as info:
        extract_text("deck.pptx")
    assert info.value.name == "tessaly.opener" and info.value.name_from == "open_presentation"
