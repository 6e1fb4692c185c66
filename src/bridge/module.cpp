// Module creation: the namespace is filled step by step, in the order the
// statements of an equivalent Python module would bind its names.
#include "module.hpp"

#include <string>

namespace bridge {

ModuleBuilder::ModuleBuilder(py::handle module)
    : module_(module),
      globals_(PyModule_GetDict(module.ptr())),
      name_(steal(PyModule_GetNameObject(module.ptr()))) {}

void ModuleBuilder::import(const char* module, const char* as) {
    // `import a.b` binds `a`; `import a.b as c` binds the submodule.
    py::object target = import_module(py::str(module));
    if (as == nullptr) {
        std::string top(module);
        top = top.substr(0, top.find('.'));
        set(top.c_str(), steal(PyImport_ImportModule(top.c_str())));
    } else {
        set(as, target);
    }
}

void ModuleBuilder::import_from(const char* module, const char* name, const char* as) {
    py::object value = bridge::import_from(py::str(module), py::str(name), globals_);
    set(as ? as : name, value);
}

void ModuleBuilder::set(const char* name, py::handle value) {
    py::object key = py::reinterpret_steal<py::object>(intern(name));
    if (PyDict_SetItem(globals_.ptr(), key.ptr(), value.ptr()) < 0) throw_error();
}

py::object ModuleBuilder::get(const char* name) const {
    py::object key = py::reinterpret_steal<py::object>(intern(name));
    PyObject* value = nullptr;
    if (PyDict_GetItemRef(globals_.ptr(), key.ptr(), &value) < 0) throw_error();
    if (value == nullptr) raise_name_error(key);
    return py::reinterpret_steal<py::object>(value);
}

py::object ModuleBuilder::function(const FunctionSpec& definition, py::handle constants) {
    return make_function(definition, globals_, name_, constants);
}

py::object ModuleBuilder::def(const FunctionSpec& definition, py::handle constants) {
    py::object fn = function(definition, constants);
    set(definition.name, fn);
    return fn;
}

py::object ModuleBuilder::cls(const char* name, const std::vector<FunctionSpec>& methods, const char* doc) {
    py::object class_name = py::reinterpret_steal<py::object>(intern(name));
    // The class body's namespace, in the order a class statement fills it.
    py::dict body;
    body["__module__"_n] = name_;
    body["__qualname__"_n] = class_name;
    if (doc != nullptr) body["__doc__"_n] = py::str(doc);
    for (const FunctionSpec& method : methods) {
        py::object qualname = steal(PyUnicode_FromFormat("%U.%s", class_name.ptr(), method.name));
        body[py::str(method.name)] = make_function(method, globals_, name_, {}, qualname);
    }
    py::object bases = tuple({reinterpret_cast<PyObject*>(&PyBaseObject_Type)});
    py::object made = call(reinterpret_cast<PyObject*>(&PyType_Type), {class_name, bases, body});
    set(name, made);
    return made;
}

int exec_module(PyObject* module, void (*fill)(ModuleBuilder&)) noexcept {
    PyObject* done = guarded([&]() -> PyObject* {
        // pybind11 sets up its shared state lazily, at the latest when the first
        // error is released; set it up here, with stack to spare, instead of
        // wherever that first error happens.  (pybind11 is pinned in
        // pyproject.toml to the releases this detail API is known in.)
        py::detail::get_internals();
        function_type();
        ModuleBuilder builder(module);
        fill(builder);
        return Py_None;
    });
    return done == nullptr ? -1 : 0;
}

}  // namespace bridge
