// The function type behind every Python-visible tessaly function.
//
// Builtin functions have no __defaults__, __annotations__ or __dict__, do not
// bind as methods and cannot be wrapped transparently, so ours is a small
// type of its own that behaves like a `def` function: argument binding with
// the interpreter's TypeError wording, the function attributes, descriptor
// binding, pickling by qualified name and garbage-collector support.
//
// This file owns raw references in the object struct; tp_traverse/tp_clear
// and the getters/setters below are the only place that manages them.
#include "function.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bridge {

namespace {

// The object layout of every tessaly function. The getset and member tables below expose these
// fields to Python. Each PyObject* field other than weakrefs is an owned reference and is visited
// by function_traverse, so a new object field needs a line there, a decision in function_clear or
// function_dealloc, and a nulling in new_function.
struct Function {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    Body body;
    // Entries of param_names before this index are positional-or-keyword and the rest are
    // keyword-only; new_function rejects a spec that puts a positional-or-keyword parameter after
    // a keyword-only one.
    Py_ssize_t positional_count;  // positional-or-keyword parameters
    // Interned so that bind and Call::operator[] can match a keyword by pointer before falling
    // back to string comparison.
    PyObject* param_names;        // tuple of interned parameter names
    PyObject* globals;
    PyObject* builtins;
    PyObject* name;
    PyObject* qualname;
    PyObject* module;
    PyObject* doc;
    // Holds defaults for the last len(defaults) positional parameters. It can be reassigned
    // through __defaults__ to a tuple of any length, so readers must not assume it fits
    // positional_count.
    PyObject* defaults;     // tuple or NULL
    PyObject* kwdefaults;   // dict or NULL
    PyObject* annotations;  // dict or NULL
    PyObject* dict;
    PyObject* weakrefs;
    PyObject* constants;    // tuple or NULL; like co_consts, never cleared before dealloc
    PyObject* captured;     // tuple or NULL; what a local function closes over
    PyObject* type_params;  // tuple or NULL (reads as ())
};

// An unchecked cast: valid only for objects created by new_function, whose type is
// function_type().
Function* as_function(PyObject* self) { return reinterpret_cast<Function*>(self); }

// ---- argument binding, with the wording of CPython's ceval ----------------

py::object join_names(const std::vector<PyObject*>& names) {
    // 'a'; 'a' and 'b'; 'a', 'b', and 'c'
    std::vector<py::object> quoted;
    for (PyObject* name : names) quoted.push_back(steal(PyObject_Repr(name)));
    py::object out = py::str("");
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char* sep = "";
        // No separator goes before the first name. Two names are joined by " and ". With three or
        // more, ", " goes between the names and ", and " before the last; for three names, i=1
        // takes ", " and i=2 takes ", and ".
        if (i > 0) sep = quoted.size() == 2 ? " and " : (i + 1 == quoted.size() ? ", and " : ", ");
        out = steal(PyUnicode_FromFormat("%U%s%U", out.ptr(), sep, quoted[i].ptr()));
    }
    return out;
}

// For names a and b this produces "f() missing 2 required positional arguments: 'a' and 'b'".
// PyErr_Format sets the error and throw_error then throws it as a C++ exception.
[[noreturn]] void missing_arguments(Function* f, const std::vector<PyObject*>& names, bool kwonly) {
    py::object list = join_names(names);
    PyErr_Format(PyExc_TypeError, "%U() missing %zd required %s argument%s: %U", f->qualname,
                 static_cast<Py_ssize_t>(names.size()), kwonly ? "keyword-only" : "positional",
                 names.size() == 1 ? "" : "s", list.ptr());
    throw_error();
}

