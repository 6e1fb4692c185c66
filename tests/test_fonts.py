import collections
import functools
import importlib.resources
import inspect
import json
import os
import pathlib
import shutil
import types

import pytest
from PIL import ImageFont

import tessaly.fonts as fonts
from conftest import fresh_namespace

CHAIN = ["calibri", "arial", "segoe ui", "carlito", "liberation sans", "dejavu sans"]
BUNDLED = pathlib.Path(str(importlib.resources.files("tessaly.data").joinpath("fonts")))


@pytest.fixture(autouse=True)
def clear_caches():
    fonts._index.cache_clear()
    fonts.find_font.cache_clear()
    yield
    fonts._index.cache_clear()
    fonts.find_font.cache_clear()


@pytest.fixture
def use_dirs(monkeypatch):
    """Index only the given directories, never the machine's fonts."""

    def use(*dirs):
        monkeypatch.setattr(fonts, "_font_dirs", lambda: [str(d) for d in dirs])

    return use


def copy_font(name, directory, as_name=None):
    directory.mkdir(parents=True, exist_ok=True)
    target = directory / (as_name or name)
    shutil.copyfile(BUNDLED / name, target)
    return target


class FakeFont:
    def __init__(self, names):
        self.names = names

    def getname(self):
        return self.names


class FakeImageFont:
    """Stands in for PIL.ImageFont: faces are keyed by (file name, face number)."""

    def __init__(self, faces=None):
        self.faces = faces or {}
        self.calls = []

    def truetype(self, *args, **kwargs):
        self.calls.append(("truetype", args, kwargs))
        found = self.faces.get((os.path.basename(args[0]), kwargs.get("index", 0)))
        if found is None:
            raise OSError("invalid argument")
        if isinstance(found, BaseException):
            raise found
        return FakeFont(found)

    def load_default(self, *args, **kwargs):
        self.calls.append(("load_default", args, kwargs))
        return object()

    def probes(self):
        return [(os.path.basename(args[0]), args[1], kwargs) for name, args, kwargs in self.calls]


class SpyImageFont(FakeImageFont):
    """Records the calls and lets Pillow do the work."""

    def truetype(self, *args, **kwargs):
        self.calls.append(("truetype", args, kwargs))
        return ImageFont.truetype(*args, **kwargs)

    def load_default(self, *args, **kwargs):
        self.calls.append(("load_default", args, kwargs))
        return ImageFont.load_default(*args, **kwargs)


def python_error(action):
    try:
        action()
    except Exception as e:
        return type(e), str(e)
    raise AssertionError("no error")


# --- the module's face ------------------------------------------------------


def test_namespace_and_tables():
    assert fresh_namespace("tessaly.fonts") == [
        "os", "sys", "cache", "lru_cache", "ImageFont", "SUBSTITUTIONS", "_FALLBACK_CHAIN",
        "_font_dirs", "_bundled_font_dir", "_index", "_styles", "_lookup", "find_font", "was_substituted",
        "_resolve",
    ]
    assert fonts.os is os and fonts.ImageFont is ImageFont and fonts.cache is functools.cache
    assert fonts.__doc__ == (
        "Windows font discovery + substitution + (family, bold, italic) -> FreeTypeFont.\n\n"
        "Scans the system and per-user font dirs once, indexes by family/style name read\n"
        "from the font files themselves (no fontTools dependency).\n"
    )
    assert list(fonts.SUBSTITUTIONS.items()) == [
        ("univers condensed light", "arial narrow"),
        ("univers condensed", "arial narrow"),
        ("univers", "arial"),
        ("arial nova cond light", "arial narrow"),
        ("arial nova cond", "arial narrow"),
        ("arial nova light", "arial"),
        ("arial nova", "arial"),
        ("calibri light", "calibri light"),
        ("calibri", "carlito"),
        ("arial", "liberation sans"),
    ]
    assert fonts._FALLBACK_CHAIN == tuple(CHAIN)


