// Text layout: paragraph and run properties inherited the way a presentation
// program applies them, lines broken at spaces (or between characters when a
// word is wider than the line), bullets, autofit and anchoring.
#include "text.hpp"

#include "bidi.hpp"

#include <algorithm>
#include <cmath>
#include <map>

using namespace bridge;

namespace raster {

namespace {

// EMUs in one typographic point: 12700 × 72 is the 914400 EMUs of an inch. Sizes written in
// hundredths of a point are divided by 100 before they are multiplied by this.
constexpr double emu_per_point = 12700;

// The level-N paragraph properties of a list style (a:lstStyle, p:titleStyle ...).
py::object level_props(py::handle list_style, long level) {
    // A shape without a list style gives None, and callers treat that as no properties at this
    // level.
    if (is_none(list_style)) return none_object();
    static const char* names[] = {"lvl1pPr", "lvl2pPr", "lvl3pPr", "lvl4pPr", "lvl5pPr",
                                  "lvl6pPr", "lvl7pPr", "lvl8pPr", "lvl9pPr"};
    // The level is zero-based, as in a:pPr's lvl, so level 0 reads lvl1pPr. Levels outside 0..8
    // clamp to the nearest end: level 12 reads lvl9pPr and level -1 reads lvl1pPr.
    return find(list_style, add(str_from(A), str_from(names[std::clamp(level, 0L, 8L)])));
}

// The placeholder kind of a shape element. It is empty when the shape has no p:ph, and "obj" for a
// placeholder that names no type.
std::string placeholder_type(py::handle el) {
    py::object ph = find(el, ".//" P "nvPr/" P "ph"_n);
    if (is_none(ph)) return "";
    return get(ph, "type"_n).value_or("obj");
}

// Where a paragraph's properties come from, nearest first: the paragraph, the
// shape's list style, its placeholders' list styles, the master's text style
// for its kind, the presentation's default text style.
struct Sources {
    // first_attr and first_child scan these elements in order, so the first element that carries
    // an attribute or child decides it.
    std::vector<py::object> paragraph;  // pPr-like elements for the level
    // run_style uses this boundary to tell the shape's own defaults from the master's and
    // presentation's when it picks a colour.
    std::size_t own = 0;  // how many of them are the shape's own (paragraph, list styles)
    py::object font_ref = none_object();  // p:style's a:fontRef (colour, typeface)
};

// chain is nearest first: chain.front() is the shape itself, so the chain must not be empty. The
// entries after it are the elements whose list styles it inherits. A shape that is not a
// placeholder skips the master's text styles and goes straight to the presentation's default text
// style.
Sources sources_for(Renderer& r, const std::vector<py::object>& chain, py::handle p_pr, long level) {
    Sources s;
    if (!is_none(p_pr)) s.paragraph.push_back(borrow(p_pr));
    for (const py::object& sp : chain) {
        py::object lvl = level_props(find(sp, P "txBody/" A "lstStyle"_n), level);
        if (!is_none(lvl)) s.paragraph.push_back(lvl);
    }
    // Counted before the master's and presentation's levels are pushed, so `own` covers only the
    // paragraph's pPr and the chain's list styles.
    s.own = s.paragraph.size();
    s.font_ref = find(chain.front(), P "style/" A "fontRef"_n);
    const std::string type = placeholder_type(chain.front());
    // Without a master, tx_styles is None and every style lookup below finds nothing.
    py::object tx_styles = is_none(r.master) ? none_object() : find(attr(r.master, "_element"_n), P "txStyles"_n);
    py::object style = none_object();
    // Titles read titleStyle; date, footer, slide number and header placeholders read otherStyle;
    // every other placeholder kind reads bodyStyle.
    if (type == "title" || type == "ctrTitle") style = find(tx_styles, P "titleStyle"_n);
    else if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr") style = find(tx_styles, P "otherStyle"_n);
    else if (!type.empty()) style = find(tx_styles, P "bodyStyle"_n);
    py::object lvl = level_props(style, level);
    if (!is_none(lvl)) s.paragraph.push_back(lvl);
    // The presentation's defaultTextStyle is always the last, weakest source.
    py::object defaults = find(attr(attr(r.ctx, "prs"_n), "_element"_n), P "defaultTextStyle"_n);
    lvl = level_props(defaults, level);
    if (!is_none(lvl)) s.paragraph.push_back(lvl);
    return s;
}

// Returns the value from the first element in els that has the attribute, or nullopt when none
// does. Order is priority, so callers put the nearest element first.
std::optional<std::string> first_attr(const std::vector<py::object>& els, py::handle name) {
    for (const py::object& el : els)
        if (auto v = get(el, name)) return v;
    return std::nullopt;
}

// Like first_attr, but for a child element: the nearest element that has a match supplies it, or
// None is returned.
py::object first_child(const std::vector<py::object>& els, py::handle path) {
    for (const py::object& el : els) {
        py::object found = find(el, path);
        if (!is_none(found)) return found;
    }
    return none_object();
}

// A resolved run style.
struct RunStyle {
    // The size when no sz is found: 18 pt, which is 228600 EMU.
    double size = 18 * emu_per_point;
    bool bold = false, italic = false, underline = false, strike = false;
    // A bodyPr-style fraction: 0.3 raises the run by 30 % of its size, and negative values lower
    // it.
    double baseline = 0;  // fraction of the size, positive up
    // Theme references such as +mn-lt stay as written here; Layout::font_for resolves them through
    // the theme.
    std::string typeface = "+mn-lt";
    std::string ea = "+mn-ea", cs = "+mn-cs";  // east-Asian and complex-script faces
    std::string caps;
    // Opaque black. Used only if neither any fill nor the theme's tx1 gives a colour.
    Argb color = 0xFF000000;
};

// One piece placed on a line: a word, a space, one wide character, a bullet, or the padding after
// a bullet. Each is measured with its own font.
struct Fragment {
    py::object text;  // str
    py::object font;
    RunStyle style;
    // width comes from the painter's measure of `text`; ascent and descent come from the font's
    // metrics. All are in slide EMUs.
    double width = 0, ascent = 0, descent = 0;
    // Set for space and tab tokens and for bullet padding. Spaces are dropped at line ends and are
    // not drawn as glyphs.
    bool space = false;
    bool lead = false;  // the bullet and the room after it: at the line's start side, outside reordering
};

// A laid-out line. Its width is the sum of its fragments' widths after trailing spaces are
// removed, plus the bullet and its padding.
struct Line {
    std::vector<Fragment> fragments;
    // height is the line pitch used to advance down the box. indent is the offset on the line's
    // start side.
    double width = 0, ascent = 0, descent = 0, height = 0, indent = 0;
    double before = 0, after = 0;
    std::string align = "l";
    // Set only on a paragraph's first line. lay_out walks back to it to find where the paragraph's
    // lines begin.
    bool first = false;
    bool rtl = false;  // the paragraph's direction: right to left
};

// A font cache that lives for one lay_out call. It is shared by every paragraph of one text body.
class Layout {
public:
    Layout(Renderer& r, const std::vector<py::object>& chain) : r_(r), chain_(chain) {}

