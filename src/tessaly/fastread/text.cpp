// Python's str semantics on the UTF-8 text expat gives: strip() and
// isalpha() per code point through the interpreter's own Unicode tables.
#include "fastread.hpp"

namespace fastread {

using namespace bridge;

namespace {

// The code point starting at s[i] (expat's output is valid UTF-8) and its length.
Py_UCS4 decode(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = [&](std::size_t k) { return static_cast<Py_UCS4>(static_cast<unsigned char>(s[i + k])); };
    const Py_UCS4 c = b(0);
    if (c < 0x80) { len = 1; return c; }
    if (c < 0xE0) { len = 2; return (c & 0x1F) << 6 | (b(1) & 0x3F); }
    if (c < 0xF0) { len = 3; return (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F); }
    len = 4;
    return (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// Start of the code point that ends just before s[end].
std::size_t previous(std::string_view s, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

std::string_view strip(std::string_view s) {
    std::size_t begin = 0, end = s.size(), len = 0;
    while (begin < end && Py_UNICODE_ISSPACE(decode(s, begin, len))) begin += len;
    while (end > begin) {
        const std::size_t at = previous(s, end);
        if (!Py_UNICODE_ISSPACE(decode(s, at, len))) break;
        end = at;
    }
    return s.substr(begin, end - begin);
}

bool has_alpha(std::string_view s) {
    for (std::size_t i = 0, len = 0; i < s.size(); i += len)
        if (Py_UNICODE_ISALPHA(decode(s, i, len))) return true;
    return false;
}

py::object to_str(std::string_view s) {
    return steal(PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict"));
}

long long strict_int(const std::string& text, const char* reason) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (text.size() == i || text.size() - i > 18) fall_back(reason);
    long long value = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') fall_back(reason);
        value = value * 10 + (text[k] - '0');
    }
    return i ? -value : value;
}

}  // namespace fastread
