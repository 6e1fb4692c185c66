// Values and calls: interned names, error plumbing and the Python operations
// a body is written in.  Every helper has the semantics of the Python
// expression it stands for; where a C-API shortcut is taken, it gives the
// same result in every case.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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
// Errors.  A failed C-API call becomes py::error_already_set, which carries
// the exception unchanged up to the function boundary.

[[noreturn]] void throw_error();

// Owns a new reference, throwing if the API call failed.
inline py::object steal(PyObject* result) {
    if (result == nullptr) throw_error();
    return py::reinterpret_steal<py::object>(result);
}

inline py::object borrow(py::handle value) { return py::reinterpret_borrow<py::object>(value); }

// `raise type(message)`; its context is the exception being handled, if any.
[[noreturn]] void raise(py::handle type, py::handle message);
// `raise exc`, chained the same way.
[[noreturn]] void raise_exception(py::object exc);
// `raise type(message) from cause` inside the handler of `cause` (so
// `__context__` is the cause as well).
[[noreturn]] void raise_from(py::handle type, py::handle message, py::handle cause);
// NameError("name 'x' is not defined") with its `name` set, as for an unbound global.
[[noreturn]] void raise_name_error(py::handle name);
// UnboundLocalError("cannot access local variable 'x' where it is not
// associated with a value"), as for a local read before it is assigned.
[[noreturn]] void raise_unbound_local(py::handle name);

// True when the caught exception is an instance of `type` (an exception class
// or a tuple of them).
bool matches(const py::error_already_set& error, py::handle type);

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

// try:
//     return body()
// except <type> as exc:
//     return handler(exc)
// The handler runs with `exc` as the handled exception, so a log record made
// with exc_info=True carries it and an exception raised there chains to it.
template <class Body, class Handler>
py::object try_except(Body&& body, py::handle type, Handler&& handler) {
    try {
        return body();
    } catch (py::error_already_set& error) {
        if (!matches(error, type)) throw;
        py::object exc = error.value();
        HandledException handling(exc);
        return handler(py::handle(exc));
    }
}

// ---------------------------------------------------------------------------
// Calls.  Arguments are a braced list, which C++ evaluates left to right, as
// Python evaluates a call's arguments; keyword arguments are {name, value}
// pairs after the positional ones:
//     call(draw_text, {xy, s, {"font"_n, f}, {"fill"_n, fill}})
// The callee is a separate C++ argument, not ordered against the list: pass
// one that is already evaluated (a local, a parameter, or a global looked up
// beforehand) whenever an argument expression runs Python code.

struct Arg {
    Arg(py::handle v) : value(v) {}       // implicit, so a list reads like an argument list
    Arg(PyObject* v) : value(v) {}
    Arg(py::handle keyword_name, py::handle v) : keyword(keyword_name), value(v) {}
    py::handle keyword;  // null for a positional argument
    py::handle value;
};
using Args = std::initializer_list<Arg>;

py::object call(py::handle callable, Args args = {});
// obj.name(args), the method looked up on obj as `obj.name(...)` does.
py::object call_method(py::handle obj, py::handle name, Args args = {});

// obj.name(args) for many objects of one type, the method looked up once: an
// object whose type has no instance dictionary and gives a plain method for
// `name` is called as that function with the object first, without the bound
// method `obj.name` makes on each call.  Any other object is called through
// obj.name(args).  Meant for a stretch of calls (one drawing), not to be kept
// while the type may change.
class Method {
public:
    explicit Method(py::handle name) : name_(name) {}
    py::object operator()(py::handle obj, Args args = {});

private:
    py::handle name_;       // an interned name, alive for the process
    py::object type_;       // the type `function_` was found on
    py::object function_;
};

// Raw vectorcall.  Precondition: `args[-1]` is writable scratch space (the
// call passes PY_VECTORCALL_ARGUMENTS_OFFSET, which lets a bound method put
// `self` there for the duration of the call).
py::object vectorcall(py::handle callable, PyObject* const* args, std::size_t nargs,
                      py::handle kwnames = {});

// ---------------------------------------------------------------------------
// Operations, each as the expression in the comment.

bool truthy(py::handle value);                                    // bool(value)
py::object attr(py::handle obj, py::handle name);                 // obj.name
py::object attr(py::handle obj, py::handle name, py::handle fallback);  // getattr(obj, name, fallback)
void set_attr(py::handle obj, py::handle name, py::handle value); // obj.name = value
py::object item(py::handle obj, py::handle key);                  // obj[key]
py::object item(py::handle obj, Py_ssize_t index);                // obj[index]
void set_item(py::handle obj, py::handle key, py::handle value);  // obj[key] = value
void del_item(py::handle obj, py::handle key);                    // del obj[key]
bool contains(py::handle container, py::handle value);            // value in container
// isinstance(value, type), `type` a class or a tuple of them, with its __instancecheck__
bool is_instance(py::handle value, py::handle type);
py::object add(py::handle a, py::handle b);                       // a + b
py::object sub(py::handle a, py::handle b);                       // a - b
py::object mul(py::handle a, py::handle b);                       // a * b
py::object truediv(py::handle a, py::handle b);                   // a / b
py::object floordiv(py::handle a, py::handle b);                  // a // b
py::object mod(py::handle a, py::handle b);                       // a % b
py::object neg(py::handle a);                                     // -a
py::object power(py::handle a, py::handle b);                     // a ** b
// obj[start:stop] (either bound may be None, as in obj[start:])
py::object slice(py::handle obj, py::handle start, py::handle stop);
inline bool is_none(py::handle value) { return value.ptr() == Py_None; }  // value is None
// `a <op> b` used as a condition: no identity shortcut, then the result's truth.
bool compare(py::handle a, py::handle b, int op);
inline bool lt(py::handle a, py::handle b) { return compare(a, b, Py_LT); }
inline bool le(py::handle a, py::handle b) { return compare(a, b, Py_LE); }
inline bool eq(py::handle a, py::handle b) { return compare(a, b, Py_EQ); }
inline bool ne(py::handle a, py::handle b) { return compare(a, b, Py_NE); }
inline bool gt(py::handle a, py::handle b) { return compare(a, b, Py_GT); }
inline bool ge(py::handle a, py::handle b) { return compare(a, b, Py_GE); }
// True when `value` is the builtin function `name` itself (a function of the
// builtins module, not a stand-in bound under its name): a body may then take
// a C-API shortcut that gives the same result.
bool is_builtin_function(py::handle value, const char* name);
// any(ch.isalpha() for ch in text), `any` being what the body resolved for
// that name: the builtin over an exact str scans the characters; anything
// else gets the generator's items lazily, one ch.isalpha() each.
bool any_alpha(py::handle any, py::handle text);
// `value if truthy(value) else fallback`: Python's `value or fallback`.
py::object or_else(py::object value, py::handle fallback);

