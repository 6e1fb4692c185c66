// Python operations with Python semantics, error plumbing, imports and the
// recursion guard.
#include "bridge.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>

#if defined(__linux__)
#include <pthread.h>
#endif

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
        PyException_SetCause(exc.ptr(), py::reinterpret_borrow<py::object>(cause).release().ptr());
        PyException_SetContext(exc.ptr(), py::reinterpret_borrow<py::object>(cause).release().ptr());
    } else {
        PyObject* handled = PyErr_GetHandledException();
        if (handled != nullptr && handled != Py_None && handled != exc.ptr())
            PyException_SetContext(exc.ptr(), handled);  // steals
        else
            Py_XDECREF(handled);
    }
    // Set it as raised without the chaining of PyErr_SetObject, which would
    // replace a context set above with whatever the caller is handling.
    PyErr_SetRaisedException(exc.release().ptr());
    throw py::error_already_set();
}

}  // namespace

void raise(py::handle type, py::handle message) { raise_instance(call(type, message), {}); }

void raise_exception(py::object exc) { raise_instance(std::move(exc), {}); }

void raise_name_error(py::handle name) {
    py::object message = steal(PyUnicode_FromFormat("name '%U' is not defined", name.ptr()));
    py::object error = call(PyExc_NameError, message);
    if (PyObject_SetAttr(error.ptr(), "name"_n.ptr(), name.ptr()) < 0) throw_error();
    raise_exception(error);
}

void raise_from(py::handle type, py::handle message, py::handle cause) {
    raise_instance(call(type, message), cause);
}

bool matches(const py::error_already_set& error, py::handle type) {
    return PyErr_GivenExceptionMatches(error.type().ptr(), type.ptr()) != 0;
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

bool truthy(py::handle value) {
    int result = PyObject_IsTrue(value.ptr());
    if (result < 0) throw_error();
    return result != 0;
}

py::object attr(py::handle obj, py::handle name) {
    return steal(PyObject_GetAttr(obj.ptr(), name.ptr()));
}

py::object attr(py::handle obj, py::handle name, py::handle fallback) {
    PyObject* value = nullptr;
    if (PyObject_GetOptionalAttr(obj.ptr(), name.ptr(), &value) < 0) throw_error();
    if (value == nullptr) return py::reinterpret_borrow<py::object>(fallback);
    return py::reinterpret_steal<py::object>(value);
}

py::object format_field(py::handle value) {
    // f"{value}": exact str passes through, everything else goes to format_field().
    if (PyUnicode_CheckExact(value.ptr())) return py::reinterpret_borrow<py::object>(value);
    return steal(PyObject_Format(value.ptr(), nullptr));
}

py::object get_iter(py::handle iterable) { return steal(PyObject_GetIter(iterable.ptr())); }

bool iter_next(py::handle iterator, py::object& item) {
    PyObject* value = PyIter_Next(iterator.ptr());
    if (value == nullptr) {
        if (PyErr_Occurred()) throw_error();
        item = py::object();
        return false;
    }
    item = py::reinterpret_steal<py::object>(value);
    return true;
}

void unpack_into(py::handle iterable, py::object* out, std::size_t n) {
    // The interpreter's own unpacking, messages included.
    PyObject* raw = PyObject_GetIter(iterable.ptr());
    if (raw == nullptr) {
        PyTypeObject* type = Py_TYPE(iterable.ptr());
        if (PyErr_ExceptionMatches(PyExc_TypeError) && type->tp_iter == nullptr && !PySequence_Check(iterable.ptr())) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", type->tp_name);
        }
        throw_error();
    }
    py::object iterator = py::reinterpret_steal<py::object>(raw);
    for (std::size_t i = 0; i < n; ++i) {
        if (!iter_next(iterator, out[i])) {
            PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", n, i);
            throw_error();
        }
    }
    py::object extra;
    if (iter_next(iterator, extra)) {
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zu)", n);
        throw_error();
    }
}

bool compare(py::handle a, py::handle b, int op) {
    // As `if a == b:` does it: no identity shortcut, then the result's truth.
    return truthy(steal(PyObject_RichCompare(a.ptr(), b.ptr(), op)));
}

py::object import_module(py::handle dotted) { return steal(PyImport_Import(dotted.ptr())); }

namespace {

py::object builtin_import() {
    PyObject* builtins = PyEval_GetBuiltins();
    PyObject* importer = nullptr;
    if (builtins == nullptr || PyDict_GetItemRef(builtins, "__import__"_n.ptr(), &importer) < 0) throw_error();
    if (importer == nullptr) {
        PyErr_SetString(PyExc_ImportError, "__import__ not found");
        throw_error();
    }
    return py::reinterpret_steal<py::object>(importer);
}

}  // namespace

py::object import_statement(py::handle name, py::handle globals) {
    return call(builtin_import(), name, globals ? globals : py::handle(Py_None), py::none(), py::none(),
                py::int_(0));
}

py::object import_from(py::handle module, py::handle name, py::handle globals) {
    // Through builtins.__import__, as the import statement goes, so a replaced
    // __import__ sees the import.
    py::object fromlist = steal(PyTuple_Pack(1, name.ptr()));
    py::object mod = call(builtin_import(), module, globals ? globals : py::handle(Py_None), py::none(), fromlist,
                          py::int_(0));
    PyObject* value = nullptr;
    if (PyObject_GetOptionalAttr(mod.ptr(), name.ptr(), &value) < 0) throw_error();
    if (value != nullptr) return py::reinterpret_steal<py::object>(value);
    // A submodule that is imported but not yet an attribute of its package.
    py::object full = steal(PyUnicode_FromFormat("%U.%U", module.ptr(), name.ptr()));
    PyObject* modules = PyImport_GetModuleDict();
    if (PyDict_GetItemRef(modules, full.ptr(), &value) < 0) throw_error();
    if (value != nullptr) return py::reinterpret_steal<py::object>(value);
    py::object file = attr(mod, "__file__"_n, Py_None);
    py::object where = file.is_none() ? py::object(py::str("unknown location")) : file;
    py::object message = steal(PyUnicode_FromFormat("cannot import name %R from %R (%S)", name.ptr(),
                                                     module.ptr(), where.ptr()));
    raise_exception(call_kw(PyExc_ImportError, {message},
                            {{"name"_n, module}, {"path"_n, file}, {"name_from"_n, name}}));
}