@pytest.mark.parametrize(
    "name, signature, doc",
    [
        ("_font_dirs", "()", "System + per-user font directories for the current OS, plus the fonts\n"
         "    bundled with this package (so a bare container still renders real glyphs)."),
        ("_bundled_font_dir", "()", None),
        ("_index", "() -> 'dict[tuple[str, str], str]'",
         "{(family_lower, style_lower): path[#ttc_index]}. Walks each font dir\n"
         "    recursively (Linux nests families in subdirectories)."),
        ("_styles", "(bold: 'bool', italic: 'bool')", None),
        ("_lookup", "(family: 'str', bold: 'bool', italic: 'bool') -> 'tuple[str, bool] | None'",
         "-> (path#num, faux_bold_needed) or None."),
        ("find_font", "(family: 'str | None', size_px: 'int', bold: 'bool' = False, italic: 'bool' = False)"
         " -> 'tuple[ImageFont.FreeTypeFont, bool]'", "Best-effort font. Returns (font, faux_bold). Never fails."),
        ("was_substituted", "(family: 'str | None') -> 'str | None'",
         "Substitute family that will be used for *family*, or None if native."),
    ],
)
def test_signatures_and_docstrings(name, signature, doc):
    fn = getattr(fonts, name)
    assert str(inspect.signature(fn)) == signature
    assert fn.__doc__ == doc
    assert fn.__module__ == "tessaly.fonts" and fn.__name__ == name


def test_index_and_find_font_are_functools_wrappers():
    assert type(fonts._index) is type(functools.cache(lambda: None))
    assert fonts._index.cache_parameters() == {"maxsize": None, "typed": False}
    assert fonts.find_font.cache_parameters() == {"maxsize": 512, "typed": False}
    assert fonts._index.__wrapped__.__name__ == "_index"
    assert fonts.find_font.__wrapped__.__defaults__ == (False, False)


# --- directories --------------------------------------------------------------


def fake_os(environ, missing=(), home="/home/u"):
    log = []

    def expanduser(path):
        log.append(("expanduser", path))
        return home

    def join(*parts):
        log.append(("join", *parts))
        return "/".join(parts)

    def isdir(path):
        log.append(("isdir", path))
        return path not in missing

    return types.SimpleNamespace(path=types.SimpleNamespace(expanduser=expanduser, join=join, isdir=isdir),
                                 environ=environ), log


@pytest.mark.parametrize(
    "platform, environ, expected",
    [
        ("linux", {}, ["/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.fonts", "/home/u/.local/share/fonts"]),
        ("freebsd14", {"WINDIR": "X"}, ["/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.fonts",
                                        "/home/u/.local/share/fonts"]),
        ("darwin", {}, ["/System/Library/Fonts", "/Library/Fonts", "/home/u/Library/Fonts"]),
        ("win32", {"WINDIR": "D:\\Win", "LOCALAPPDATA": "C:\\Users\\u\\AppData\\Local"},
         ["D:\\Win/Fonts", "C:\\Users\\u\\AppData\\Local/Microsoft/Windows/Fonts"]),
        ("win32", {}, ["C:\\Windows/Fonts"]),
        ("win32", {"LOCALAPPDATA": ""}, ["C:\\Windows/Fonts"]),
    ],
)
def test_font_dirs_per_platform(monkeypatch, platform, environ, expected):
    os_stub, log = fake_os(environ)
    monkeypatch.setattr(fonts, "os", os_stub)
    monkeypatch.setattr(fonts, "sys", types.SimpleNamespace(platform=platform))
    monkeypatch.setattr(fonts, "_bundled_font_dir", lambda: pathlib.PurePosixPath("/pkg/data/fonts"))

    dirs = fonts._font_dirs()

    assert dirs == expected + ["/pkg/data/fonts"]
    assert log[0] == ("expanduser", "~")  # the home directory is read first, on every platform
    assert [entry[1] for entry in log if entry[0] == "isdir"] == dirs


def test_font_dirs_keep_existing_ones_in_order_with_duplicates(monkeypatch):
    os_stub, log = fake_os({}, missing={"/usr/local/share/fonts", "/home/u/.fonts"})
    monkeypatch.setattr(fonts, "os", os_stub)
    monkeypatch.setattr(fonts, "sys", types.SimpleNamespace(platform="linux"))
    monkeypatch.setattr(fonts, "_bundled_font_dir", lambda: "/usr/share/fonts")

    assert fonts._font_dirs() == ["/usr/share/fonts", "/home/u/.local/share/fonts", "/usr/share/fonts"]