// str(value) by the str type itself: for a module's own bookkeeping, where
// no Python code of the text calls the builtin name `str` (else Call::str).
py::object str_of(py::handle value);
py::object integer(long value);   // an int constant
py::object real(double value);    // a float constant
py::object tuple(std::initializer_list<py::handle> items);  // (a, b, ...)
py::object list(std::initializer_list<py::handle> items);   // [a, b, ...]
// type(value) by the type type itself: the object's class.
py::object type_of(py::handle value);
// set(iterable) by the set type itself, and the display {a, b, ...}: a
// braced list is always the display, so set_of({text}) holds the one str.
py::object set_of(py::handle iterable);
py::object set_of(std::initializer_list<py::handle> items);
py::object strings(std::initializer_list<const char*> items);  // a tuple of str constants

// Text and bytes between C++ and Python.  A str made from UTF-8 text, as
// bytes.decode() makes it (UnicodeDecodeError on invalid input); the UTF-8
// text of a str, as str.encode() gives it (UnicodeEncodeError for a lone
// surrogate); the bytes made from, and the data of, a bytes object.  A value
// of another type raises TypeError "<what> must be str, not int".  A view
// stays valid while the object it was taken from lives.
py::object str_from(std::string_view utf8);
std::string_view utf8_view(py::handle text, const char* what = "argument");
std::string utf8_string(py::handle text, const char* what = "argument");
py::object bytes_from(std::string_view data);
std::string_view bytes_view(py::handle data, const char* what = "argument");

// A real number (int or float, bool excluded) as a double, as float(value)
// gives it; anything else raises TypeError "<what> must be a number, not str".
double number_value(py::handle value, const char* what = "argument");

// f-strings: a replacement field `{value}` or `{value:format_spec}` ...
py::object field(py::handle value);
py::object field(py::handle value, py::handle format_spec);
// ... joined with literal pieces: f"slide{n}_{id}" is fstring({"slide"_n, field(n), "_"_n, field(id)}).
py::object fstring(std::initializer_list<py::handle> pieces);

// ---------------------------------------------------------------------------
// Iteration.

py::object get_iter(py::handle iterable);
bool iter_next(py::handle iterator, py::object& item);  // false when exhausted

// `for item in iterable:` as a range-for.  The previous item is released
// before the next is fetched, as the interpreter's loop does, so iterators
// that reuse their result tuple (dict.items(), enumerate, zip) still can.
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
            item_.release().dec_ref();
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

// `a, b, ... = value`: exactly n items, with the interpreter's TypeError and
// ValueError wording when the value is not iterable or has another length.
void unpack_into(py::handle value, py::object* out, std::size_t n);

template <std::size_t N>
std::array<py::object, N> unpack(py::handle value) {
    std::array<py::object, N> items;
    unpack_into(value, items.data(), N);
    return items;
}

// ---------------------------------------------------------------------------
// Statements.

// `with manager as value: body(value)`.  Returns body's result, or nothing
// when __exit__ suppressed the exception that body raised (the with statement
// then goes on after the block, with whatever the block did not assign).
std::optional<py::object> with_context(py::handle manager, const std::function<py::object(py::handle)>& body);

py::object import_module(py::handle dotted);  // importlib's import of a.b (returns a.b)
// `import name` as a statement in a function with these globals, through
// builtins.__import__; returns what the statement binds.
py::object import_statement(py::handle name, py::handle globals);
// `from module import name` as a statement in a function with these globals.
py::object import_from(py::handle module, py::handle name, py::handle globals);
// `from module import a, b, ...`: one import, then each name in order.
std::vector<py::object> import_from(py::handle module, std::initializer_list<py::handle> names, py::handle globals);

// ---------------------------------------------------------------------------
// Recursion guard: native recursion (through Python-visible calls) counts
// against the interpreter's recursion limit and ends in RecursionError.

class RecursionGuard {
public:
    RecursionGuard();
    ~RecursionGuard();
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
};

// How many more Python frames this thread may enter before RecursionError
// (sys.getrecursionlimit() less the frames now running); needs the GIL.
int python_frames_left() noexcept;

// Run `body`, turning any escaping C++ exception into a set Python exception;
// returns nullptr in that case.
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
