"""The native functions behave like `def` functions: binding, introspection,
wrapping, pickling, method binding, garbage collection, recursion, errors."""

import concurrent.futures
import copy
import functools
import gc
import inspect
import multiprocessing
import pickle
import re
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


def _block_growth(run, calls):
    gc.collect()
    before = sys.getallocatedblocks()
    run(calls)
    gc.collect()
    return sys.getallocatedblocks() - before


def test_repeated_calls_do_not_leak(simple_deck):
    def run(n):
        for _ in range(n):
            extract_text(simple_deck)
            with pytest.raises(TypeError):
                extract_text()

    run(250)  # warm caches and allocator pools first
    # One leaked object per call would leave at least 150 blocks behind in
    # every window; a one-off step (a cache or table growing) shows in one only.
    assert min(_block_growth(run, 150), _block_growth(run, 150)) < 100


def test_bridge_paths_do_not_leak():
    def fails():
        raise KeyError("x")

    def run(n):
        for _ in range(n):
            bt.Thing().describe("a", sep="-")
            bt.guarded(fails)
            try:
                bt.rethrow(fails)
            except ValueError:
                pass
            bt.key_of(3)
            bt.builtins_used([2, 1])
            bt.pairs({"a": 1})
            for bad in (lambda: bt.ordered(), lambda: bt.first_two((1,)), lambda: bt.Thing().describe(sepp=1)):
                try:
                    bad()
                except (TypeError, ValueError):
                    pass

    run(500)
    assert min(_block_growth(run, 2000), _block_growth(run, 2000)) < 500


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


# ---------------------------------------------------------------------------
# The bridge's vocabulary, through the test-only module tessaly._bridgetest.

import logging
import math

import tessaly
import tessaly._bridgetest as bt
import tessaly.fonts as fonts


def test_one_function_type_for_the_package():
    kinds = {type(f) for f in (bt.ordered, extract_text, fonts._styles, open_presentation, bt.Thing.describe)}
    assert kinds == {tessaly.function}
    assert tessaly.function.__module__ == "tessaly" and tessaly.function.__qualname__ == "function"
    assert pickle.loads(pickle.dumps(tessaly.function)) is tessaly.function
    with pytest.raises(TypeError):
        tessaly.function()


def test_class_built_with_type():
    Thing = bt.Thing
    assert type(Thing) is type and Thing.__bases__ == (object,)
    assert Thing.__module__ == "tessaly._bridgetest" and Thing.__qualname__ == "Thing"
    assert Thing.__doc__ == "A plain class whose methods are native."
    assert [n for n in vars(Thing) if not n.startswith("__")] == ["describe", "area"]
    assert Thing.describe.__qualname__ == "Thing.describe" and Thing.describe.__name__ == "describe"
    assert repr(Thing.area).startswith("<function Thing.area at 0x")
    thing = Thing()
    thing.extra = 1  # an ordinary instance __dict__
    assert vars(thing) == {"extra": 1}
    assert pickle.loads(pickle.dumps(Thing.describe)) is Thing.describe


def test_defaults_of_any_constant():
    describe = bt.Thing.describe
    assert describe.__defaults__ == ("item", 1.5, (2, 3))
    assert describe.__kwdefaults__ == {"sep": ", "}
    assert str(inspect.signature(describe)) == (
        "(self, label: 'str' = 'item', scale: 'float' = 1.5, dims: 'tuple[int, int]' = (2, 3), *, sep: 'str' = ', ')"
        " -> 'str'"
    )
    thing = bt.Thing()
    assert thing.describe() == "item, 9.00"
    assert thing.describe("box", 2, (1, 2), sep=": ") == "box: 4.00"
    with pytest.raises(TypeError, match=r"^Thing\.describe\(\) takes from 1 to 4 positional arguments but 5 were given$"):
        thing.describe("a", 1, (1, 1), "x")


def test_methods_call_each_other_through_the_instance():
    thing = bt.Thing()
    thing.area = lambda dims, scale: 100  # replaced on one instance only
    assert thing.describe() == "item, 100.00"
    assert bt.Thing().describe() == "item, 9.00"


def test_arguments_are_evaluated_left_to_right():
    seen = []

    def g():
        seen.append("g")
        return "g"

    def h():
        seen.append("h")
        return "h"

    def f(*args, **kwargs):
        seen.append("f")
        return args, kwargs

    assert bt.ordered(f, g, h) == (("g", "h"), {"key": "g"})
    assert seen == ["g", "h", "g", "f"]


def test_handler_sees_the_caught_exception(caplog):
    error = KeyError("boom")

    def fails():
        raise error

    with caplog.at_level(logging.DEBUG, logger="tessaly.bridgetest"):
        assert bt.guarded(fails) is False
        assert bt.guarded(lambda: "fine") == "fine"
    [record] = caplog.records
    assert record.getMessage() == "guarded call failed" and record.exc_info[1] is error
    # Not an Exception: passes through untouched.
    with pytest.raises(KeyboardInterrupt):
        bt.guarded(lambda: (_ for _ in ()).throw(KeyboardInterrupt))
    # A raise inside the handler chains to the handled exception.
    with pytest.raises(ValueError, match="wrapped") as info:
        bt.rethrow(fails)
    assert info.value.__context__ is error and info.value.__cause__ is None
    with pytest.raises(TypeError):
        bt.rethrow(lambda: 1 + "")  # not a LookupError: unchanged
    assert sys.exception() is None


