// tessaly.opener: the one door through which decks are opened.
#include "bridge.hpp"

using namespace bridge;

namespace {

// f"{a}{text}{b}" for the messages below.
py::object message(py::handle a, const char* text, py::handle b = {}) {
    py::object left = format_field(a);
    if (!b) return steal(PyUnicode_FromFormat("%U%s", left.ptr(), text));
    py::object right = format_field(b);
    return steal(PyUnicode_FromFormat("%U%s%U", left.ptr(), text, right.ptr()));
}

py::object open_presentation(const Call& c) {
    py::handle pptx_path = c[0];
    py::handle password = c[1];

    py::object magic = with_context(call(c.global("open"_n), pptx_path, "rb"_n),
                                    [](py::handle f) { return call_method(f, "read"_n, py::int_(4)); });
    if (!magic) {  // the file object's __exit__ swallowed the read error
        PyErr_SetString(PyExc_UnboundLocalError,
                        "cannot access local variable 'magic' where it is not associated with a value");
        throw_error();
    }

    if (compare(magic, c.global("_OLE_MAGIC"_n), Py_NE)) {
        try {
            py::object presentation = c.global("Presentation"_n);
            return call(presentation, steal(PyObject_Str(pptx_path.ptr())));
        } catch (py::error_already_set& e) {
            if (!matches(e, PyExc_Exception)) throw;
            HandledException handling(e.value());
            py::object text = message(pptx_path, " is not a valid .pptx file: ", e.value());
            raise_from(PyExc_ValueError, text, e.value());
        }
    }

    if (!truthy(password))
        raise(PyExc_ValueError, message(pptx_path, " is password-protected; pass password=... to open it"));

    py::object msoffcrypto = import_statement("msoffcrypto"_n, c.globals());
    py::object buf = call(attr(c.global("io"_n), "BytesIO"_n));
    with_context(call(c.global("open"_n), pptx_path, "rb"_n), [&](py::handle f) {
        py::object office = call(attr(msoffcrypto, "OfficeFile"_n), f);
        call_kw(attr(office, "load_key"_n), {}, {{"password"_n, password}});
        try {
            call_method(office, "decrypt"_n, buf);
        } catch (py::error_already_set& e) {
            if (!matches(e, PyExc_Exception)) throw;
            HandledException handling(e.value());
            py::object text = steal(PyUnicode_FromFormat("wrong password for %U", message(pptx_path, ": ", e.value()).ptr()));
            raise_from(PyExc_ValueError, text, e.value());
        }
        return py::object(py::none());
    });
    call_method(buf, "seek"_n, py::int_(0));
    return call(c.global("Presentation"_n), buf);
}

const FunctionSpec open_presentation_spec{
    .name = "open_presentation",
    .params = {arg("pptx_path"), arg("password", none, "str | None")},
    .returns = "_Prs",
    .doc = "Open a .pptx, decrypting first when it is password-protected.\n\n"
           "    Raises ValueError with a clear message when a password is required or wrong.\n    ",
    .body = open_presentation,
};

void fill(ModuleBuilder& m) {
    m.import("io");
    m.import_from("pptx", "Presentation");
    m.import_from("pptx.presentation", "Presentation", "_Prs");
    m.set("_OLE_MAGIC", py::bytes("\xD0\xCF\x11\xE0", 4));
    m.def(open_presentation_spec);
}

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "tessaly.opener",
    "Presentation opening with transparent decryption of password-protected\n"
    "decks (Office agile/standard encryption via msoffcrypto-tool).",
    0, nullptr, module_slots<fill>(), nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_opener() { return PyModuleDef_Init(&module_def); }