def test_bundled_fonts_ship_with_the_installed_package():
    where = fonts._bundled_font_dir()
    assert isinstance(where, pathlib.Path)
    assert where == pathlib.Path(fonts.__file__).parent / "data" / "fonts"
    names = {p.name for p in where.iterdir()}
    for family in ("Carlito-", "LiberationSans-"):
        assert {family + s + ".ttf" for s in ("Regular", "Bold", "Italic", "BoldItalic")} <= names
    assert {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"} <= names
    assert {"LICENSE-Carlito.txt", "LICENSE-LiberationSans.txt", "LICENSE-DejaVuSans.txt"} <= names
    assert fonts._font_dirs()[-1] == str(where)


# --- the index ----------------------------------------------------------------


def test_index_reads_names_from_the_files(tmp_path, use_dirs, monkeypatch):
    top = tmp_path / "fonts"
    regular = copy_font("Carlito-Regular.ttf", top, "CARLITO-REGULAR.TTF")
    bold = copy_font("Carlito-Bold.ttf", top / "nested", "carlito-bold.Otf")
    (top / "Carlito-Italic.ttf.txt").write_bytes((BUNDLED / "Carlito-Italic.ttf").read_bytes())
    (top / "broken.ttf").write_text("not a font")
    use_dirs(top)
    spy = SpyImageFont()
    monkeypatch.setattr(fonts, "ImageFont", spy)

    index = fonts._index()

    assert index == {("carlito", "regular"): f"{regular}#0", ("carlito", "bold"): f"{bold}#0"}
    # Each single-face file is opened once, at size 10; the text file never.
    assert sorted(spy.probes()) == [
        ("CARLITO-REGULAR.TTF", 10, {"index": 0}),
        ("broken.ttf", 10, {"index": 0}),
        ("carlito-bold.Otf", 10, {"index": 0}),
    ]


@pytest.mark.parametrize("file_name, faces, probed", [
    ("family.ttc", 3, [0, 1, 2, 3]),      # ends at the first face Pillow refuses
    ("FAMILY.TTC", 10, list(range(8))),   # never more than eight faces
    ("single.ttf", 3, [0]),               # only collections are probed past face 0
])
def test_collection_probing(tmp_path, use_dirs, monkeypatch, file_name, faces, probed):
    (tmp_path / file_name).write_bytes(b"")
    fake = FakeImageFont({(file_name, i): ("Fam", f"Style {i}") for i in range(faces)})
    monkeypatch.setattr(fonts, "ImageFont", fake)
    use_dirs(tmp_path)

    index = fonts._index()

    assert fake.probes() == [(file_name, 10, {"index": i}) for i in probed]
    found = [i for i in probed if i < faces]
    assert index == {("fam", f"style {i}"): f"{tmp_path / file_name}#{i}" for i in found}


@pytest.mark.parametrize("names, key", [
    ((None, "Bold"), ("", "bold")),
    (("", None), ("", "")),
    ((" DejaVu SANS ", "Book "), (" dejavu sans ", "book ")),  # lowercased, not stripped
])
def test_index_keys(tmp_path, use_dirs, monkeypatch, names, key):
    (tmp_path / "a.ttf").write_bytes(b"")
    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont({("a.ttf", 0): names}))
    use_dirs(tmp_path)
    assert fonts._index() == {key: f"{tmp_path / 'a.ttf'}#0"}


@pytest.mark.parametrize("first", [0, 1])
def test_first_directory_wins(tmp_path, use_dirs, first):
    dirs = [tmp_path / "one", tmp_path / "two"]
    for d in dirs:
        copy_font("LiberationSans-Regular.ttf", d)
    ordered = dirs[first:] + dirs[:first]
    use_dirs(*ordered)
    assert fonts._index() == {("liberation sans", "regular"): f"{ordered[0]}/LiberationSans-Regular.ttf#0"}


