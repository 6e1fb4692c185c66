// Native functions: each Python-visible function is declared by a table
// (parameters, defaults, string annotations, docstring) and a C++ body; the
// object built from it binds arguments exactly like a `def`.
#pragma once

#include "values.hpp"

#include <string>
#include <vector>

namespace bridge {

enum class Kind { PositionalOrKeyword, KeywordOnly };

// A default value: any constant a `def` line can hold.
struct Default {
    enum Tag { Required, None, False, True, Int, Float, Str, Tuple } tag = Required;
    long int_value = 0;
    double float_value = 0.0;
    const char* str_value = nullptr;
    std::vector<Default> items;  // for a tuple
};
inline Default tagged(Default::Tag tag) {
    Default d;
    d.tag = tag;
    return d;
}
inline const Default required = tagged(Default::Required);
inline const Default none = tagged(Default::None);
inline const Default false_ = tagged(Default::False);
inline const Default true_ = tagged(Default::True);
inline Default int_value(long value) {
    Default d = tagged(Default::Int);
    d.int_value = value;
    return d;
}
inline Default float_value(double value) {
    Default d = tagged(Default::Float);
    d.float_value = value;
    return d;
}
inline Default str_value(const char* value) {
    Default d = tagged(Default::Str);
    d.str_value = value;
    return d;
}
inline Default tuple_value(std::vector<Default> items) {
    Default d = tagged(Default::Tuple);
    d.items = std::move(items);
    return d;
}

struct Param {
    const char* name;
    Kind kind = Kind::PositionalOrKeyword;
    Default fallback = required;
    const char* annotation = nullptr;  // stored as a string, as in annotated source
};

inline Param arg(const char* name, const char* annotation = nullptr) {
    return Param{name, Kind::PositionalOrKeyword, required, annotation};
}
inline Param arg(const char* name, Default fallback, const char* annotation = nullptr) {
    return Param{name, Kind::PositionalOrKeyword, std::move(fallback), annotation};
}
inline Param kwonly(const char* name, const char* annotation = nullptr) {
    return Param{name, Kind::KeywordOnly, required, annotation};
}
inline Param kwonly(const char* name, Default fallback, const char* annotation = nullptr) {
    return Param{name, Kind::KeywordOnly, std::move(fallback), annotation};
}

inline constexpr std::size_t max_params = 12;

class Call;
using Body = py::object (*)(const Call&);

struct FunctionSpec {
    const char* name;
    std::vector<Param> params;  // positional-or-keyword first, then keyword-only
    const char* returns;        // return annotation or nullptr
    const char* doc;            // nullptr for no docstring
    Body body;
};

// A callee already looked up (Call::load), called with a braced argument
// list as `call` takes it, or with one argument.
class Loaded {
public:
    explicit Loaded(py::object callee) : callee_(std::move(callee)) {}
    py::object operator()(Args args = {}) const { return call(callee_, args); }
    py::object operator()(py::handle single) const { return call(callee_, {single}); }
    py::handle object() const { return callee_; }

private:
    py::object callee_;
};

// What a body sees: its bound arguments by parameter name, its module's
// globals looked up at call time, and the builtins as Python resolves them.
class Call {
public:
    Call(PyObject* function, py::object* args) : function_(function), args_(args) {}

    // The argument bound to the parameter `name` ("shapes"_n).  A name that is
    // not one of the function's parameters is a programming error; it raises
    // RuntimeError naming both, instead of reading another argument.
    py::handle operator[](py::handle name) const;

    // Global name lookup: module globals, then builtins, else NameError.
    py::object global(py::handle name) const;
    py::handle globals() const;
    py::handle function() const { return function_; }
    // Item i of the constants the function was made with (see make_function).
    py::handle constant(std::size_t i) const;
    // Item i of the values a local function or lambda captured (make_local).
    py::handle captured(std::size_t i) const;

    // A global name loaded to be called: `c.load("name"_n)({args})` is
    // `name(args)`.  Python loads the callee (LOAD_GLOBAL) before it evaluates
    // the arguments, and C++17 sequences a call's postfix expression before
    // its arguments, so the name is looked up first here too: an argument
    // that rebinds the global does not change which object is called.
    Loaded load(py::handle name) const { return Loaded(global(name)); }

    // Builtins, loaded the same way: `len(list(x))` is
    // `c.len()(c.list()(x))`.  A body that uses a builtin name resolves it as
    // Python code does, module globals first, so rebinding `tessaly.x.round`
    // is seen.  Python operators (+, [], in, f-strings) are not names and go
    // straight to the C API (values.hpp).
    Loaded len() const { return load("len"_n); }
    Loaded str() const { return load("str"_n); }
    Loaded int_() const { return load("int"_n); }
    Loaded float_() const { return load("float"_n); }
    Loaded list() const { return load("list"_n); }
    Loaded set() const { return load("set"_n); }
    Loaded round() const { return load("round"_n); }
    Loaded min() const { return load("min"_n); }
    Loaded max() const { return load("max"_n); }
    Loaded sorted() const { return load("sorted"_n); }
    Loaded range() const { return load("range"_n); }
    Loaded format() const { return load("format"_n); }
    Loaded enumerate() const { return load("enumerate"_n); }
    Loaded zip() const { return load("zip"_n); }
    Loaded open() const { return load("open"_n); }

private:
    PyObject* function_;
    py::object* args_;
};

// Build a function object for `definition` whose globals are `globals` and whose
// __module__ is `module_name`.  `constants`, a tuple or null, is what a code
// object's co_consts is to a def: immutable values made once at import that
// the body returns or uses by identity (Call::constant).  They belong to the
// function, so each module instance has its own and none outlives it.
// `qualname` defaults to the name ("_Chart.draw" for a method).
py::object make_function(const FunctionSpec& definition, py::handle globals, py::handle module_name,
                         py::handle constants = {}, py::handle qualname = {});

// A function defined inside the running one, made anew at each call, as a
// `lambda` or nested `def` is: qualname "<outer>.<locals>.<name>", the same
// globals, and `captured` as the values its body reads (Call::captured).
py::object make_local(const Call& outer, const FunctionSpec& definition, Args captured = {});

// The native function type, one for the whole package.
PyTypeObject* function_type();

}  // namespace bridge
