import inspect
import io
import pathlib
import subprocess
import sys

import msoffcrypto
import pytest
from msoffcrypto.method.ecma376_agile import ECMA376Agile
from pptx.presentation import Presentation as PptxPresentation

import tessaly.opener as opener
from conftest import block_growth, fresh_namespace
from tessaly.opener import open_presentation

OLE_HEAD = bytes.fromhex("D0CF11E0A1B11AE1")


def test_namespace_and_introspection():
    names = fresh_namespace("tessaly.opener")
    # The specified names, then the limits every deck is held to before python-pptx reads it.
    assert names == ["io", "Presentation", "_Prs", "_OLE_MAGIC", "open_presentation",
                     "DeckTooLarge", "MAX_DECK_SIZE", "MAX_PART_SIZE", "MAX_RATIO"]
    assert opener._OLE_MAGIC == b"\xd0\xcf\x11\xe0"
    assert opener._Prs is PptxPresentation
    assert opener.__doc__ == (
        "Presentation opening with transparent decryption of password-protected\n"
        "decks (Office agile/standard encryption via msoffcrypto-tool)."
    )
    assert open_presentation.__doc__ == (
        "Open a .pptx, decrypting first when it is password-protected.\n\n"
        "    Raises ValueError with a clear message when a password is required or wrong.\n    "
    )
    assert open_presentation.__annotations__ == {"password": "str | None", "return": "_Prs"}
    assert open_presentation.__defaults__ == (None,)
    assert open_presentation.__kwdefaults__ is None
    assert str(inspect.signature(open_presentation)) == "(pptx_path, password: 'str | None' = None) -> '_Prs'"


@pytest.mark.parametrize("as_path", [False, True])
@pytest.mark.parametrize("password", [None, "ignored"])
def test_plain_deck_opens(simple_deck, as_path, password):
    prs = open_presentation(simple_deck if as_path else str(simple_deck), password)
    assert isinstance(prs, PptxPresentation)
    assert len(prs.slides) == 2


def test_plain_path_reaches_python_pptx_as_str(simple_deck, monkeypatch):
    seen = []
    monkeypatch.setattr(opener, "Presentation", lambda arg: seen.append(arg) or "deck")
    assert open_presentation(pathlib.Path(simple_deck)) == "deck"
    assert seen == [str(simple_deck)]