def test_index_keeps_walk_order_and_first_face_per_key(monkeypatch, use_dirs):
    walked = []

    def walk(*args, **kwargs):
        walked.append((args, kwargs))
        if args == ("/r",):
            yield ("/r", ["sub"], ["b.ttf", "a.ttf", "c.ttc", "notes.TXT"])
            yield ("/r/sub", [], ["a.ttf"])

    monkeypatch.setattr(fonts, "os", types.SimpleNamespace(walk=walk, path=os.path))
    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont({
        ("b.ttf", 0): ("B", "Regular"), ("a.ttf", 0): ("A", "Regular"),
        ("c.ttc", 0): ("C", "Regular"), ("c.ttc", 1): ("C", "Regular"), ("c.ttc", 2): ("A", "Bold"),
    }))
    use_dirs("/r", "/other")

    index = fonts._index()

    assert walked == [(("/r",), {}), (("/other",), {})]
    assert list(index.items()) == [
        (("b", "regular"), "/r/b.ttf#0"),
        (("a", "regular"), "/r/a.ttf#0"),
        (("c", "regular"), "/r/c.ttc#0"),
        (("a", "bold"), "/r/c.ttc#2"),
    ]


def test_index_is_built_once_until_cleared(tmp_path, use_dirs, monkeypatch):
    copy_font("DejaVuSans.ttf", tmp_path)
    use_dirs(tmp_path)
    first = fonts._index()

    untouchable = FakeImageFont({})
    monkeypatch.setattr(fonts, "ImageFont", untouchable)
    monkeypatch.setattr(fonts, "os", None)
    assert fonts._index() is first
    assert untouchable.calls == []

    monkeypatch.undo()
    use_dirs(tmp_path)
    fonts._index.cache_clear()
    rebuilt = fonts._index()
    assert rebuilt is not first and rebuilt == first


@pytest.mark.parametrize("names", [("A", "B", "C"), ("A",), 5])
def test_getname_that_does_not_give_two_names_fails_the_build(tmp_path, use_dirs, monkeypatch, names):
    (tmp_path / "a.ttf").write_bytes(b"")
    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont({("a.ttf", 0): names}))
    use_dirs(tmp_path)

    def python_unpack():
        family, style = names

    expected_type, expected_message = python_error(python_unpack)
    with pytest.raises(expected_type) as caught:
        fonts.find_font("A", 12)
    assert str(caught.value) == expected_message
    assert fonts._index.cache_info().currsize == 0


def test_only_exceptions_are_swallowed_while_probing(tmp_path, use_dirs, monkeypatch):
    (tmp_path / "a.ttf").write_bytes(b"")
    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont({("a.ttf", 0): KeyboardInterrupt()}))
    use_dirs(tmp_path)
    with pytest.raises(KeyboardInterrupt):
        fonts._index()
    assert fonts._index.cache_info().currsize == 0

    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont({("a.ttf", 0): ValueError("damaged")}))
    assert fonts._index() == {}


def test_empty_index_when_no_directory_exists(use_dirs):
    use_dirs()
    assert fonts._index() == {}


# --- styles and lookup ------------------------------------------------------------


@pytest.mark.parametrize("bold, italic, expected", [
    (True, True, ("bold italic", "bolditalic", "bold oblique")),
    (1, "", ("bold",)),
    (0, "yes", ("italic", "oblique")),
    (0, "", ("regular", "normal", "book", "roman")),
    (None, [], ("regular", "normal", "book", "roman")),
])
def test_styles(bold, italic, expected):
    assert fonts._styles(bold, italic) == expected
    assert fonts._styles(bold, italic) is fonts._styles(bold=bold, italic=italic)


INDEX = {
    ("carlito", "regular"): "/f/carlito-r.ttf#0",
    ("carlito", "bold"): "/f/carlito-b.ttf#0",
    ("plain", "regular"): "/f/plain.ttf#0",
    ("twofaced", "italic"): "/f/two.ttc#1",
    ("twofaced", "regular"): "/f/two.ttc#0",
    ("slanted", "oblique"): "/f/slanted.ttf#0",
    ("", "regular"): "/f/nameless.ttf#0",
}


