// Python's str semantics on the UTF-8 text the XML layer gives: strip() and
// isalpha() per code point, through tables written from the interpreter's
// own (unicode_tables.hpp).
#include "text.hpp"

#include "fallback.hpp"
#include "unicode_tables.hpp"

#include <algorithm>
#include <iterator>

namespace fastread {

namespace {

// The code point starting at s[i] (the XML layer's output is valid UTF-8) and its length.
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    const char32_t c = b(0);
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

template <std::size_t N>
constexpr bool in(const CodeRange (&table)[N], char32_t c) {
    const CodeRange* after = std::upper_bound(std::begin(table), std::end(table), c,
                                              [](char32_t v, const CodeRange& r) { return v < r.first; });
    return after != std::begin(table) && c <= (after - 1)->last;
}

// ASCII, the common case, without the search.
constexpr bool is_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    return in(space_ranges, c);
}

constexpr bool is_alpha(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return in(alpha_ranges, c);
}

// The ASCII shortcuts say what the tables say.
constexpr bool ascii_agrees() {
    for (char32_t c = 0; c < 0x80; ++c)
        if (is_space(c) != in(space_ranges, c) || is_alpha(c) != in(alpha_ranges, c)) return false;
    return true;
}
static_assert(ascii_agrees());

}  // namespace

std::string_view strip(std::string_view s) {
    std::size_t begin = 0, end = s.size(), len = 0;
    while (begin < end && is_space(decode(s, begin, len))) begin += len;
    while (end > begin) {
        const std::size_t at = previous(s, end);
        if (!is_space(decode(s, at, len))) break;
        end = at;
    }
    return s.substr(begin, end - begin);
}

bool has_alpha(std::string_view s) {
    for (std::size_t i = 0, len = 0; i < s.size(); i += len)
        if (is_alpha(decode(s, i, len))) return true;
    return false;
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