// Builds the interpreter's wording. With positional_count 3, one default and 4 arguments given, it
// reads "f() takes from 2 to 3 positional arguments but 4 were given". With no defaults and
// positional_count 1, it reads "takes 1 positional argument but 2 were given".
[[noreturn]] void too_many_positional(Function* f, Py_ssize_t given, Py_ssize_t kwonly_given) {
    Py_ssize_t defcount = f->defaults ? PyTuple_GET_SIZE(f->defaults) : 0;
    Py_ssize_t argcount = f->positional_count;
    py::object sig;
    bool plural;
    if (defcount > 0) {
        plural = true;
        sig = steal(PyUnicode_FromFormat("from %zd to %zd", argcount - defcount, argcount));
    } else {
        plural = argcount != 1;
        sig = steal(PyUnicode_FromFormat("%zd", argcount));
    }
    py::object kwonly_sig = py::str("");
    // Only when keyword-only parameters were also passed does the count gain its own noun. For
    // example: "but 4 positional arguments (and 1 keyword-only argument) were given".
    if (kwonly_given > 0) {
        kwonly_sig = steal(PyUnicode_FromFormat(" positional argument%s (and %zd keyword-only argument%s)",
                                                given != 1 ? "s" : "", kwonly_given,
                                                kwonly_given != 1 ? "s" : ""));
    }
    PyErr_Format(PyExc_TypeError, "%U() takes %U positional argument%s but %zd%U %s given", f->qualname,
                 sig.ptr(), plural ? "s" : "", given, kwonly_sig.ptr(),
                 given == 1 && kwonly_given == 0 ? "was" : "were");
    throw_error();
}

// The closest parameter name, as the interpreter offers it, or null.  The
// interpreter's own suggestion code is the private module `_suggestions`
// (CPython 3.13 and later); where it is missing or fails, the message simply
// has no suggestion.
py::object suggestion_for(Function* f, PyObject* keyword) {
    // With no parameters there are no candidates, so the import is skipped.
    if (PyTuple_GET_SIZE(f->param_names) == 0) return py::object();
    try {
        py::object helpers = steal(PyImport_ImportModule("_suggestions"));
        py::object candidates = steal(PySequence_List(f->param_names));
        py::object found = call_method(helpers, "_generate_suggestions"_n, {candidates, keyword});
        return found.is_none() ? py::object() : found;
    } catch (py::error_already_set&) {
        return py::object();  // the error is dropped with the exception object
    }
}

// The keyword is formatted with %S, its str().
[[noreturn]] void unexpected_keyword(Function* f, PyObject* keyword) {
    py::object suggestion = suggestion_for(f, keyword);
    if (suggestion) {
        PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'. Did you mean '%S'?",
                     f->qualname, keyword, suggestion.ptr());
    } else {
        PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'", f->qualname, keyword);
    }
    throw_error();
}

// Fills bound[0..total) in parameter order from the positionals, then the keywords, then the
// defaults. It raises the first TypeError met. Every slot of bound must be empty on entry, since a
// filled slot means the argument was already given. By the vectorcall convention, keyword values
// follow the positionals in args, at nargs + k.
void bind(Function* f, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, py::object* bound) {
    const Py_ssize_t total = PyTuple_GET_SIZE(f->param_names);
    const Py_ssize_t argcount = f->positional_count;

    // Surplus positionals are not bound. The too-many error is raised only after the keywords are
    // processed, because its message counts the keyword-only arguments given.
    for (Py_ssize_t i = 0; i < std::min(nargs, argcount); ++i) bound[i] = py::reinterpret_borrow<py::object>(args[i]);

    if (kwnames != nullptr) {
        const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
            if (!PyUnicode_Check(keyword)) {
                PyErr_Format(PyExc_TypeError, "%U() keywords must be strings", f->qualname);
                throw_error();
            }
            Py_ssize_t slot = -1;
            // Pointer comparison first, which catches keywords interned at the call site. The
            // second pass uses ==, which may run a str subclass's __eq__, and that can fail.
            for (Py_ssize_t j = 0; j < total && slot < 0; ++j)
                if (PyTuple_GET_ITEM(f->param_names, j) == keyword) slot = j;
            for (Py_ssize_t j = 0; j < total && slot < 0; ++j) {
                int eq = PyObject_RichCompareBool(PyTuple_GET_ITEM(f->param_names, j), keyword, Py_EQ);
                if (eq < 0) throw_error();
                if (eq) slot = j;
            }
            if (slot < 0) unexpected_keyword(f, keyword);
            // The slot may already hold a positional argument, or the same keyword repeated in
            // kwnames; both cases are reported as multiple values.
            if (bound[slot]) {
                PyErr_Format(PyExc_TypeError, "%U() got multiple values for argument '%S'", f->qualname, keyword);
                throw_error();
            }
            bound[slot] = py::reinterpret_borrow<py::object>(args[nargs + k]);
        }
    }

    if (nargs > argcount) {
        Py_ssize_t kwonly_given = 0;
        for (Py_ssize_t j = argcount; j < total; ++j)
            if (bound[j]) ++kwonly_given;
        too_many_positional(f, nargs, kwonly_given);
    }

    // Positional defaults cover the last len(__defaults__) positional parameters.
    const Py_ssize_t defcount = f->defaults ? PyTuple_GET_SIZE(f->defaults) : 0;
    // For positional_count 3 and defaults (10, 20), first_default is 1: parameter 0 is required,
    // and parameters 1 and 2 take defaults[0] and defaults[1]. A __defaults__ longer than
    // positional_count makes first_default negative, so the fill loop below starts at 0 and still
    // indexes within the tuple.
    const Py_ssize_t first_default = argcount - defcount;  // may be negative
    std::vector<PyObject*> missing;
    // Parameters before nargs were bound positionally, so only later required ones can be missing.
    // The vector is reused for keyword-only parameters below; it is empty then, because a
    // non-empty one has already thrown.
    for (Py_ssize_t j = nargs; j < first_default; ++j)
        if (!bound[j]) missing.push_back(PyTuple_GET_ITEM(f->param_names, j));
    if (!missing.empty()) missing_arguments(f, missing, false);
    for (Py_ssize_t j = std::max<Py_ssize_t>(first_default, 0); j < argcount; ++j)
        if (!bound[j]) bound[j] = py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(f->defaults, j - first_default));

    for (Py_ssize_t j = argcount; j < total; ++j) {
        if (bound[j]) continue;
        PyObject* name = PyTuple_GET_ITEM(f->param_names, j);
        if (f->kwdefaults != nullptr) {
            PyObject* value = nullptr;
            // PyDict_GetItemRef hands back a new reference, hence the steal.
            if (PyDict_GetItemRef(f->kwdefaults, name, &value) < 0) throw_error();
            if (value != nullptr) {
                bound[j] = py::reinterpret_steal<py::object>(value);
                continue;
            }
        }
        missing.push_back(name);
    }
    if (!missing.empty()) missing_arguments(f, missing, true);
}

