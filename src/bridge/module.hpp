// Modules: the namespace is filled in order, as the statements of a module
// would bind it, under multi-phase initialisation; TESSALY_MODULE declares one.
#pragma once

#include "function.hpp"

#include <vector>

namespace bridge {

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
    // `class name: <methods>` made with type(name, (object,), namespace): the
    // namespace holds __module__, __qualname__, the docstring (when given) and
    // the methods in definition order, each with the qualname "name.method".
    // Binds the class and returns it.
    py::object cls(const char* name, const std::vector<FunctionSpec>& methods, const char* doc = nullptr);
    py::handle globals() const { return globals_; }
    py::handle module_name() const { return name_; }
private:
    py::handle module_;
    py::handle globals_;
    py::object name_;
};

int exec_module(PyObject* module, void (*fill)(ModuleBuilder&)) noexcept;

// Multi-phase initialisation: the import system sets __spec__, __file__ and
// the rest first, then `Fill` binds the module's names in order.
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

// The module's definition, made once, handed to the import system.
template <void (*Fill)(ModuleBuilder&)>
PyObject* init_module(const char* name, const char* doc) noexcept {
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, name, doc, 0, nullptr, module_slots<Fill>(), nullptr, nullptr, nullptr,
    };
    return PyModuleDef_Init(&definition);
}

}  // namespace bridge

// The entry point of the module tessaly.<name>, whose namespace `fill` binds:
//     TESSALY_MODULE(opener, "Presentation opening ...", fill)
// at file scope (outside any unnamed namespace: the interpreter looks
// PyInit_<name> up by that name).
#define TESSALY_MODULE(name, doc, fill) \
    PyMODINIT_FUNC PyInit_##name() { return ::bridge::init_module<fill>("tessaly." #name, doc); }
