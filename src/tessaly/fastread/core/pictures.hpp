// The pictures of a deck as tessaly.extract's extract_images finds them.
#pragma once

#include "shapes.hpp"

namespace fastread {

// _is_picture: a p:pic that is not a movie.  A p:pic is a Picture (PICTURE),
// or on a slide's top level with a p:ph a PlaceholderPicture (PLACEHOLDER,
// which counts too); either way one with an a:videoFile is a Movie or a
// video in a placeholder, and stays out.  Neither type is read with a
// chance of raising, so the shape's place does not matter here.
inline bool is_picture(const ShapeRecord& s) { return s.tag == ShapeTag::Pic && !s.video; }

}  // namespace fastread
