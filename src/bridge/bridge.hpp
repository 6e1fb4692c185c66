// The layer every tessaly extension module shares: a Python-exact function
// object, call-time global lookup, interned names, call helpers and error
// plumbing.  Module sources include only this header.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace bridge {

namespace py = pybind11;

// ---------------------------------------------------------------------------
// Interned names: `"text_frame"_n` is interned the first time it is used and
// reused afterwards, so hot paths never build attribute names per call.

template <std::size_t N>
struct FixedString {
    char chars[N];
    constexpr FixedString(const char (&s)[N]) { std::copy_n(s, N, chars); }
};

PyObject* intern(const char* text);  // new interned string or throws

template <FixedString S>
py::handle operator""_n() {
    static PyObject* interned = nullptr;
    if (interned == nullptr) interned = intern(S.chars);
    return interned;
}

// ---------------------------------------------------------------------------
// Error helpers.  A failed C-API call becomes py::error_already_set, which
// carries the exception unchanged up to the function boundary.

[[noreturn]] void throw_error();

// Owns a new reference, throwing if the API call failed.
inline py::object steal(PyObject* result) {
    if (result == nullptr) throw_error();
    return py::reinterpret_steal<py::object>(result);
}

// Raise `type(message)`; with a cause this is `raise type(message) from cause`
// inside the handler of `cause` (so `__context__` is the cause as well).
[[noreturn]] void raise(py::handle type, py::handle message);
// `raise exc`: its context is the exception the caller is handling, if any.
[[noreturn]] void raise_exception(py::object exc);
// NameError("name 'x' is not defined") with its `name` set, as for an unbound global.
[[noreturn]] void raise_name_error(py::handle name);
[[noreturn]] void raise_from(py::handle type, py::handle message, py::handle cause);

// True when the caught exception is an instance of `type` (an exception class
// or a tuple of them).
bool matches(const py::error_already_set& error, py::handle type);

// ---------------------------------------------------------------------------
// Python operations with Python semantics.

bool truthy(py::handle value);                         // bool(value)
py::object attr(py::handle obj, py::handle name);  // obj.name
py::object attr(py::handle obj, py::handle name, py::handle fallback);
py::object format_field(py::handle value);                   // f"{value}"
py::object get_iter(py::handle iterable);
bool iter_next(py::handle iterator, py::object& item);      // false when exhausted
bool compare(py::handle a, py::handle b, int op);      // a <op> b, op is Py_LT...
py::object import_module(py::handle dotted);          // import a.b (returns a.b)
// `import name` as a statement in a function with these globals, through
// builtins.__import__; returns what the statement binds.
py::object import_statement(py::handle name, py::handle globals);
// `from module import name` as a statement in a function with these globals.
py::object import_from(py::handle module, py::handle name, py::handle globals);

py::object vectorcall(py::handle callable, PyObject* const* args, std::size_t nargs,
                      py::handle kwnames = {});

template <class... Args>
py::object call(py::handle callable, const Args&... args) {
    PyObject* argv[] = {nullptr, py::handle(args).ptr()...};
    return vectorcall(callable, argv + 1, sizeof...(Args));
}

template <class... Args>
py::object call_method(py::handle obj, py::handle name, const Args&... args) {
    PyObject* argv[] = {obj.ptr(), py::handle(args).ptr()...};
    return steal(PyObject_VectorcallMethod(name.ptr(), argv,
                                           (1 + sizeof...(Args)) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                           nullptr));
}

// `a, b, ... = iterable`: exactly n items, with the interpreter's TypeError
// and ValueError wording when the value is not iterable or has another length.
void unpack_into(py::handle iterable, py::object* out, std::size_t n);

template <std::size_t N>
std::array<py::object, N> unpack(py::handle iterable) {
    std::array<py::object, N> items;
    unpack_into(iterable, items.data(), N);
    return items;
}

// Makes `exc` the exception being handled (sys.exception()) for a scope, as
// the body of `except ... as exc:` runs: exceptions raised there chain to it.
class HandledException {
public:
    explicit HandledException(py::handle exc);
    ~HandledException();
    HandledException(const HandledException&) = delete;
    HandledException& operator=(const HandledException&) = delete;
private:
    PyObject* previous_;
};

// `with manager as value: body(value)`.  Returns body's result, or a null
// object when __exit__ suppressed the exception that body raised.
py::object with_context(py::handle manager, const std::function<py::object(py::handle)>& body);

// callable(*positional, **{name: value})
py::object call_kw(py::handle callable, std::initializer_list<py::handle> positional,
                   std::initializer_list<std::pair<py::handle, py::handle>> keywords);

