"""Tables, pictures and metadata out of a deck: extract_tables, extract_images, extract_metadata."""

import datetime as dt
import inspect
import json
from pathlib import Path

import pytest
from lxml import etree
from pptx import Presentation
from pptx.enum.shapes import MSO_SHAPE_TYPE
from pptx.opc.constants import RELATIONSHIP_TYPE as RT
from pptx.oxml.ns import qn
from pptx.shapes.picture import Picture
from pptx.util import Emu

import tessaly.extract as extract
import tessaly.opener as opener
from conftest import (CORE_WITHOUT_PART, add_table, add_textbox, blank_slide, emf_bytes, encrypt, fresh_namespace,
                      png_bytes, wmf_bytes, without_core_properties)
from tessaly import cli
from tessaly.extract import extract_images, extract_metadata, extract_tables


# ---------------------------------------------------------------------------
# Deck builders


def add_picture(shapes, path, *, left=0):
    return shapes.add_picture(str(path), Emu(left), Emu(0), Emu(500_000), Emu(500_000))


def image_file(tmp_path, color, size=(8, 8)):
    path = tmp_path / f"{color}.png"
    path.write_bytes(png_bytes(color, size))
    return path


def make_linked(slide, picture):
    """Turn `picture` into a linked one: its blip names an external image by r:link, with no r:embed."""
    rid = slide.part.relate_to("http://example.com/linked.png", RT.IMAGE, is_external=True)
    blip = picture._element.find(".//" + qn("a:blip"))
    del blip.attrib[qn("r:embed")]
    blip.set(qn("r:link"), rid)


def save(prs, path):
    prs.save(path)
    return path


@pytest.fixture(scope="module")
def pictures(tmp_path_factory):
    """Distinct PNG files by colour name."""
    folder = tmp_path_factory.mktemp("pictures")
    return {color: image_file(folder, color) for color in ("red", "blue", "green", "yellow", "purple")}


@pytest.fixture(scope="module")
def picture_deck(tmp_path_factory, pictures):
    """Slides: 1 none, 2 red+blue, 3 green in a nested group, 4 linked then yellow, 5 red again.

    Returns the deck path and the expected file names in writing order.
    """
    prs = Presentation()
    add_textbox(blank_slide(prs), "no pictures here")

    slide2 = blank_slide(prs)
    red = add_picture(slide2.shapes, pictures["red"])
    blue = add_picture(slide2.shapes, pictures["blue"], left=600_000)

    slide3 = blank_slide(prs)
    outer = slide3.shapes.add_group_shape()
    add_textbox(slide3, "grouped text", shapes=outer.shapes)
    inner = outer.shapes.add_group_shape()
    green = add_picture(inner.shapes, pictures["green"])

    slide4 = blank_slide(prs)
    make_linked(slide4, add_picture(slide4.shapes, pictures["purple"]))
    yellow = add_picture(slide4.shapes, pictures["yellow"], left=600_000)

    add_picture(blank_slide(prs).shapes, pictures["red"])  # slide 5: same content as on slide 2

    path = save(prs, tmp_path_factory.mktemp("decks") / "pictures.pptx")
    names = [
        (f"slide2_{red.shape_id}.png", "red"),
        (f"slide2_{blue.shape_id}.png", "blue"),
        (f"slide3_{green.shape_id}.png", "green"),
        (f"slide4_{yellow.shape_id}.png", "yellow"),
    ]
    return path, names


@pytest.fixture(scope="module")
def table_deck(tmp_path_factory):
    """Slide 1 text only; slide 2 two tables, a grouped table, multi-paragraph cells; slide 3 one table."""
    prs = Presentation()
    add_textbox(blank_slide(prs), "no tables")

    slide2 = blank_slide(prs)
    add_table(slide2, [["Region", " Q1 "], ["North", "120"]])
    add_table(slide2, [["  ", "\u00a0\t", ""], ["\n", "x", " \u2003"]], top=1_500_000)
    grouped = add_table(slide2, [["hidden"]], top=3_000_000)
    group = slide2.shapes.add_group_shape()
    add_textbox(slide2, "beside the table", shapes=group.shapes)
    group._element.append(grouped._element)  # moves the table's frame into the group

    slide3 = blank_slide(prs)
    add_table(slide3, [["  first line\nsecond line  ", "a\x0bb"]])
    return save(prs, tmp_path_factory.mktemp("decks") / "tables.pptx")


