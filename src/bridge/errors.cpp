// Error plumbing: raising with Python's chaining, matching, and turning C++
// exceptions into Python ones at the boundary.
#include "values.hpp"

#include <exception>
#include <new>

namespace bridge {

PyObject* intern(const char* text) {
    PyObject* name = PyUnicode_InternFromString(text);
    if (name == nullptr) throw_error();
    return name;  // kept for the life of the process, like a code object's names
}

void throw_error() {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "native call failed without an exception");
    throw py::error_already_set();
}

namespace {

[[noreturn]] void raise_instance(py::object exc, py::handle cause) {
    if (cause) {
        // Raised in the handler of `cause`: it is both the cause and the context.
        PyException_SetCause(exc.ptr(), borrow(cause).release().ptr());
        PyException_SetContext(exc.ptr(), borrow(cause).release().ptr());
    } else {
        py::object handled = py::reinterpret_steal<py::object>(PyErr_GetHandledException());
        if (handled && !handled.is_none() && !handled.is(exc))
            PyException_SetContext(exc.ptr(), handled.release().ptr());  // steals
    }
    // Set it as raised without the chaining of PyErr_SetObject, which would
    // replace a context set above with whatever the caller is handling.
    PyErr_SetRaisedException(exc.release().ptr());
    throw py::error_already_set();
}

}  // namespace

void raise(py::handle type, py::handle message) { raise_instance(call(type, {message}), {}); }

void raise_exception(py::object exc) { raise_instance(std::move(exc), {}); }

void raise_from(py::handle type, py::handle message, py::handle cause) {
    raise_instance(call(type, {message}), cause);
}

void raise_name_error(py::handle name) {
    py::object message = steal(PyUnicode_FromFormat("name '%U' is not defined", name.ptr()));
    py::object error = call(PyExc_NameError, {message});
    set_attr(error, "name"_n, name);
    raise_exception(error);
}

void raise_unbound_local(py::handle name) {
    py::object message = steal(PyUnicode_FromFormat(
        "cannot access local variable '%U' where it is not associated with a value", name.ptr()));
    raise(PyExc_UnboundLocalError, message);
}

bool matches(const py::error_already_set& error, py::handle type) {
    return PyErr_GivenExceptionMatches(error.type().ptr(), type.ptr()) != 0;
}

HandledException::HandledException(py::handle exc) : previous_(PyErr_GetHandledException()) {
    PyErr_SetHandledException(exc.ptr());
}

HandledException::~HandledException() {
    PyErr_SetHandledException(previous_);
    py::reinterpret_steal<py::object>(previous_);  // drop our reference
}

void set_python_error_from_current_exception() noexcept {
    try {
        throw;
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception in tessaly");
    }
}

}  // namespace bridge
