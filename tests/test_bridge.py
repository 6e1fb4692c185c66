"""The native functions behave like `def` functions: binding, introspection,
wrapping, pickling, method binding, garbage collection, recursion, errors."""

import concurrent.futures
import copy
import functools
import gc
import inspect
import multiprocessing
import pickle
import sys

import pytest
from pptx.enum.shapes import MSO_SHAPE_TYPE

import tessaly.extract as extract
import tessaly.opener as opener
from tessaly.extract import extract_text, slide_title
from tessaly.opener import open_presentation

PUBLIC = [open_presentation, extract_text, slide_title, extract._walk_text]


# Python twins with the same signatures: the native functions must fail exactly like them.
def twin_open_presentation(pptx_path, password=None): ...
def twin_extract_text(pptx_path, *, password=None): ...
def twin__walk_text(shapes, acc): ...


TWINS = {
    open_presentation: twin_open_presentation,
    extract_text: twin_extract_text,
    extract._walk_text: twin__walk_text,
}

BAD_CALLS = [
    ((), {}),
    ((1, 2, 3), {}),
    ((1, 2, 3, 4), {"password": 1}),
    ((1, 2), {"password": 3}),
    ((1,), {"pptx_path": 2}),
    ((), {"password": 1}),
    ((1,), {"passwrd": 1}),
    ((1,), {"zzzzzzzzzzzz": 1}),
    ((), {"shapes": 1}),
    ((1,), {"shapes": 1, "acc": 2}),
]


def outcome(fn, args, kwargs):
    try:
        fn(*args, **kwargs)
    except TypeError as e:
        return str(e)
    return None


@pytest.mark.parametrize("native", TWINS, ids=lambda f: f.__name__)
@pytest.mark.parametrize("args, kwargs", BAD_CALLS)
def test_binding_errors_match_def(native, args, kwargs):
    twin = TWINS[native]
    expected = outcome(twin, args, kwargs)
    if expected is None:
        pytest.skip("binds fine")
    assert outcome(native, args, kwargs) == expected.replace("twin_", "")


def test_keywords_must_be_strings():
    with pytest.raises(TypeError, match="keywords must be strings"):
        extract_text(1, **{1: 2})


@pytest.mark.parametrize("fn", PUBLIC, ids=lambda f: f.__name__)
def test_function_attributes(fn):
    module = sys.modules[fn.__module__]
    assert getattr(module, fn.__name__) is fn
    assert fn.__qualname__ == fn.__name__
    assert fn.__globals__ is vars(module)
    assert callable(fn) and not inspect.isclass(fn)
    assert repr(fn).startswith(f"<function {fn.__name__} at 0x")
    assert pickle.loads(pickle.dumps(fn)) is fn
    assert copy.deepcopy(fn) is fn
    assert gc.is_tracked(fn) and vars(module) in gc.get_referents(fn)


def test_attributes_are_writable_like_a_def(simple_deck, encrypted_deck, monkeypatch):
    fn = open_presentation
    monkeypatch.setattr(fn, "marker", "set", raising=False)
    assert fn.__dict__ == {"marker": "set"}
    monkeypatch.setattr(fn, "__doc__", "patched")
    assert fn.__doc__ == "patched"
    # New defaults take part in binding and in the signature.
    monkeypatch.setattr(fn, "__defaults__", ("s3cret",))
    assert str(inspect.signature(fn)) == "(pptx_path, password: 'str | None' = 's3cret') -> '_Prs'"
    assert len(fn(encrypted_deck).slides) == 2
    monkeypatch.setattr(extract_text, "__kwdefaults__", {"password": "s3cret"})
    assert len(extract_text(encrypted_deck)) == 2
    monkeypatch.setattr(extract_text, "__kwdefaults__", None)
    with pytest.raises(TypeError, match=r"missing 1 required keyword-only argument: 'password'"):
        extract_text(simple_deck)
    with pytest.raises(TypeError):
        fn.__name__ = 3
    with pytest.raises(TypeError):
        fn.__defaults__ = [1]


