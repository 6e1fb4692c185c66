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

    run(300)  # warm caches and allocator pools first
    gc.collect()
    before = sys.getallocatedblocks()
    run(600)
    gc.collect()
    # One leaked object per call would leave at least 600 blocks behind.
    assert sys.getallocatedblocks() - before < 300
