// Python operations with Python semantics: calls, attributes, items,
// arithmetic, comparisons, f-strings, iteration and unpacking.
#include "values.hpp"

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace bridge {

namespace {

// Arguments laid out for vectorcall: slot 0 is the writable scratch slot the
// precondition of `vectorcall` asks for.
struct ArgVector {
    // slot 0 is `first`; `self`, when given, comes before the arguments
    explicit ArgVector(Args args, PyObject* first = nullptr, PyObject* self = nullptr) {
        // Slot 0 is kept free, and a `self` takes slot 1, so the arguments start at index lead: 1
        // without self, 2 with it.
        std::size_t lead = self == nullptr ? 1 : 2;
        // Most calls pass a few arguments: those stay on the stack (a call's
        // cost is otherwise mostly this allocation).
        if (args.size() + lead > inline_slots.size()) {
            // Nine arguments plus two lead slots need eleven, more than the ten inline ones, so
            // everything moves to the heap vector. Copying is deleted because slots may point into
            // this object's own array.
            heap_slots.resize(args.size() + lead);
            slots = heap_slots.data();
        }
        slots[0] = first;
        if (self != nullptr) slots[1] = self;
        std::size_t keywords = 0;
        // Keywords must all come after the positional arguments, since vectorcall takes keyword
        // values from the tail of the array, in kwnames order.
        for (const Arg& a : args) {
            if (a.keyword) ++keywords;
            else if (keywords > 0) throw std::logic_error("positional argument after keyword arguments");
        }
        if (keywords > 0) kwnames = steal(PyTuple_New(static_cast<Py_ssize_t>(keywords)));
        Py_ssize_t k = 0;
        std::size_t i = lead;
        for (const Arg& a : args) {
            slots[i++] = a.value.ptr();
            // PyTuple_SET_ITEM takes over one reference, so a reference to the name is made and
            // released into the tuple.
            if (a.keyword) PyTuple_SET_ITEM(kwnames.ptr(), k++, borrow(a.keyword).release().ptr());
        }
        // Three arguments, one of them a keyword, give positional 2.
        positional = args.size() - keywords;
    }
    ArgVector(const ArgVector&) = delete;
    ArgVector& operator=(const ArgVector&) = delete;
    // Ten slots hold up to nine arguments without self, or eight with it.
    std::array<PyObject*, 10> inline_slots{};
    std::vector<PyObject*> heap_slots;
    PyObject** slots = inline_slots.data();
    py::object kwnames;
    std::size_t positional = 0;
};

}  // namespace

// The offset flag lets the callee overwrite args[-1], so args must point one past a writable slot,
// as ArgVector's slot 0 is.
py::object vectorcall(py::handle callable, PyObject* const* args, std::size_t nargs, py::handle kwnames) {
    return steal(PyObject_Vectorcall(callable.ptr(), args, nargs | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                     kwnames.ptr()));
}

py::object call(py::handle callable, Args args) {
    ArgVector v(args);
    // nargs counts positional arguments only; kwnames covers the keywords.
    return vectorcall(callable, v.slots + 1, v.positional, v.kwnames);
}

py::object call_method(py::handle obj, py::handle name, Args args) {
    // The receiver goes in slot 0 and counts as an argument, since PyObject_VectorcallMethod takes
    // it as the first one.
    ArgVector v(args, obj.ptr());
    return steal(PyObject_VectorcallMethod(name.ptr(), v.slots,
                                           (v.positional + 1) | PY_VECTORCALL_ARGUMENTS_OFFSET, v.kwnames.ptr()));
}

// The method is cached per type. On a type miss, the attribute is looked up; if it is a plain
// method bound to obj, its type and function are remembered. Later calls on exactly that type skip
// the lookup and pass obj as the first argument.
py::object Method::operator()(py::handle obj, Args args) {
    PyTypeObject* type = Py_TYPE(obj.ptr());
    if (type_.ptr() != reinterpret_cast<PyObject*>(type)) {
        py::object bound = attr(obj, name_);
        // An instance dict could shadow the class's method on one object, so only types without
        // one are cached. Anything else is called exactly as it was looked up.
        bool plain = PyMethod_Check(bound.ptr()) && PyMethod_GET_SELF(bound.ptr()) == obj.ptr() &&
                     type->tp_dictoffset == 0 && !PyType_HasFeature(type, Py_TPFLAGS_MANAGED_DICT);
        if (!plain) {
            ArgVector v(args);
            return vectorcall(bound, v.slots + 1, v.positional, v.kwnames);
        }
        // Each new plain type replaces the cached one, so calls that alternate between two types
        // look the method up every time.
        type_ = borrow(reinterpret_cast<PyObject*>(type));
        function_ = borrow(PyMethod_GET_FUNCTION(bound.ptr()));
    }
    ArgVector v(args, nullptr, obj.ptr());
    return vectorcall(function_, v.slots + 1, v.positional + 1, v.kwnames);
}

bool truthy(py::handle value) {
    int result = PyObject_IsTrue(value.ptr());
    if (result < 0) throw_error();
    return result != 0;
}

py::object attr(py::handle obj, py::handle name) { return steal(PyObject_GetAttr(obj.ptr(), name.ptr())); }

// A missing attribute yields fallback, as getattr with a default does; any other error raises.
py::object attr(py::handle obj, py::handle name, py::handle fallback) {
    PyObject* value = nullptr;
    if (PyObject_GetOptionalAttr(obj.ptr(), name.ptr(), &value) < 0) throw_error();
    if (value == nullptr) return borrow(fallback);
    return py::reinterpret_steal<py::object>(value);
}

void set_attr(py::handle obj, py::handle name, py::handle value) {
    if (PyObject_SetAttr(obj.ptr(), name.ptr(), value.ptr()) < 0) throw_error();
}

py::object item(py::handle obj, py::handle key) { return steal(PyObject_GetItem(obj.ptr(), key.ptr())); }

// The index goes through an int object, so negative indices and __getitem__ behave as in
// obj[index].
py::object item(py::handle obj, Py_ssize_t index) { return item(obj, integer(index)); }

void set_item(py::handle obj, py::handle key, py::handle value) {
    if (PyObject_SetItem(obj.ptr(), key.ptr(), value.ptr()) < 0) throw_error();
}

void del_item(py::handle obj, py::handle key) {
    if (PyObject_DelItem(obj.ptr(), key.ptr()) < 0) throw_error();
}

bool contains(py::handle container, py::handle value) {
    const int found = PySequence_Contains(container.ptr(), value.ptr());
    if (found < 0) throw_error();
    return found != 0;
}

bool is_instance(py::handle value, py::handle type) {
    const int result = PyObject_IsInstance(value.ptr(), type.ptr());
    if (result < 0) throw_error();
    return result != 0;
}

py::object add(py::handle a, py::handle b) { return steal(PyNumber_Add(a.ptr(), b.ptr())); }
py::object sub(py::handle a, py::handle b) { return steal(PyNumber_Subtract(a.ptr(), b.ptr())); }
py::object mul(py::handle a, py::handle b) { return steal(PyNumber_Multiply(a.ptr(), b.ptr())); }
py::object truediv(py::handle a, py::handle b) { return steal(PyNumber_TrueDivide(a.ptr(), b.ptr())); }
py::object floordiv(py::handle a, py::handle b) { return steal(PyNumber_FloorDivide(a.ptr(), b.ptr())); }
py::object mod(py::handle a, py::handle b) { return steal(PyNumber_Remainder(a.ptr(), b.ptr())); }
py::object neg(py::handle a) { return steal(PyNumber_Negative(a.ptr())); }
py::object power(py::handle a, py::handle b) { return steal(PyNumber_Power(a.ptr(), b.ptr(), Py_None)); }

py::object slice(py::handle obj, py::handle start, py::handle stop) {
    py::object bounds = steal(PySlice_New(start.ptr(), stop.ptr(), nullptr));
    return item(obj, bounds);
}

// op is one of Py_EQ, Py_LT and the like, as PyObject_RichCompare takes them.
bool compare(py::handle a, py::handle b, int op) {
    // As `if a == b:` does it: no identity shortcut, then the result's truth.
    return truthy(steal(PyObject_RichCompare(a.ptr(), b.ptr(), op)));
}

// True only for a C function of the builtins module with that name, so a global `any` rebound to
// another callable is not mistaken for it.
bool is_builtin_function(py::handle value, const char* name) {
    if (!PyCFunction_Check(value.ptr())) return false;
    PyObject* owner = PyCFunction_GET_SELF(value.ptr());
    if (owner == nullptr || !PyModule_Check(owner)) return false;
    const char* module_name = PyModule_GetName(owner);
    // A module without a name counts as not builtins, and its error is cleared.
    if (module_name == nullptr) {
        PyErr_Clear();
        return false;
    }
    const PyMethodDef* method = reinterpret_cast<PyCFunctionObject*>(value.ptr())->m_ml;
    return std::strcmp(module_name, "builtins") == 0 && method != nullptr && std::strcmp(method->ml_name, name) == 0;
}

// Evaluates any(ch.isalpha() for ch in text) with the given `any`. The real builtin on an exact
// str scans code points directly; anything else runs any over map(methodcaller("isalpha"), text).
bool any_alpha(py::handle any, py::handle text) {
    if (is_builtin_function(any, "any") && PyUnicode_CheckExact(text.ptr())) {
        // str.isalpha of one character is Py_UNICODE_ISALPHA.
        const Py_ssize_t n = PyUnicode_GET_LENGTH(text.ptr());
        const int kind = PyUnicode_KIND(text.ptr());
        const void* data = PyUnicode_DATA(text.ptr());
        for (Py_ssize_t i = 0; i < n; ++i)
            if (Py_UNICODE_ISALPHA(PyUnicode_READ(kind, data, i))) return true;
        return false;
    }
    py::object isalpha = call(attr(import_module("operator"_n), "methodcaller"_n), {"isalpha"_n});
    py::object letters = call(reinterpret_cast<PyObject*>(&PyMap_Type), {isalpha, text});
    return truthy(call(any, {letters}));
}

// Gives the result of `value or fallback`, but both operands are already evaluated, unlike
// Python's short circuit.
py::object or_else(py::object value, py::handle fallback) {
    return truthy(value) ? std::move(value) : borrow(fallback);
}

py::object str_of(py::handle value) { return steal(PyObject_Str(value.ptr())); }

py::object integer(long value) { return steal(PyLong_FromLong(value)); }
py::object real(double value) { return steal(PyFloat_FromDouble(value)); }

py::object tuple(std::initializer_list<py::handle> items) {
    py::object out = steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    Py_ssize_t i = 0;
    for (py::handle value : items) PyTuple_SET_ITEM(out.ptr(), i++, borrow(value).release().ptr());
    return out;
}

py::object list(std::initializer_list<py::handle> items) {
    py::object out = steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
    Py_ssize_t i = 0;
    for (py::handle value : items) PyList_SET_ITEM(out.ptr(), i++, borrow(value).release().ptr());
    return out;
}

py::object strings(std::initializer_list<const char*> items) {
    py::object out = steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    Py_ssize_t i = 0;
    for (const char* text : items) PyTuple_SET_ITEM(out.ptr(), i++, steal(PyUnicode_FromString(text)).release().ptr());
    return out;
}

py::object type_of(py::handle value) { return borrow(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr()))); }