def test_functools_wrappers():
    cached = functools.cache(slide_title)
    assert cached.__wrapped__ is slide_title
    assert cached.__doc__ == slide_title.__doc__ and cached.__qualname__ == "slide_title"
    assert str(inspect.signature(cached)) == "(slide) -> 'str | None'"
    # slide_title on an object without a title placeholder or text shapes gives None, once.
    Slide = type("Slide", (), {"shapes": type("Shapes", (list,), {"title": None})()})
    slide = Slide()
    assert cached(slide) is None and cached(slide) is None
    assert cached.cache_info().hits == 1
    lru = functools.lru_cache(maxsize=2)(extract._walk_text)
    assert lru((), None) is None and lru((), None) is None
    assert lru.cache_info().hits == 1

    def wrapper(*a, **k):
        pass

    extract_text.extra = "copied"
    try:
        functools.update_wrapper(wrapper, extract_text)
    finally:
        del extract_text.extra
    assert wrapper.__wrapped__ is extract_text and wrapper.extra == "copied"
    assert wrapper.__annotations__ == {"password": "str | None", "return": "list[dict]"}
    assert str(inspect.signature(wrapper)) == str(inspect.signature(extract_text))


def test_binds_as_a_method():
    class Shapes(list):
        walk = extract._walk_text

    shapes = Shapes()
    acc = []
    assert shapes.walk(acc) is None and acc == []
    assert Shapes.walk is extract._walk_text
    assert str(inspect.signature(shapes.walk)) == "(acc: 'list[str]') -> 'None'"
    with pytest.raises(TypeError, match=r"^_walk_text\(\) missing 1 required positional argument: 'acc'$"):
        shapes.walk()


def _double_extract(paths):
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        return list(pool.map(extract_text, paths))


def test_functions_cross_process_boundaries(simple_deck):
    assert _double_extract([simple_deck, str(simple_deck)]) == [extract_text(simple_deck)] * 2


class FakeGroup:
    shape_type = MSO_SHAPE_TYPE.GROUP

    def __init__(self, inner):
        self.shapes = [inner]


class FakeText:
    shape_type = None
    has_text_frame = True

    def __init__(self, text):
        self.text_frame = type("Frame", (), {"text": text})()


def nest(depth, leaf):
    shape = leaf
    for _ in range(depth):
        shape = FakeGroup(shape)
    return [shape]


def test_deep_nesting_ends_in_recursion_error():
    acc = []
    extract._walk_text(nest(200, FakeText(" deep ")), acc)
    assert acc == ["deep"]
    with pytest.raises(RecursionError):
        extract._walk_text(nest(100_000, FakeText("x")), [])
    # The interpreter is still usable and the depth accounting is balanced.
    extract._walk_text(nest(200, FakeText("again")), acc)
    assert acc == ["deep", "again"]


def test_exceptions_pass_through_unchanged():
    error = LookupError("from below")

    class Broken:
        def __iter__(self):
            raise error

    with pytest.raises(LookupError) as info:
        extract._walk_text(Broken(), [])
    assert info.value is error
    assert info.value.__context__ is None


def test_missing_module_global_is_a_name_error(monkeypatch):
    monkeypatch.delattr(extract, "MSO_SHAPE_TYPE")
    with pytest.raises(NameError, match=r"^name 'MSO_SHAPE_TYPE' is not defined$") as info:
        extract._walk_text([FakeText("x")], [])
    assert info.value.name == "MSO_SHAPE_TYPE"


def test_builtins_back_module_globals(monkeypatch):
    # A module global shadows a builtin of the same name, as in Python code.
    opened = []
    monkeypatch.setattr(opener, "open", lambda *a: opened.append(a) or open(*a), raising=False)
    with pytest.raises(ValueError):
        open_presentation(__file__)
    assert opened == [(__file__, "rb")]


def test_repeated_calls_do_not_leak(simple_deck):
    def run(n):
        for _ in range(n):
            extract_text(simple_deck)
            with pytest.raises(TypeError):
                extract_text()

    def growth(calls):
        gc.collect()
        before = sys.getallocatedblocks()
        run(calls)
        gc.collect()
        return sys.getallocatedblocks() - before

    run(300)  # warm caches and allocator pools first
    # One leaked object per call would leave at least 600 blocks behind in
    # every window; a one-off step (a cache or table growing) shows in one only.
    assert min(growth(600), growth(600)) < 300


