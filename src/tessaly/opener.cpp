// tessaly.opener: the one door through which decks are opened.
#include "bridge.hpp"
#include "fastread/core/limits.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace bridge;

namespace {

// The limits as the module's globals hold them at this call.
fastread::Limits module_limits(const Call& c) {
    fastread::Limits limits;
    limits.deck = size_limit(c.global("MAX_DECK_SIZE"_n), "MAX_DECK_SIZE");
    limits.xml_part = size_limit(c.global("MAX_PART_SIZE"_n), "MAX_PART_SIZE");
    limits.ratio = size_limit(c.global("MAX_RATIO"_n), "MAX_RATIO");
    return limits;
}

std::uint64_t size_of(py::handle value) {
    const unsigned long long size = PyLong_AsUnsignedLongLong(value.ptr());
    if (size == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw_error();
    return size;
}

// An encrypted deck file of `size` bytes is refused over the deck limit
// before it is decrypted into memory: it decrypts to about as much.
void check_file(const Call& c, py::handle size, py::handle deck) {
    try {
        fastread::check_file_size(size_of(size), module_limits(c));
    } catch (const fastread::TooLarge& refused) {
        raise_too_large(c, deck, refused.what());
    }
}

// Deflated members whose data could inflate far past their declared size
// (in zipfile's reads, before it cuts and fails the CRC) are inflated here
// first, their output counted and dropped, from the raw data after each
// local header.  Throws TooLarge for one that passes its size; a member
// that cannot be read so is left to python-pptx.
void inflate_beforehand(const Call& c, py::handle source, py::handle infos) {
    std::vector<py::object> suspect;
    for (py::object& info : each(infos))
        if (eq(attr(info, "compress_type"_n), integer(8)) &&
            fastread::may_inflate_past(size_of(attr(info, "compress_size"_n)), size_of(attr(info, "file_size"_n))))
            suspect.push_back(info);
    if (suspect.empty()) return;
    const bool is_path = PyUnicode_Check(source.ptr());
    py::object io = import_statement("io"_n, c.globals());
    py::object file = is_path ? call(attr(io, "open"_n), {source, "rb"_n}) : borrow(source);
    const auto read_at = [&](std::size_t at, std::size_t n) {
        call_method(file, "seek"_n, {steal(PyLong_FromSize_t(at))});
        return call_method(file, "read"_n, {steal(PyLong_FromSize_t(n))});
    };
    try {
        for (py::object& info : suspect) {
            const std::size_t at = size_of(attr(info, "header_offset"_n));
            py::object header = read_at(at, 30);
            const std::string_view h = bytes_view(header, "zip local header");
            if (h.size() < 30 || h.substr(0, 4) != std::string_view("PK\x03\x04", 4)) continue;
            const auto u16 = [&](std::size_t i) {
                return static_cast<std::size_t>(static_cast<unsigned char>(h[i])) |
                       static_cast<std::size_t>(static_cast<unsigned char>(h[i + 1])) << 8;
            };
            std::size_t left = size_of(attr(info, "compress_size"_n));
            call_method(file, "seek"_n, {steal(PyLong_FromSize_t(at + 30 + u16(26) + u16(28)))});
            fastread::InflateCheck check(utf8_view(attr(info, "filename"_n), "zip member name"),
                                         size_of(attr(info, "file_size"_n)));
            while (left > 0) {
                py::object chunk = call_method(file, "read"_n, {steal(PyLong_FromSize_t(std::min<std::size_t>(left, 1 << 20)))});
                const std::string_view data = bytes_view(chunk, "zip member data");
                if (data.empty()) break;
                check.feed(data);
                left -= std::min(left, data.size());
            }
        }
    } catch (...) {
        if (is_path) call_method(file, "close"_n);
        throw;
    }
    if (is_path) call_method(file, "close"_n);
}

// The package in `source` (a path, or the decrypted buffer) held to the
// limits by the sizes zipfile reads from its central directory, the ones
// python-pptx's reads will stop at; refused as DeckTooLarge naming `deck`.
// A package zipfile cannot read is left to python-pptx, which refuses it
// with its own error.
void check_package(const Call& c, py::handle source, py::handle deck) {
    const fastread::Limits limits = module_limits(c);
    py::object zipfile = import_statement("zipfile"_n, c.globals());
    py::object infos = try_except(
        [&]() -> py::object {
            std::optional<py::object> listed = with_context(call(attr(zipfile, "ZipFile"_n), {source}),
                                                            [](py::handle z) { return call_method(z, "infolist"_n); });
            return listed ? *listed : py::list();
        },
        PyExc_Exception, [](py::handle) -> py::object { return py::list(); });
    try {
        fastread::SizeCheck sizes(limits);
        for (py::object& info : each(infos))
            sizes.member(utf8_view(attr(info, "filename"_n), "zip member name"), size_of(attr(info, "compress_size"_n)),
                         size_of(attr(info, "file_size"_n)), truthy(attr(info, "compress_type"_n)));
        sizes.finish();
        inflate_beforehand(c, source, infos);
    } catch (const fastread::TooLarge& refused) {
        raise_too_large(c, deck, refused.what());
    }
}

py::object open_presentation(const Call& c) {
    py::handle pptx_path = c["pptx_path"_n];
    py::handle password = c["password"_n];

    // with open(pptx_path, "rb") as f:
    //     magic = f.read(4)
    //     plain = magic != _OLE_MAGIC
    //     if not plain: size = f.seek(0, 2)   # held to the deck limit before decryption
    bool plain = true;
    py::object size = py::none();
    std::optional<py::object> magic = with_context(c.open()({pptx_path, "rb"_n}), [&](py::handle f) {
        py::object head = call_method(f, "read"_n, {integer(4)});
        plain = ne(head, c.global("_OLE_MAGIC"_n));
        if (!plain) size = call_method(f, "seek"_n, {integer(0), integer(2)});
        return head;
    });
    if (!magic) raise_unbound_local("magic"_n);  // the file object's __exit__ swallowed the read error

    if (plain) {
        // zipfile reads only the central directory and the members: the sizes
        // declared there bound what python-pptx inflates, not the file's.
        check_package(c, c.str()(pptx_path), pptx_path);
        // try: return Presentation(str(pptx_path))
        // except Exception as e: raise ValueError(f"{pptx_path} is not a valid .pptx file: {e}") from e
        return try_except([&] { return c.load("Presentation"_n)(c.str()(pptx_path)); }, PyExc_Exception,
                          [&](py::handle e) -> py::object {
                              py::object text = fstring({field(pptx_path), " is not a valid .pptx file: "_n, field(e)});
                              raise_from(PyExc_ValueError, text, e);
                          });
    }

    // buf is decrypted and rewound before `Presentation` is loaded for `return Presentation(buf)`.
    // The encrypted package is held to the deck limit before it is decrypted
    // into memory, and the package decrypted from it like any other.
    py::object buf = decrypted_package(c, pptx_path, password, [&] { check_file(c, size, pptx_path); });
    check_package(c, buf, pptx_path);
    call_method(buf, "seek"_n, {integer(0)});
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
    // What an untrusted deck may inflate to (see tessaly.limits), read at each call.
    m.import_from("tessaly.limits", "DeckTooLarge");
    const fastread::Limits defaults;
    m.set("MAX_DECK_SIZE", steal(PyLong_FromUnsignedLongLong(defaults.deck)));
    m.set("MAX_PART_SIZE", steal(PyLong_FromUnsignedLongLong(defaults.xml_part)));
    m.set("MAX_RATIO", steal(PyLong_FromUnsignedLongLong(defaults.ratio)));
}

}  // namespace

TESSALY_MODULE(opener,
               "Presentation opening with transparent decryption of password-protected\n"
               "decks (Office agile/standard encryption via msoffcrypto-tool).",
               fill)