@pytest.fixture(scope="module")
def plain_deck(tmp_path_factory):
    """One slide with text only: no tables, no pictures."""
    prs = Presentation()
    add_textbox(blank_slide(prs), "only text")
    return save(prs, tmp_path_factory.mktemp("decks") / "plain.pptx")


@pytest.fixture(scope="module")
def locked_picture_deck(picture_deck, tmp_path_factory):
    return encrypt(picture_deck[0], tmp_path_factory.mktemp("decks") / "locked.pptx", "s3cret")


# ---------------------------------------------------------------------------
# Module frame


def test_namespace_order():
    assert fresh_namespace("tessaly.extract") == [
        "Path", "MSO_SHAPE_TYPE", "slide_title", "extract_text", "_walk_text",
        "extract_tables", "extract_images", "_walk_images", "extract_metadata", "_is_picture", "_image_name",
    ]
    assert extract.Path is Path


SIGNATURES = {
    "extract_tables": (
        "(pptx_path, *, password: 'str | None' = None) -> 'list[dict]'",
        "[{'slide': 1, 'rows': [[str]]}] for every table in the deck.",
    ),
    "extract_images": (
        "(pptx_path, out_dir, *, password: 'str | None' = None) -> 'list[Path]'",
        "Save every embedded picture; returns written paths (deduped by content).",
    ),
    "_walk_images": (
        "(shapes, out_dir: 'Path', slide_idx: 'int', written, seen) -> 'None'",
        None,
    ),
    "extract_metadata": (
        "(pptx_path, *, password: 'str | None' = None) -> 'dict'",
        "Core document properties + slide count/size.",
    ),
}


@pytest.mark.parametrize("name", SIGNATURES)
def test_signature_and_docstring(name):
    fn = getattr(extract, name)
    signature, doc = SIGNATURES[name]
    assert str(inspect.signature(fn)) == signature
    assert fn.__doc__ == doc
    assert fn.__name__ == name and fn.__module__ == "tessaly.extract"
    assert fn.__defaults__ is None
    assert fn.__kwdefaults__ == (None if name == "_walk_images" else {"password": None})


def test_walk_images_annotations():
    assert extract._walk_images.__annotations__ == {"out_dir": "Path", "slide_idx": "int", "return": "None"}


def test_password_is_keyword_only(table_deck):
    with pytest.raises(TypeError, match="takes 1 positional argument but 2 were given"):
        extract_tables(table_deck, "pw")
    with pytest.raises(TypeError, match="takes 2 positional arguments but 3 were given"):
        extract_images(table_deck, "out", "pw")


# ---------------------------------------------------------------------------
# Opening: the same door for all three, and nothing written before it opens


def call_each(fn, deck, tmp_path, **kw):
    if fn is extract_images:
        return fn(deck, tmp_path / "out" / "nested", **kw)
    return fn(deck, **kw)


@pytest.mark.parametrize("fn", [extract_tables, extract_images, extract_metadata], ids=lambda f: f.__name__)
def test_open_presentation_imported_at_each_call(fn, monkeypatch, table_deck, tmp_path):
    calls = []
    real = opener.open_presentation

    def recording(*args, **kwargs):
        calls.append((args, kwargs))
        return real(*args, **kwargs)

    monkeypatch.setattr(opener, "open_presentation", recording)
    call_each(fn, table_deck, tmp_path, password="pw")
    assert calls == [((table_deck, "pw"), {})]


BAD_DECKS = {
    "missing file": (lambda d: d / "missing.pptx", FileNotFoundError, "missing.pptx"),
    "not a deck": (lambda d: (d / "junk.pptx", (d / "junk.pptx").write_bytes(b"plain junk"))[0],
                   ValueError, "is not a valid .pptx file"),
}


@pytest.mark.parametrize("fn", [extract_tables, extract_images, extract_metadata], ids=lambda f: f.__name__)
@pytest.mark.parametrize("make, error, message", BAD_DECKS.values(), ids=BAD_DECKS.keys())
def test_open_errors_pass_through_and_create_nothing(fn, make, error, message, tmp_path):
    deck = make(tmp_path)
    with pytest.raises(error, match=message):
        call_each(fn, deck, tmp_path)
    assert not (tmp_path / "out").exists()