py::object set_of(py::handle iterable) { return steal(PySet_New(iterable.ptr())); }

py::object set_of(std::initializer_list<py::handle> items) {
    py::object out = steal(PySet_New(nullptr));
    for (py::handle value : items)
        if (PySet_Add(out.ptr(), value.ptr()) < 0) throw_error();
    return out;
}

namespace {

// Raises a TypeError such as "width must be a number, not str", with the type name cut to 200
// characters.
[[noreturn]] void wrong_type(const char* what, const char* expected, py::handle value) {
    PyErr_Format(PyExc_TypeError, "%s must be %s, not %.200s", what, expected, Py_TYPE(value.ptr())->tp_name);
    throw_error();
}

}  // namespace

py::object str_from(std::string_view utf8) {
    return steal(PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), nullptr));
}

// The view points into the UTF-8 buffer held by the str, so it is valid only while text lives. A
// str with lone surrogates cannot be encoded and raises.
std::string_view utf8_view(py::handle text, const char* what) {
    if (!PyUnicode_Check(text.ptr())) wrong_type(what, "str", text);
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);  // cached on the str
    if (data == nullptr) throw_error();
    return {data, static_cast<std::size_t>(size)};
}

std::string utf8_string(py::handle text, const char* what) { return std::string(utf8_view(text, what)); }