PyObject* function_vectorcall(PyObject* self, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        Function* f = as_function(self);
        if (f->globals == nullptr) {  // broken up by the garbage collector, yet called from a finaliser
            PyErr_Format(PyExc_RuntimeError, "%U() was cleared by the garbage collector", f->qualname);
            throw_error();
        }
        // Sized for the largest spec new_function accepts, which rejects more than max_params
        // parameters, so bind never writes past the end.
        py::object bound[max_params];
        // PyVectorcall_NARGS strips the PY_VECTORCALL_ARGUMENTS_OFFSET flag from the count.
        bind(f, args, PyVectorcall_NARGS(nargsf), kwnames, bound);
        RecursionGuard guard;
        Call context(self, bound);
        py::object result = f->body(context);
        // A body that returns an empty object without setting an error returns None, like a def
        // that falls off its end.
        if (!result) {
            if (PyErr_Occurred()) throw_error();
            return Py_NewRef(Py_None);
        }
        return result.release().ptr();
    });
}

// ---- the type ---------------------------------------------------------------

int function_traverse(PyObject* self, visitproc visit, void* arg) {
    // Visits every object field except the weakref list, including param_names and constants,
    // which function_clear keeps.
    Function* f = as_function(self);
    Py_VISIT(f->param_names);
    Py_VISIT(f->globals);
    Py_VISIT(f->builtins);
    Py_VISIT(f->name);
    Py_VISIT(f->qualname);
    Py_VISIT(f->module);
    Py_VISIT(f->doc);
    Py_VISIT(f->defaults);
    Py_VISIT(f->kwdefaults);
    Py_VISIT(f->annotations);
    Py_VISIT(f->dict);
    Py_VISIT(f->constants);
    Py_VISIT(f->captured);
    Py_VISIT(f->type_params);
    return 0;
}

// Breaks reference cycles. Afterwards, globals is null, which function_vectorcall checks before
// binding, and __globals__ and __builtins__ raise AttributeError through Py_T_OBJECT_EX.
int function_clear(PyObject* self) {
    Function* f = as_function(self);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->builtins);
    Py_CLEAR(f->module);
    Py_CLEAR(f->doc);
    Py_CLEAR(f->defaults);
    Py_CLEAR(f->kwdefaults);
    Py_CLEAR(f->annotations);
    Py_CLEAR(f->dict);
    Py_CLEAR(f->captured);
    Py_CLEAR(f->type_params);
    // As CPython's function does: name and qualname are never null, so they
    // become empty strings.  The parameter names (strings only, no cycles) stay
    // for argument binding; constants stay, as a code object's do.  The empty
    // string is the interpreter's own constant: clearing may not allocate or throw.
    Py_XSETREF(f->name, Py_GetConstant(Py_CONSTANT_EMPTY_STR));
    // Py_GetConstant returns a strong reference, which the field then owns.
    Py_XSETREF(f->qualname, Py_GetConstant(Py_CONSTANT_EMPTY_STR));
    return 0;
}