@pytest.mark.parametrize("family, bold, italic, expected", [
    ("Carlito", False, False, ("/f/carlito-r.ttf#0", False)),
    ("  CARLITO\t", True, False, ("/f/carlito-b.ttf#0", False)),
    ("Carlito", True, True, ("/f/carlito-r.ttf#0", True)),   # no bold italic: first face, embolden
    ("plain", True, False, ("/f/plain.ttf#0", True)),
    ("plain", False, True, ("/f/plain.ttf#0", False)),       # no artificial italic
    ("twofaced", True, False, ("/f/two.ttc#1", True)),       # first face of the family in index order
    ("slanted", 0, "x", ("/f/slanted.ttf#0", False)),
    ("   ", False, False, ("/f/nameless.ttf#0", False)),
    ("carl", False, False, None),
    ("verdana", True, True, None),
])
@pytest.mark.parametrize("mapping", [dict, collections.OrderedDict])
def test_lookup(monkeypatch, mapping, family, bold, italic, expected):
    index = mapping(INDEX)
    monkeypatch.setattr(fonts, "_index", lambda: index)
    assert fonts._lookup(family, bold, italic) == expected


def test_lookup_scan_notices_a_dict_changed_by_a_comparison(monkeypatch):
    index = {}

    class Meddling(str):
        def __eq__(self, other):
            index[("added", "regular")] = "/f/added.ttf#0"
            return False

        __hash__ = str.__hash__

    index[(Meddling("other"), "regular")] = "/f/other.ttf#0"
    index[("wanted", "bold")] = "/f/wanted.ttf#0"
    monkeypatch.setattr(fonts, "_index", lambda: index)

    def python_scan():
        for (f, _s), p in index.items():
            if f == "wanted":
                return p

    saved = dict(index)
    expected = python_error(python_scan)
    index.clear()
    index.update(saved)
    with pytest.raises(RuntimeError) as caught:
        fonts._lookup("wanted", False, False)
    assert (RuntimeError, str(caught.value)) == expected


def test_lookup_flag_is_the_callers_bold_object_and_styles_come_from_the_module(monkeypatch):
    monkeypatch.setattr(fonts, "_index", lambda: INDEX)
    bold = ["truthy"]
    assert fonts._lookup("plain", bold, False)[1] is bold

    monkeypatch.setattr(fonts, "_styles", lambda b, i: ("oblique",))
    assert fonts._lookup("slanted", False, False) == ("/f/slanted.ttf#0", False)


# --- find_font ----------------------------------------------------------------


@pytest.mark.parametrize("family, names", [
    ("Calibri", ["calibri", "carlito", *CHAIN]),
    (None, ["calibri", "carlito", *CHAIN]),
    ("", ["calibri", "carlito", *CHAIN]),
    ("  Univers\t", ["univers", "arial", *CHAIN]),
    ("Calibri Light", ["calibri light", "calibri light", *CHAIN]),
    ("Verdana", ["verdana", *CHAIN]),
    ("   ", ["", *CHAIN]),
])
def test_names_tried_then_default_font(monkeypatch, family, names):
    tried = []
    monkeypatch.setattr(fonts, "_lookup", lambda name, bold, italic: tried.append((name, bold, italic)))
    fake = FakeImageFont()
    monkeypatch.setattr(fonts, "ImageFont", fake)

    font, flag = fonts.find_font(family, 12, "B", ("I",))

    assert tried == [(name, "B", ("I",)) for name in names]
    assert fake.calls == [("load_default", (12,), {})]
    assert flag is False


def test_tables_are_read_at_call_time(monkeypatch):
    tried = []
    monkeypatch.setattr(fonts, "_lookup", lambda name, bold, italic: tried.append(name))
    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont())
    monkeypatch.setattr(fonts, "SUBSTITUTIONS", {"verdana": "tahoma"})
    monkeypatch.setattr(fonts, "_FALLBACK_CHAIN", ["zapf"])
    fonts.find_font("Verdana", 12)
    assert tried == ["verdana", "tahoma", "zapf"]
    assert fonts.was_substituted("Verdana") == "tahoma"
    assert fonts.was_substituted("Garamond") == "zapf"


