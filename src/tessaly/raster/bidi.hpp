// Bidirectional text: the embedding levels of a line's characters (the Unicode
// bidirectional algorithm without explicit embeddings), their visual order, and
// Arabic letters joined into their contextual presentation forms.  Pure
// computation on code points; the text layout calls it.
#pragma once

#include "bidi_tables.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace raster {

Bidi bidi_class(char32_t cp);

// True when the text has a character of a right-to-left class (R, AL) or an
// Arabic number: only then can a left-to-right line's order change.
bool has_right_to_left(std::u32string_view text);

// The resolved level of each character of a line (paragraph level 0: left to
// right, 1: right to left); whitespace ending the line takes the paragraph's.
std::vector<int> bidi_levels(std::u32string_view text, int paragraph);

// The characters' indices in drawing order, left to right: runs reversed from
// the highest level down to the lowest odd one.
std::vector<std::size_t> visual_order(std::u32string_view text, const std::vector<int>& levels);

// The glyph a character shows at a right-to-left level (a bracket faces the
// other way); the character itself when it has no mirror.
char32_t mirrored(char32_t cp);

// Arabic letters replaced by the presentation forms that join them to their
// neighbours (lam-alef as its ligature); other characters kept.
std::u32string join_arabic(std::u32string_view text);

std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);

}  // namespace raster
