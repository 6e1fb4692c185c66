// The pictures of a deck as tessaly.extract's extract_images finds them.
#pragma once

#include "deck.hpp"
#include "shapes.hpp"
#include "zip.hpp"

#include <optional>
#include <string>
#include <vector>

namespace fastread {

// _is_picture: a p:pic that is not a movie.  A p:pic is a Picture (PICTURE),
// or on a slide's top level with a p:ph a PlaceholderPicture (PLACEHOLDER,
// which counts too); either way one with an a:videoFile is a Movie or a
// video in a placeholder, and stays out.  Neither type is read with a
// chance of raising, so the shape's place does not matter here.
inline bool is_picture(const ShapeRecord& s) { return s.tag == ShapeTag::Pic && !s.video; }

// One picture: where it stands, and either its image or why python-pptx
// could not give it (`skipped`, as "<exception type>: <message>").
struct PictureRecord {
    long long slide = 0, shape_id = 0;
    std::string name;                    // shape.name (UTF-8)
    std::optional<std::string> skipped;  // set: the fields below are empty
    std::string part;                    // the image part's name ("/ppt/media/image1.png")
    Archive::Span span;                  // where its bytes lie in the package
    std::string sha1, ext;               // img.sha1; _image_name's extension
    std::string filename;                // _image_name: slide<N>_<shape id>.<ext>
};

// Every picture of the deck, slides in order and groups entered where they
// stand, as the images command walks them.
std::vector<PictureRecord> picture_records(const Deck& deck);

}  // namespace fastread
