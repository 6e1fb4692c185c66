// What the modules that open decks share: how a password-protected deck is
// recognised and decrypted, with one wording for its errors.
#pragma once

#include "function.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace bridge {

// The first bytes of an OLE compound file, the container Office encrypts into.
inline constexpr char ole_magic[] = "\xD0\xCF\x11\xE0";

// The package inside the password-protected deck at `pptx_path`, decrypted in
// memory with msoffcrypto-tool, as an io.BytesIO at its start.  Raises
// ValueError "<path> is password-protected; pass password=... to open it"
// when `password` is empty, and "wrong password for <path>: <error>" (chained
// to msoffcrypto's error) when decryption fails.  `c` is the calling
// function's call: `io`, the `open` builtin and the `msoffcrypto` import
// resolve in its module at each call, as they would in that function's Python
// (so the calling module must bind `io`).
// `before_decrypt`, when given, runs once the password is known to be given,
// before anything is decrypted.
py::object decrypted_package(const Call& c, py::handle pptx_path, py::handle password,
                             const std::function<void()>& before_decrypt = {});

// The same for a deck's contents held in memory (bytes), named `name` in the
// errors.
py::object decrypted_contents(const Call& c, py::handle contents, py::handle name, py::handle password);

// A size limit given by the caller (a keyword, a module global): a
// non-negative int, else TypeError / ValueError naming `what`.
std::uint64_t size_limit(py::handle value, const char* what);

// raise DeckTooLarge(f"{deck}: {text}"), the class looked up in the calling
// function's module (so a test can rebind it).
[[noreturn]] void raise_too_large(const Call& c, py::handle deck, std::string_view text);

}  // namespace bridge