// The object is untracked first so that the collector never traverses a half-freed object, and
// weak references are cleared while it is still intact. Then function_clear runs, and finally the
// four fields that it keeps are released.
void function_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    Function* f = as_function(self);
    if (f->weakrefs != nullptr) PyObject_ClearWeakRefs(self);
    function_clear(self);
    Py_CLEAR(f->name);
    Py_CLEAR(f->qualname);
    Py_CLEAR(f->param_names);
    Py_CLEAR(f->constants);
    PyObject_GC_Del(self);
}

// The qualified name is used, so a method reads like "<function Deck.open at 0x...>".
PyObject* function_repr(PyObject* self) {
    return PyUnicode_FromFormat("<function %U at %p>", as_function(self)->qualname, self);
}

// Accessed through a class, or with None as the instance, the function itself is returned;
// accessed through an instance, a bound method with that instance as the first argument is
// returned.
PyObject* function_descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (obj == nullptr || obj == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, obj);
}

// When __reduce__ returns a string, pickle looks that name up as a global in the object's
// __module__.
PyObject* function_reduce(PyObject* self, PyObject*) {
    // Pickle finds the function again by module and qualified name.
    return Py_NewRef(as_function(self)->qualname);
}

// An unset field reads as None; for example, a function without defaults shows __defaults__ as
// None.
template <PyObject* Function::*Field>
PyObject* get_field(PyObject* self, void*) {
    PyObject* value = as_function(self)->*Field;
    return Py_NewRef(value != nullptr ? value : Py_None);
}

// Deletion arrives as a null value and is rejected with the same TypeError, because name and
// qualname must stay strings.
int set_string(PyObject* self, PyObject* value, PyObject* Function::*field, const char* what) {
    if (value == nullptr || !PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a string object", what);
        return -1;
    }
    Py_XSETREF(as_function(self)->*field, Py_NewRef(value));
    return 0;
}

int set_name(PyObject* self, PyObject* value, void*) { return set_string(self, value, &Function::name, "__name__"); }
int set_qualname(PyObject* self, PyObject* value, void*) {
    return set_string(self, value, &Function::qualname, "__qualname__");
}

// Assigning None, or deleting, leaves no defaults, and bind then treats every positional parameter
// as required.
int set_defaults(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value != nullptr && !PyTuple_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__defaults__ must be set to a tuple object");
        return -1;
    }
    Py_XSETREF(as_function(self)->defaults, Py_XNewRef(value));
    return 0;
}

int set_kwdefaults(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value != nullptr && !PyDict_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__kwdefaults__ must be set to a dict object");
        return -1;
    }
    Py_XSETREF(as_function(self)->kwdefaults, Py_XNewRef(value));
    return 0;
}

// Created on first read when absent, so that items stored into the returned dict persist on the
// function.
PyObject* get_annotations(PyObject* self, void*) {
    Function* f = as_function(self);
    if (f->annotations == nullptr) {
        f->annotations = PyDict_New();
        if (f->annotations == nullptr) return nullptr;
    }
    return Py_NewRef(f->annotations);
}

int set_annotations(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value != nullptr && !PyDict_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__annotations__ must be set to a dict object");
        return -1;
    }
    Py_XSETREF(as_function(self)->annotations, Py_XNewRef(value));
    return 0;
}

// An unset value reads as a fresh empty tuple. The setter rejects deletion, so only function_clear
// can null the field.
PyObject* get_type_params(PyObject* self, void*) {
    PyObject* value = as_function(self)->type_params;
    return value != nullptr ? Py_NewRef(value) : PyTuple_New(0);
}

int set_type_params(PyObject* self, PyObject* value, void*) {
    if (value == nullptr || !PyTuple_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__type_params__ must be set to a tuple");
        return -1;
    }
    Py_XSETREF(as_function(self)->type_params, Py_NewRef(value));
    return 0;
}

// __module__ and __doc__ read as None once deleted, as on a def function.
template <PyObject* Function::*Field>
int set_any(PyObject* self, PyObject* value, void*) {
    // Accepts any value, and deletion stores null, which get_field then reads as None.
    Py_XSETREF(as_function(self)->*Field, Py_XNewRef(value));
    return 0;
}