    // Turns a run style into a painter font. The typeface name goes through the theme's font(),
    // which maps references such as +mn-lt to a family; a None result keeps the name. The face is
    // then loaded once per family, bold and italic.
    py::object font_for(const RunStyle& s) {
        std::string family = s.typeface;
        py::object resolved = call_method(r_.theme, "font"_n, {str_from(family)});
        if (!is_none(resolved)) family = utf8_string(resolved);
        // For example, "Calibri|bi". Size is not part of the key, because the painter builds each
        // sized font from the cached typeface.
        const std::string key = family + (s.bold ? "|b" : "|") + (s.italic ? "i" : "");
        auto found = faces_.find(key);
        if (found == faces_.end()) {
            // find_font is asked at size 12 only to locate a font file and face index. The second
            // item it returns is kept as the flag passed to the painter's font().
            py::object result = r_.c.load("find_font"_n)({str_from(family), integer(12), py::bool_(s.bold), py::bool_(s.italic)});
            auto [pil_font, faux] = unpack<2>(result);
            py::object path = attr(pil_font, "path"_n, py::none());
            py::object typeface = none_object();
            if (!is_none(path) && PyUnicode_Check(path.ptr()))
                typeface = r_.p.typeface(utf8_string(path), static_cast<long>(number_value(attr(pil_font, "index"_n, integer(0)))));
            // A failed load is cached as None as well. The warning then appears once per family
            // and style, and every later run in that face gets None, which lay_out skips.
            if (is_none(typeface)) r_.warn("font " + family + " not loaded");
            found = faces_.emplace(key, std::make_pair(typeface, truthy(faux))).first;
        }
        auto& [typeface, faux] = found->second;
        if (is_none(typeface)) return none_object();
        return r_.p.font(typeface, s.size, faux, false);
    }

private:
    Renderer& r_;
    // Kept as a reference, so the vector must outlive the Layout; lay_out builds one Layout per
    // call over its own argument.
    const std::vector<py::object>& chain_;
    std::map<std::string, std::pair<py::object, bool>> faces_;
};

// What a table style gives its cells' text, under the runs' own properties.
struct TextDefaults {
    std::optional<Argb> color;
    std::optional<bool> bold, italic;
};

// Builds els in priority order: the run's rPr, then each source's defRPr from nearest to farthest.
// The attribute searches below then take the nearest value.
RunStyle run_style(Renderer& r, const Sources& src, py::handle r_pr, double font_scale, const TextDefaults& defaults) {
    std::vector<py::object> els;
    if (!is_none(r_pr)) els.push_back(borrow(r_pr));
    std::size_t own = els.size();  // the run's and the shape's own properties come first
    for (std::size_t k = 0; k < src.paragraph.size(); ++k) {
        py::object def = find(src.paragraph[k], A "defRPr"_n);
        if (is_none(def)) continue;
        els.push_back(def);
        // Only defRPr elements from the paragraph or the shape's list styles move the boundary.
        // `own` ends just after the last such defRPr found.
        if (k < src.own) own = els.size();
    }
    RunStyle s;
    // Example: sz="2400" is 24 pt, so 2400 / 100 × 12700 = 304800 EMU. A value that cannot be
    // parsed counts as 18 pt.
    if (auto sz = first_attr(els, "sz"_n)) s.size = parse_double(*sz).value_or(1800) / 100 * emu_per_point;
    // normAutofit's fontScale applies to every run, so 0.625 turns 24 pt into 15 pt.
    s.size *= font_scale;
    auto on = [](const std::optional<std::string>& v) { return v && (*v == "1" || *v == "true"); };
    auto b = first_attr(els, "b"_n);
    // If b is present but is neither "1" nor "true", the run is not bold even when a table style
    // asks for bold. Only an absent attribute lets the table default through.
    s.bold = b ? on(b) : defaults.bold.value_or(false);
    auto i = first_attr(els, "i"_n);
    s.italic = i ? on(i) : defaults.italic.value_or(false);
    auto u = first_attr(els, "u"_n);
    // Any underline kind except "none" draws the same single underline.
    s.underline = u && *u != "none";
    auto st = first_attr(els, "strike"_n);
    s.strike = st && *st != "noStrike";
    // Example: baseline="30000" gives 0.3 (raised), and "-25000" gives -0.25 (lowered).
    if (auto base = first_attr(els, "baseline"_n)) s.baseline = parse_double(*base).value_or(0) / 100000.0;
    if (auto cap = first_attr(els, "cap"_n)) s.caps = *cap;
    py::object latin = first_child(els, A "latin"_n);
    // The nearest a:latin typeface wins. Otherwise p:style's fontRef idx chooses the major or
    // minor theme font, with minor when idx is missing.
    if (auto face = get(latin, "typeface"_n)) s.typeface = *face;
    else if (!is_none(src.font_ref)) s.typeface = get(src.font_ref, "idx"_n).value_or("minor") == "major" ? "+mj-lt" : "+mn-lt";
    else s.typeface = "+mn-lt";
    // The east-Asian and complex-script faces fall back the same way, to the major or minor theme
    // reference.
    const bool major = !is_none(src.font_ref) && get(src.font_ref, "idx"_n).value_or("minor") == "major";
    if (auto face = get(first_child(els, A "ea"_n), "typeface"_n)) s.ea = *face;
    else s.ea = major ? "+mj-ea" : "+mn-ea";
    if (auto face = get(first_child(els, A "cs"_n), "typeface"_n)) s.cs = *face;
    else s.cs = major ? "+mj-cs" : "+mn-cs";
    // The colour: the nearest solid fill, else the shape style's font colour, else tx1.
    bool coloured = false;
    // The nearest solid fill of the run and the shape's own styles; then a table style's
    // text colour, the shape style's font colour, and only then the master's and the
    // presentation's text styles.
    auto colour_from = [&](std::size_t from, std::size_t to) {
        // The scan ends at the first element that has a solidFill, even when that fill yields no
        // colour. A nearer fill therefore hides any farther ones.
        for (std::size_t k = from; k < to && !coloured; ++k) {
            py::object fill = find(els[k], A "solidFill"_n);
            if (is_none(fill)) continue;
            if (auto col = r.color(fill, none_object())) {
                s.color = *col;
                coloured = true;
            }
            return;
        }
    };
    // When a table style gives a colour, only the run's own rPr (index 0, when present) may
    // override it. Otherwise the run and the shape's own defaults are scanned.
    colour_from(0, defaults.color ? (is_none(r_pr) ? 0 : 1) : own);
    if (!coloured && defaults.color) {
        s.color = *defaults.color;
        coloured = true;
    }
    // The shape style's fontRef colour comes after the table colour and before the master's text
    // styles.
    if (!coloured && !is_none(src.font_ref)) {
        if (auto col = r.color(src.font_ref, none_object())) {
            s.color = *col;
            coloured = true;
        }
    }
    // The master's and presentation's fills are consulted only when no table colour applies. A
    // table colour therefore outranks inherited text styles.
    if (!coloured && !defaults.color) colour_from(own, els.size());
    if (!coloured) {
        py::object tx1 = call_method(r.theme, "scheme_rgb"_n, {"tx1"_n});
        if (!is_none(tx1)) {
            const std::string hex = utf8_string(tx1);
            // tx1 must be six hex digits, RRGGBB, and is made opaque. For example, "1F497D"
            // becomes 0xFF1F497D. Any other length keeps black.
            if (hex.size() == 6) s.color = 0xFF000000u | static_cast<Argb>(std::strtoul(hex.c_str(), nullptr, 16));
        }
    }
    // Raised and lowered runs shrink to two thirds. The line-height and drawing code divide by 2/3
    // to recover the full size.
    if (s.baseline != 0) s.size *= 2.0 / 3.0;
    return s;
}

// UTF-8 code points of a str, for breaking a word that does not fit.
std::vector<std::string> code_points(const std::string& text) {
    // The lead byte decides the length: 0xF0 and up is four bytes, 0xE0 and up is three, and 0xC0
    // and up is two. Any other byte, including a stray continuation byte, is taken alone. substr
    // clamps a truncated sequence at the string's end.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0xF0) n = 4;
        else if (ch >= 0xE0) n = 3;
        else if (ch >= 0xC0) n = 2;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Only sequences of three or more bytes whose lead byte is in 0xE3..0xED count. tokens() splits
// them into single-character tokens, and lay_out gives them the run's ea face.
bool is_wide(const std::string& cp) {
    // East-Asian text breaks between any two characters.
    return cp.size() >= 3 && static_cast<unsigned char>(cp[0]) >= 0xE3 && static_cast<unsigned char>(cp[0]) <= 0xED;
}

// Words and spaces of a run, each a fragment.
std::vector<std::string> tokens(const std::string& text) {
    // Example: "ab c" gives "ab", " ", "c". A tab becomes four spaces. A wide character is emitted
    // alone and closes the word before it, so such text can break anywhere.
    std::vector<std::string> out;
    std::string current;
    for (const std::string& cp : code_points(text)) {
        const bool space = cp == " " || cp == "\t";
        if (space || is_wide(cp)) {
            if (!current.empty()) out.push_back(current);
            current.clear();
            out.push_back(cp == "\t" ? "    " : cp);
            continue;
        }
        current += cp;
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// Example: ("romanLcParenR", 14) gives "xiv)" and ("alphaUcPeriod", 28) gives "BB.". Unknown
// schemes give decimal numbers.
std::string auto_number(const std::string& scheme, long n) {
    auto roman = [](long v, bool upper) {
        static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                            {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                            {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
        std::string out;
        for (auto [value, text] : table)
            while (v >= value) {
                out += text;
                v -= value;
            }
        if (upper) std::transform(out.begin(), out.end(), out.begin(), [](char ch) { return static_cast<char>(std::toupper(ch)); });
        return out;
    };
    auto alpha = [](long v, bool upper) {
        // One letter repeated: n = 1 gives "a", 26 gives "z", 27 gives "aa", and 28 gives "bb",
        // because (28-1)/26+1 = 2 copies of 'a'+27%26.
        std::string out(static_cast<std::size_t>((v - 1) / 26 + 1), static_cast<char>((upper ? 'A' : 'a') + (v - 1) % 26));
        return out;
    };
    std::string body;
    // The prefix chooses the body and the suffix chooses the punctuation, so the type attribute's
    // two halves are read independently.
    if (scheme.rfind("romanLc", 0) == 0) body = roman(n, false);
    else if (scheme.rfind("romanUc", 0) == 0) body = roman(n, true);
    else if (scheme.rfind("alphaLc", 0) == 0) body = alpha(n, false);
    else if (scheme.rfind("alphaUc", 0) == 0) body = alpha(n, true);
    else body = std::to_string(n);
    // ParenBoth is tested before ParenR, so both parentheses are kept.
    if (scheme.ends_with("ParenBoth")) return "(" + body + ")";
    if (scheme.ends_with("ParenR")) return body + ")";
    if (scheme.ends_with("Period")) return body + ".";
    return body;
}

// Private-use and symbol-font bullet characters, as the glyphs they show.
std::string bullet_glyph(const std::string& ch, const std::string& font) {
    // In these fonts, the character code names a symbol-font glyph. It is swapped for a Unicode
    // character that an ordinary face can show; unknown codes become a round bullet. In other
    // fonts the character is kept.
    if (font == "Wingdings" || font == "Wingdings 2" || font == "Wingdings 3" || font == "Symbol") {
        if (ch == "\xC2\xA7" || ch == "n") return "\xE2\x96\xAA";  // ▪
        if (ch == "\xC3\x98") return "\xE2\x9E\xA2";               // ➢
        if (ch == "\xC3\xBC") return "\xE2\x9C\x93";               // ✓
        if (ch == "q") return "\xE2\x9D\x91";                      // ❑
        if (ch == "v") return "\xE2\x9D\x96";                      // ❖
        if (ch == "l") return "\xE2\x97\x8F";                      // ●
        if (ch == "\xC2\xB7") return "\xE2\x80\xA2";               // •
        return "\xE2\x80\xA2";
    }
    return ch;
}

struct BodyProps {
    // bodyPr defaults in EMU: 91440 (0.1 inch) left and right, and 45720 (0.05 inch) top and
    // bottom.
    double l = 91440, t = 45720, r = 91440, b = 45720;
    std::string anchor = "t", vert = "horz", wrap = "square";
    // Fractions, where 1 is 100 %. spacing_reduction is subtracted from each paragraph's
    // line-spacing factor.
    double font_scale = 1, spacing_reduction = 0;
    bool autofit_shrink = false;
};

// Each attribute is taken from the nearest bodyPr in the chain that has it.
BodyProps body_props(const std::vector<py::object>& chain) {
    std::vector<py::object> els;
    for (const py::object& sp : chain) {
        py::object body = find(sp, P "txBody/" A "bodyPr"_n);
        if (!is_none(body)) els.push_back(body);
    }
    BodyProps b;
    if (auto v = first_attr(els, "lIns"_n)) b.l = parse_double(*v).value_or(b.l);
    if (auto v = first_attr(els, "tIns"_n)) b.t = parse_double(*v).value_or(b.t);
    if (auto v = first_attr(els, "rIns"_n)) b.r = parse_double(*v).value_or(b.r);
    if (auto v = first_attr(els, "bIns"_n)) b.b = parse_double(*v).value_or(b.b);
    if (auto v = first_attr(els, "anchor"_n)) b.anchor = *v;
    if (auto v = first_attr(els, "vert"_n)) b.vert = *v;
    if (auto v = first_attr(els, "wrap"_n)) b.wrap = *v;
    if (!els.empty()) {
        // Autofit is read only from the nearest bodyPr. For example, fontScale 62500 gives 0.625
        // and lnSpcReduction 20000 gives 0.2.
        py::object fit = find(els.front(), A "normAutofit"_n);
        if (!is_none(fit)) {
            b.autofit_shrink = true;
            b.font_scale = num(fit, "fontScale"_n, 100000) / 100000.0;
            b.spacing_reduction = num(fit, "lnSpcReduction"_n, 0) / 100000.0;
        }
    }
    return b;
}

double spacing(py::handle spc, double size, double fallback) {
    // a:spcBef / a:spcAft: points (spcPts, hundredths) or a share of the font size (spcPct).
    if (is_none(spc)) return fallback;
    py::object pts = find(spc, A "spcPts"_n);
    // Example: spcPts val 600 is 6 pt, which is 76200 EMU.
    if (!is_none(pts)) return num(pts, "val"_n, 0) / 100 * emu_per_point;
    py::object pct = find(spc, A "spcPct"_n);
    // A percentage of single spacing, which is 1.2 × size. For example, 50000 on an 18 pt run
    // gives 0.5 × 228600 × 1.2 = 137160 EMU.
    if (!is_none(pct)) return num(pct, "val"_n, 0) / 100000.0 * size * 1.2;
    return fallback;
}

}  // namespace

namespace {

// Whether the line's order on the page can differ from its logical order: a
// right-to-left paragraph, or a character at U+0590 or above (the first
// right-to-left script; UTF-8 lead bytes from 0xD6) that may be one.
bool may_reorder(const Line& l) {
    // A right-to-left paragraph always goes through reordering so that its bullet moves to the
    // right side.
    if (l.rtl) return true;
    return std::any_of(l.fragments.begin(), l.fragments.end(), [](const Fragment& f) {
        const std::string_view text = utf8_view(f.text, "text");
        return std::any_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0xD6; });
    });
}

// The line's fragments in drawing order, left to right: its characters' bidi levels
// resolved in the paragraph's direction, runs of a level reversed, and each
// fragment cut where its characters' levels change.  The bullet stays at the
// line's start side.  A left-to-right line without right-to-left characters is
// drawn as it stands.
std::vector<Fragment> in_visual_order(Renderer& r, const Line& l) {
    // The bullet and its padding are taken out of the reordering and placed at the line's start
    // side afterwards.
    std::vector<Fragment> lead, body;
    for (const Fragment& f : l.fragments) (f.lead ? lead : body).push_back(f);
    std::u32string text;
    std::vector<std::size_t> owner;  // the fragment each character comes from
    std::vector<std::size_t> length;  // each fragment's characters
    for (std::size_t k = 0; k < body.size(); ++k) {
        const std::u32string part = to_u32(utf8_view(body[k].text, "text"));
        text += part;
        // owner maps each UTF-32 character back to its fragment, so pieces can later be cut along
        // fragment boundaries.
        owner.insert(owner.end(), part.size(), k);
        length.push_back(part.size());
    }
    // Returns the fragments unchanged, lead first, when nothing can be reordered.
    if (!l.rtl && !has_right_to_left(text)) return l.fragments;
    // The paragraph level is 1 for a right-to-left paragraph and 0 otherwise.
    const std::vector<int> levels = bidi_levels(text, l.rtl ? 1 : 0);
    const std::vector<std::size_t> order = visual_order(text, levels);
    std::vector<Fragment> out;
    // A left-to-right line puts the lead on the left. A right-to-left line appends the lead
    // reversed, so the bullet is rightmost and its padding lies between the bullet and the text.
    if (!l.rtl) out = lead;
    for (std::size_t i = 0; i < order.size();) {
        // A piece: characters next to each other on the page, of one fragment and level.
        const std::size_t k = owner[order[i]];
        const int level = levels[order[i]];
        std::u32string piece;
        std::size_t j = i;
        for (; j < order.size() && owner[order[j]] == k && levels[order[j]] == level; ++j)
            piece += level % 2 ? mirrored(text[order[j]]) : text[order[j]];
        Fragment f = body[k];
        // A whole fragment at an even level keeps its text and width. A cut piece or a mirrored
        // piece gets new text and is measured again.
        if (j - i != length[k] || level % 2) {
            f.text = str_from(to_utf8(piece));
            f.width = r.p.measure(f.font, f.text);
        }
        out.push_back(std::move(f));
        i = j;
    }
    if (l.rtl) out.insert(out.end(), lead.rbegin(), lead.rend());
    return out;
}

// Lays the body out in the box and draws it (unless `draw` is false); returns the height
// its lines take.
double lay_out(Renderer& r, py::handle body, const std::vector<py::object>& chain, const BodyProps& bp, double left,
               double top, double width, double height, const TextDefaults& defaults, bool draw = true) {
    // Only these vert values rotate; any other value lays the text out horizontally.
    const bool vertical = bp.vert == "vert" || bp.vert == "eaVert" || bp.vert == "vert270" || bp.vert == "wordArtVert";
    if (vertical) {
        // Lay the text out in the rotated box: width and height trade places.
        r.p.translate(left + width / 2, top + height / 2);
        r.p.rotate(bp.vert == "vert270" ? 270 : 90);
        std::swap(width, height);
        left = -width / 2;
        top = -height / 2;
    }
    const bool wrap = bp.wrap != "none";
    Layout layout(r, chain);
    std::vector<Line> lines;
    // Counters are kept per level. A buChar paragraph erases its level's counter, so the next
    // numbered paragraph at that level restarts at startAt.
    std::map<long, long> numbering;  // level -> next number
    bool any_text = false;
    for (py::object& para : each(find_all(body, A "p"_n))) {
        py::object p_pr = find(para, A "pPr"_n);
        // A paragraph without pPr is at level 0.
        const long lvl = static_cast<long>(num(p_pr, "lvl"_n, 0));
        Sources src = sources_for(r, chain, p_pr, lvl);
        // marL and indent are in EMU and come from the nearest source. A negative indent gives a
        // hanging first line.
        const double mar_l = parse_double(first_attr(src.paragraph, "marL"_n).value_or("0")).value_or(0);
        const double indent = parse_double(first_attr(src.paragraph, "indent"_n).value_or("0")).value_or(0);
        // A right-to-left paragraph starts at the right: there its margin, indent and
        // bullet.  Its alignment is its own, or one given beside its direction; one
        // inherited from styles written for left-to-right text is mirrored (the
        // presentation's default "l" is the right side).
        auto nearest = [&](py::handle name) -> std::pair<std::size_t, std::optional<std::string>> {
            for (std::size_t k = 0; k < src.paragraph.size(); ++k)
                if (auto v = get(src.paragraph[k], name)) return {k, v};
            // An absent attribute reports an index past every source, so an absent algn counts as
            // inherited.
            return {src.paragraph.size(), std::nullopt};
        };
        const auto [rtl_at, rtl_attr] = nearest("rtl"_n);
        const bool rtl = rtl_attr && (*rtl_attr == "1" || *rtl_attr == "true");
        auto [align_at, align_attr] = nearest("algn"_n);
        std::string align = align_attr.value_or("l");
        // Example: rtl="1" on the paragraph (index 0) and algn only in the master (index 2) turn
        // "l" into "r"; "ctr" and "just" stay. An algn beside rtl, or nearer, is kept.
        if (rtl && align_at > rtl_at) align = align == "l" ? "r" : align == "r" ? "l" : align;
        // The runs, each split into words and spaces.
        std::vector<std::vector<Fragment>> segments(1);  // split at a:br
        RunStyle first_style;
        bool have_style = false;
        for (py::object& child : each(para)) {
            const std::string kind = local_name(child);
            if (kind == "br") {
                segments.emplace_back();
                continue;
            }
            if (kind != "r" && kind != "fld") continue;
            // Every r and fld is styled. The first style also sizes empty lines and the bullet,
            // and it sets the paragraph's spacing percentages.
            RunStyle style = run_style(r, src, find(child, A "rPr"_n), bp.font_scale, defaults);
            if (!have_style) {
                first_style = style;
                have_style = true;
            }
            py::object text_el = find(child, A "t"_n);
            py::object text = is_none(text_el) ? none_object() : attr(text_el, "text"_n);
            // A run without text adds nothing, but its style can still be the paragraph's first
            // style.
            if (is_none(text) || !PyUnicode_Check(text.ptr())) continue;
            // Only cap="all" changes the text, through Python's str.upper.
            if (style.caps == "all") text = call_method(text, "upper"_n);
            py::object latin_font = layout.font_for(style);
            // When the run's face cannot be loaded, the whole run is dropped.
            if (is_none(latin_font)) continue;
            for (const std::string& token : tokens(utf8_string(text))) {
                // East-Asian and complex-script text takes the run's faces for those scripts.
                RunStyle token_style = style;
                const unsigned char lead = static_cast<unsigned char>(token[0]);
                // A token is tested by its first character. Wide characters take the ea face, and
                // the lead-byte ranges below take the cs face.
                if (is_wide(token.substr(0, std::min<std::size_t>(token.size(), 3)))) token_style.typeface = style.ea;
                else if ((lead >= 0xD6 && lead <= 0xDF) || (lead == 0xE0 && token.size() > 1 &&
                                                              static_cast<unsigned char>(token[1]) <= 0xA3))
                    token_style.typeface = style.cs;
                // The Latin font is reused when the face is unchanged. A script face that fails to
                // load falls back to the Latin font.
                py::object font = token_style.typeface == style.typeface ? latin_font : layout.font_for(token_style);
                if (is_none(font)) font = latin_font;
                auto [ascent, descent] = r.p.metrics(font);
                Fragment f;
                f.text = str_from(token);
                // Tokens that contain any of these lead bytes are checked for joining. The joined
                // forms replace the text only when the font covers all of them; otherwise the
                // token keeps its logical characters.
                if (token.find_first_of("\xD8\xD9\xDA\xDB") != std::string::npos) {
                    // Arabic letters take the forms that join them, where a face has those.
                    const std::u32string logical = to_u32(token), joined = join_arabic(logical);
                    if (joined != logical) {
                        py::object shaped = str_from(to_utf8(joined));
                        if (r.p.covers(font, shaped)) f.text = shaped;
                    }
                }
                f.font = font;
                f.style = token_style;
                f.space = token == " " || token == "    ";
                f.width = r.p.measure(font, f.text);
                f.ascent = ascent;
                f.descent = descent;
                segments.back().push_back(std::move(f));
                any_text = true;
            }
        }
        // A paragraph with no r or fld takes endParaRPr's style, which gives its empty line a
        // height and sets its spacing.
        if (!have_style) {
            first_style = run_style(r, src, find(para, A "endParaRPr"_n), bp.font_scale, defaults);
        }
        // Line spacing: a share of single spacing (less the autofit reduction) or exact points.
        py::object ln_spc = first_child(src.paragraph, A "lnSpc"_n);
        double line_factor = 1.0;
        std::optional<double> exact;
        if (!is_none(ln_spc)) {
            py::object pct = find(ln_spc, A "spcPct"_n);
            py::object pts = find(ln_spc, A "spcPts"_n);
            // Example: spcPct val 90000 gives factor 0.9, and spcPts val 1200 gives an exact pitch
            // of 12 pt (152400 EMU).
            if (!is_none(pct)) line_factor = num(pct, "val"_n, 100000) / 100000.0;
            else if (!is_none(pts)) exact = num(pts, "val"_n, 0) / 100 * emu_per_point;
        }
        // The autofit reduction is subtracted from the factor: 0.9 - 0.2 = 0.7. The factor never
        // drops below 0.1. Exact spacing ignores the factor.
        line_factor = std::max(0.1, line_factor - bp.spacing_reduction);
        // Percentages in spcBef and spcAft are of the paragraph's first run size.
        const double before = spacing(first_child(src.paragraph, A "spcBef"_n), first_style.size, 0);
        const double after = spacing(first_child(src.paragraph, A "spcAft"_n), first_style.size, 0);
        // The bullet.
        std::optional<Fragment> bullet;
        const bool has_text = std::any_of(segments.begin(), segments.end(), [](const auto& s) { return !s.empty(); });
        // Paragraphs without text get no bullet.
        if (has_text && is_none(first_child(src.paragraph, A "buNone"_n))) {
            // The nearest of buNone / buChar / buAutoNum decides.
            std::string text;
            py::object decided = none_object();
            // Each source element is checked for the three tags in turn, and the nearest element
            // with any of them decides. If none has one, bu_kind is empty and no bullet is made.
            for (const py::object& el : src.paragraph) {
                for (py::handle tag : {A "buNone"_n, A "buChar"_n, A "buAutoNum"_n}) {
                    py::object f = find(el, tag);
                    if (!is_none(f)) {
                        decided = f;
                        break;
                    }
                }
                if (!is_none(decided)) break;
            }
            const std::string bu_kind = local_name(decided);
            py::object bu_font = first_child(src.paragraph, A "buFont"_n);
            if (bu_kind == "buChar") {
                // A buChar without a char attribute shows a round bullet.
                text = bullet_glyph(get(decided, "char"_n).value_or("\xE2\x80\xA2"), get(bu_font, "typeface"_n).value_or(""));
                numbering.erase(lvl);
            } else if (bu_kind == "buAutoNum") {
                const long start = static_cast<long>(num(decided, "startAt"_n, 1));
                auto at = numbering.find(lvl);
                // Example: with startAt 3, the first numbered paragraph at a level shows 3 and the
                // next shows 4, until a buChar paragraph at that level resets the count.
                const long n = at == numbering.end() ? start : at->second;
                numbering[lvl] = n + 1;
                text = auto_number(get(decided, "type"_n).value_or("arabicPeriod"), n);
            }
            if (!text.empty()) {
                // The bullet copies the first run's size, colour and faces, without underline,
                // strike or baseline shift.
                RunStyle bs = first_style;
                bs.underline = bs.strike = false;
                bs.baseline = 0;
                py::object sz_pct = first_child(src.paragraph, A "buSzPct"_n);
                // Example: buSzPct 75000 makes the bullet 0.75 of the first run's size.
                if (!is_none(sz_pct)) bs.size *= num(sz_pct, "val"_n, 100000) / 100000.0;
                py::object bu_clr = first_child(src.paragraph, A "buClr"_n);
                if (auto col = r.color(bu_clr, none_object())) bs.color = *col;
                // Autonumbers, and symbol-font bullets already mapped by bullet_glyph, keep the
                // first run's typeface. Any other buFont typeface is used for the bullet.
                if (bu_kind == "buAutoNum" || get(bu_font, "typeface"_n).value_or("").starts_with("Wingdings") ||
                    get(bu_font, "typeface"_n).value_or("") == "Symbol")
                    ;
                else if (auto face = get(bu_font, "typeface"_n))
                    bs.typeface = *face;
                py::object font = layout.font_for(bs);
                if (!is_none(font)) {
                    Fragment f;
                    f.text = str_from(text);
                    f.font = font;
                    f.style = bs;
                    f.width = r.p.measure(font, f.text);
                    auto [a, d] = r.p.metrics(font);
                    f.ascent = a;
                    f.descent = d;
                    bullet = std::move(f);
                }
            }
        }
        // Break each segment into lines.
        bool first_line = true;
        for (auto& seg : segments) {
            // The paragraph's first line starts at marL + indent and later lines start at marL,
            // for every segment.
            const double first_x = mar_l + indent, rest_x = mar_l;
            Line line;
            line.indent = first_line ? first_x : rest_x;
            // first_line is shared across segments, so only the paragraph's very first line is
            // flagged first, even after an a:br.
            auto flush = [&](bool last) {
                // Spaces at the end of a line take no room.
                while (!line.fragments.empty() && line.fragments.back().space) {
                    line.width -= line.fragments.back().width;
                    line.fragments.pop_back();
                }
                (void)last;
                line.align = align;
                line.rtl = rtl;
                line.first = first_line;
                lines.push_back(std::move(line));
                line = Line();
                first_line = false;
                line.indent = rest_x;
            };
            const double avail_of_first = width - (first_x > 0 ? first_x : 0);
            (void)avail_of_first;
            for (Fragment& f : seg) {
                const double avail = width - line.indent;
                // Breaks before a word that would overrun the line, allowing 1 EMU of slack. A
                // space never causes a break, and a line's first fragment is always placed.
                if (wrap && !line.fragments.empty() && !f.space && line.width + f.width > avail + 1) {
                    flush(false);
                }
                // Spaces at the start of a line are dropped.
                if (line.fragments.empty() && f.space) continue;
                // Only a word wider than the whole available width is split. The pieces that fill
                // lines are flushed, and the remainder carries on as f.
                if (wrap && f.width > width - line.indent && !f.space) {
                    // A word wider than the line breaks between characters.
                    const std::string word = utf8_string(f.text);
                    std::string piece;
                    for (const std::string& cp : code_points(word)) {
                        const double w = r.p.measure(f.font, str_from(piece + cp));
                        // Measures the growing prefix. Each line gets at least one code point, so
                        // the loop always advances.
                        if (!piece.empty() && line.width + w > width - line.indent) {
                            Fragment part = f;
                            part.text = str_from(piece);
                            part.width = r.p.measure(f.font, part.text);
                            line.width += part.width;
                            line.fragments.push_back(part);
                            flush(false);
                            piece.clear();
                        }
                        piece += cp;
                    }
                    f.text = str_from(piece);
                    f.width = r.p.measure(f.font, f.text);
                }
                line.width += f.width;
                line.fragments.push_back(f);
            }
            // Every segment ends here, so an a:br or the paragraph's end closes a line. An empty
            // segment becomes an empty line.
            flush(true);
        }
        // Heights, the bullet, paragraph spacing.
        const std::size_t first_index = lines.size() - segments.size() - 0;
        (void)first_index;
        std::size_t count = 0;
        // Walks back to this paragraph's first line, the one flagged first. start is its index,
        // and each paragraph adds at least one line.
        for (auto it = lines.rbegin(); it != lines.rend() && !it->first; ++it) ++count;
        const std::size_t start = lines.size() - count - 1;
        for (std::size_t i = start; i < lines.size(); ++i) {
            Line& l = lines[i];
            double ascent = 0, descent = 0, size = 0;
            for (const Fragment& f : l.fragments) {
                ascent = std::max(ascent, f.ascent);
                descent = std::max(descent, f.descent);
                // Dividing by 2/3 undoes run_style's shrink, so a raised run keeps the full line
                // height.
                size = std::max(size, f.style.size / (f.style.baseline != 0 ? 2.0 / 3.0 : 1.0));
            }
            // An empty line takes its metrics and size from the first style's font.
            if (l.fragments.empty()) {
                py::object font = layout.font_for(first_style);
                if (!is_none(font)) {
                    auto [a, d] = r.p.metrics(font);
                    ascent = a;
                    descent = d;
                }
                size = first_style.size;
            }
            l.ascent = ascent;
            l.descent = descent;
            // Single spacing is 1.2 times the size, the way presentation programs set it.
            l.height = exact ? *exact : std::max(ascent + descent, size * 1.2) * line_factor;
            // With exact spacing, the ascent keeps its share of the pitch. For example, an exact
            // 300000 with ascent three quarters of ascent + descent puts the baseline at 225000.
            if (exact) l.ascent = *exact * ascent / std::max(ascent + descent, 1.0);
            else l.ascent = ascent * line_factor + (l.height - (ascent + descent) * line_factor) * 0.0;
        }
        if (start < lines.size()) {
            // Space before goes on the paragraph's first line and space after on its last line.
            lines[start].before = before;
            lines.back().after = after;
            if (bullet) {
                // The bullet hangs at marL + indent, the text starts at marL.
                Line& l = lines[start];
                Fragment b = *bullet;
                b.space = false;
                b.lead = true;
                l.fragments.insert(l.fragments.begin(), b);
                const double bullet_x = mar_l + indent;
                // Example: marL 342900 with indent -342900 puts the bullet at 0. The bullet
                // position never goes below 0.
                l.indent = std::max(bullet_x, 0.0);
                // The padding fills the space from the bullet's end to marL, so the text starts at
                // marL. A bullet wider than that space gets no padding and pushes the text right.
                const double gap = std::max(mar_l - l.indent - b.width, 0.0);
                if (gap > 0) {
                    Fragment pad;
                    pad.text = str_from("");
                    pad.font = b.font;
                    pad.style = b.style;
                    pad.width = gap;
                    pad.space = true;
                    pad.lead = true;
                    l.fragments.insert(l.fragments.begin() + 1, pad);
                    l.width += gap;
                }
                l.width += b.width;
            }
        }
    }
    // A body whose paragraphs have no text fragments takes no height and draws nothing, not even
    // its empty lines.
    if (!any_text) return 0;
    double total = 0;
    for (const Line& l : lines) total += l.before + l.height + l.after;
    // The measuring pass stops here with the total height of all lines, including their spacing.
    if (!draw) return total;
    double y = top;
    // Anchoring "ctr" or "b" moves text that is taller than the box above its top. Any other
    // anchor is treated as top.
    if (bp.anchor == "ctr") y = top + (height - total) / 2;
    else if (bp.anchor == "b") y = top + height - total;
    for (const Line& l : lines) {
        y += l.before;
        const double baseline = y + l.ascent;
        // The indent is on the line's start side: the left, or the right for right-to-left.
        double x = left + (l.rtl ? 0 : l.indent);
        const double room = width - l.indent;
        if (l.align == "ctr") x += (room - l.width) / 2;
        else if (l.align == "r" || (l.rtl && l.align != "l")) x += room - l.width;
        const bool reorder = may_reorder(l);
        // A copy in visual order is made only when the line can reorder; otherwise the line's
        // fragments are drawn as stored.
        const std::vector<Fragment> reordered = reorder ? in_visual_order(r, l) : std::vector<Fragment>{};
        const std::vector<Fragment>& visual = reorder ? reordered : l.fragments;
        for (const Fragment& f : visual) {
            if (!f.space) {
                // Example: a baseline of 0.3 on a run stored at 2/3 size gives -0.3 × (2/3 size) ×
                // 1.5 = -0.3 × full size, so the run is raised by 30 % of the unshrunk size.
                const double shift = -f.style.baseline * f.style.size * 1.5;
                r.p.draw_text(f.text, x, baseline + shift, f.font, f.style.color);
                // Lines are size/18 thick and never thinner than 1/scale_.
                const double thick = std::max(f.style.size / 18, 1.0 / r.scale_);
                if (f.style.underline)
                    r.p.fill(r.p.rect_path(x, baseline + shift + f.style.size * 0.1, f.width, thick), f.style.color);
                if (f.style.strike)
                    r.p.fill(r.p.rect_path(x, baseline + shift - f.style.size * 0.3, f.width, thick), f.style.color);
            } else if (f.style.underline && !visual.empty() && &f != &visual.back()) {
                const double thick = std::max(f.style.size / 18, 1.0 / r.scale_);
                r.p.fill(r.p.rect_path(x, baseline + f.style.size * 0.1, f.width, thick), f.style.color);
            }
            // Every fragment advances x, including spaces and the bullet's padding.
            x += f.width;
        }
        y += l.height + l.after;
    }
    return total;
}

}  // namespace

void draw_text_body(Renderer& r, const std::vector<py::object>& chain, Level level, const Transform& t,
                    const geometry::Outline& outline) {
    // A shape without txBody draws no text.
    py::object body = find(chain.front(), P "txBody"_n);
    if (is_none(body)) return;
    (void)level;
    BodyProps bp = body_props(chain);
    // The text box is the outline's text rectangle, shrunk by the bodyPr insets.
    double left = outline.text_left + bp.l, top = outline.text_top + bp.t;
    double width = outline.text_right - outline.text_left - bp.l - bp.r;
    double height = outline.text_bottom - outline.text_top - bp.t - bp.b;
    // dsp:txXfrm (SmartArt drawings) places the text apart from the shape.
    auto txt_box = transform_of(find(chain.front(), P "txXfrm"_n));
    if (txt_box) {
        // txXfrm is given in slide coordinates. Subtracting the shape's origin makes it local,
        // like the outline, before the insets are applied.
        left = txt_box->x - t.x + bp.l;
        top = txt_box->y - t.y + bp.t;
        width = txt_box->w - bp.l - bp.r;
        height = txt_box->h - bp.t - bp.b;
    }
    // Shape text has no table-style defaults.
    lay_out(r, body, chain, bp, left, top, width, height, TextDefaults{}, true);
}

namespace {

// The built-in "Medium Style 2" family, which decks name by id without
// carrying its definition (python-pptx's tables, for one).
const std::pair<const char*, const char*> builtin_styles[] = {
    {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", "accent1"}, {"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE8}", "accent2"},
    {"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", "accent3"}, {"{00A15C55-8517-42AA-B614-E9B94910E393}", "accent4"},
    {"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", "accent5"}, {"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", "accent6"},
    {"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", "dk1"},
};

// Table-style XML for one accent. The whole table uses a 20000 tint with 12700 EMU (1 pt) lt1
// borders, band1 rows and columns use a 40000 tint, and the first and last rows and columns use
// the solid accent with bold lt1 text. There are no band2 parts, so alternate bands keep the
// whole-table tint.
std::string medium_style_2(const std::string& accent) {
    const std::string lt1 = "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>";
    const std::string thin = "<a:ln w=\"12700\">" + lt1 + "</a:ln>";
    const std::string solid = "<a:fill><a:solidFill><a:schemeClr val=\"" + accent + "\"/></a:solidFill></a:fill>";
    auto tint = [&](const char* v) {
        return "<a:fill><a:solidFill><a:schemeClr val=\"" + accent + "\"><a:tint val=\"" + v +
               "\"/></a:schemeClr></a:solidFill></a:fill>";
    };
    const std::string strong = "<a:tcTxStyle b=\"on\"><a:schemeClr val=\"lt1\"/></a:tcTxStyle>";
    return "<a:tblStyle xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:wholeTbl><a:tcTxStyle><a:schemeClr val=\"dk1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>"
           "<a:left>" + thin + "</a:left><a:right>" + thin + "</a:right><a:top>" + thin + "</a:top><a:bottom>" +
           thin + "</a:bottom><a:insideH>" + thin + "</a:insideH><a:insideV>" + thin + "</a:insideV></a:tcBdr>" +
           tint("20000") + "</a:tcStyle></a:wholeTbl>"
           "<a:band1H><a:tcStyle>" + tint("40000") + "</a:tcStyle></a:band1H>"
           "<a:band1V><a:tcStyle>" + tint("40000") + "</a:tcStyle></a:band1V>"
           "<a:lastCol>" + strong + "<a:tcStyle>" + solid + "</a:tcStyle></a:lastCol>"
           "<a:firstCol>" + strong + "<a:tcStyle>" + solid + "</a:tcStyle></a:firstCol>"
           "<a:lastRow>" + strong + "<a:tcStyle><a:tcBdr><a:top><a:ln w=\"38100\">" + lt1 +
           "</a:ln></a:top></a:tcBdr>" + solid + "</a:tcStyle></a:lastRow>"
           "<a:firstRow>" + strong + "<a:tcStyle><a:tcBdr><a:bottom><a:ln w=\"38100\">" + lt1 +
           "</a:ln></a:bottom></a:tcBdr>" + solid + "</a:tcStyle></a:firstRow></a:tblStyle>";
}

// lxml parsing with entity resolution and network access turned off.
py::object parse_xml(py::handle blob) {
    py::object etree = import_module("lxml.etree"_n);
    py::object parser = call(attr(etree, "XMLParser"_n),
                             {{"resolve_entities"_n, py::bool_(false)}, {"no_network"_n, py::bool_(true)}});
    return call(attr(etree, "fromstring"_n), {blob, {"parser"_n, parser}});
}

// The a:tblStyle a table names: the deck's own (tableStyles.xml), else a built-in one.
py::object table_style(Renderer& r, const std::string& id) {
    // An empty id means no style, and no warning is given.
    if (id.empty()) return none_object();
    // Any Python Exception raised while finding or parsing the tableStyles part falls through to
    // the built-in styles. Errors that are not Exceptions are raised again.
    try {
        py::object prs_part = attr(attr(r.ctx, "prs"_n), "part"_n);
        py::object part = call_method(prs_part, "part_related_by"_n,
                                      {str_from("http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles")});
        py::object styles = parse_xml(attr(part, "blob"_n));
        for (py::object& style : each(find_all(styles, A "tblStyle"_n)))
            if (get(style, "styleId"_n) == id) return style;
    } catch (py::error_already_set& e) {
        if (!matches(e, PyExc_Exception)) throw;
    }
    for (auto [known, accent] : builtin_styles)
        if (id == known) return parse_xml(bytes_from(medium_style_2(accent)));
    // An unknown id warns and returns None. parts_for then yields no parts, so cells use only
    // their own properties.
    r.warn("table style " + id + " not known");
    return none_object();
}

// A border or cell line (a:ln-like: w, a fill) drawn from one point to another.
void edge(Renderer& r, py::handle ln, double x0, double y0, double x1, double y1) {
    // Only lines with a solid fill are drawn; gradient, pattern and no-fill lines are skipped.
    if (is_none(ln)) return;
    py::object fill = fill_child(ln);
    if (local_name(fill) != "solidFill") return;
    auto col = r.color(fill, none_object());
    if (!col) return;
    Stroke s;
    s.color = *col;
    // The width is in EMU: 12700 (1 pt) when w is missing, and never thinner than 1/scale_.
    s.width = std::max(num(ln, "w"_n, 12700), 1.0 / r.scale_);
    s.cap = 2;
    const std::string cmpd = get(ln, "cmpd"_n).value_or("sng");
    // Compound kinds for which compound_bands gives bands are drawn as parallel strokes. Single
    // lines are drawn as one straight path.
    if (!compound_bands(cmpd).empty()) r.stroke_compound({Polyline{{{x0, y0}, {x1, y1}}, false}}, s, cmpd);
    else r.p.stroke(r.p.polygon_path({{x0, y0}, {x1, y1}}, false), s);
}

// The line of a style part's border (a:tcBdr/a:<edge>/a:ln, or a:lnRef to the theme).
py::object style_border(Renderer& r, py::handle part, py::handle edge_tag) {
    // Only an explicit a:ln inside the edge element gives a line. An edge holder without a:ln
    // gives None.
    py::object holder = find(find(find(part, A "tcStyle"_n), A "tcBdr"_n), edge_tag);
    if (is_none(holder)) return none_object();
    py::object ln = find(holder, A "ln"_n);
    if (!is_none(ln)) return ln;
    (void)r;
    return none_object();
}

}  // namespace

void draw_table(Renderer& r, py::handle tbl, const Transform& t) {
    (void)t;
    std::vector<double> cols, rows;
    // Widths are in EMU, with negative or missing widths counted as 0.
    for (py::object& col : each(find_all(tbl, A "tblGrid/" A "gridCol"_n))) cols.push_back(std::max(num(col, "w"_n, 0), 0.0));
    std::vector<py::object> tr_els;
    for (py::object& tr : each(find_all(tbl, A "tr"_n))) {
        rows.push_back(std::max(num(tr, "h"_n, 0), 0.0));
        tr_els.push_back(tr);
    }
    // A table without grid columns or rows draws nothing.
    if (cols.empty() || rows.empty()) return;
    // Prefix sums give the cell edges. For example, columns 100 and 200 give xs 0, 100, 300.
    std::vector<double> xs{0}, ys{0};
    for (double w : cols) xs.push_back(xs.back() + w);
    for (double h : rows) ys.push_back(ys.back() + h);
    py::object props = find(tbl, A "tblPr"_n);
    py::object style = table_style(r, [&] {
        py::object id = find(props, A "tableStyleId"_n);
        py::object text = is_none(id) ? none_object() : attr(id, "text"_n);
        return is_none(text) ? std::string() : utf8_string(text);
    }());
    const bool first_row = flag(props, "firstRow"_n), last_row = flag(props, "lastRow"_n);
    const bool first_col = flag(props, "firstCol"_n), last_col = flag(props, "lastCol"_n);
    const bool band_row = flag(props, "bandRow"_n), band_col = flag(props, "bandCol"_n);
    const std::size_t nrows = rows.size(), ncols = cols.size();
    // The style parts that apply to a cell, weakest first.
    auto parts_for = [&](std::size_t row, std::size_t col) {
        std::vector<py::object> parts;
        if (is_none(style)) return parts;
        auto add_part = [&](py::handle tag) {
            py::object part = find(style, tag);
            if (!is_none(part)) parts.push_back(part);
        };
        add_part(A "wholeTbl"_n);
        if (band_row) {
            // With a header row, row 1 is band1H and row 2 is band2H. Header and total rows are
            // not banded.
            const std::size_t banded = row - (first_row ? 1 : 0);
            if (!(first_row && row == 0) && !(last_row && row == nrows - 1))
                add_part(banded % 2 == 0 ? A "band1H"_n : A "band2H"_n);
        }
        if (band_col) {
            const std::size_t banded = col - (first_col ? 1 : 0);
            if (!(first_col && col == 0) && !(last_col && col == ncols - 1))
                add_part(banded % 2 == 0 ? A "band1V"_n : A "band2V"_n);
        }
        if (last_col && col == ncols - 1) add_part(A "lastCol"_n);
        if (first_col && col == 0) add_part(A "firstCol"_n);
        if (last_row && row == nrows - 1) add_part(A "lastRow"_n);
        if (first_row && row == 0) add_part(A "firstRow"_n);
        return parts;
    };
    struct Cell {
        py::object tc;
        std::size_t row, col, rows, cols;
    };
    std::vector<Cell> cells;
    for (std::size_t ri = 0; ri < nrows; ++ri) {
        std::size_t ci = 0;
        // ci counts every a:tc, including covered ones, so column indexes follow the grid. A row's
        // surplus cells are ignored.
        for (py::object& tc : each(find_all(tr_els[ri], A "tc"_n))) {
            if (ci >= ncols) break;
            const std::size_t span = static_cast<std::size_t>(std::max(1.0, num(tc, "gridSpan"_n, 1)));
            const std::size_t rspan = static_cast<std::size_t>(std::max(1.0, num(tc, "rowSpan"_n, 1)));
            // Covered cells (hMerge or vMerge) are not drawn on their own. Spans are clamped to
            // the grid, so gridSpan 5 starting at column 3 of 4 covers 1 column.
            if (!flag(tc, "hMerge"_n) && !flag(tc, "vMerge"_n))
                cells.push_back({tc, ri, ci, std::min(rspan, nrows - ri), std::min(span, ncols - ci)});
            ++ci;
        }
    }
    // A cell's insets, anchoring and the table style's text properties.
    auto cell_text = [&](const Cell& cell) {
        py::object tc_pr = find(cell.tc, A "tcPr"_n);
        BodyProps bp;
        // Cell insets default to the same 91440 and 45720 EMU as bodyPr. Only tcPr supplies them.
        bp.l = num(tc_pr, "marL"_n, 91440);
        bp.r = num(tc_pr, "marR"_n, 91440);
        bp.t = num(tc_pr, "marT"_n, 45720);
        bp.b = num(tc_pr, "marB"_n, 45720);
        bp.anchor = get(tc_pr, "anchor"_n).value_or("t");
        if (auto v = get(tc_pr, "vert"_n)) bp.vert = *v;
        TextDefaults defaults;
        for (const py::object& part : parts_for(cell.row, cell.col)) {
            py::object tx = find(part, A "tcTxStyle"_n);
            if (is_none(tx)) continue;
            // Only "on" turns bold or italic on. A later, stronger part overrides an earlier one.
            if (auto b = get(tx, "b"_n)) defaults.bold = *b == "on";
            if (auto i = get(tx, "i"_n)) defaults.italic = *i == "on";
            for (py::object& child : each(tx)) {
                const std::string kind = local_name(child);
                if (kind.ends_with("Clr")) {
                    // A deep copy of the colour element is wrapped in a fresh solidFill, so
                    // r.color can read it like a fill while the style's own element stays in its
                    // tree.
                    py::object holder = call(attr(import_module("lxml.etree"_n), "Element"_n), {A "solidFill"_n});
                    call_method(holder, "append"_n, {call(attr(import_module("copy"_n), "deepcopy"_n), {child})});
                    if (auto col = r.color(holder, none_object())) defaults.color = col;
                }
            }
        }
        return std::make_pair(bp, defaults);
    };
    // Rows grow to hold their cells' text, as presentation programs lay tables out.
    for (const Cell& cell : cells) {
        py::object body = find(cell.tc, A "txBody"_n);
        // Only single-row cells with text make rows grow. Cells that span rows keep the rows' own
        // heights.
        if (is_none(body) || cell.rows != 1) continue;
        auto [bp, defaults] = cell_text(cell);
        if (bp.vert != "horz") continue;  // vertical text is laid out under a rotation
        const double width = xs[cell.col + cell.cols] - xs[cell.col] - bp.l - bp.r;
        std::vector<py::object> chain{borrow(cell.tc)};
        // Measuring with draw=false and height 0 gives the text's height. Adding the top and
        // bottom insets gives the row height the cell needs.
        const double needed = lay_out(r, body, chain, bp, 0, 0, width, 0, defaults, false) + bp.t + bp.b;
        // Rows only grow; an a:tr h larger than the text is kept.
        rows[cell.row] = std::max(rows[cell.row], needed);
    }
    // Row edges are rebuilt from the grown heights before anything is drawn.
    ys.assign(1, 0);
    for (double h : rows) ys.push_back(ys.back() + h);
    // Fills, then borders, then text, so that no cell's fill covers a neighbour's border.
    for (const Cell& cell : cells) {
        const double x0 = xs[cell.col], x1 = xs[cell.col + cell.cols], y0 = ys[cell.row], y1 = ys[cell.row + cell.rows];
        py::object tc_pr = find(cell.tc, A "tcPr"_n);
        py::object area = r.p.rect_path(x0, y0, x1 - x0, y1 - y0);
        py::object own = fill_child(tc_pr);
        // Fills are painted in the cell's own coordinates, and the save and restore undo the
        // translate.
        r.p.save();
        r.p.translate(x0, y0);
        py::object local = r.p.rect_path(0, 0, x1 - x0, y1 - y0);
        if (!is_none(own)) {
            // A fill in the cell's own tcPr beats every style part.
            r.paint_fill(local, FillRef{own, none_object(), none_object()}, x1 - x0, y1 - y0, geometry::Fill::Norm);
        } else {
            FillRef chosen;
            for (const py::object& part : parts_for(cell.row, cell.col)) {
                py::object tc_style = find(part, A "tcStyle"_n);
                py::object f = fill_child(find(tc_style, A "fill"_n));
                if (!is_none(f)) chosen = {f, none_object(), none_object()};
                py::object ref = find(tc_style, A "fillRef"_n);
                if (!is_none(ref)) {
                    const long idx = static_cast<long>(num(ref, "idx"_n, 0));
                    py::object styles = attr(r.theme, "fill_styles"_n);
                    // idx is 1-based into the theme's fill styles, so idx 2 picks fill_styles[1].
                    // An idx of 0 or out of range is ignored. The reference's first child is
                    // passed with it as the colour.
                    if (idx >= 1 && idx <= static_cast<long>(number_value(r.c.len()(styles))))
                        chosen = {item(styles, idx - 1), first_element(ref), none_object()};
                }
            }
            r.paint_fill(local, chosen, x1 - x0, y1 - y0, geometry::Fill::Norm);
        }
        r.p.restore();
        (void)area;
    }
    for (const Cell& cell : cells) {
        const double x0 = xs[cell.col], x1 = xs[cell.col + cell.cols], y0 = ys[cell.row], y1 = ys[cell.row + cell.rows];
        py::object tc_pr = find(cell.tc, A "tcPr"_n);
        auto parts = parts_for(cell.row, cell.col);
        // Cells on the table's edges use the outer border tags; cells inside use insideV and
        // insideH.
        const bool left_outer = cell.col == 0, right_outer = cell.col + cell.cols == ncols;
        const bool top_outer = cell.row == 0, bottom_outer = cell.row + cell.rows == nrows;
        // A line in the cell's own tcPr wins. Otherwise the last, strongest style part that gives
        // the edge decides.
        auto border = [&](py::handle own_tag, py::handle outer_tag, py::handle inner_tag, bool outer) {
            py::object own = find(tc_pr, own_tag);
            if (!is_none(own)) return own;
            py::object chosen = none_object();
            for (const py::object& part : parts) {
                py::object ln = style_border(r, part, outer ? outer_tag : inner_tag);
                if (!is_none(ln)) chosen = ln;
            }
            return chosen;
        };
        // Clockwise round the cell, so that a compound border's first stroke is outside.
        edge(r, border(A "lnL"_n, A "left"_n, A "insideV"_n, left_outer), x0, y1, x0, y0);
        edge(r, border(A "lnR"_n, A "right"_n, A "insideV"_n, right_outer), x1, y0, x1, y1);
        edge(r, border(A "lnT"_n, A "top"_n, A "insideH"_n, top_outer), x0, y0, x1, y0);
        edge(r, border(A "lnB"_n, A "bottom"_n, A "insideH"_n, bottom_outer), x1, y1, x0, y1);
    }
    // Text is drawn last, over every fill and border.
    for (const Cell& cell : cells) {
        py::object body = find(cell.tc, A "txBody"_n);
        if (is_none(body)) continue;
        const double x0 = xs[cell.col], x1 = xs[cell.col + cell.cols], y0 = ys[cell.row], y1 = ys[cell.row + cell.rows];
        auto [bp, defaults] = cell_text(cell);
        r.p.save();
        r.p.translate(x0, y0);
        std::vector<py::object> chain{borrow(cell.tc)};
        // The text box is the cell inset by its margins, in the cell's coordinates.
        lay_out(r, body, chain, bp, bp.l, bp.t, x1 - x0 - bp.l - bp.r, y1 - y0 - bp.t - bp.b, defaults);
        r.p.restore();
    }
}

}  // namespace raster
