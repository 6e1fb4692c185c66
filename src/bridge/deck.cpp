#include "deck.hpp"

namespace bridge {

namespace {

// if not password: raise ValueError(f"{name} is password-protected; pass password=... to open it")
// import msoffcrypto; buf = io.BytesIO()
std::pair<py::object, py::object> start_decryption(const Call& c, py::handle name, py::handle password) {
    if (!truthy(password))
        raise(PyExc_ValueError, fstring({field(name), " is password-protected; pass password=... to open it"_n}));
    py::object msoffcrypto = import_statement("msoffcrypto"_n, c.globals());
    py::object buf = call(attr(c.global("io"_n), "BytesIO"_n));
    return {msoffcrypto, buf};
}

// office = msoffcrypto.OfficeFile(f); office.load_key(password=password)
// try: office.decrypt(buf)
// except Exception as e: raise ValueError(f"wrong password for {name}: {e}") from e
py::object decrypt(py::handle msoffcrypto, py::handle f, py::handle buf, py::handle name, py::handle password) {
    py::object office = call(attr(msoffcrypto, "OfficeFile"_n), {f});
    call_method(office, "load_key"_n, {{"password"_n, password}});
    return try_except([&] { return call_method(office, "decrypt"_n, {buf}); }, PyExc_Exception,
                      [&](py::handle e) -> py::object {
                          py::object text = fstring({"wrong password for "_n, field(name), ": "_n, field(e)});
                          raise_from(PyExc_ValueError, text, e);
                      });
}

}  // namespace

py::object decrypted_package(const Call& c, py::handle pptx_path, py::handle password,
                             const std::function<void()>& before_decrypt) {
    auto [msoffcrypto, buf] = start_decryption(c, pptx_path, password);
    if (before_decrypt) before_decrypt();
    // with open(pptx_path, "rb") as f: <decrypt f into buf>
    // An __exit__ that suppresses an error leaves buf as the block left it, as the with statement does.
    (void)with_context(c.open()({pptx_path, "rb"_n}),
                       [&](py::handle f) { return decrypt(msoffcrypto, f, buf, pptx_path, password); });
    // buf.seek(0)
    call_method(buf, "seek"_n, {integer(0)});
    return buf;
}

py::object decrypted_contents(const Call& c, py::handle contents, py::handle name, py::handle password) {
    auto [msoffcrypto, buf] = start_decryption(c, name, password);
    // <decrypt io.BytesIO(contents) into buf>; buf.seek(0)
    decrypt(msoffcrypto, call(attr(c.global("io"_n), "BytesIO"_n), {contents}), buf, name, password);
    call_method(buf, "seek"_n, {integer(0)});
    return buf;
}

std::uint64_t size_limit(py::handle given, const char* what) {
    // Anything an int stands for (operator.index), but not a bool.
    PyObject* index = PyBool_Check(given.ptr()) ? nullptr : PyNumber_Index(given.ptr());
    if (index == nullptr) {
        if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_TypeError)) throw_error();
        PyErr_Clear();
        raise(PyExc_TypeError, fstring({str_from(what), " must be an int (a number of bytes), not "_n,
                                        field(attr(type_of(given), "__name__"_n))}));
    }
    py::object value = steal(index);
    const unsigned long long limit = PyLong_AsUnsignedLongLong(value.ptr());
    if (limit == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw_error();
        PyErr_Clear();
        if (lt(value, integer(0)))
            raise(PyExc_ValueError, fstring({str_from(what), " must not be negative, not "_n, field(value)}));
        return UINT64_MAX;  // past any size a deck can declare
    }
    return limit;
}

void raise_too_large(const Call& c, py::handle deck, std::string_view text) {
    raise(c.global("DeckTooLarge"_n), fstring({field(deck), ": "_n, str_from(text)}));
}

}  // namespace bridge