// inspect.signature() reads this.  Like a def function's, the signature
// reflects the current defaults and annotations, one assigned to
// __signature__ wins, and a __wrapped__ set on the function is followed.
PyObject* get_signature(PyObject* self, void*) {
    return guarded([&]() -> PyObject* {
        Function* f = as_function(self);
        // PyObject_GenericGetDict creates the instance dict if the function has none yet.
        py::object dict = steal(PyObject_GenericGetDict(self, nullptr));
        PyObject* assigned = nullptr;
        if (PyDict_GetItemRef(dict.ptr(), "__signature__"_n.ptr(), &assigned) < 0) throw_error();
        // An assigned signature is returned as it is, as a new reference from PyDict_GetItemRef.
        if (assigned != nullptr) return assigned;
        int wrapped = PyDict_Contains(dict.ptr(), "__wrapped__"_n.ptr());
        if (wrapped < 0) throw_error();
        if (wrapped) {  // no signature of our own: inspect.unwrap goes on to the wrapped callable
            PyErr_SetObject(PyExc_AttributeError, "__signature__"_n.ptr());
            throw_error();
        }

        // Snapshots: the Python code run below may rebind the function's attributes.
        py::object defaults = py::reinterpret_borrow<py::object>(f->defaults ? f->defaults : Py_None);
        py::object kwdefaults = py::reinterpret_borrow<py::object>(f->kwdefaults ? f->kwdefaults : Py_None);
        py::object annotations = steal(get_annotations(self, nullptr));

        py::object inspect = import_module("inspect"_n);
        py::object parameter = attr(inspect, "Parameter"_n);
        py::object empty = attr(parameter, "empty"_n);
        py::object positional = attr(parameter, "POSITIONAL_OR_KEYWORD"_n);
        py::object keyword_only = attr(parameter, "KEYWORD_ONLY"_n);

        const Py_ssize_t total = PyTuple_GET_SIZE(f->param_names);
        const Py_ssize_t argcount = f->positional_count;
        // The defaults count is clamped to the positional count. Defaults are taken from the end
        // of the tuple, as bind does: for positional_count 3 and defaults (10, 20), j=1 gives
        // index 0 (10) and j=2 gives index 1 (20).
        const Py_ssize_t given = defaults.is_none() ? 0 : PyTuple_GET_SIZE(defaults.ptr());
        const Py_ssize_t defcount = std::min(given, argcount);
        py::list params;
        for (Py_ssize_t j = 0; j < total; ++j) {
            py::handle name = PyTuple_GET_ITEM(f->param_names, j);
            py::object fallback = empty;
            if (j < argcount && j >= argcount - defcount) {
                fallback = py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(defaults.ptr(), given - (argcount - j)));
            } else if (j >= argcount && !kwdefaults.is_none()) {
                PyObject* value = nullptr;
                if (PyDict_GetItemRef(kwdefaults.ptr(), name.ptr(), &value) < 0) throw_error();
                if (value != nullptr) fallback = py::reinterpret_steal<py::object>(value);
            }
            PyObject* note = nullptr;
            // Annotations are keyed by parameter name; the return annotation sits under "return",
            // which is not a valid parameter name.
            if (PyDict_GetItemRef(annotations.ptr(), name.ptr(), &note) < 0) throw_error();
            py::object annotation = note ? py::reinterpret_steal<py::object>(note) : empty;
            py::handle kind = j < argcount ? positional : keyword_only;
            params.append(call(parameter, {name, kind, {"default"_n, fallback}, {"annotation"_n, annotation}}));
        }
        PyObject* ret = nullptr;
        if (PyDict_GetItemRef(annotations.ptr(), "return"_n.ptr(), &ret) < 0) throw_error();
        py::object return_annotation = ret ? py::reinterpret_steal<py::object>(ret) : empty;
        py::object signature = attr(inspect, "Signature"_n);
        return call(signature, {params, {"return_annotation"_n, return_annotation}}).release().ptr();
    });
}