py::object bytes_from(std::string_view data) {
    return steal(PyBytes_FromStringAndSize(data.data(), static_cast<Py_ssize_t>(data.size())));
}

// bytes and its subclasses pass; bytearray and memoryview are refused. The view lives only as long
// as data.
std::string_view bytes_view(py::handle data, const char* what) {
    if (!PyBytes_Check(data.ptr())) wrong_type(what, "bytes", data);
    return {PyBytes_AS_STRING(data.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr()))};
}

double number_value(py::handle value, const char* what) {
    PyObject* v = value.ptr();
    // bool is refused even though it is an int subclass, so True is never read as 1.0.
    if (PyBool_Check(v) || !(PyLong_Check(v) || PyFloat_Check(v))) wrong_type(what, "a number", value);
    const double out = PyFloat_AsDouble(v);  // OverflowError for an int too large for a double
    // -1.0 is also a valid value, so only a pending error marks a failure.
    if (out == -1.0 && PyErr_Occurred()) throw_error();
    return out;
}

py::object field(py::handle value) {
    // f"{value}": an exact str passes through, everything else goes to format().
    if (PyUnicode_CheckExact(value.ptr())) return borrow(value);
    return steal(PyObject_Format(value.ptr(), nullptr));
}

py::object field(py::handle value, py::handle format_spec) {
    return steal(PyObject_Format(value.ptr(), format_spec.ptr()));
}