def test_locked_deck_needs_password(locked_picture_deck, picture_deck, tmp_path):
    with pytest.raises(ValueError, match="is password-protected"):
        extract_images(locked_picture_deck, tmp_path / "out")
    assert not (tmp_path / "out").exists()
    with pytest.raises(ValueError, match="wrong password"):
        extract_metadata(locked_picture_deck, password="nope")

    written = extract_images(locked_picture_deck, tmp_path / "out", password="s3cret")
    assert [p.name for p in written] == [name for name, _ in picture_deck[1]]
    assert extract_metadata(locked_picture_deck, password="s3cret")["slide_count"] == 5
    assert extract_tables(locked_picture_deck, password="s3cret") == []


# ---------------------------------------------------------------------------
# Tables


def test_tables(table_deck):
    tables = extract_tables(table_deck)
    assert tables == [
        {"slide": 2, "rows": [["Region", "Q1"], ["North", "120"]]},
        {"slide": 2, "rows": [["", "", ""], ["", "x", ""]]},  # whitespace cells stay, as ""
        {"slide": 3, "rows": [["first line\nsecond line", "a\x0bb"]]},  # inner separators kept
    ]
    assert all(list(t) == ["slide", "rows"] for t in tables)
    json.dumps(tables)


def test_no_tables(plain_deck):
    assert extract_tables(plain_deck) == []


def test_tables_reads_shape_type_enum_at_call_time(monkeypatch, table_deck):
    class NoTables:
        TABLE = object()

    monkeypatch.setattr(extract, "MSO_SHAPE_TYPE", NoTables)
    assert extract_tables(table_deck) == []


def test_table_read_errors_propagate(monkeypatch, table_deck):
    def broken(self):
        raise KeyError("cell")

    monkeypatch.setattr("pptx.table._Cell.text", property(broken))
    with pytest.raises(KeyError, match="cell"):
        extract_tables(table_deck)


# ---------------------------------------------------------------------------
# Images


def test_images_written_once_by_content(picture_deck, pictures, tmp_path):
    deck, names = picture_deck
    out = tmp_path / "a" / "b"
    written = extract_images(deck, out)

    assert written == [out / name for name, _ in names]
    assert all(type(p) is type(Path()) for p in written)
    assert sorted(p.name for p in out.iterdir()) == sorted(name for name, _ in names)
    for (name, color) in names:
        assert (out / name).read_bytes() == pictures[color].read_bytes()


def test_images_rerun_overwrites(picture_deck, tmp_path):
    deck, names = picture_deck
    first_name = names[0][0]
    (tmp_path / first_name).write_bytes(b"stale")
    first = extract_images(deck, str(tmp_path))
    assert extract_images(deck, str(tmp_path)) == first
    assert (tmp_path / first_name).read_bytes() != b"stale"


def test_relative_out_dir_gives_relative_paths(picture_deck, tmp_path, monkeypatch):
    deck, names = picture_deck
    monkeypatch.chdir(tmp_path)
    written = extract_images(deck, "pics")
    assert written == [Path("pics", name) for name, _ in names]
    assert not written[0].is_absolute()


def test_no_pictures_still_creates_directory(plain_deck, tmp_path):
    out = tmp_path / "x" / "y"
    assert extract_images(plain_deck, out) == []
    assert out.is_dir()


def test_out_dir_that_is_a_file(plain_deck, tmp_path):
    target = tmp_path / "taken"
    target.write_text("a file")
    with pytest.raises(FileExistsError):
        extract_images(plain_deck, target)


def patch_image(monkeypatch, file_name, error):
    """Make reading `image` raise `error` for the picture that would be written as `file_name`."""
    real = Picture.image.fget
    slide_no, shape_id = (int(n) for n in file_name.removeprefix("slide").split(".")[0].split("_"))

    def image(self):
        # a new deck's slide parts are named slide1.xml, slide2.xml, ... in deck order
        if (self.part.partname.idx, self.shape_id) == (slide_no, shape_id):
            raise error
        return real(self)

    monkeypatch.setattr(Picture, "image", property(image))


@pytest.mark.parametrize("error", [KeyError("rId9"), AttributeError("no part")], ids=lambda e: type(e).__name__)
def test_unreadable_picture_is_skipped(monkeypatch, picture_deck, tmp_path, error):
    deck, names = picture_deck
    patch_image(monkeypatch, names[1][0], error)
    written = extract_images(deck, tmp_path)
    assert [p.name for p in written] == [name for name, _ in names if name != names[1][0]]


OTHER_ERRORS = [
    ValueError("bad image"),
    ValueError("no embedded image"),  # the message alone is not enough: this picture is embedded
    RuntimeError("boom"),
    OSError("disk"),
]