def test_plain_path_never_imports_msoffcrypto(simple_deck):
    code = (
        "import sys, tessaly.opener as o\n"
        f"o.open_presentation({str(simple_deck)!r}, 'pw')\n"
        "print('msoffcrypto' in sys.modules)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "False"


def test_encrypted_deck_with_right_password(encrypted_deck):
    prs = open_presentation(encrypted_deck, "s3cret")
    assert prs.slides[0].shapes.title.text == "Hello"


@pytest.mark.parametrize("password", [None, "", 0])
def test_encrypted_deck_without_password(encrypted_deck, password):
    with pytest.raises(ValueError) as info:
        open_presentation(encrypted_deck, password)
    assert str(info.value) == f"{encrypted_deck} is password-protected; pass password=... to open it"
    assert info.value.__cause__ is None
    assert info.value.__context__ is None


def test_encrypted_deck_with_wrong_password(encrypted_deck):
    with pytest.raises(ValueError) as info:
        open_presentation(str(encrypted_deck), "wrong")
    cause = info.value.__cause__
    assert isinstance(cause, msoffcrypto.exceptions.InvalidKeyError)
    assert str(info.value) == f"wrong password for {encrypted_deck}: {cause}"
    assert info.value.__context__ is cause


@pytest.fixture(scope="module")
def quick_locked_deck(simple_deck, tmp_path_factory):
    """`simple_deck` locked with a low key-derivation spin count, so that a wrong password fails fast."""
    plain = io.BytesIO(simple_deck.read_bytes())
    path = tmp_path_factory.mktemp("decks") / "quick.pptx"
    path.write_bytes(ECMA376Agile.encrypt("s3cret", plain, spin_count=1000))
    return path


def test_wrong_password_leaves_nothing_behind(quick_locked_deck):
    # Each try raises the decryption error and a ValueError chained to it through
    # the native call; neither, nor anything they hold, may outlive the call.
    def run(n):
        for _ in range(n):
            with pytest.raises(ValueError):
                open_presentation(quick_locked_deck, "wrong")

    run(100)
    # One leaked object per call leaves at least 200 blocks in every window;
    # a one-off step (a table growing) shows in one only.
    assert min(block_growth(run, 200), block_growth(run, 200)) < 100


def test_not_a_deck(tmp_path):
    cases = {"notes.pptx": b"just some text\n", "empty.pptx": b"", "short.pptx": b"PK"}
    for name, data in cases.items():
        path = tmp_path / name
        path.write_bytes(data)
        with pytest.raises(ValueError) as info:
            open_presentation(path)
        cause = info.value.__cause__
        assert cause is not None and info.value.__suppress_context__
        assert str(info.value) == f"{path} is not a valid .pptx file: {cause}"


def test_relative_path_stays_relative_in_message(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    pathlib.Path("rel.pptx").write_bytes(OLE_HEAD + b"\0" * 504)
    with pytest.raises(ValueError, match=r"^rel\.pptx is password-protected"):
        open_presentation("rel.pptx")
    with pytest.raises(ValueError, match=r"^sub/none\.pptx is not"):
        pathlib.Path("sub").mkdir()
        pathlib.Path("sub/none.pptx").write_text("x")
        open_presentation(pathlib.Path("sub/none.pptx"))


def test_missing_file_and_directory_are_os_errors(tmp_path):
    with pytest.raises(FileNotFoundError):
        open_presentation(tmp_path / "missing.pptx")
    with pytest.raises(IsADirectoryError):
        open_presentation(tmp_path)


def test_legacy_ole_file_counts_as_encrypted(tmp_path):
    legacy = tmp_path / "legacy.ppt.pptx"
    legacy.write_bytes(OLE_HEAD + b"\0" * 1024)
    with pytest.raises(ValueError, match="is password-protected"):
        open_presentation(legacy)
    # With a password, msoffcrypto-tool's own refusal passes through unwrapped.
    with open(legacy, "rb") as f:
        with pytest.raises(Exception) as expected:
            msoffcrypto.OfficeFile(f)
    with pytest.raises(type(expected.value)) as info:
        open_presentation(legacy, "pw")
    assert str(info.value) == str(expected.value)


def test_decrypted_garbage_passes_python_pptx_error_through(encrypted_deck, monkeypatch):
    class Refusal(Exception):
        pass

    def refuse(buf):
        raise Refusal(buf.read(2))

    monkeypatch.setattr(opener, "Presentation", refuse)
    with pytest.raises(Refusal) as info:
        open_presentation(encrypted_deck, "s3cret")
    assert info.value.args == (b"PK",)  # the buffer was rewound before python-pptx saw it


def test_base_exceptions_are_not_wrapped(simple_deck, monkeypatch):
    def interrupt(path):
        raise KeyboardInterrupt

    monkeypatch.setattr(opener, "Presentation", interrupt)
    with pytest.raises(KeyboardInterrupt):
        open_presentation(simple_deck)


def test_rebound_globals_take_effect(simple_deck, monkeypatch):
    monkeypatch.setattr(opener, "_OLE_MAGIC", b"PK\x03\x04")
    with pytest.raises(ValueError, match="is password-protected"):
        open_presentation(simple_deck)
    monkeypatch.delattr(opener, "Presentation")
    monkeypatch.setattr(opener, "_OLE_MAGIC", b"xxxx")
    # A missing global is a NameError inside the guarded call, hence wrapped.
    with pytest.raises(ValueError) as info:
        open_presentation(simple_deck)
    assert isinstance(info.value.__cause__, NameError)
    assert str(info.value.__cause__) == "name 'Presentation' is not defined"


def test_file_is_closed_when_decryption_fails(encrypted_deck, monkeypatch):
    import builtins

    opened = []
    real_open = builtins.open

    def recording_open(*args, **kwargs):
        f = real_open(*args, **kwargs)
        opened.append(f)
        return f

    monkeypatch.setattr(builtins, "open", recording_open)
    with pytest.raises(ValueError):
        open_presentation(encrypted_deck, "wrong")
    monkeypatch.undo()
    assert len(opened) == 2 and all(f.closed for f in opened)
    assert [f.mode for f in opened] == ["rb", "rb"]


class _FailingRead:
    def read(self, n):
        raise OSError("device gone")


class _Swallowing:
    def __enter__(self):
        return _FailingRead()

    def __exit__(self, *exc_info):
        return True


class _StaticEnter(_Swallowing):
    @staticmethod
    def __enter__():
        return _FailingRead()


class _NoExit:
    def __enter__(self):
        return self


@pytest.mark.parametrize(
    "manager, error, message",
    [
        # An __exit__ that swallows the read error leaves the head unbound.
        (_Swallowing, UnboundLocalError, "cannot access local variable 'magic' where it is not associated with a value"),
        (_StaticEnter, UnboundLocalError, "cannot access local variable 'magic'"),
        (_NoExit, TypeError, "'_NoExit' object does not support the context manager protocol (missed __exit__ method)"),
    ],
)
def test_open_is_used_as_a_with_statement(monkeypatch, manager, error, message):
    monkeypatch.setattr(opener, "open", lambda *args: manager(), raising=False)
    with pytest.raises(error) as info:
        open_presentation("deck.pptx")
    assert str(info.value).startswith(message)


def test_builtins_back_module_globals(monkeypatch):
    # A module global shadows a builtin of the same name, as in Python code.
    opened = []
    monkeypatch.setattr(opener, "open", lambda *a: opened.append(a) or open(*a), raising=False)
    with pytest.raises(ValueError):
        open_presentation(__file__)
    assert opened == [(__file__, "rb")]


def test_raised_errors_chain_to_the_handled_exception(tmp_path, monkeypatch):
    locked = tmp_path / "ole.pptx"
    locked.write_bytes(bytes.fromhex("D0CF11E0") + b"\0" * 100)
    try:
        raise KeyError("outer")
    except KeyError as outer:
        with pytest.raises(ValueError) as info:
            open_presentation(locked)
        assert info.value.__context__ is outer


def test_with_block_exit_sees_the_error(monkeypatch):
    seen = {}

    class Handle:
        def __enter__(self):
            return self

        def read(self, n):
            raise KeyError("read failed")

        def __exit__(self, *exc_info):
            seen["args"] = exc_info[:2]
            seen["handling"] = sys.exception()
            raise RuntimeError("exit failed")

    monkeypatch.setattr(opener, "open", lambda *a: Handle(), raising=False)
    with pytest.raises(RuntimeError) as info:
        open_presentation("any.pptx")
    read_error = info.value.__context__
    assert isinstance(read_error, KeyError)
    assert seen["args"] == (KeyError, read_error) and seen["handling"] is read_error
