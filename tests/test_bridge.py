"""The bridge on its own, through the test-only module tessaly._bridgetest:
native functions behave like `def` functions (binding, introspection,
wrapping, pickling, method binding, garbage collection, recursion, errors),
and the helpers bodies are written in keep Python's semantics."""

import collections.abc
import concurrent.futures
import copy
import functools
import gc
import inspect
import logging
import multiprocessing
import pickle
import re
import subprocess
import sys
import types

import pytest

import tessaly
import tessaly._bridgetest as bt
import tessaly.extract as extract
import tessaly.fonts as fonts
from conftest import block_growth
from tessaly.extract import extract_text
from tessaly.opener import open_presentation


# Python twins with the same signatures: the native functions must fail exactly like them.
def twin_probe(a, b=2, *, c, d=4): ...
def twin_ordered(f, g, h): ...
def twin_describe(self, label="item", scale=1.5, dims=(2, 3), *, sep=", "): ...


TWINS = {bt.probe: twin_probe, bt.ordered: twin_ordered, bt.Thing.describe: twin_describe}

BAD_CALLS = [
    ((), {}),
    ((1,), {}),
    ((1, 2, 3), {}),
    ((1, 2, 3, 4, 5), {"c": 1}),
    ((1, 2), {"b": 3}),
    ((1,), {"a": 2, "c": 1}),
    ((), {"c": 1}),
    ((1,), {"cc": 1}),
    ((1,), {"zzzzzzzzzzzz": 1}),
    ((1,), {"labl": 1}),
    ((), {"f": 1, "g": 2}),
    ((1, 2, 3, 4), {"sep": 1, "c": 2}),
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
    assert outcome(native, args, kwargs) == expected.replace("twin_", "").replace("describe(", "Thing.describe(")


def test_binding_fills_defaults_like_def():
    assert bt.probe(1, c="x") == (1, 2, "x", 4)
    assert bt.probe(a=1, b=5, c="x", d=6) == (1, 5, "x", 6)
    with pytest.raises(TypeError, match="keywords must be strings"):
        bt.probe(1, **{1: 2})


PUBLIC = [bt.probe, bt.ordered, bt.nested, bt.Thing.describe, open_presentation, extract_text, fonts._styles]


@pytest.mark.parametrize("fn", PUBLIC, ids=lambda f: f.__qualname__)
def test_function_attributes(fn):
    module = sys.modules[fn.__module__]
    owner = module
    for part in fn.__qualname__.split(".")[:-1]:
        owner = getattr(owner, part)
    assert getattr(owner, fn.__name__) is fn
    assert fn.__globals__ is vars(module)
    assert callable(fn) and not inspect.isclass(fn)
    assert repr(fn).startswith(f"<function {fn.__qualname__} at 0x")
    assert pickle.loads(pickle.dumps(fn)) is fn
    assert copy.deepcopy(fn) is fn
    assert gc.is_tracked(fn) and vars(module) in gc.get_referents(fn)


def test_attributes_are_writable_like_a_def(monkeypatch):
    fn = bt.probe
    assert fn.__doc__ == "Returns its arguments."
    assert fn.__annotations__ == {"b": "int", "c": "str", "return": "tuple"}
    monkeypatch.setattr(fn, "marker", "set", raising=False)
    assert fn.__dict__ == {"marker": "set"}
    monkeypatch.setattr(fn, "__doc__", "patched")
    assert fn.__doc__ == "patched"
    # New defaults take part in binding and in the signature.
    monkeypatch.setattr(fn, "__defaults__", (7,))
    monkeypatch.setattr(fn, "__kwdefaults__", {"c": "k", "d": 8})
    assert str(inspect.signature(fn)) == "(a, b: 'int' = 7, *, c: 'str' = 'k', d=8) -> 'tuple'"
    assert fn(1) == (1, 7, "k", 8)
    monkeypatch.setattr(fn, "__kwdefaults__", None)
    with pytest.raises(TypeError, match=r"^probe\(\) missing 2 required keyword-only arguments: 'c' and 'd'$"):
        fn(1)
    with pytest.raises(TypeError):
        fn.__name__ = 3
    with pytest.raises(TypeError):
        fn.__defaults__ = [1]


def test_functools_wrappers():
    cached = functools.cache(bt.arithmetic)
    assert cached.__wrapped__ is bt.arithmetic and cached.__qualname__ == "arithmetic"
    assert cached(7, 2) == cached(7, 2) and cached.cache_info().hits == 1
    lru = functools.lru_cache(maxsize=2)(bt.probe)
    assert str(inspect.signature(lru)) == "(a, b: 'int' = 2, *, c: 'str', d=4) -> 'tuple'"
    assert lru(1, c="x") == lru(1, c="x") and lru.cache_info().hits == 1

    def wrapper(*a, **k):
        pass

    bt.probe.extra = "copied"
    try:
        functools.update_wrapper(wrapper, bt.probe)
    finally:
        del bt.probe.extra
    assert wrapper.__wrapped__ is bt.probe and wrapper.extra == "copied"
    assert wrapper.__annotations__ == bt.probe.__annotations__
    assert str(inspect.signature(wrapper)) == str(inspect.signature(bt.probe))


def test_binds_as_a_method():
    class Holder:
        run = bt.probe

    holder = Holder()
    assert holder.run(c="x") == (holder, 2, "x", 4)
    assert Holder.run is bt.probe
    assert str(inspect.signature(holder.run)) == "(b: 'int' = 2, *, c: 'str', d=4) -> 'tuple'"
    with pytest.raises(TypeError, match=r"^probe\(\) missing 1 required keyword-only argument: 'c'$"):
        holder.run()


def _double_remote(pairs):
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        return list(pool.map(bt.arithmetic, *zip(*pairs)))


def test_functions_cross_process_boundaries():
    assert _double_remote([(7, 2), (1.5, 3)]) == [bt.arithmetic(7, 2), bt.arithmetic(1.5, 3)]


def test_exceptions_pass_through_unchanged():
    error = LookupError("from below")

    class Broken:
        def __iter__(self):
            raise error

    with pytest.raises(LookupError) as info:
        bt.first_two(Broken())
    assert info.value is error
    assert info.value.__context__ is None


def test_missing_module_global_is_a_name_error(monkeypatch):
    nested = bt.nested
    monkeypatch.delattr(bt, "nested")
    with pytest.raises(NameError, match=r"^name 'nested' is not defined$") as info:
        nested(1)
    assert info.value.name == "nested"


def test_raised_errors_chain_to_the_handled_exception(monkeypatch):
    nested = bt.nested
    monkeypatch.delattr(bt, "nested")
    try:
        raise KeyError("outer")
    except KeyError as outer:
        with pytest.raises(NameError) as info:
            nested(1)
        assert info.value.__context__ is outer


def test_with_statement_semantics():
    seen = {}

    class Handle:
        def __init__(self, fail=None, swallow=False):
            self.fail, self.swallow = fail, swallow

        def __enter__(self):
            seen["entered"] = True
            return self

        def read(self):
            if self.fail:
                raise self.fail
            return "data"

        def __exit__(self, *exc_info):
            seen["args"] = exc_info[:2]
            seen["handling"] = sys.exception()
            return self.swallow

    assert bt.read_with(Handle()) == "data" and seen["args"] == (None, None)
    error = KeyError("read failed")
    with pytest.raises(KeyError) as info:
        bt.read_with(Handle(error))
    assert info.value is error and seen["args"] == (KeyError, error) and seen["handling"] is error
    assert bt.read_with(Handle(error, swallow=True)) is None
    with pytest.raises(TypeError, match="does not support the context manager protocol"):
        bt.read_with(object())
    # Special methods are looked up on the type, as the with statement does.
    instance = Handle()
    instance.__exit__ = None
    assert bt.read_with(instance) == "data"


def test_from_import_goes_through_builtins_import(monkeypatch):
    import builtins

    imported = []
    real_import = builtins.__import__

    def recording_import(name, globals=None, locals=None, fromlist=(), level=0):
        imported.append((name, fromlist, level, globals is vars(bt)))
        return real_import(name, globals, locals, fromlist, level)

    import os.path

    monkeypatch.setattr(builtins, "__import__", recording_import)
    assert bt.import_name("os.path", "join") is os.path.join
    assert imported == [("os.path", ("join",), 0, True)]
    monkeypatch.undo()
    with pytest.raises(ImportError, match=r"^cannot import name 'nope' from 'os' \(") as info:
        bt.import_name("os", "nope")
    assert info.value.name == "os" and info.value.name_from == "nope"


def test_deep_recursion_ends_in_recursion_error():
    assert bt.nested(200) == "bottom"
    with pytest.raises(RecursionError, match="^maximum recursion depth exceeded while calling a Python object$"):
        bt.nested(10**6)
    # The interpreter is still usable and the depth accounting is balanced.
    assert bt.nested(200) == "bottom"


NESTED = (
    "import sys, threading, tessaly._bridgetest as bt\n"
    "def run(depth):\n"
    "    try:\n"
    "        bt.nested(depth); print(depth, 'ok')\n"
    "    except RecursionError:\n"
    "        print(depth, 'RecursionError')\n"
)


def run_nested(script):
    out = subprocess.run([sys.executable, "-c", NESTED + script], capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr[-2000:]
    return out.stdout.splitlines()


def test_recursion_with_a_raised_limit_does_not_overflow_the_stack():
    # Native frames are larger than Python's: a high recursion limit must still
    # end in RecursionError, not a crash.
    assert run_nested("sys.setrecursionlimit(1_000_000)\nrun(1_000_000)\n") == ["1000000 RecursionError"]


def test_small_thread_stacks_end_in_recursion_error():
    script = (
        "threading.stack_size(256 * 1024)\n"
        "for depth in (50, 2000):\n"
        "    t = threading.Thread(target=run, args=(depth,)); t.start(); t.join()\n"
    )
    assert run_nested(script) == ["50 ok", "2000 RecursionError"]


def test_more_def_attributes(monkeypatch):
    fn = bt.ordered
    # update_wrapper can also make a native function the wrapper.
    monkeypatch.setattr(fn, "__type_params__", fn.__type_params__)
    functools.update_wrapper(fn, lambda f, g, h: None, assigned=("__type_params__",), updated=())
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
    assert str(inspect.signature(fn)) == "(f, g, h)"
    # Deleted __doc__ and __module__ read as None.
    monkeypatch.delattr(fn, "__doc__")
    monkeypatch.delattr(fn, "__module__")
    assert fn.__doc__ is None and fn.__module__ is None


def test_signature_survives_attributes_changing_underneath():
    fn = bt.probe

    class Sly:
        def __hash__(self):
            return hash("a")

        def __eq__(self, other):
            fn.__kwdefaults__ = None  # rebinding while the signature is being built
            return False

    saved = fn.__annotations__, fn.__kwdefaults__
    try:
        fn.__annotations__ = {Sly(): 1}
        assert "d=4" in str(fn.__signature__)
    finally:
        fn.__annotations__, fn.__kwdefaults__ = saved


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
    assert min(block_growth(run, 2000), block_growth(run, 2000)) < 500


def test_one_function_type_for_the_package():
    kinds = {type(f) for f in (bt.ordered, extract_text, fonts._styles, open_presentation, bt.Thing.describe)}
    kinds.add(type(extract._walk_text))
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


def test_a_called_name_is_loaded_before_its_arguments(monkeypatch):
    # Each argument rebinds the name being called; Python has loaded it already.
    def loaded_first(x):
        return len(x.swap()), step(x.swap())  # noqa: F821 (step lives in the twin's globals)

    class Swapper:
        def __init__(self, namespace):
            self.namespace, self.swaps = namespace, 0

        def swap(self):
            self.swaps += 1
            n = self.swaps
            self.namespace["len"] = lambda v: f"len {n}"
            self.namespace["step"] = lambda v: f"step {n}"
            return [1, 2, 3]

    twin_globals = {"step": lambda v: "step 0"}
    twin = types.FunctionType(loaded_first.__code__, twin_globals)
    expected = twin(Swapper(twin_globals))
    assert expected == (3, "step 1")

    monkeypatch.setattr(bt, "step", lambda v: "step 0", raising=False)
    monkeypatch.setattr(bt, "len", len, raising=False)  # restored (deleted) afterwards
    monkeypatch.delattr(bt, "len")
    assert bt.loaded_first(Swapper(vars(bt))) == expected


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


@pytest.mark.parametrize(
    "seq, a, b",
    [([1, 2, 3], 2, 3), ("abc", 2.0, 0.5), ((), -2, -1), (None, 0, 0)],
)
def test_slices_powers_and_none(seq, a, b):
    def pieces(seq, a, b):
        try:
            return seq[1:], seq[:2], a ** b, seq is None
        except TypeError as e:
            return type(e), str(e)

    def native(seq, a, b):
        try:
            return bt.pieces(seq, a, b)
        except TypeError as e:
            return type(e), str(e)

    assert native(seq, a, b) == pieces(seq, a, b)


def test_several_names_from_one_import(monkeypatch):
    import builtins
    import os.path

    imported = []
    real_import = builtins.__import__
    monkeypatch.setattr(
        builtins, "__import__", lambda name, *rest: imported.append((name, rest[2])) or real_import(name, *rest)
    )
    assert bt.import_two("os.path", "join", "split") == (os.path.join, os.path.split)
    assert imported == [("os.path", ("join", "split"))]


def test_lambdas_are_made_per_call():
    assert bt.key_of(3) == 9 and bt.key_of(4) == 8
    key = bt.make_key(3)
    assert key.__name__ == "<lambda>" and key.__qualname__ == "make_key.<locals>.<lambda>"
    assert key.__module__ == "tessaly._bridgetest" and key.__globals__ is vars(bt)
    assert key(7) == (1, -7)
    assert bt.make_key(3) is not key
    with pytest.raises((pickle.PicklingError, AttributeError)):  # as for a Python lambda
        pickle.dumps(key)


def test_iteration_with_enumerate_and_items():
    assert bt.pairs({"a": 1, "b": 2}) == [(1, "a", 1), (2, "b", 2)]
    assert bt.pairs({}) == []


@pytest.mark.parametrize(
    "make, error",
    [
        (lambda: (1,), "not enough values to unpack (expected 2, got 1)"),
        (lambda: [1, 2, 3], "too many values to unpack (expected 2)"),
        (lambda: iter([1, 2, 3]), "too many values to unpack (expected 2)"),
        (lambda: iter([1]), "not enough values to unpack (expected 2, got 1)"),
        (lambda: "a", "not enough values to unpack (expected 2, got 1)"),
        (lambda: 5, "cannot unpack non-iterable int object"),
    ],
)
def test_unpacking_errors_match_python(make, error):
    def first_two(value):
        a, b = value
        return a, b

    with pytest.raises((ValueError, TypeError)) as expected:
        first_two(make())
    assert str(expected.value) == error
    with pytest.raises(type(expected.value), match=f"^{re.escape(error)}$"):
        bt.first_two(make())


@pytest.mark.parametrize("value", [(1, 2), [1, 2], iter("ab"), "ab", {"k": 1, "j": 2}])
def test_unpacking_reads_any_iterable(value):
    def first_two(value):
        a, b = value
        return a, b

    expected = first_two(value if not hasattr(value, "__next__") else iter("ab"))
    assert bt.first_two(value) == expected


def test_a_body_asking_for_an_unknown_parameter_fails_loudly():
    with pytest.raises(RuntimeError, match=r"^wrong_name\(\) has no parameter 'y'$"):
        bt.wrong_name(1)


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


class Text(str):
    pass


@pytest.mark.parametrize("value, cls", [
    ("ab", str),
    (Text("ab"), str),
    ((1, 1, 2), (list, tuple)),
    (range(2), collections.abc.Sequence),  # an ABC: its __instancecheck__ decides
    (frozenset({3}), int),
])
def test_type_set_and_isinstance_are_pythons(value, cls):
    assert bt.kinds(value, cls) == (type(value), set(value), {value, "x"}, isinstance(value, cls))
    assert type(bt.kinds(value, cls)[0]) is type


def test_kinds_errors_are_pythons():
    with pytest.raises(TypeError, match="'int' object is not iterable"):
        bt.kinds(1, int)
    with pytest.raises(TypeError, match="unhashable type: 'list'"):
        bt.kinds([[1]], list)
    with pytest.raises(TypeError, match="isinstance\\(\\) arg 2 must be a type"):
        bt.kinds("ab", 1)


@pytest.mark.parametrize("text, data", [
    ("", b""),
    ("plain", b"plain"),
    ("caf\u00e9 \u2603 \U0001f600 \x00 end", "caf\u00e9 \u2603 \U0001f600 \x00 end".encode()),
    (Text("sub"), b"\xc3\xa9"),
])
def test_utf8_text_and_bytes_round_trip(text, data):
    got = bt.texts(text, data)
    assert got == (str(text), data, data.decode()) and type(got[0]) is str and type(got[1]) is bytes


@pytest.mark.parametrize("text, data, error, message", [
    (1, b"", TypeError, "text must be str, not int"),
    (b"x", b"", TypeError, "text must be str, not bytes"),
    ("x", "x", TypeError, "data must be bytes, not str"),
    ("x", bytearray(b"x"), TypeError, "data must be bytes, not bytearray"),
    ("\ud800", b"", UnicodeEncodeError, "surrogates not allowed"),
    ("x", b"\xff", UnicodeDecodeError, "invalid start byte"),
])
def test_utf8_bad_input_raises_as_python_does(text, data, error, message):
    with pytest.raises(error, match=message):
        bt.texts(text, data)


def test_unbound_local_is_the_interpreters():
    def twin(manager):
        with manager as f:
            value = f.read()
        return value

    class Swallowing:
        def __enter__(self):
            return self

        def read(self):
            raise OSError("read failed")

        def __exit__(self, *exc_info):
            return True

    def caught(fn):
        try:
            fn(Swallowing())
        except UnboundLocalError as e:
            return str(e), e.name, e.__context__, e.__cause__
        raise AssertionError("no error")

    assert caught(bt.unbound) == caught(twin)
    assert caught(bt.unbound)[0] == "cannot access local variable 'value' where it is not associated with a value"


def test_module_made_by_the_entry_point_macro():
    assert bt.__name__ == "tessaly._bridgetest" and bt.__doc__ == "Exercises the bridge (test-only module)."
    assert bt.__spec__.name == "tessaly._bridgetest"


@pytest.mark.parametrize("text", ["", "12 !", "12a", "\u00df", "\u0661\u0662", "\u01c5", Text("1b"), ["1", "b"],
                                  ("1", "2")])
def test_any_alpha_is_the_generator_expression(text):
    assert bt.lettered(text) is any(ch.isalpha() for ch in text)


def test_any_alpha_with_any_rebound_is_lazy(monkeypatch):
    seen = []

    def first_true(items):
        for item in items:
            seen.append(item)
            if item:
                return True
        return False

    monkeypatch.setattr(bt, "any", first_true, raising=False)
    assert bt.lettered("1a2") is True and seen == [False, True]