@pytest.mark.parametrize("error", OTHER_ERRORS, ids=repr)
def test_other_image_errors_end_the_call(monkeypatch, picture_deck, tmp_path, error):
    deck, names = picture_deck
    patch_image(monkeypatch, names[2][0], error)
    with pytest.raises(type(error), match=str(error)):
        extract_images(deck, tmp_path)
    # what came before stays on disk
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(name for name, _ in names[:2])


def test_linked_picture_alone(tmp_path, pictures):
    prs = Presentation()
    slide = blank_slide(prs)
    make_linked(slide, add_picture(slide.shapes, pictures["purple"]))
    deck = save(prs, tmp_path / "linked.pptx")
    reopened = Presentation(deck).slides[0].shapes[0]
    with pytest.raises(ValueError, match="no embedded image"):
        reopened.image  # python-pptx's own failure, which the walk skips
    assert extract_images(deck, tmp_path / "out") == []


def test_write_errors_propagate(monkeypatch, picture_deck, tmp_path):
    def refuse(self, data):
        raise PermissionError(f"read-only: {self.name}")

    monkeypatch.setattr(Path, "write_bytes", refuse)
    with pytest.raises(PermissionError, match=picture_deck[1][0][0]):
        extract_images(picture_deck[0], tmp_path)


def test_walk_images_found_at_call_time(monkeypatch, picture_deck, tmp_path):
    calls = []

    def recording(shapes, out_dir, slide_idx, written, seen):
        calls.append((out_dir, slide_idx, written, seen))

    monkeypatch.setattr(extract, "_walk_images", recording)
    result = extract_images(picture_deck[0], str(tmp_path))
    assert [c[1] for c in calls] == [1, 2, 3, 4, 5]
    assert all(c[0] == tmp_path and isinstance(c[0], Path) for c in calls)
    assert all(c[2] is result for c in calls)  # the list that is returned
    assert all(type(c[3]) is set and c[3] is calls[0][3] for c in calls)  # one set for the whole call


def test_walk_images_direct(tmp_path, pictures):
    prs = Presentation()
    slide = blank_slide(prs)
    pic = add_picture(slide.shapes, pictures["red"])
    written, seen = [], set()
    assert extract._walk_images(slide.shapes, tmp_path, 7, written, seen) is None
    assert written == [tmp_path / f"slide7_{pic.shape_id}.png"]
    assert seen == {pic.image.sha1}
    # a digest already seen writes nothing more
    extract._walk_images(slide.shapes, tmp_path, 8, written, seen)
    assert len(written) == 1


def test_placeholder_pictures_and_metafiles(placeholder_pictures_deck, tmp_path):
    """A picture that fills a placeholder is written like any picture; an empty picture
    placeholder, a linked picture and a video's poster are not; an EMF is named .emf."""
    deck, names = placeholder_pictures_deck
    written = extract_images(deck, tmp_path)
    assert [p.name for p in written] == names
    contents = {p.name: p.read_bytes() for p in written}
    assert contents["slide1_3.png"] == png_bytes("red")  # the placeholder's, so slide 3's red is a repeat
    assert contents["slide4_3.emf"] == emf_bytes()
    assert contents[names[3]] == wmf_bytes() and contents[names[4]] == emf_bytes(120)
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(names)


class FakeImage:
    def __init__(self, ext, blob):
        self.ext, self.blob, self.sha1 = ext, blob, str(hash(blob))


HEADER = b"\x01\x00\x00\x00" + bytes(36)
EXTENSIONS = {
    "emf said wmf": ("wmf", emf_bytes(), "emf"),
    "wmf stays": ("wmf", wmf_bytes(), "wmf"),
    "no signature": ("wmf", HEADER + b" EMX" + bytes(8), "wmf"),
    "signature elsewhere": ("wmf", b"\x02\x00\x00\x00" + bytes(36) + b" EMF", "wmf"),
    "too short for the signature": ("wmf", HEADER + b" EM", "wmf"),
    "only wmf is renamed": ("png", emf_bytes(), "png"),
}


@pytest.mark.parametrize("ext, blob, expected", EXTENSIONS.values(), ids=EXTENSIONS.keys())
def test_emf_extension_rule(tmp_path, ext, blob, expected):
    class Shape:
        shape_type, shape_id, image = MSO_SHAPE_TYPE.PICTURE, 4, FakeImage(ext, blob)

    written = []
    extract._walk_images([Shape()], tmp_path, 2, written, set())
    assert written == [tmp_path / f"slide2_4.{expected}"]
    # The command line asks the same function for its file names.
    assert extract._image_name(2, Shape(), Shape.image) == f"slide2_4.{expected}"