// Each piece must already be a str, as field returns one; the pieces are joined with no separator.
py::object fstring(std::initializer_list<py::handle> pieces) {
    py::object parts = tuple(pieces);
    return steal(PyUnicode_Join(""_n.ptr(), parts.ptr()));
}

py::object get_iter(py::handle iterable) { return steal(PyObject_GetIter(iterable.ptr())); }

// At exhaustion, item is reset to null and false is returned; an error from the iterator raises
// instead of ending the loop.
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

// Binds n targets as `a, b = value` does, with the same messages. If it raises, earlier slots of
// out may already be filled.
void unpack_into(py::handle value, py::object* out, std::size_t n) {
    PyObject* raw = value.ptr();
    // Exact tuples and lists are read in place, as the interpreter's
    // UNPACK_SEQUENCE does, with the same messages as the general path.
    if (PyTuple_CheckExact(raw) || PyList_CheckExact(raw)) {
        // The size is checked before any item is read. Unpacking (1, 2, 3) into two targets raises
        // "too many values to unpack (expected 2)" and leaves out untouched.
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(raw);
        if (static_cast<std::size_t>(size) == n) {
            PyObject** items = PySequence_Fast_ITEMS(raw);
            for (std::size_t i = 0; i < n; ++i) out[i] = borrow(items[i]);
            return;
        }
        if (static_cast<std::size_t>(size) < n) {
            PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zd)", n, size);
        } else {
            PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zu)", n);
        }
        throw_error();
    }
    PyObject* iterator_raw = PyObject_GetIter(raw);
    if (iterator_raw == nullptr) {
        PyTypeObject* type = Py_TYPE(raw);
        // The TypeError is replaced with "cannot unpack non-iterable" only when the type is
        // neither iterable nor a sequence. A TypeError raised inside __iter__ is kept as it is.
        if (PyErr_ExceptionMatches(PyExc_TypeError) && type->tp_iter == nullptr && !PySequence_Check(raw)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", type->tp_name);
        }
        throw_error();
    }
    py::object iterator = py::reinterpret_steal<py::object>(iterator_raw);
    for (std::size_t i = 0; i < n; ++i) {
        if (!iter_next(iterator, out[i])) {
            // i items were read before the iterator ran out: two items for three targets report
            // "got 2".
            PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", n, i);
            throw_error();
        }
    }
    // One extra item is pulled only to detect excess, so an iterator that yields exactly n items
    // ends this call exhausted.
    py::object extra;
    if (iter_next(iterator, extra)) {
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zu)", n);
        throw_error();
    }
}

}  // namespace bridge