py::object vectorcall(py::handle callable, PyObject* const* args, std::size_t nargs, py::handle kwnames) {
    return steal(PyObject_Vectorcall(callable.ptr(), args, nargs | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                     kwnames.ptr()));
}

py::object call_kw(py::handle callable, std::initializer_list<py::handle> positional,
                   std::initializer_list<std::pair<py::handle, py::handle>> keywords) {
    std::vector<PyObject*> argv;
    argv.reserve(1 + positional.size() + keywords.size());
    argv.push_back(nullptr);
    for (py::handle a : positional) argv.push_back(a.ptr());
    py::object kwnames = steal(PyTuple_New(static_cast<Py_ssize_t>(keywords.size())));
    Py_ssize_t k = 0;
    for (const auto& [name, value] : keywords) {
        PyTuple_SET_ITEM(kwnames.ptr(), k++, py::reinterpret_borrow<py::object>(name).release().ptr());
        argv.push_back(value.ptr());
    }
    return vectorcall(callable, argv.data() + 1, positional.size(), kwnames);
}

HandledException::HandledException(py::handle exc) : previous_(PyErr_GetHandledException()) {
    PyErr_SetHandledException(exc.ptr());
}

HandledException::~HandledException() {
    PyErr_SetHandledException(previous_);
    Py_XDECREF(previous_);
}

namespace {

// type(obj).<name> bound to obj, the way the interpreter finds special
// methods (not on the instance); null when the type has none.
py::object lookup_special(py::handle obj, py::handle name) {
    PyTypeObject* type = Py_TYPE(obj.ptr());
    PyObject* found = _PyType_Lookup(type, name.ptr());  // borrowed
    if (found == nullptr) return py::object();
    py::object owned = py::reinterpret_borrow<py::object>(found);
    if (descrgetfunc bind = Py_TYPE(found)->tp_descr_get)
        return steal(bind(found, obj.ptr(), reinterpret_cast<PyObject*>(type)));
    return owned;
}

}  // namespace

py::object with_context(py::handle manager, const std::function<py::object(py::handle)>& body) {
    py::object enter = lookup_special(manager, "__enter__"_n);
    if (!enter) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object does not support the context manager protocol",
                     Py_TYPE(manager.ptr())->tp_name);
        throw_error();
    }
    py::object exit = lookup_special(manager, "__exit__"_n);
    if (!exit) {
        PyErr_Format(PyExc_TypeError,
                     "'%.200s' object does not support the context manager protocol (missed __exit__ method)",
                     Py_TYPE(manager.ptr())->tp_name);
        throw_error();
    }
    py::object value = call(enter);
    py::object result;
    try {
        result = body(value);
    } catch (py::error_already_set& error) {
        py::object exc = error.value();
        PyObject* raw_tb = PyException_GetTraceback(exc.ptr());
        py::object tb = raw_tb ? py::reinterpret_steal<py::object>(raw_tb) : py::object(py::none());
        HandledException handling(exc);  // __exit__ runs inside the handler, as in a with statement
        py::object exc_type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())));
        if (truthy(call(exit, exc_type, exc, tb))) return py::object();
        throw;
    } catch (...) {
        call(exit, py::none(), py::none(), py::none());
        throw;
    }
    call(exit, py::none(), py::none(), py::none());
    return result;
}

// A native frame counts against sys.getrecursionlimit() like a Python frame.
// Native frames are larger than the interpreter budgets for, so the guard
// also keeps a reserve of C stack: deep recursion, even with a raised
// recursion limit, ends in RecursionError instead of a stack overflow.
namespace {

thread_local int native_depth = 0;

// The address below which this thread's stack is too short for a native
// frame and the Python and library code it calls into: a quarter of the
// stack, at most 512 KiB.  0 where the stack bounds are not known.
std::uintptr_t stack_limit() {
#if defined(__linux__)
    thread_local std::uintptr_t limit = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return std::uintptr_t{0};
        void* low = nullptr;
        std::size_t size = 0;
        const int failed = pthread_attr_getstack(&attributes, &low, &size);
        pthread_attr_destroy(&attributes);
        if (failed) return std::uintptr_t{0};
        const std::uintptr_t reserve = std::min<std::uintptr_t>(size / 4, 512 * 1024);
        return reinterpret_cast<std::uintptr_t>(low) + reserve;
    }();
    return limit;
#else
    return 0;
#endif
}

bool stack_nearly_exhausted() {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here < stack_limit();
}

}  // namespace

RecursionGuard::RecursionGuard(const char* where) {
    if (Py_EnterRecursiveCall(where) != 0) throw_error();
    if (++native_depth > Py_GetRecursionLimit() || stack_nearly_exhausted()) {
        --native_depth;
        Py_LeaveRecursiveCall();
        PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded");
        throw_error();
    }
}

RecursionGuard::~RecursionGuard() {
    --native_depth;
    Py_LeaveRecursiveCall();
}

}  // namespace bridge