@pytest.mark.parametrize("family, present, expected", [
    ("Calibri", {"calibri", "carlito"}, ("found", "calibri")),
    ("Calibri", {"carlito"}, ("substituted", "carlito")),
    (None, {"carlito"}, ("substituted", "carlito")),
    ("Calibri Light", {"calibri light"}, ("found", "calibri light")),
    (" Univers ", {"carlito", "liberation sans"}, ("fallback", "carlito")),
    ("Verdana", {"dejavu sans"}, ("fallback", "dejavu sans")),
    ("Verdana", set(), None),
])
def test_resolve_names_the_family_find_font_loads_and_how(monkeypatch, family, present, expected):
    def lookup(name, bold, italic):
        return (f"/{name}.ttf#0", bold) if name in present else None

    monkeypatch.setattr(fonts, "_lookup", lookup)
    fake = FakeImageFont({(f"{name}.ttf", 0): ("F", "Regular") for name in present})
    monkeypatch.setattr(fonts, "ImageFont", fake)

    chosen = fonts._resolve(family, "B", False)
    _, faux = fonts.find_font(family, 12, "B", False)
    if expected is None:
        assert chosen is None and fake.calls == [("load_default", (12,), {})] and faux is False
    else:
        how, name = expected
        assert chosen == (how, name, (f"/{name}.ttf#0", "B"))
        assert fake.calls == [("truetype", (f"/{name}.ttf", 12), {"index": 0})] and faux == "B"


def test_find_font_asks_resolve_from_the_module(monkeypatch):
    fake = FakeImageFont({("chosen.ttf", 2): ("F", "Bold")})
    monkeypatch.setattr(fonts, "ImageFont", fake)
    monkeypatch.setattr(fonts, "_resolve", lambda family, bold, italic: ("fallback", "x", ("/chosen.ttf#2", True)))
    font, faux = fonts.find_font("Anything", 9, True)
    assert font.getname() == ("F", "Bold") and faux is True


BIG = 10**20
HALF = 12.5


@pytest.mark.parametrize("size, used", [(0, 1), (-3, 1), (0.5, 1), (1, 1), (True, 1), (2, 2), (BIG, BIG),
                                        (HALF, HALF)])
def test_size_is_clamped_like_max(monkeypatch, size, used):
    monkeypatch.setattr(fonts, "_lookup", lambda name, bold, italic: None)
    fake = FakeImageFont()
    monkeypatch.setattr(fonts, "ImageFont", fake)
    fonts.find_font("x", size)
    (_, args, _), = fake.calls
    assert args == (used,) and type(args[0]) is type(used)
    if size > 1:
        assert args[0] is size


@pytest.mark.parametrize("entry, path, index", [
    ("/f/a.ttc#3", "/f/a.ttc", 3),
    ("/f#x/a#b.ttf#0", "/f#x/a#b.ttf", 0),
    ("/f/a.ttf#", "/f/a.ttf", 0),
    ("/f/a.ttf# 7 ", "/f/a.ttf", 7),
])
def test_entry_split_at_the_last_hash(monkeypatch, entry, path, index):
    flag = ("faux",)
    monkeypatch.setattr(fonts, "_lookup", lambda name, bold, italic: (entry, flag))
    fake = FakeImageFont({(os.path.basename(path), index): ("F", "Regular")})
    monkeypatch.setattr(fonts, "ImageFont", fake)

    font, faux = fonts.find_font("F", 14)

    assert fake.calls == [("truetype", (path, 14), {"index": index})]
    assert font.getname() == ("F", "Regular") and faux is flag


