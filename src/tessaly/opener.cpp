// tessaly.opener: the one door through which decks are opened.
#include "bridge.hpp"

using namespace bridge;

namespace {

py::object open_presentation(const Call& c) {
    py::handle pptx_path = c["pptx_path"_n];
    py::handle password = c["password"_n];

    // with open(pptx_path, "rb") as f: magic = f.read(4)
    std::optional<py::object> magic = with_context(c.open()({pptx_path, "rb"_n}),
                                                   [](py::handle f) { return call_method(f, "read"_n, {integer(4)}); });
    if (!magic) raise_unbound_local("magic"_n);  // the file object's __exit__ swallowed the read error

    if (ne(*magic, c.global("_OLE_MAGIC"_n))) {
        // try: return Presentation(str(pptx_path))
        // except Exception as e: raise ValueError(f"{pptx_path} is not a valid .pptx file: {e}") from e
        return try_except([&] { return c.load("Presentation"_n)(c.str()(pptx_path)); }, PyExc_Exception,
                          [&](py::handle e) -> py::object {
                              py::object text = fstring({field(pptx_path), " is not a valid .pptx file: "_n, field(e)});
                              raise_from(PyExc_ValueError, text, e);
                          });
    }

    // buf is decrypted and rewound before `Presentation` is loaded for `return Presentation(buf)`.
    py::object buf = decrypted_package(c, pptx_path, password);
    return c.load("Presentation"_n)(buf);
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
    m.set("_OLE_MAGIC", bytes_from({ole_magic, 4}));
    m.def(open_presentation_spec);
}

}  // namespace

TESSALY_MODULE(opener,
               "Presentation opening with transparent decryption of password-protected\n"
               "decks (Office agile/standard encryption via msoffcrypto-tool).",
               fill)
