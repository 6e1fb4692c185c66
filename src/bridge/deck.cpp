#include "deck.hpp"

namespace bridge {

py::object decrypted_package(const Call& c, py::handle pptx_path, py::handle password) {
    // if not password: raise ValueError(f"{pptx_path} is password-protected; pass password=... to open it")
    if (!truthy(password))
        raise(PyExc_ValueError, fstring({field(pptx_path), " is password-protected; pass password=... to open it"_n}));
    // import msoffcrypto; buf = io.BytesIO()
    py::object msoffcrypto = import_statement("msoffcrypto"_n, c.globals());
    py::object buf = call(attr(c.global("io"_n), "BytesIO"_n));
    // with open(pptx_path, "rb") as f:
    //     office = msoffcrypto.OfficeFile(f); office.load_key(password=password)
    //     try: office.decrypt(buf)
    //     except Exception as e: raise ValueError(f"wrong password for {pptx_path}: {e}") from e
    // An __exit__ that suppresses an error leaves buf as the block left it, as the with statement does.
    (void)with_context(c.open()({pptx_path, "rb"_n}), [&](py::handle f) {
        py::object office = call(attr(msoffcrypto, "OfficeFile"_n), {f});
        call_method(office, "load_key"_n, {{"password"_n, password}});
        return try_except([&] { return call_method(office, "decrypt"_n, {buf}); }, PyExc_Exception,
                          [&](py::handle e) -> py::object {
                              py::object text = fstring({"wrong password for "_n, field(pptx_path), ": "_n, field(e)});
                              raise_from(PyExc_ValueError, text, e);
                          });
    });
    // buf.seek(0)
    call_method(buf, "seek"_n, {integer(0)});
    return buf;
}

}  // namespace bridge