@pytest.fixture
def system(tmp_path, use_dirs):
    """A machine with Carlito, Liberation Sans and DejaVu Sans (regular face only)."""
    for name in ("Carlito-Regular.ttf", "Carlito-Bold.ttf", "Carlito-Italic.ttf", "Carlito-BoldItalic.ttf",
                 "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "DejaVuSans.ttf"):
        copy_font(name, tmp_path / "fonts")
    use_dirs(tmp_path / "fonts")
    return tmp_path / "fonts"


@pytest.mark.parametrize("family, bold, italic, file_name, faux", [
    (None, False, False, "Carlito-Regular.ttf", False),
    ("", True, True, "Carlito-BoldItalic.ttf", False),
    ("Univers", False, False, "Carlito-Regular.ttf", False),   # "arial" is tried, not its own substitute
    ("  ARIAL ", True, False, "LiberationSans-Bold.ttf", False),
    ("DejaVu Sans", True, False, "DejaVuSans.ttf", True),      # only the regular ("Book") face
    ("DejaVu Sans", False, True, "DejaVuSans.ttf", False),
])
def test_find_font_on_real_files(system, family, bold, italic, file_name, faux):
    font, flag = fonts.find_font(family, 20, bold, italic)
    assert font.path == str(system / file_name) and font.size == 20
    assert flag is faux


def test_size_zero_loads_size_one(system):
    font, _ = fonts.find_font("Carlito", 0)
    assert font.size == 1


def test_directory_with_hash_in_its_name(tmp_path, use_dirs):
    where = tmp_path / "a#3" / "b#"
    copy_font("LiberationSans-Bold.ttf", where)
    use_dirs(tmp_path)
    font, flag = fonts.find_font("Liberation Sans", 12, bold=True)
    assert font.path == str(where / "LiberationSans-Bold.ttf") and font.getname() == ("Liberation Sans", "Bold")
    assert flag is False


def test_empty_index_gives_pillows_default_font(use_dirs):
    use_dirs()
    font, flag = fonts.find_font("Calibri", 12, True, True)
    assert flag is False
    assert font.size == 12 and font.getname() == ImageFont.load_default(12).getname()


def test_vanished_file_raises_and_is_not_cached(system, monkeypatch, tmp_path):
    # Pillow looks a missing file's name up in the machine's font folders: keep it from
    # finding an installed Carlito there.
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "no-data"))
    monkeypatch.setenv("XDG_DATA_DIRS", str(tmp_path / "no-data"))
    fonts._index()
    (system / "Carlito-Regular.ttf").unlink()
    tried = []
    lookup = fonts._lookup
    monkeypatch.setattr(fonts, "_lookup", lambda *args: tried.append(args[0]) or lookup(*args))
    with pytest.raises(OSError):
        fonts.find_font("Calibri", 12)
    assert tried == ["calibri", "carlito"]  # no other name is tried
    assert fonts.find_font.cache_info().currsize == 0


@pytest.mark.parametrize("call", [
    lambda f: f.find_font(5, 12),
    lambda f: f.find_font(["Calibri"], 12),
    lambda f: f.find_font("Calibri", 12, bold={}),
    lambda f: f.was_substituted(5),
    lambda f: f._lookup(None, False, False),
])
def test_argument_errors_match_python(use_dirs, call):
    use_dirs()

    def python_module():
        @functools.lru_cache(maxsize=512)
        def find_font(family, size_px, bold=False, italic=False):
            return (family or "Calibri").lower()

        def was_substituted(family):
            return family and family.lower()

        def _lookup(family, bold, italic):
            return family.lower()

        return types.SimpleNamespace(find_font=find_font, was_substituted=was_substituted, _lookup=_lookup)

    expected_type, expected_message = python_error(lambda: call(python_module()))
    with pytest.raises(expected_type) as caught:
        call(fonts)
    assert str(caught.value) == expected_message


def test_cached_results_are_identical_and_evicted_like_lru_cache(monkeypatch, system):
    first = fonts.find_font("Carlito", 12)
    assert fonts.find_font("Carlito", 12) is first
    assert fonts.find_font("Carlito", size_px=12) is not first  # another spelling, another entry

    monkeypatch.setattr(fonts, "_lookup", lambda name, bold, italic: None)
    monkeypatch.setattr(fonts, "ImageFont", FakeImageFont())
    fonts.find_font.cache_clear()

    @functools.lru_cache(maxsize=512)
    def reference(family, size_px, bold=False, italic=False):
        return object(), False

    results = {}
    for impl in (fonts.find_font, reference):
        oldest = impl("x", 2)
        for size in range(3, 515):  # 512 more distinct calls: the 513th evicts the oldest
            impl("x", size)
        newest = impl("x", 514)
        results[impl] = (impl("x", 2) is oldest, impl("x", 514) is newest, impl.cache_info())
    assert results[fonts.find_font] == results[reference]
    assert results[reference][:2] == (False, True)


