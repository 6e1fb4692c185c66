#include "bidi.hpp"

#include <algorithm>
#include <iterator>

namespace raster {

Bidi bidi_class(char32_t cp) {
    const auto* end = std::end(bidi_ranges);
    const auto* at = std::upper_bound(std::begin(bidi_ranges), end, cp,
                                      [](char32_t c, const BidiRange& r) { return c < r.first; });
    if (at == std::begin(bidi_ranges)) return Bidi::l;
    --at;
    return cp <= at->last ? at->cls : Bidi::l;
}

bool has_right_to_left(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(), [](char32_t cp) {
        if (cp < 0x590) return false;
        const Bidi c = bidi_class(cp);
        return c == Bidi::r || c == Bidi::al || c == Bidi::an;
    });
}

namespace {

bool neutral(Bidi c) { return c == Bidi::b || c == Bidi::s || c == Bidi::ws || c == Bidi::on || c == Bidi::bn; }

}  // namespace

std::vector<int> bidi_levels(std::u32string_view text, int paragraph) {
    const std::size_t n = text.size();
    const Bidi sos = paragraph % 2 ? Bidi::r : Bidi::l;
    std::vector<Bidi> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = bidi_class(text[i]);
    const std::vector<Bidi> original = t;
    // W1: a mark takes the class of what it follows.
    for (std::size_t i = 0; i < n; ++i)
        if (t[i] == Bidi::nsm) t[i] = i == 0 ? sos : t[i - 1];
    // W2, W3: European digits after Arabic letters are Arabic numbers; AL is R.
    Bidi strong = sos;
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == Bidi::l || t[i] == Bidi::r || t[i] == Bidi::al) strong = t[i];
        else if (t[i] == Bidi::en && strong == Bidi::al) t[i] = Bidi::an;
    }
    for (Bidi& c : t)
        if (c == Bidi::al) c = Bidi::r;
    // W4: one separator between two numbers of a kind joins them.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (t[i] == Bidi::es && t[i - 1] == Bidi::en && t[i + 1] == Bidi::en) t[i] = Bidi::en;
        else if (t[i] == Bidi::cs && t[i - 1] == t[i + 1] && (t[i - 1] == Bidi::en || t[i - 1] == Bidi::an))
            t[i] = t[i - 1];
    }
    // W5: terminators (currency, per cent) next to European digits join them.
    for (std::size_t i = 0; i < n;) {
        if (t[i] != Bidi::et) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && t[j] == Bidi::et) ++j;
        if ((i > 0 && t[i - 1] == Bidi::en) || (j < n && t[j] == Bidi::en))
            std::fill(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(j), Bidi::en);
        i = j;
    }
    // W6: the separators and terminators left are neutral.
    for (Bidi& c : t)
        if (c == Bidi::es || c == Bidi::et || c == Bidi::cs) c = Bidi::on;
    // W7: European digits in left-to-right context are L.
    strong = sos;
    for (Bidi& c : t) {
        if (c == Bidi::l || c == Bidi::r) strong = c;
        else if (c == Bidi::en && strong == Bidi::l) c = Bidi::l;
    }
    // N1, N2: neutrals between two strong sides of one direction take it (numbers
    // count as R), else the paragraph's.
    auto side = [](Bidi c) { return c == Bidi::l ? Bidi::l : Bidi::r; };
    for (std::size_t i = 0; i < n;) {
        if (!neutral(t[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && neutral(t[j])) ++j;
        const Bidi before = i == 0 ? sos : side(t[i - 1]);
        const Bidi after = j == n ? sos : side(t[j]);
        std::fill(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(j),
                  before == after ? before : sos);
        i = j;
    }
    // I1, I2.
    std::vector<int> levels(n, paragraph);
    for (std::size_t i = 0; i < n; ++i) {
        if (paragraph % 2 == 0) levels[i] += t[i] == Bidi::r ? 1 : (t[i] == Bidi::an || t[i] == Bidi::en) ? 2 : 0;
        else levels[i] += (t[i] == Bidi::l || t[i] == Bidi::en || t[i] == Bidi::an) ? 1 : 0;
    }
    // L1: tabs, and whitespace before them or at the line's end, take the paragraph's level.
    bool trailing = true;
    for (std::size_t i = n; i-- > 0;) {
        const Bidi c = original[i];
        if (c == Bidi::s) {
            levels[i] = paragraph;
            trailing = true;
        } else if (trailing && (c == Bidi::ws || c == Bidi::bn)) {
            levels[i] = paragraph;
        } else {
            trailing = false;
        }
    }
    return levels;
}

std::vector<std::size_t> visual_order(std::u32string_view text, const std::vector<int>& levels) {
    // A mark on a right-to-left letter ends up before it (no reordering of marks):
    // a face's marks are drawn from where that letter begins, which is how glyphs
    // unshaped by a layout engine still land on their letters.
    std::vector<std::size_t> order(text.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    int highest = 0, lowest_odd = 1 << 30;
    for (int level : levels) {
        highest = std::max(highest, level);
        if (level % 2) lowest_odd = std::min(lowest_odd, level);
    }
    for (int level = highest; level >= lowest_odd; --level)
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    return order;
}

char32_t mirrored(char32_t cp) {
    static constexpr std::pair<char32_t, char32_t> pairs[] = {
        {U'(', U')'}, {U'<', U'>'}, {U'[', U']'}, {U'{', U'}'}, {U'\u00AB', U'\u00BB'},
        {U'\u2039', U'\u203A'}, {U'\u2264', U'\u2265'}, {U'\u3008', U'\u3009'}, {U'\u300A', U'\u300B'},
    };
    for (auto [a, b] : pairs) {
        if (cp == a) return b;
        if (cp == b) return a;
    }
    return cp;
}

namespace {

const ArabicForms* forms_of(char32_t cp) {
    const auto* end = std::end(arabic_forms);
    const auto* at = std::lower_bound(std::begin(arabic_forms), end, cp,
                                      [](const ArabicForms& f, char32_t c) { return f.letter < c; });
    return at != end && at->letter == cp ? at : nullptr;
}

// Joins to the letter before it (has a final form), and to the one after (an initial form).
bool joins_before(char32_t cp) {
    const ArabicForms* f = forms_of(cp);
    return cp == 0x640 || cp == 0x200D || (f && f->forms[1]);
}
bool joins_after(char32_t cp) {
    const ArabicForms* f = forms_of(cp);
    return cp == 0x640 || cp == 0x200D || (f && f->forms[2]);
}
bool transparent(char32_t cp) { return bidi_class(cp) == Bidi::nsm; }

}  // namespace

std::u32string join_arabic(std::u32string_view text) {
    const std::size_t n = text.size();
    // The neighbours that count for joining, past transparent marks.
    auto prev = [&](std::size_t i) -> char32_t {
        while (i-- > 0)
            if (!transparent(text[i])) return text[i];
        return 0;
    };
    auto next = [&](std::size_t i) -> std::size_t {
        while (++i < n)
            if (!transparent(text[i])) return i;
        return n;
    };
    std::u32string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = text[i];
        const ArabicForms* f = forms_of(cp);
        if (!f) {
            out += cp;
            continue;
        }
        const char32_t before = prev(i);
        const bool from_before = before && joins_after(before) && f->forms[1];
        const std::size_t k = next(i);
        // Lam and a following alef make one glyph.
        if (cp == 0x644 && k < n) {
            const auto* lig = std::find_if(std::begin(lam_alef), std::end(lam_alef),
                                           [&](const LamAlef& l) { return l.alef == text[k]; });
            if (lig != std::end(lam_alef) && lig->forms[from_before ? 1 : 0]) {
                out += lig->forms[from_before ? 1 : 0];
                // Marks between the two stay, after the ligature.
                for (std::size_t m = i + 1; m < k; ++m) out += text[m];
                i = k;
                continue;
            }
        }
        const bool to_after = k < n && f->forms[2] && joins_before(text[k]);
        const int form = from_before ? (to_after && f->forms[3] ? 3 : 1) : (to_after ? 2 : 0);
        out += f->forms[form] ? f->forms[form] : cp;
    }
    return out;
}

std::u32string to_u32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (std::size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        out += cp;
        i += extra + 1;
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace raster
