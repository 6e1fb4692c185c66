// A PNG writer for rendered pages: no interpreter, no allocation beyond the
// output and a few scratch rows.  Pages are mostly flat colour, so the
// deflate stream is built by a greedy matcher that skips runs eight bytes at
// a time, with Huffman codes made for each page; it runs several times faster
// than zlib's fastest level on such pages at about the same size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace png {

// An RGB PNG (8 bits a channel) of `width` x `height` pixels read from rows of
// four bytes a pixel (red, green, blue, ignored), `stride` bytes apart.
std::string encode_rgbx(const std::uint8_t* pixels, int width, int height, std::size_t stride);

// The raw deflate stream of `size` bytes (exposed for the tests' round trips).
std::string deflate(const std::uint8_t* data, std::size_t size);

}  // namespace png
