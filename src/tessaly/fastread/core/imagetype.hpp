// The extension python-pptx gives an image (Image.ext): Pillow identifies the
// bytes (PIL.Image.open, every plugin whose prefix test accepts them tried in
// turn until one opens them), and python-pptx maps the format to "bmp",
// "gif", "jpg", "png", "tiff" or "wmf".
#pragma once

#include <optional>
#include <string_view>

namespace fastread {

// Pillow's default MAX_IMAGE_PIXELS: a larger image warns or raises on opening.
inline constexpr unsigned long long pillow_max_image_pixels = 1024ull * 1024 * 1024 / 4 / 3;

// The extension for `blob`, or none where Pillow's answer is not certain
// here: a format read only as far as Pillow's opener reads it (PNG up to its
// first IDAT, JPEG up to its first scan, a WMF's or EMF's header), and only where every step it takes
// is one that cannot fail, warn or hand the bytes to another plugin.
std::optional<std::string_view> image_ext(std::string_view blob);

}  // namespace fastread