def test_more_def_attributes(monkeypatch):
    fn = extract._walk_text
    # update_wrapper can also make a native function the wrapper.
    monkeypatch.setattr(fn, "__type_params__", fn.__type_params__)
    functools.update_wrapper(fn, lambda shapes, acc: None, assigned=("__type_params__",), updated=())
    assert fn.__type_params__ == ()
    with pytest.raises(TypeError, match="__type_params__ must be set to a tuple"):
        fn.__type_params__ = None
    # An assigned signature wins, and a __wrapped__ is followed, as for a def.
    monkeypatch.setattr(fn, "__signature__", inspect.Signature(), raising=False)
    assert str(inspect.signature(fn)) == "()"
    monkeypatch.delattr(fn, "__signature__")

    def other(a, b=2): ...

    monkeypatch.setattr(fn, "__wrapped__", other, raising=False)
    assert str(inspect.signature(fn)) == "(a, b=2)"
    monkeypatch.delattr(fn, "__wrapped__")
    assert str(inspect.signature(fn)) == "(shapes, acc: 'list[str]') -> 'None'"
    # Deleted __doc__ and __module__ read as None.
    monkeypatch.delattr(fn, "__doc__")
    monkeypatch.delattr(fn, "__module__")
    assert fn.__doc__ is None and fn.__module__ is None


def test_signature_survives_attributes_changing_underneath():
    fn = extract.extract_text

    class Sly:
        def __hash__(self):
            return hash("pptx_path")

        def __eq__(self, other):
            fn.__kwdefaults__ = None  # rebinding while the signature is being built
            return False

    saved = fn.__annotations__, fn.__kwdefaults__
    try:
        fn.__annotations__ = {Sly(): 1}
        assert "password=None" in str(fn.__signature__)
    finally:
        fn.__annotations__, fn.__kwdefaults__ = saved


def test_raised_errors_chain_to_the_handled_exception(tmp_path, monkeypatch):
    locked = tmp_path / "ole.pptx"
    locked.write_bytes(bytes.fromhex("D0CF11E0") + b"\0" * 100)
    try:
        raise KeyError("outer")
    except KeyError as outer:
        with pytest.raises(ValueError) as info:
            open_presentation(locked)
        assert info.value.__context__ is outer
        monkeypatch.delattr(extract, "MSO_SHAPE_TYPE")
        with pytest.raises(NameError) as info:
            extract._walk_text([FakeText("x")], [])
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


# A script that nests fake groups `depth` deep and walks them in a fresh interpreter.
NESTED_WALK = (
    "import sys, threading, tessaly.extract as x\n"
    "from pptx.enum.shapes import MSO_SHAPE_TYPE as T\n"
    "class G:\n"
    "    shape_type = T.GROUP\n"
    "    def __init__(self, d): self.d = d\n"
    "    @property\n"
    "    def shapes(self): return [G(self.d - 1)] if self.d else []\n"
    "def run(depth):\n"
    "    try:\n"
    "        x._walk_text([G(depth)], []); print(depth, 'ok')\n"
    "    except RecursionError:\n"
    "        print(depth, 'RecursionError')\n"
)


def run_nested_walk(script):
    import subprocess

    out = subprocess.run([sys.executable, "-c", NESTED_WALK + script], capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr[-2000:]
    return out.stdout.splitlines()


def test_recursion_with_a_raised_limit_does_not_overflow_the_stack():
    # Native frames are larger than Python's: a high recursion limit must still
    # end in RecursionError, not a crash.
    assert run_nested_walk("sys.setrecursionlimit(1_000_000)\nrun(1_000_000)\n") == ["1000000 RecursionError"]


def test_small_thread_stacks_end_in_recursion_error():
    script = (
        "threading.stack_size(256 * 1024)\n"
        "for depth in (50, 900):\n"
        "    t = threading.Thread(target=run, args=(depth,)); t.start(); t.join()\n"
    )
    assert run_nested_walk(script) == ["50 ok", "900 RecursionError"]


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