def test_is_picture_is_what_walk_images_writes(placeholder_pictures_deck):
    from pptx import Presentation

    deck, _ = placeholder_pictures_deck
    verdicts = [[(shape.name, extract._is_picture(shape)) for shape in slide.shapes]
                for slide in Presentation(deck).slides]
    assert [[name for name, picture in slide if picture] for slide in verdicts] == [
        ["Picture Placeholder 2"], [], ["Picture 1", "Picture 2"], ["Picture Placeholder 2"],
        ["Linked", "Picture 11", "Picture 12"],  # the linked one is skipped later, when its image is read
    ]
    assert all(type(picture) is bool for slide in verdicts for _, picture in slide)


def test_walk_images_asks_the_module_for_the_picture_test_and_the_name(monkeypatch, picture_deck, tmp_path):
    monkeypatch.setattr(extract, "_is_picture", lambda shape: shape.shape_id % 2 == 0)
    monkeypatch.setattr(extract, "_image_name", lambda idx, shape, img: f"{idx}-{shape.shape_id}.bin")
    deck, names = picture_deck
    assert names[0][0] == "slide2_2.png"  # the only even shape id whose content is written first
    assert extract_images(deck, tmp_path) == [tmp_path / "2-2.bin"]


def test_walk_images_self_containing_group_ends_in_recursion_error(tmp_path):
    class Loop:
        shape_type = MSO_SHAPE_TYPE.GROUP

        @property
        def shapes(self):
            return [self]

    with pytest.raises(RecursionError):
        extract._walk_images([Loop()], tmp_path, 1, [], set())


# ---------------------------------------------------------------------------
# Metadata

KEYS = [
    "title", "author", "subject", "keywords", "comments", "created", "modified",
    "last_modified_by", "revision", "slide_count", "slide_width_emu", "slide_height_emu",
]


def test_metadata_filled(tmp_path):
    prs = Presentation()
    cp = prs.core_properties
    cp.title, cp.author, cp.subject = "Quarterly review", "Ada", "Sales"
    cp.keywords, cp.comments, cp.last_modified_by = "q3; sales", "draft", "Bob"
    cp.created = dt.datetime(2024, 3, 1, 9, 30, 15)
    cp.modified = dt.datetime(2024, 3, 2, 17, 5, 0)
    cp.revision = 7
    prs.slide_width, prs.slide_height = Emu(12_192_001), Emu(6_858_003)
    for _ in range(3):
        blank_slide(prs)
    record = extract_metadata(save(prs, tmp_path / "filled.pptx"))

    assert list(record) == KEYS
    assert record == {
        "title": "Quarterly review", "author": "Ada", "subject": "Sales", "keywords": "q3; sales",
        "comments": "draft", "created": "2024-03-01T09:30:15", "modified": "2024-03-02T17:05:00",
        "last_modified_by": "Bob", "revision": 7, "slide_count": 3,
        "slide_width_emu": 12_192_001, "slide_height_emu": 6_858_003,
    }
    assert type(record["slide_count"]) is int
    json.dumps(record)


def test_metadata_empty_and_no_slides(tmp_path):
    prs = Presentation()
    cp = prs.core_properties
    for name in ("title", "author", "subject", "keywords", "comments", "last_modified_by"):
        setattr(cp, name, "")
    cp._element._remove_created()
    cp._element._remove_modified()
    cp._element.get_or_add_revision().text = "0"
    record = extract_metadata(save(prs, tmp_path / "empty.pptx"))

    assert list(record) == KEYS
    assert record == dict.fromkeys(KEYS[:9]) | {
        "slide_count": 0, "slide_width_emu": 9_144_000, "slide_height_emu": 6_858_000,
    }


@pytest.mark.parametrize("how", CORE_WITHOUT_PART)
def test_metadata_without_core_properties_is_empty_not_invented(tmp_path, how):
    prs = Presentation()
    for _ in range(2):
        blank_slide(prs)
    deck = without_core_properties(save(prs, tmp_path / "plain.pptx"), tmp_path / f"{how}.pptx", how)
    assert Presentation(deck).core_properties.last_modified_by == "python-pptx"  # what python-pptx makes up
    record = extract_metadata(deck)
    assert list(record) == KEYS
    assert record == dict.fromkeys(KEYS[:9]) | {
        "slide_count": 2, "slide_width_emu": 9_144_000, "slide_height_emu": 6_858_000,
    }
    assert extract_metadata(deck) == record  # nothing stamped with the time of the call


