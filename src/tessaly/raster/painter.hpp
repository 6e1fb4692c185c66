// The painter: every call into the 2-D library (skia-python) is made here and
// nowhere else, so the library can be swapped by rewriting this file alone.
// Coordinates are whatever the current transform maps to pixels; the slide
// renderer works in EMUs under one scale.
#pragma once

#include "bridge.hpp"

#include "geometry/geometry.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace raster {

namespace py = pybind11;

// 0xAARRGGBB, as the library takes colours.
using Argb = std::uint32_t;
Argb argb(int r, int g, int b, int a = 255);
inline int alpha_of(Argb c) { return static_cast<int>(c >> 24); }
Argb with_alpha(Argb c, double factor);

struct Stop {
    double position;  // 0..1
    Argb color;
};

struct Stroke {
    double width = 9525;
    Argb color = 0xFF000000;
    std::vector<double> dashes;  // on, off, ... in the path's units; empty: solid
    int cap = 0;                 // 0 butt, 1 round, 2 square
    int join = 0;                // 0 miter, 1 round, 2 bevel
};

class Painter {
public:
    Painter(int width, int height, Argb background);

    // A new page on the same pixels: the saved states and the matrix dropped, the page cleared.
    void reset(Argb background);
    void save();
    void restore();
    // The depth of saved states, and a return to it (after a drawing that failed half-way).
    long save_count();
    void restore_to(long count);
    // Drawing in the page's own pixels again (until the next restore).
    void reset_matrix();
    // The library's canvas, for renderers of their own (charts) that draw onto the page.
    py::handle canvas() const { return canvas_; }
    void translate(double x, double y);
    void scale(double x, double y);
    void rotate(double degrees);

    // A path from an outline's path (moves, lines, cubics, closes).
    py::object path(const geometry::Path& outline_path);
    py::object rect_path(double x, double y, double w, double h);
    py::object oval_path(double x, double y, double w, double h);
    py::object polygon_path(const std::vector<geometry::Point>& points, bool close);

    void fill(py::handle path, Argb color);
    void fill_linear(py::handle path, geometry::Point from, geometry::Point to, const std::vector<Stop>& stops);
    void fill_radial(py::handle path, geometry::Point center, double radius, const std::vector<Stop>& stops);
    void stroke(py::handle path, const Stroke& stroke);
    // The path's shadow: filled with `color`, moved by (dx, dy), blurred by `blur` (a
    // Gaussian's sigma, in the current units).
    void shadow(py::handle path, Argb color, double dx, double dy, double blur);
    void clip(py::handle path);

    // Fills of the whole page, drawn straight into its pixels: the library's gradient
    // and image shaders cost several milliseconds over a page.  Pixel coordinates; the
    // colours are blended over what the page holds.
    void page_linear(geometry::Point from, geometry::Point to, const std::vector<Stop>& stops);
    void page_radial(geometry::Point centre, double rx, double ry, const std::vector<Stop>& stops);
    // RGBA bytes (not premultiplied) of an `iw` x `ih` picture, its top left corner at (x, y).
    void page_image(py::handle rgba_bytes, int iw, int ih, double x, double y, double opacity);

    // Images: decoded by the caller into RGBA bytes.
    py::object image(py::handle rgba_bytes, int width, int height);
    // The image drawn into the rectangle, with an opacity 0..1; `smooth`: filtered
    // (else nearest pixels, for an image already at its size on the page).
    void draw_image(py::handle image, double x, double y, double w, double h, double opacity, bool smooth = true);
    // The size in pixels that a w x h box of the current units covers on the page.
    std::array<double, 2> device_size(double w, double h);
    // The path filled with the image repeated, each tile `w` x `h` from (x, y).
    void fill_tiled(py::handle path, py::handle image, double x, double y, double w, double h, double opacity);

    // Text.  A typeface from a font file (None when the file cannot be read).
    py::object typeface(const std::string& path, long index);
    // A font of `size` (in the current units), with synthetic bold/italic.
    py::object font(py::handle typeface, double size, bool embolden, bool skew);
    double measure(py::handle font, py::handle text);
    // ascent (positive), descent (positive) of a font
    std::array<double, 2> metrics(py::handle font);
    void draw_text(py::handle text, double x, double y, py::handle font, Argb color);
    // Whether every character of the text has a glyph, in the font or in the face
    // the font manager offers for it.
    bool covers(py::handle font, py::handle text);

    // The pixels as a PIL image (mode RGB, a copy), or as the bytes of a PNG file.
    py::object to_pil(py::handle pil_image_module);
    py::object to_png();
    // The page's pixels as bytes, and the page set back to such a copy.
    py::object pixel_copy() const;
    void set_pixels(py::handle copy);
    int width() const { return width_; }
    int height() const { return height_; }

private:
    py::object paint(Argb color, bool antialias = true);
    // A gradient (linear from a to b, or radial around a) in the path's units, composited
    // here over the coverage the library draws of the path; false when it must be left to
    // the library (a clip is set, or the transform has perspective).
    bool fill_gradient(py::handle path, const std::vector<Stop>& stops, bool radial, geometry::Point a,
                       geometry::Point b, double radius);
    // The text in pieces of one font each (str, skia.Font): the font's own
    // glyphs, and another face's for characters the font lacks.
    std::vector<std::pair<py::object, py::object>> pieces(py::handle font, py::handle text);
    // `font` with a face that has `character` (UTF-8), or None when no face has it.
    py::object fallback_font(py::handle font, std::string_view character);
    py::object skia_;
    py::object pixels_;  // declared before the surface that draws into it, so it outlives it
    py::object mask_ = py::none();  // one byte a pixel: coverage drawn by the library, on demand
    py::object mask_surface_ = py::none();
    py::object mask_canvas_ = py::none();
    py::object mask_paint_ = py::none();
    std::vector<bool> clip_stack_;  // whether a clip was set, per saved state
    bool clipped_ = false;
    py::object surface_;
    py::object canvas_;
    int width_, height_;
};

}  // namespace raster
