// Statements: `with`, and the import statements (through builtins.__import__).
#include "values.hpp"

namespace bridge {

namespace {

// type(obj).<name> bound to obj, the way the interpreter finds special
// methods: along the type's MRO, never on the instance.  Null when absent.
py::object lookup_special(py::handle obj, py::handle name) {
    PyTypeObject* type = Py_TYPE(obj.ptr());
    py::handle mro = type->tp_mro;
    // A type with no MRO tuple yields no method, so the caller raises the context manager protocol
    // TypeError.
    if (!mro) return py::object();
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro.ptr()); ++i) {
        auto* base = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro.ptr(), i));
        // PyType_GetDict returns a new reference, so steal owns it. The first base in MRO order
        // whose dict holds `name` wins.
        py::object dict = steal(PyType_GetDict(base));
        PyObject* found = nullptr;
        if (PyDict_GetItemRef(dict.ptr(), name.ptr(), &found) < 0) throw_error();
        if (found == nullptr) continue;
        // Owning `found` keeps it alive while its descriptor getter runs.
        py::object owned = py::reinterpret_steal<py::object>(found);
        // A descriptor such as a plain function is bound with obj and its type, giving the bound
        // method that `obj.__enter__` would give. Any other value comes back as it was stored.
        if (descrgetfunc bind = Py_TYPE(found)->tp_descr_get)
            return steal(bind(found, obj.ptr(), reinterpret_cast<PyObject*>(type)));
        return owned;
    }
    return py::object();
}

py::object builtin_import() {
    PyObject* builtins = PyEval_GetBuiltins();
    PyObject* importer = nullptr;
    // A null builtins dict or a failed lookup propagates the pending error. A dict without
    // `__import__` gets its own ImportError below.
    if (builtins == nullptr || PyDict_GetItemRef(builtins, "__import__"_n.ptr(), &importer) < 0) throw_error();
    if (importer == nullptr) {
        PyErr_SetString(PyExc_ImportError, "__import__ not found");
        throw_error();
    }
    return py::reinterpret_steal<py::object>(importer);
}

}  // namespace

// Both special methods are looked up before `__enter__` is called. A manager missing `__exit__`
// therefore fails without its `__enter__` ever running.
std::optional<py::object> with_context(py::handle manager, const std::function<py::object(py::handle)>& body) {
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
        // The traceback comes from the exception object itself. It falls back to None when it has
        // none, so `__exit__` always gets three arguments.
        py::object exc = error.value();
        PyObject* raw_tb = PyException_GetTraceback(exc.ptr());
        py::object tb = raw_tb ? py::reinterpret_steal<py::object>(raw_tb) : py::object(py::none());
        // The destructor restores the previously handled exception on every path out of this
        // block, including the rethrow below.
        HandledException handling(exc);  // __exit__ runs inside the handler, as in a with statement
        // A true result from `__exit__` swallows the error, and std::nullopt tells the caller the
        // block ended early. Otherwise the original error_already_set is rethrown unchanged.
        if (truthy(call(exit, {type_of(exc), exc, tb}))) return std::nullopt;
        throw;
    } catch (...) {
        // A C++ exception that is not a Python error still runs `__exit__`, but as if no exception
        // occurred.
        call(exit, {Py_None, Py_None, Py_None});
        throw;
    }
    // On normal completion, the return value of `__exit__` is ignored.
    call(exit, {Py_None, Py_None, Py_None});
    return result;
}

py::object import_module(py::handle dotted) { return steal(PyImport_Import(dotted.ptr())); }

py::object import_statement(py::handle name, py::handle globals) {
    // Level 0 makes the import absolute. With fromlist None, `import a.b` gets back the top-level
    // package `a`, which is what the statement binds.
    return call(builtin_import(), {name, globals ? globals : py::handle(Py_None), Py_None, Py_None, integer(0)});
}

namespace {

// The value of `name` from the module `__import__` gave for a from-import,
// with the import statement's fallbacks and error.
py::object imported_name(py::handle mod, py::handle module, py::handle name) {
    PyObject* value = nullptr;
    if (PyObject_GetOptionalAttr(mod.ptr(), name.ptr(), &value) < 0) throw_error();
    if (value != nullptr) return py::reinterpret_steal<py::object>(value);
    // A submodule that is imported but not yet an attribute of its package.
    py::object full = steal(PyUnicode_FromFormat("%U.%U", module.ptr(), name.ptr()));
    // For module "pkg" and name "sub", this looks up "pkg.sub" in sys.modules.
    if (PyDict_GetItemRef(PyImport_GetModuleDict(), full.ptr(), &value) < 0) throw_error();
    if (value != nullptr) return py::reinterpret_steal<py::object>(value);
    py::object file = attr(mod, "__file__"_n, Py_None);
    py::object where = file.is_none() ? py::object(py::str("unknown location")) : file;
    py::object message = steal(PyUnicode_FromFormat("cannot import name %R from %R (%S)", name.ptr(),
                                                     module.ptr(), where.ptr()));
    // `path` receives the raw `__file__`, which may be None. Only the message uses "unknown
    // location".
    raise_exception(call(PyExc_ImportError, {message, {"name"_n, module}, {"path"_n, file}, {"name_from"_n, name}}));
}

}  // namespace

std::vector<py::object> import_from(py::handle module, std::initializer_list<py::handle> names, py::handle globals) {
    // Through builtins.__import__, as the import statement goes, so a replaced
    // __import__ sees the import.
    py::object fromlist = tuple(names);
    // Every name goes in one fromlist, so `__import__` runs once for the whole statement.
    py::object mod = call(builtin_import(), {module, globals ? globals : py::handle(Py_None), Py_None, fromlist,
                                             integer(0)});
    std::vector<py::object> values;
    values.reserve(names.size());
    // Names resolve in the given order. The first one that cannot be found raises, and any values
    // already fetched are dropped.
    for (py::handle name : names) values.push_back(imported_name(mod, module, name));
    return values;
}

py::object import_from(py::handle module, py::handle name, py::handle globals) {
    // The single-name form is the one-element list case. It moves its only value out of the
    // temporary vector.
    return std::move(import_from(module, {name}, globals)[0]);
}

}  // namespace bridge