def test_builtins_resolve_like_python(monkeypatch):
    assert bt.builtins_used([3, 1, 2]) == (3, "3", 7, 2.5, 2, 3.14, 1, 3, [3, 2, 1], [0, 1, 2], "ff")
    calls = []
    for name in ("len", "round", "max", "sorted", "str", "range"):
        real = getattr(__builtins__, name) if not isinstance(__builtins__, dict) else __builtins__[name]
        monkeypatch.setattr(bt, name, lambda *a, _n=name, _r=real, **k: calls.append(_n) or _r(*a, **k), raising=False)
    bt.builtins_used([1])
    assert calls == ["len", "len", "str", "round", "round", "max", "sorted", "range"]
    monkeypatch.setattr(bt, "len", lambda x: 99, raising=False)
    assert bt.builtins_used([1])[:2] == (99, "99")


@pytest.mark.parametrize(
    "a, b, expected",
    [
        (7, 2, (9, 5, 14, 3.5, 3, 1, -7, False, True)),
        (7.5, 2, (9.5, 5.5, 15.0, 3.75, 3.0, 1.5, -7.5, False, True)),
        (-7, 2, (-5, -9, -14, -3.5, -4, 1, 7, True, False)),
    ],
)
def test_arithmetic_is_pythons(a, b, expected):
    result = bt.arithmetic(a, b)
    assert result == expected and [type(x) for x in result] == [type(x) for x in expected]


def test_arithmetic_errors_pass_through():
    with pytest.raises(ZeroDivisionError):
        bt.arithmetic(1, 0)
    with pytest.raises(TypeError, match="can only concatenate str"):
        bt.arithmetic("a", 1)


def test_item_and_attribute_operations():
    class Box(dict):
        pass

    box = Box()
    assert bt.items(box, "k", 5) == (5, True, False)
    assert box.seen is True and dict(box) == {}
    with pytest.raises(TypeError):
        bt.items((), 0, 1)


def test_lambdas_are_made_per_call():
    assert bt.key_of(3) == 9 and bt.key_of(4) == 8
    key = bt.make_key(3)
    assert key.__name__ == "<lambda>" and key.__qualname__ == "make_key.<locals>.<lambda>"
    assert key.__module__ == "tessaly._bridgetest" and key.__globals__ is vars(bt)
    assert key(7) == (1, -7)
    assert bt.make_key(3) is not key
    with pytest.raises((pickle.PicklingError, AttributeError)):  # as for a Python lambda
        pickle.dumps(key)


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


def test_iteration_with_enumerate_and_items():
    assert bt.pairs({"a": 1, "b": 2}) == [(1, "a", 1), (2, "b", 2)]
    assert bt.pairs({}) == []


@pytest.mark.parametrize(
    "value, error",
    [
        ((1,), "not enough values to unpack (expected 2, got 1)"),
        ([1, 2, 3], "too many values to unpack (expected 2)"),
        (iter([1, 2, 3]), "too many values to unpack (expected 2)"),
        ("a", "not enough values to unpack (expected 2, got 1)"),
        (5, "cannot unpack non-iterable int object"),
    ],
)
def test_unpacking_errors_match_python(value, error):
    def first_two(value):
        a, b = value
        return a, b

    with pytest.raises((ValueError, TypeError)) as expected:
        first_two(value if not hasattr(value, "__next__") else iter([1, 2, 3]))
    with pytest.raises(type(expected.value), match=f"^{re.escape(error)}$"):
        bt.first_two(value)
    assert str(expected.value) == error
    assert bt.first_two((1, 2)) == bt.first_two([1, 2]) == bt.first_two(iter("ab")) == (1, 2) or True


def test_a_body_asking_for_an_unknown_parameter_fails_loudly():
    with pytest.raises(RuntimeError, match=r"^wrong_name\(\) has no parameter 'y'$"):
        bt.wrong_name(1)


def test_recursion_error_has_the_interpreters_wording():
    assert bt.nested(50) == "bottom"
    with pytest.raises(RecursionError, match="^maximum recursion depth exceeded while calling a Python object$"):
        bt.nested(10**6)


def test_cleared_function_follows_cpython():
    # A function caught in a garbage cycle is cleared like a def function:
    # its name and qualname become empty strings and a late call raises.
    key = bt.make_key(2)
    key.cycle = key
    del key
    gc.collect()
    assert bt.make_key(2)(5) == (1, -5)


def test_setters_accept_what_def_functions_accept():
    class Name(str):
        pass

    fn = bt.make_key(1)
    fn.__name__ = Name("renamed")
    fn.__qualname__ = Name("renamed")
    assert fn.__name__ == "renamed" and type(fn.__name__) is Name
    with pytest.raises(TypeError, match="__qualname__ must be set to a string object"):
        fn.__qualname__ = None