def test_metadata_two_core_properties_relationships_still_fail(tmp_path):
    """Only a missing part is mended: python-pptx's refusal of two passes on as before."""
    import zipfile

    src = save(Presentation(), tmp_path / "plain.pptx")
    deck = tmp_path / "two.pptx"
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(deck, "w") as zout:
        for name in zin.namelist():
            data = zin.read(name)
            if name == "_rels/.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="rId99" Type="' +
                                    RT.CORE_PROPERTIES.encode() + b'" Target="docProps/core.xml"/></Relationships>')
            zout.writestr(name, data)
    with pytest.raises(ValueError, match="multiple relationships"):
        extract_metadata(deck)


class FakeProperties:
    def __init__(self, value, date):
        for name in ("title", "author", "subject", "keywords", "comments", "last_modified_by", "revision"):
            setattr(self, name, value)
        self.created = self.modified = date


class FakePart:
    """prs.part of a deck whose package relates a core-properties part."""

    class package:
        @staticmethod
        def part_related_by(reltype):
            assert reltype == RT.CORE_PROPERTIES
            return object()


class FakeDate:
    def __init__(self, truth):
        self.truth = truth

    def __bool__(self):
        return self.truth

    def isoformat(self):
        return "iso"


@pytest.mark.parametrize("value, expected", [("", None), (0, None), (None, None), ([], None), ("x", "x"), (3, 3)])
def test_metadata_x_or_none(monkeypatch, value, expected):
    class FakeDeck:
        part = FakePart()
        core_properties = FakeProperties(value, FakeDate(bool(value)))
        slides = iter([object(), object()])  # iterated once, into a list
        slide_width, slide_height = 1.5, "tall"  # passed on as given

    monkeypatch.setattr(opener, "open_presentation", lambda path, password: FakeDeck())
    record = extract_metadata("any.pptx")
    assert record == dict.fromkeys(KEYS[:5] + KEYS[7:9], expected) | {
        "created": "iso" if value else None, "modified": "iso" if value else None,
        "slide_count": 2, "slide_width_emu": 1.5, "slide_height_emu": "tall",
    }
    if value:
        assert record["title"] is FakeDeck.core_properties.title


def test_metadata_date_with_offset_and_fraction(monkeypatch):
    stamp = dt.datetime(2024, 1, 2, 3, 4, 5, 600_000, tzinfo=dt.timezone(dt.timedelta(hours=2)))

    class FakeDeck:
        part = FakePart()
        core_properties = FakeProperties("t", stamp)
        slides, slide_width, slide_height = [], 1, 2

    monkeypatch.setattr(opener, "open_presentation", lambda path, password: FakeDeck())
    assert extract_metadata("any.pptx")["created"] == "2024-01-02T03:04:05.600000+02:00"


# ---------------------------------------------------------------------------
# Command line


def test_cli_tables_and_meta(table_deck, capsys):
    assert cli.main(["tables", str(table_deck)]) == 0
    assert [json.loads(line) for line in capsys.readouterr().out.splitlines()] == extract_tables(table_deck)
    assert cli.main(["meta", str(table_deck)]) == 0
    assert json.loads(capsys.readouterr().out)["slide_count"] == 3


def test_cli_images_with_password(locked_picture_deck, picture_deck, tmp_path, capsys):
    out = tmp_path / "imgs"
    assert cli.main(["images", str(locked_picture_deck), str(out), "--password", "s3cret"]) == 0
    records = [json.loads(line) for line in capsys.readouterr().out.splitlines()]
    assert [r["path"] for r in records if r["path"]] == [str(out / name) for name, _ in picture_deck[1]]
    skipped = [r for r in records if r["skipped"]]  # the linked picture on slide 4
    assert [(r["slide"], r["path"]) for r in skipped] == [(4, None)] and "no embedded image" in skipped[0]["skipped"]


def test_cli_error_is_one_line(locked_picture_deck, tmp_path, capsys):
    assert cli.main(["images", str(locked_picture_deck), str(tmp_path / "imgs")]) == 1
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.startswith("tessaly: error: ") and "password-protected" in captured.err
    assert not (tmp_path / "imgs").exists()