// An assigned signature lives in __dict__, as it does on a def function.
int set_signature(PyObject* self, PyObject* value, void*) {
    // The lambda returns the borrowed Py_None only as a success marker, and it is never released.
    // A null result means guarded reported an error, which becomes the setter's -1.
    PyObject* done = guarded([&]() -> PyObject* {
        py::object dict = steal(PyObject_GenericGetDict(self, nullptr));
        if (value != nullptr) {
            if (PyDict_SetItem(dict.ptr(), "__signature__"_n.ptr(), value) < 0) throw_error();
            return Py_None;
        }
        int present = PyDict_Contains(dict.ptr(), "__signature__"_n.ptr());
        if (present < 0) throw_error();
        // Deleting a signature that was never assigned raises AttributeError, like deleting any
        // missing attribute.
        if (!present) {
            PyErr_SetObject(PyExc_AttributeError, "__signature__"_n.ptr());
            throw_error();
        }
        if (PyDict_DelItem(dict.ptr(), "__signature__"_n.ptr()) < 0) throw_error();
        return Py_None;
    });
    return done == nullptr ? -1 : 0;
}

PyGetSetDef function_getset[] = {
    {"__name__", get_field<&Function::name>, set_name, nullptr, nullptr},
    {"__qualname__", get_field<&Function::qualname>, set_qualname, nullptr, nullptr},
    {"__defaults__", get_field<&Function::defaults>, set_defaults, nullptr, nullptr},
    {"__kwdefaults__", get_field<&Function::kwdefaults>, set_kwdefaults, nullptr, nullptr},
    {"__annotations__", get_annotations, set_annotations, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {"__signature__", get_signature, set_signature, nullptr, nullptr},
    {"__type_params__", get_type_params, set_type_params, nullptr, nullptr},
    {"__module__", get_field<&Function::module>, set_any<&Function::module>, nullptr, nullptr},
    {"__doc__", get_field<&Function::doc>, set_any<&Function::doc>, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Both are read-only. Py_T_OBJECT_EX raises AttributeError when the field is null, as it is after
// function_clear.
PyMemberDef function_members[] = {
    {"__globals__", Py_T_OBJECT_EX, offsetof(Function, globals), Py_READONLY, nullptr},
    {"__builtins__", Py_T_OBJECT_EX, offsetof(Function, builtins), Py_READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyMethodDef function_methods[] = {
    {"__reduce__", function_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// One static type for the whole package.  Each extension module links its
// own copy of the bridge, so the first module loaded publishes its type in the
// interpreter's extension dict and every later one uses it: all tessaly
// functions share one type.  The key carries the object layout, so a module
// built with another layout keeps a type of its own instead.
// The object header comes from the C macro; the other slots are set below.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
// Zero-filled apart from the header; ready_own_type fills the slots the first time this module
// copy needs its own type.
PyTypeObject function_type_object = {PyVarObject_HEAD_INIT(nullptr, 0)};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

PyTypeObject* ready_own_type() {
    PyTypeObject* type = &function_type_object;
    type->tp_name = "tessaly.function";
    type->tp_basicsize = sizeof(Function);
    type->tp_dealloc = function_dealloc;
    type->tp_vectorcall_offset = offsetof(Function, vectorcall);
    type->tp_repr = function_repr;
    type->tp_call = PyVectorcall_Call;
    // HAVE_VECTORCALL with tp_call set to PyVectorcall_Call sends both call paths through
    // function_vectorcall. METHOD_DESCRIPTOR lets the interpreter call a method with self
    // prepended, without building a bound method. DISALLOW_INSTANTIATION stops Python code from
    // calling the type; objects come only from new_function.
    type->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
                     Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE;
    type->tp_doc = "A function of a tessaly extension module; it behaves like a def function.";
    type->tp_traverse = function_traverse;
    type->tp_clear = function_clear;
    type->tp_weaklistoffset = offsetof(Function, weakrefs);
    type->tp_methods = function_methods;
    type->tp_members = function_members;
    type->tp_getset = function_getset;
    type->tp_descr_get = function_descr_get;
    type->tp_dictoffset = offsetof(Function, dict);
    if (PyType_Ready(type) < 0) throw_error();
    return type;
}

}  // namespace

// The result is cached in a static for each module copy, so the interpreter dict is read once per
// copy. The key looks like "tessaly.function/<sizeof(Function)>".
PyTypeObject* function_type() {
    static PyTypeObject* type = nullptr;
    if (type != nullptr) return type;
    PyObject* shared = PyInterpreterState_GetDict(PyInterpreterState_Get());
    if (shared == nullptr) throw_error();
    py::object key = steal(PyUnicode_FromFormat("tessaly.function/%zu", sizeof(Function)));
    PyObject* found = nullptr;
    if (PyDict_GetItemRef(shared, key.ptr(), &found) < 0) throw_error();
    py::object published = py::reinterpret_steal<py::object>(found);
    // A value under the key that is not a type is ignored and overwritten with this copy's type.
    if (published && PyType_Check(published.ptr())) {
        type = reinterpret_cast<PyTypeObject*>(published.ptr());  // lives for the process, like ours
        return type;
    }
    PyTypeObject* own = ready_own_type();
    // The interpreter dict holds a reference to the static type, which keeps it reachable for
    // later modules.
    if (PyDict_SetItem(shared, key.ptr(), reinterpret_cast<PyObject*>(own)) < 0) throw_error();
    type = own;
    return type;
}

namespace {

// Converts a spec's default into a Python object. Tuples are built recursively, with
// PyTuple_SET_ITEM taking the reference of each item. A Required tag has no value and throws
// logic_error.
py::object default_value(const Default& d) {
    switch (d.tag) {
        case Default::None: return py::none();
        case Default::False: return py::bool_(false);
        case Default::True: return py::bool_(true);
        case Default::Int: return integer(d.int_value);
        case Default::Float: return real(d.float_value);
        case Default::Str: return steal(PyUnicode_FromString(d.str_value));
        case Default::Tuple: {
            py::object out = steal(PyTuple_New(static_cast<Py_ssize_t>(d.items.size())));
            Py_ssize_t i = 0;
            for (const Default& item : d.items) PyTuple_SET_ITEM(out.ptr(), i++, default_value(item).release().ptr());
            return out;
        }
        case Default::Required: break;
    }
    throw std::logic_error("a required parameter has no default value");
}

py::object new_function(const FunctionSpec& definition, py::handle globals, py::handle module_name,
                        py::handle constants, py::handle qualname, py::handle captured) {
    if (constants && !PyTuple_Check(constants.ptr())) throw py::type_error("function constants must be a tuple");
    if (definition.params.size() > max_params) throw std::length_error("too many parameters for a native function");
    PyTypeObject* type = function_type();
    // PyObject_GC_New leaves the struct fields uninitialised. All object fields are nulled before
    // tracking, so that a traversal, or a deallocation after a throw below, reads only nulls.
    py::object self = steal(reinterpret_cast<PyObject*>(PyObject_GC_New(Function, type)));
    Function* f = as_function(self.ptr());
    // Start from a clean object so an exception below leaves it safely deallocatable.
    f->vectorcall = function_vectorcall;
    f->body = definition.body;
    f->positional_count = 0;
    f->param_names = f->globals = f->builtins = f->name = f->qualname = nullptr;
    f->module = f->doc = f->defaults = f->kwdefaults = f->annotations = f->dict = f->weakrefs = nullptr;
    f->constants = f->captured = f->type_params = nullptr;
    PyObject_GC_Track(self.ptr());

    if (constants) f->constants = Py_NewRef(constants.ptr());
    if (captured) f->captured = Py_NewRef(captured.ptr());
    // intern returns a reference that the field now owns.
    f->name = intern(definition.name);
    f->qualname = qualname ? Py_NewRef(qualname.ptr()) : Py_NewRef(f->name);
    f->module = borrow(module_name).release().ptr();
    f->doc = definition.doc ? steal(PyUnicode_FromString(definition.doc)).release().ptr() : Py_NewRef(Py_None);
    f->globals = borrow(globals).release().ptr();
    // Builtins always come from the builtins module, not from the globals' __builtins__;
    // Call::global falls back to this dict.
    py::object builtins_module = import_module("builtins"_n);
    f->builtins = Py_NewRef(PyModule_GetDict(builtins_module.ptr()));

    py::tuple names(definition.params.size());
    py::list positional_defaults;
    py::dict keyword_defaults;
    py::dict annotations;
    bool keyword_only_seen = false;
    // Enforces def's ordering rules: keyword-only parameters come last, and a required positional
    // parameter may not follow a defaulted one. This keeps positional_defaults aligned with the
    // trailing positional parameters.
    for (std::size_t i = 0; i < definition.params.size(); ++i) {
        const Param& p = definition.params[i];
        py::object name = py::reinterpret_steal<py::object>(intern(p.name));
        names[i] = name;
        if (p.kind == Kind::PositionalOrKeyword) {
            if (keyword_only_seen) throw std::logic_error("keyword-only parameters must come last");
            if (p.fallback.tag == Default::Required && !positional_defaults.empty())
                throw std::logic_error("a parameter without a default follows one with a default");
            ++f->positional_count;
            if (p.fallback.tag != Default::Required) positional_defaults.append(default_value(p.fallback));
        } else {
            keyword_only_seen = true;
            if (p.fallback.tag != Default::Required) keyword_defaults[name] = default_value(p.fallback);
        }
        // Annotations are stored as the strings given in the spec, not as evaluated objects.
        if (p.annotation) annotations[name] = py::str(p.annotation);
    }
    if (definition.returns) annotations["return"_n] = py::str(definition.returns);
    f->param_names = names.release().ptr();
    // Defaults and keyword defaults are stored only when there are any, so a spec without them
    // reads None for both, as a def does.
    if (!positional_defaults.empty()) f->defaults = steal(PySequence_Tuple(positional_defaults.ptr())).release().ptr();
    if (!keyword_defaults.empty()) f->kwdefaults = keyword_defaults.release().ptr();
    f->annotations = annotations.release().ptr();
    return self;
}

}  // namespace

py::object make_function(const FunctionSpec& definition, py::handle globals, py::handle module_name,
                         py::handle constants, py::handle qualname) {
    return new_function(definition, globals, module_name, constants, qualname, {});
}

// For an enclosing qualname of "outer" and a definition named "inner", the qualname becomes
// "outer.<locals>.inner". The captured values are copied into a tuple in order, and
// Call::captured(i) reads them by position.
py::object make_local(const Call& outer, const FunctionSpec& definition, Args captured) {
    Function* enclosing = as_function(outer.function().ptr());
    py::object qualname = steal(PyUnicode_FromFormat("%U.<locals>.%s", enclosing->qualname, definition.name));
    // A function made at run time takes its __module__ from its globals, as def does.
    PyObject* module_name = nullptr;
    if (PyDict_GetItemRef(enclosing->globals, "__name__"_n.ptr(), &module_name) < 0) throw_error();
    // Without a __name__ in the globals, __module__ is None.
    py::object module = module_name ? steal(module_name) : py::object(py::none());
    py::object values = steal(PyTuple_New(static_cast<Py_ssize_t>(captured.size())));
    Py_ssize_t i = 0;
    for (const Arg& a : captured) PyTuple_SET_ITEM(values.ptr(), i++, borrow(a.value).release().ptr());
    return new_function(definition, enclosing->globals, module, {}, qualname, values);
}

// Matching is by pointer only, so the name must be the same interned object as in param_names. The
// handle is borrowed from the bound arguments and is valid only while the call runs.
py::handle Call::operator[](py::handle name) const {
    Function* f = as_function(function_);
    const Py_ssize_t total = PyTuple_GET_SIZE(f->param_names);
    for (Py_ssize_t j = 0; j < total; ++j)
        if (PyTuple_GET_ITEM(f->param_names, j) == name.ptr()) return args_[j];
    PyErr_Format(PyExc_RuntimeError, "%U() has no parameter %R", f->qualname, name.ptr());
    throw_error();
}

// Looks in the globals, then the builtins dict, and otherwise raises NameError. The result is a
// new reference from PyDict_GetItemRef.
py::object Call::global(py::handle name) const {
    Function* f = as_function(function_);
    PyObject* value = nullptr;
    if (PyDict_GetItemRef(f->globals, name.ptr(), &value) < 0) throw_error();
    if (value == nullptr && PyDict_GetItemRef(f->builtins, name.ptr(), &value) < 0) throw_error();
    if (value == nullptr) raise_name_error(name);
    return py::reinterpret_steal<py::object>(value);
}

py::handle Call::globals() const { return as_function(function_)->globals; }

namespace {

// A function with no such tuple (null) is treated like an index past the end: both throw
// std::out_of_range with the given text.
py::handle tuple_item(PyObject* values, std::size_t i, const char* what) {
    if (values == nullptr || static_cast<Py_ssize_t>(i) >= PyTuple_GET_SIZE(values)) throw std::out_of_range(what);
    return PyTuple_GET_ITEM(values, static_cast<Py_ssize_t>(i));
}

}  // namespace

py::handle Call::constant(std::size_t i) const {
    return tuple_item(as_function(function_)->constants, i, "native function constant out of range");
}

py::handle Call::captured(std::size_t i) const {
    return tuple_item(as_function(function_)->captured, i, "captured value out of range");
}

}  // namespace bridge
