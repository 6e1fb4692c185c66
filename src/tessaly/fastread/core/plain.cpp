// The plain-XML scanner (see plain.hpp).  Every rule here is a narrowing of
// XML 1.0 as expat applies it: where the two could differ, or where a
// construct is merely rare in decks, the scanner declines and expat decides.
// The scan works on a copy of the document that ends in a NUL; a NUL is
// never a character the scanner takes, so the copy's end needs no checks of
// its own.
#include "plain.hpp"

#include <array>
#include <cctype>
#include <cstring>

namespace fastread {

namespace {

using uchar = unsigned char;

enum CharClass : std::uint8_t {
    PLAIN,     // taken as it is
    LT,        // '<'
    AMP,       // '&': a reference
    RBRACKET,  // ']': "]]>" may not appear in text
    QUOTE,     // '"' or '\'': ends an attribute value it opened
    TABLF,     // tab or line feed: a space in attribute values
    HIGH,      // the first byte of a multi-byte UTF-8 sequence, or a stray one
    DECLINE,   // NUL, CR, the other C0 controls and DEL
};

constexpr std::array<CharClass, 256> char_classes = [] {
    std::array<CharClass, 256> t{};
    for (int c = 0; c < 256; ++c) {
        CharClass k = PLAIN;
        if (c < 0x20 || c == 0x7F) k = DECLINE;
        if (c == '\t' || c == '\n') k = TABLF;
        if (c >= 0x80) k = HIGH;
        if (c == '<') k = LT;
        if (c == '&') k = AMP;
        if (c == ']') k = RBRACKET;
        if (c == '"' || c == '\'') k = QUOTE;
        t[static_cast<std::size_t>(c)] = k;
    }
    return t;
}();

// ASCII names only: expat's tables for other letters are not repeated here.
constexpr std::array<bool, 256> name_start = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    return t;
}();

constexpr std::array<bool, 256> name_char = [] {
    std::array<bool, 256> t = name_start;
    for (int c = 0; c < 256; ++c)
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') t[static_cast<std::size_t>(c)] = true;
    return t;
}();

CharClass klass(const char* p) { return char_classes[static_cast<uchar>(*p)]; }
bool starts_name(const char* p) { return name_start[static_cast<uchar>(*p)]; }
bool in_name(const char* p) { return name_char[static_cast<uchar>(*p)]; }
// XML's S, between markup (PowerPoint writes CR LF after the declaration).
// A CR in text or in an attribute value is declined instead: there, expat
// folds CR LF to one line feed, which the scanner does not repeat.
bool space(const char* p) { return *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'; }
char* skip_space(char* p) {
    while (space(p)) ++p;
    return p;
}

// The length of the UTF-8 sequence at `p` (first byte >= 0x80) when it is a
// character XML allows, else 0: overlong forms, surrogates, values beyond
// U+10FFFF, U+FFFE and U+FFFF are refused.  Stops at the NUL that ends the
// buffer, which is never a continuation byte.
int utf8_length(const char* s) {
    const auto* p = reinterpret_cast<const uchar*>(s);
    const auto more = [&](int i) { return (p[i] & 0xC0) == 0x80; };
    const unsigned c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return more(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!more(1) || !more(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;
        if (c == 0xED && p[1] >= 0xA0) return 0;
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!more(1) || !more(2) || !more(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;
        if (c == 0xF4 && p[1] >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// Copies the UTF-8 sequence at `from` to `to` (never ahead of it); false
// when it is not a character XML allows.
bool copy_utf8(char*& from, char*& to) {
    const int n = utf8_length(from);
    for (int i = 0; i < n; ++i) *to++ = *from++;
    return n != 0;
}

bool xml_char(unsigned long v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// Writes code point `v` as UTF-8 at `w`.
char* put_utf8(char* w, unsigned long v) {
    if (v < 0x80) {
        *w++ = static_cast<char>(v);
    } else if (v < 0x800) {
        *w++ = static_cast<char>(0xC0 | v >> 6);
        *w++ = static_cast<char>(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        *w++ = static_cast<char>(0xE0 | v >> 12);
        *w++ = static_cast<char>(0x80 | (v >> 6 & 0x3F));
        *w++ = static_cast<char>(0x80 | (v & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | v >> 18);
        *w++ = static_cast<char>(0x80 | (v >> 12 & 0x3F));
        *w++ = static_cast<char>(0x80 | (v >> 6 & 0x3F));
        *w++ = static_cast<char>(0x80 | (v & 0x3F));
    }
    return w;
}

// The reference at `p` ('&'): one of the five predefined entities or a
// character reference to a character XML allows.  Its character goes to `w`
// (never past `p`: a reference is longer than its UTF-8), and both move on.
bool reference(char*& p, char*& w) {
    char* q = p + 1;
    if (*q == '#') {
        unsigned long v = 0;
        int digits = 0;
        if (*++q == 'x') {
            for (++q;; ++q, ++digits) {
                const char c = *q;
                if (c >= '0' && c <= '9') v = v * 16 + static_cast<unsigned long>(c - '0');
                else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<unsigned long>(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<unsigned long>(c - 'A' + 10);
                else break;
                if (digits > 6) return false;
            }
        } else {
            for (; *q >= '0' && *q <= '9'; ++q, ++digits) {
                v = v * 10 + static_cast<unsigned long>(*q - '0');
                if (digits > 7) return false;
            }
        }
        if (digits == 0 || *q != ';' || !xml_char(v)) return false;
        w = put_utf8(w, v);
        p = q + 1;
        return true;
    }
    static constexpr struct {
        const char* name;  // with its ';'
        std::size_t size;
        char value;
    } predefined[] = {{"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"quot;", 5, '"'}, {"apos;", 5, '\''}};
    for (const auto& entity : predefined)
        if (std::strncmp(q, entity.name, entity.size) == 0) {
            *w++ = entity.value;
            p = q + entity.size;
            return true;
        }
    return false;
}

// `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` at `p`, the
// encoding and standalone parts optional, either quote: the declarations
// expat and libxml2 both read the same way.  Moves `p` past it.
bool declaration(char*& p) {
    char* q = p + 5;  // past "<?xml", which a space follows
    const auto pseudo = [&q](const char* name, std::string_view& value) {
        char* at = skip_space(q);
        if (at == q) return false;
        const std::size_t n = std::strlen(name);
        if (std::strncmp(at, name, n) != 0) return false;
        char* r = skip_space(at + n);
        if (*r != '=') return false;
        r = skip_space(r + 1);
        const char quote = *r;
        if (quote != '"' && quote != '\'') return false;
        char* end = std::strchr(r + 1, quote);  // the buffer ends in a NUL
        if (end == nullptr) return false;
        value = std::string_view(r + 1, static_cast<std::size_t>(end - r - 1));
        q = end + 1;
        return true;
    };
    std::string_view value;
    if (!pseudo("version", value) || value != "1.0") return false;
    char* mark = q;
    if (pseudo("encoding", value)) {
        if (value.size() != 5) return false;
        for (std::size_t i = 0; i < 5; ++i)
            if (std::tolower(static_cast<uchar>(value[i])) != "utf-8"[i]) return false;
        mark = q;
    }
    q = mark;
    if (pseudo("standalone", value)) {
        if (value != "yes" && value != "no") return false;
        mark = q;
    }
    q = skip_space(mark);
    if (q[0] != '?' || q[1] != '>') return false;
    p = q + 2;
    return true;
}

struct Scanner {
    PlainXml& out;
    char* base;
    char* limit;  // the NUL after the document
    struct Open {
        const char* name;
        std::size_t size;
    };
    std::vector<Open> open;

    std::uint32_t offset(const char* p) const { return static_cast<std::uint32_t>(p - base); }

    // A start tag; `p` is past its '<', at a name start.  Moves `p` past the tag.
    bool start_tag(char*& p) {
        char* name = p;
        char* q = p;
        while (in_name(q)) ++q;
        char* name_end = q;
        const std::size_t first = out.attrs.size();
        bool empty = false;
        for (;;) {
            char* before = q;
            q = skip_space(q);
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q[1] != '>') return false;
                q += 2;
                empty = true;
                break;
            }
            if (q == before || !starts_name(q)) return false;  // attributes are spaced apart
            char* attr = q;
            while (in_name(q)) ++q;
            char* attr_end = q;
            q = skip_space(q);
            if (*q != '=') return false;
            q = skip_space(q + 1);
            const char quote = *q;
            if (quote != '"' && quote != '\'') return false;
            char* value = ++q;
            char* w = q;
            for (;;) {
                // Runs of plain characters first: a switch per character
                // would be an indirect jump the processor keeps mispredicting.
                while (klass(q) == PLAIN) *w++ = *q++;
                switch (klass(q)) {
                case PLAIN:
                case RBRACKET:
                    *w++ = *q++;
                    continue;
                case QUOTE:
                    if (*q == quote) break;
                    *w++ = *q++;
                    continue;
                case TABLF:
                    *w++ = ' ';
                    ++q;
                    continue;
                case AMP:
                    if (!reference(q, w)) return false;
                    continue;
                case HIGH:
                    if (!copy_utf8(q, w)) return false;
                    continue;
                case LT:
                case DECLINE:
                    return false;
                }
                break;
            }
            *w = '\0';  // at or before the closing quote, already read
            ++q;
            *attr_end = '\0';  // a space or '=', already read
            const std::size_t attr_size = static_cast<std::size_t>(attr_end - attr);
            for (std::size_t k = first; k < out.attrs.size(); k += 2)  // expat refuses a duplicate
                if (out.attrs[k][0] == attr[0] && std::memcmp(out.attrs[k], attr, attr_size + 1) == 0) return false;
            out.attrs.push_back(attr);
            out.attrs.push_back(value);
        }
        *name_end = '\0';  // a space, '>' or '/', already read
        out.attrs.push_back(nullptr);
        out.events.push_back({PlainXml::Start, offset(name), static_cast<std::uint32_t>(first)});
        if (empty) out.events.push_back({PlainXml::End, 0, 0});
        else open.push_back({name, static_cast<std::size_t>(name_end - name)});
        p = q;
        return true;
    }

    // An end tag; `p` is past its "</".  It must close the innermost element.
    bool end_tag(char*& p) {
        const Open& top = open.back();
        if (static_cast<std::size_t>(limit - p) <= top.size || std::memcmp(p, top.name, top.size) != 0 ||
            in_name(p + top.size))
            return false;
        char* q = skip_space(p + top.size);
        if (*q != '>') return false;
        p = q + 1;
        open.pop_back();
        out.events.push_back({PlainXml::End, 0, 0});
        return true;
    }

    // Text up to the next '<', decoded in place; `p` ends at that '<'.
    bool text(char*& p) {
        char* start = p;
        char* w = p;
        for (;;) {
            while (klass(p) == PLAIN) *w++ = *p++;  // as in attribute values
            switch (klass(p)) {
            case PLAIN:
            case QUOTE:
            case TABLF:
                *w++ = *p++;
                continue;
            case RBRACKET:
                if (p[1] == ']' && p[2] == '>') return false;
                *w++ = *p++;
                continue;
            case AMP:
                if (!reference(p, w)) return false;
                continue;
            case HIGH:
                if (!copy_utf8(p, w)) return false;
                continue;
            case LT:
                break;
            case DECLINE:  // also the end of the buffer: the document ends inside an element
                return false;
            }
            break;
        }
        if (w != start)
            out.events.push_back({PlainXml::Text, offset(start), static_cast<std::uint32_t>(w - start)});
        return true;
    }

    bool run(std::size_t size) {
        char* p = base;
        if (std::strncmp(p, "<?xml", 5) == 0 && space(p + 5) && !declaration(p)) return false;
        p = skip_space(p);
        // The root element; then markup and text until it closes.
        if (*p != '<' || !starts_name(p + 1)) return false;
        ++p;
        if (!start_tag(p)) return false;
        while (!open.empty()) {
            if (!text(p)) return false;
            ++p;  // past '<'
            if (*p == '/') {
                ++p;
                if (!end_tag(p)) return false;
            } else if (starts_name(p)) {
                if (!start_tag(p)) return false;
            } else {
                return false;  // a comment, CDATA, a processing instruction, or not XML
            }
        }
        // Only white space after the root element.
        p = skip_space(p);
        return p == base + size;
    }
};

}  // namespace

bool scan_plain_xml(std::string_view doc, PlainXml& out) {
    if (doc.size() >= 0x7FFFFFFF) return false;
    out.buffer.assign(doc);
    out.events.clear();
    out.attrs.clear();
    Scanner scanner{out, out.buffer.data(), out.buffer.data() + doc.size(), {}};
    return scanner.run(doc.size());
}

}  // namespace fastread