// Iterate a Python iterable with the iterator protocol: for (auto item : each(x)).
class each {
public:
    explicit each(py::handle iterable) : iterator_(get_iter(iterable)) {}
    class cursor {
    public:
        explicit cursor(each* owner) : owner_(owner) { advance(); }
        cursor() = default;
        py::object& operator*() { return item_; }
        cursor& operator++() { advance(); return *this; }
        bool operator!=(const cursor& other) const { return owner_ != other.owner_; }
    private:
        void advance() {
            if (owner_ != nullptr && !iter_next(owner_->iterator_, item_)) owner_ = nullptr;
        }
        each* owner_ = nullptr;
        py::object item_;
    };
    cursor begin() { return cursor(this); }
    cursor end() { return cursor(); }
private:
    py::object iterator_;
};

// ---------------------------------------------------------------------------
// Recursion guard: native recursion (through Python-visible calls) counts
// against the interpreter's recursion limit and ends in RecursionError.

class RecursionGuard {
public:
    explicit RecursionGuard(const char* where);
    ~RecursionGuard();
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
};

// ---------------------------------------------------------------------------
// Native functions.  Each Python-visible function is declared by a table and
// a body; the object built from it binds arguments exactly like `def`.

enum class Kind { PositionalOrKeyword, KeywordOnly };

struct Default {
    enum Tag { Required, None, False, True, Int } tag = Required;
    long value = 0;
};
inline constexpr Default required{};
inline constexpr Default none{Default::None};
inline constexpr Default false_{Default::False};
inline constexpr Default true_{Default::True};
constexpr Default integer(long value) { return Default{Default::Int, value}; }

struct Param {
    const char* name;
    Kind kind = Kind::PositionalOrKeyword;
    Default fallback = required;
    const char* annotation = nullptr;  // stored as a string, as in annotated source
};

inline constexpr Param arg(const char* name, const char* annotation = nullptr) {
    return Param{name, Kind::PositionalOrKeyword, required, annotation};
}
inline constexpr Param arg(const char* name, Default fallback, const char* annotation = nullptr) {
    return Param{name, Kind::PositionalOrKeyword, fallback, annotation};
}
inline constexpr Param kwonly(const char* name, Default fallback, const char* annotation = nullptr) {
    return Param{name, Kind::KeywordOnly, fallback, annotation};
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
    const char* qualname = nullptr;  // defaults to name; "_Chart.draw" for methods
};

// What a body sees: its bound arguments in parameter order, and its module's
// globals looked up at call time.
class Call {
public:
    Call(PyObject* function, py::object* args) : function_(function), args_(args) {}
    py::handle operator[](std::size_t i) const { return args_[i]; }
    // Item i of the constants the function was made with (see make_function).
    py::handle constant(std::size_t i) const;
    // Global name lookup: module globals, then builtins, else NameError.
    py::object global(py::handle name) const;
    py::handle globals() const;
    py::handle function() const { return function_; }
private:
    PyObject* function_;
    py::object* args_;
};

// Build a function object for `definition` whose globals are `globals` and whose
// __module__ is `module_name`.  `constants`, a tuple or null, is what a code
// object's co_consts is to a def: immutable values made once at import that
// the body returns or uses by identity (Call::constant).  They belong to the
// function, so each module instance has its own and none outlives it.
py::object make_function(const FunctionSpec& definition, py::handle globals, py::handle module_name,
                         py::handle constants = {});

// ---------------------------------------------------------------------------
// Modules: fill the namespace in order, as the statements of a module would.

class ModuleBuilder {
public:
    explicit ModuleBuilder(py::handle module);
    void import(const char* module, const char* as = nullptr);        // import m [as a]
    void import_from(const char* module, const char* name, const char* as = nullptr);
    void set(const char* name, py::handle value);
    // The value `name` is bound to now (NameError if unbound), as a decorator
    // expression such as `@cache` evaluates it at import.
    py::object get(const char* name) const;
    // binds definition.name and returns the function
    py::object def(const FunctionSpec& definition, py::handle constants = {});
    // builds without binding (for functions a decorator wraps before binding)
    py::object function(const FunctionSpec& definition, py::handle constants = {});
    py::handle globals() const { return globals_; }
    py::handle module_name() const { return name_; }
private:
    py::handle module_;
    py::handle globals_;
    py::object name_;
};

// Multi-phase initialisation: the import system sets __spec__, __file__ and
// the rest first, then `Fill` binds the module's names in order.
int exec_module(PyObject* module, void (*fill)(ModuleBuilder&)) noexcept;

template <void (*Fill)(ModuleBuilder&)>
PyModuleDef_Slot* module_slots() {
    static PyModuleDef_Slot slots[] = {
        {Py_mod_exec, reinterpret_cast<void*>(+[](PyObject* module) { return exec_module(module, Fill); })},
        // Interned names and the function type are per process, not per interpreter.
        {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
        {0, nullptr},
    };
    return slots;
}

// Run `body`, turning any escaping C++ exception into a set Python exception;
// returns nullptr in that case.
template <class F>
PyObject* guarded(F&& body) noexcept;

void set_python_error_from_current_exception() noexcept;

template <class F>
PyObject* guarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        set_python_error_from_current_exception();
        return nullptr;
    }
}

}  // namespace bridge