@pytest.mark.parametrize("family, index, expected", [
    ("Arial", {("arial", "bold"): "/f/arialbd.ttf#0"}, None),
    ("Arial", {}, "liberation sans"),
    ("  ARIAL ", {("liberation sans", "regular"): "/f/l.ttf#0"}, "liberation sans"),
    ("Univers", {("arial", "regular"): "/f/arial.ttf#0"}, "arial"),
    ("Calibri Light", {}, "calibri light"),
    ("Verdana", {}, "calibri"),
    ("   ", {}, "calibri"),
    (None, {}, None),
    ("", {}, None),
])
def test_was_substituted(monkeypatch, family, index, expected):
    monkeypatch.setattr(fonts, "_index", lambda: index)
    assert fonts.was_substituted(family) == expected


def test_was_substituted_asks_lookup_for_any_style(monkeypatch):
    asked = []
    monkeypatch.setattr(fonts, "_lookup", lambda *args: asked.append(args))
    assert fonts.was_substituted(" Univers ") == "arial"
    assert asked == [("univers", False, False)]


# --- command line ---------------------------------------------------------------


@pytest.mark.parametrize("argv, file_name, face_name, faux, match, substitute", [
    (["Calibri", "--bold", "--size", "14"], "Carlito-Bold.ttf", ["Carlito", "Bold"], False, "substituted", "carlito"),
    (["DejaVu Sans", "--bold"], "DejaVuSans.ttf", ["DejaVu Sans", "Book"], True, "found", None),
    # arial, the table's substitute for Univers, is not installed: the chain's carlito serves
    (["Univers", "--italic"], "Carlito-Italic.ttf", ["Carlito", "Italic"], False, "fallback", "carlito"),
    (["NoSuchFont"], "Carlito-Regular.ttf", ["Carlito", "Regular"], False, "fallback", "carlito"),
])
def test_font_command(system, capsys, argv, file_name, face_name, faux, match, substitute):
    from tessaly.cli import main

    assert main(["font", *argv]) == 0
    out = json.loads(capsys.readouterr().out)
    assert out["file"] == str(system / file_name) and out["face"] == 0
    assert [out["font_family"], out["font_style"]] == face_name
    assert out["faux_bold"] is faux and (out["match"], out["substitute"]) == (match, substitute)
    assert out["size"] == (14 if "--size" in argv else 12)


def test_font_command_reports_pillows_default(use_dirs, capsys):
    from tessaly.cli import main

    use_dirs()
    assert main(["font", "Calibri"]) == 0
    out = json.loads(capsys.readouterr().out)
    assert out["file"] is None and out["face"] is None and out["faux_bold"] is False
    assert (out["match"], out["substitute"]) == ("fallback", None)


def _drop_first_readd_other(index):
    del index[next(iter(index))]
    index[("other", "regular")] = "/new.ttf#0"


def _swap_other_for_another(index):
    index.pop(("other", "regular"), None)
    index[("zz", "regular")] = "/zz.ttf#0"


def _rebuild_same_size(index):
    index.clear()
    index[("a", "b")] = "/ab.ttf#0"
    index[("other", "regular")] = "/other2.ttf#0"


def _scan_as_python(index, fam, bold):
    for (f, _s), p in index.items():
        if f == fam:
            return (p, bold)
    return None


def _outcome(fn):
    try:
        return fn()
    except RuntimeError as e:
        return f"RuntimeError: {e}"


@pytest.mark.parametrize("mutate", [_drop_first_readd_other, _swap_other_for_another, _rebuild_same_size])
def test_dict_scan_matches_python_when_the_dict_changes(monkeypatch, mutate):
    # fonts._lookup's family scan walks index.items() as the Python loop does,
    # also when a key's comparison changes the dict underneath it.
    def make_index():
        index = {}

        class Family(str):
            def __eq__(self, other):
                mutate(index)
                return False

            __hash__ = str.__hash__

        index[(Family("first"), "regular")] = "/a.ttf#0"
        index[("other", "light")] = "/b.ttf#0"
        return index

    expected = _outcome(lambda: _scan_as_python(make_index(), "other", True))
    index = make_index()
    monkeypatch.setattr(fonts, "_index", lambda: index)
    assert _outcome(lambda: fonts._lookup("other", True, False)) == expected
