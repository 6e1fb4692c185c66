// tessaly._bridgetest: a module that exercises the bridge on its own, for the
// test suite (built only with -DTESSALY_TEST_MODULES=ON, never shipped).
// Each function mirrors a few lines of Python, given in its comment.
#include "bridge.hpp"

using namespace bridge;

namespace {

// def describe(self, label="item", scale=1.5, dims=(2, 3), *, sep=", "):
//     return f"{label}{sep}{self.area(dims, scale):.2f}"
py::object describe(const Call& c) {
    py::object area = call_method(c["self"_n], "area"_n, {c["dims"_n], c["scale"_n]});
    return fstring({field(c["label"_n]), field(c["sep"_n]), field(area, ".2f"_n)});
}

// def area(self, dims, scale):
//     w, h = dims
//     return w * h * scale
py::object area(const Call& c) {
    auto [w, h] = unpack<2>(c["dims"_n]);
    return mul(mul(w, h), c["scale"_n]);
}

// def ordered(f, g, h): return f(g(), h(), key=g())
py::object ordered(const Call& c) {
    py::handle f = c["f"_n], g = c["g"_n], h = c["h"_n];
    return call(f, {call(g), call(h), {"key"_n, call(g)}});
}

// def guarded(fn):
//     try:
//         return fn()
//     except Exception:
//         log.debug("guarded call failed", exc_info=True)
//         return False
py::object guarded_call(const Call& c) {
    return try_except([&] { return call(c["fn"_n]); }, PyExc_Exception, [&](py::handle) -> py::object {
        call_method(c.global("log"_n), "debug"_n, {"guarded call failed"_n, {"exc_info"_n, Py_True}});
        return py::bool_(false);
    });
}

// def rethrow(fn):
//     try:
//         return fn()
//     except LookupError:
//         raise ValueError("wrapped")
py::object rethrow(const Call& c) {
    return try_except([&] { return call(c["fn"_n]); }, PyExc_LookupError,
                      [&](py::handle) -> py::object { raise(PyExc_ValueError, "wrapped"_n); });
}

// def builtins_used(x):
//     return (len(x), str(len(x)), int("7"), float("2.5"), round(2.5), round(3.14159, 2),
//             max(1, 0), min(3, 4), sorted(x, reverse=True), list(range(3)), format(255, "x"))
py::object builtins_used(const Call& c) {
    py::handle x = c["x"_n];
    return tuple({c.len()(x), c.str()(c.len()(x)), c.int_()("7"_n), c.float_()("2.5"_n), c.round()({real(2.5)}),
                  c.round()({real(3.14159), integer(2)}), c.max()({integer(1), integer(0)}),
                  c.min()({integer(3), integer(4)}), c.sorted()({x, {"reverse"_n, Py_True}}),
                  c.list()(c.range()({integer(3)})), c.format()({integer(255), "x"_n})});
}

// def loaded_first(x): return len(x.swap()), step(x.swap())
py::object loaded_first(const Call& c) {
    py::handle x = c["x"_n];
    return tuple({c.len()(call_method(x, "swap"_n)), c.load("step"_n)(call_method(x, "swap"_n))});
}

// def arithmetic(a, b): return (a + b, a - b, a * b, a / b, a // b, a % b, -a, a < b, a >= b)
py::object arithmetic(const Call& c) {
    py::handle a = c["a"_n], b = c["b"_n];
    return tuple({add(a, b), sub(a, b), mul(a, b), truediv(a, b), floordiv(a, b), mod(a, b), neg(a),
                  py::bool_(lt(a, b)), py::bool_(ge(a, b))});
}

// def items(obj, key, value):
//     obj[key] = value
//     found = key in obj
//     got = obj[key]
//     del obj[key]
//     obj.seen = found
//     return got, found, key in obj
py::object items(const Call& c) {
    py::handle obj = c["obj"_n], key = c["key"_n];
    set_item(obj, key, c["value"_n]);
    const bool found = contains(obj, key);
    py::object got = item(obj, key);
    del_item(obj, key);
    set_attr(obj, "seen"_n, py::bool_(found));
    return tuple({got, py::bool_(found), py::bool_(contains(obj, key))});
}

// def key_of(n): return min(range(10), key=lambda v: (v % n, -v))
py::object lambda_body(const Call& c) {
    py::handle v = c["v"_n];
    return tuple({mod(v, c.captured(0)), neg(v)});
}

const FunctionSpec lambda_spec{.name = "<lambda>", .params = {arg("v")}, .returns = nullptr, .doc = nullptr,
                               .body = lambda_body};

py::object key_of(const Call& c) {
    py::object key = make_local(c, lambda_spec, {c["n"_n]});
    return c.min()({c.range()({integer(10)}), {"key"_n, key}});
}

// def make_key(n): return lambda v: (v % n, -v)
py::object make_key(const Call& c) { return make_local(c, lambda_spec, {c["n"_n]}); }

// def pairs(mapping):
//     out = []
//     for i, (k, v) in enumerate(mapping.items(), start=1):
//         out.append((i, k, v))
//     return out
py::object pairs(const Call& c) {
    py::list out;
    for (py::object& pair : each(c.enumerate()({call_method(c["mapping"_n], "items"_n), {"start"_n, integer(1)}}))) {
        auto [i, kv] = unpack<2>(pair);
        auto [k, v] = unpack<2>(kv);
        out.append(tuple({i, k, v}));
    }
    return out;
}

// def first_two(value):
//     a, b = value
//     return a, b
py::object first_two(const Call& c) {
    auto [a, b] = unpack<2>(c["value"_n]);
    return tuple({a, b});
}

// def nested(depth): return nested(depth - 1) if depth else "bottom"
py::object nested(const Call& c) {
    py::handle depth = c["depth"_n];
    if (!truthy(depth)) return str_from("bottom");
    return c.load("nested"_n)({sub(depth, integer(1))});
}

// def probe(a, b=2, *, c, d=4): return a, b, c, d
py::object probe(const Call& c) { return tuple({c["a"_n], c["b"_n], c["c"_n], c["d"_n]}); }

// def read_with(manager):
//     with manager as f:
//         return f.read()
py::object read_with(const Call& c) {
    // A suppressed error leaves the block; the function then returns None.
    return with_context(c["manager"_n], [](py::handle f) { return call_method(f, "read"_n); }).value_or(py::none());
}

// def import_name(module, name):
//     from <module> import <name>   (the names given at run time)
//     return <name>
py::object import_name(const Call& c) { return import_from(c["module"_n], c["name"_n], c.globals()); }

// def pieces(seq, a, b): return seq[1:], seq[:2], a ** b, seq is None
py::object pieces(const Call& c) {
    py::handle seq = c["seq"_n];
    return tuple({slice(seq, integer(1), Py_None), slice(seq, Py_None, integer(2)), power(c["a"_n], c["b"_n]),
                  py::bool_(is_none(seq))});
}

// def import_two(module, first, second):
//     from <module> import <first>, <second>
//     return <first>, <second>
py::object import_two(const Call& c) {
    auto values = import_from(c["module"_n], {c["first"_n], c["second"_n]}, c.globals());
    return tuple({values[0], values[1]});
}

// def kinds(value, cls): return type(value), set(value), {value, "x"}, isinstance(value, cls)
py::object kinds(const Call& c) {
    py::handle value = c["value"_n];
    return tuple({type_of(value), set_of(value), set_of({value, "x"_n}), py::bool_(is_instance(value, c["cls"_n]))});
}

// def texts(text, data): return text.encode().decode(), data, data.decode()
// with text's UTF-8 read twice (as a view and as a copy), which must agree.
py::object texts(const Call& c) {
    const std::string copy = utf8_string(c["text"_n], "text");
    if (utf8_view(c["text"_n], "text") != copy) raise(PyExc_AssertionError, "view and copy differ"_n);
    const std::string_view data = bytes_view(c["data"_n], "data");
    return tuple({str_from(copy), bytes_from(data), str_from(data)});
}

// def unbound(manager):
//     with manager as f:
//         value = f.read()
//     return value
py::object unbound(const Call& c) {
    std::optional<py::object> value = with_context(c["manager"_n], [](py::handle f) { return call_method(f, "read"_n); });
    if (!value) raise_unbound_local("value"_n);
    return *value;
}

// def lettered(text): return any(ch.isalpha() for ch in text)
py::object lettered(const Call& c) { return py::bool_(any_alpha(c.global("any"_n), c["text"_n])); }

// def wrong_name(x): the body asks for a parameter it does not have.
py::object wrong_name(const Call& c) { return borrow(c["y"_n]); }

const std::vector<FunctionSpec> thing_methods = {
    {.name = "describe",
     .params = {arg("self"), arg("label", str_value("item"), "str"), arg("scale", float_value(1.5), "float"),
                arg("dims", tuple_value({int_value(2), int_value(3)}), "tuple[int, int]"),
                kwonly("sep", str_value(", "), "str")},
     .returns = "str",
     .doc = "Label and area, formatted.",
     .body = describe},
    {.name = "area", .params = {arg("self"), arg("dims"), arg("scale")}, .returns = nullptr, .doc = nullptr,
     .body = area},
};

void fill(ModuleBuilder& m) {
    m.import("logging");
    m.set("log", call(attr(m.get("logging"), "getLogger"_n), {"tessaly.bridgetest"_n}));
    m.cls("Thing", thing_methods, "A plain class whose methods are native.");
    const FunctionSpec functions[] = {
        {.name = "ordered", .params = {arg("f"), arg("g"), arg("h")}, .returns = nullptr, .doc = nullptr, .body = ordered},
        {.name = "guarded", .params = {arg("fn")}, .returns = "bool", .doc = nullptr, .body = guarded_call},
        {.name = "rethrow", .params = {arg("fn")}, .returns = nullptr, .doc = nullptr, .body = rethrow},
        {.name = "builtins_used", .params = {arg("x")}, .returns = nullptr, .doc = nullptr, .body = builtins_used},
        {.name = "loaded_first", .params = {arg("x")}, .returns = nullptr, .doc = nullptr, .body = loaded_first},
        {.name = "arithmetic", .params = {arg("a"), arg("b")}, .returns = nullptr, .doc = nullptr, .body = arithmetic},
        {.name = "items", .params = {arg("obj"), arg("key"), arg("value")}, .returns = nullptr, .doc = nullptr,
         .body = items},
        {.name = "key_of", .params = {arg("n")}, .returns = nullptr, .doc = nullptr, .body = key_of},
        {.name = "make_key", .params = {arg("n")}, .returns = nullptr, .doc = nullptr, .body = make_key},
        {.name = "pairs", .params = {arg("mapping")}, .returns = nullptr, .doc = nullptr, .body = pairs},
        {.name = "first_two", .params = {arg("value")}, .returns = nullptr, .doc = nullptr, .body = first_two},
        {.name = "nested", .params = {arg("depth")}, .returns = nullptr, .doc = nullptr, .body = nested},
        {.name = "probe",
         .params = {arg("a"), arg("b", int_value(2), "int"), kwonly("c", "str"), kwonly("d", int_value(4))},
         .returns = "tuple",
         .doc = "Returns its arguments.",
         .body = probe},
        {.name = "read_with", .params = {arg("manager")}, .returns = nullptr, .doc = nullptr, .body = read_with},
        {.name = "import_name", .params = {arg("module"), arg("name")}, .returns = nullptr, .doc = nullptr,
         .body = import_name},
        {.name = "pieces", .params = {arg("seq"), arg("a"), arg("b")}, .returns = nullptr, .doc = nullptr,
         .body = pieces},
        {.name = "import_two", .params = {arg("module"), arg("first"), arg("second")}, .returns = nullptr,
         .doc = nullptr, .body = import_two},
        {.name = "kinds", .params = {arg("value"), arg("cls")}, .returns = nullptr, .doc = nullptr, .body = kinds},
        {.name = "texts", .params = {arg("text"), arg("data")}, .returns = nullptr, .doc = nullptr, .body = texts},
        {.name = "unbound", .params = {arg("manager")}, .returns = nullptr, .doc = nullptr, .body = unbound},
        {.name = "lettered", .params = {arg("text")}, .returns = nullptr, .doc = nullptr, .body = lettered},
        {.name = "wrong_name", .params = {arg("x")}, .returns = nullptr, .doc = nullptr, .body = wrong_name},
    };
    // Specs built in a loop and dropped afterwards: functions keep only what they need.
    for (const FunctionSpec& definition : functions) m.def(definition);
}

}  // namespace

TESSALY_MODULE(_bridgetest, "Exercises the bridge (test-only module).", fill)
