/*
 * Renders slide pages into a bytearray of opaque RGBX pixels owned by the painter, driving the
 * skia Python module through the bridge helpers for paths, paints, clips, images and text, and
 * writing some fills (gradients, page-wide backgrounds and pictures) straight into the same bytes.
 * The constructor points a raster surface at that bytearray, so canvas drawing and the direct byte
 * writes land on one page. Each save pushes a flag saying whether a clip is active, and each
 * restore pops it, so gradient fills know when they must fall back to the library's shaders. Text
 * is measured and drawn in points under a scale of 12700 and split into pieces that use fallback
 * faces where the font lacks glyphs. The page leaves as a PIL image or PNG bytes after a flush,
 * and pixel_copy and set_pixels snapshot and restore it.
 */
#include "painter.hpp"

#include "png/png.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace bridge;

namespace raster {

// Each channel is clamped to 0..255 and packed as 0xAARRGGBB; for example argb(300, -5, 128, 255)
// gives 0xFFFF0080.
Argb argb(int r, int g, int b, int a) {
    auto c = [](int v) { return static_cast<Argb>(std::clamp(v, 0, 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Only the top byte changes: the value alpha_of gives is scaled, clamped to 0..255 and rounded,
// and the low 24 colour bits are kept as they are.
Argb with_alpha(Argb c, double factor) {
    const double a = std::clamp(alpha_of(c) * factor, 0.0, 255.0);
    return (static_cast<Argb>(std::lround(a)) << 24) | (c & 0x00FFFFFFu);
}

namespace {

// Built as an unsigned long so colours with the top bit set, such as opaque ones, stay positive
// Python ints.
py::object color_value(Argb c) { return steal(PyLong_FromUnsignedLong(c)); }

py::object point(py::handle skia, double x, double y) {
    return call(attr(skia, "Point"_n), {real(x), real(y)});
}

// Fills `positions` in place with each stop's position clamped to 0..1 and returns the colours,
// two parallel lists in the stops' order as the gradient shaders take them.
py::object stop_lists(const std::vector<Stop>& stops, py::list& positions) {
    py::list colors;
    for (const Stop& s : stops) {
        colors.append(color_value(s.color));
        positions.append(real(std::clamp(s.position, 0.0, 1.0)));
    }
    return colors;
}

}  // namespace

namespace {

// The gradient's colours at 1024 steps of its 0..1 span, between the stops' colours
// (not premultiplied, as the library interpolates them): r, g, b, a.
std::vector<std::array<std::uint8_t, 4>> gradient_table(const std::vector<Stop>& stops) {
    // 1024 entries, so a position t in 0..1 maps to index round(t * 1023).
    std::vector<std::array<std::uint8_t, 4>> table(1024);
    // k = 0, 1, 2 read red, green and blue at shifts 16, 8 and 0, and k = 3 reads alpha at 24, so
    // each entry is stored r, g, b, a.
    auto channel = [](Argb c, int k) { return static_cast<double>((c >> (k == 3 ? 24 : 16 - 8 * k)) & 0xFF); };
    for (std::size_t i = 0; i < table.size(); ++i) {
        // t runs from 0 at entry 0 to exactly 1 at entry 1023.
        const double t = static_cast<double>(i) / static_cast<double>(table.size() - 1);
        std::size_t k = 0;
        while (k < stops.size() && stops[k].position < t) ++k;
        // The scan takes the stops as sorted by position and needs at least one (callers return
        // early on none); k is the first stop at or past t, and a is the one before it, or the
        // first stop when t precedes all of them.
        const Stop& a = stops[k == 0 ? 0 : k - 1];
        // b is stop k, or the last stop when t lies past every stop, so before the first and after
        // the last stop a and b are the same stop.
        const Stop& b = stops[k == stops.size() ? k - 1 : k];
        const double span = b.position - a.position;
        // Before the first stop f is 0 and past the last it is 1, giving flat ends; coincident
        // stops take b's colour. Otherwise f is linear: stops at 0.2 and 0.6 with t = 0.4 give k =
        // 1 and f = (0.4 - 0.2) / 0.4 = 0.5.
        const double f = k == 0 || k == stops.size() || span <= 1e-12 ? (k == 0 ? 0.0 : 1.0) : (t - a.position) / span;
        for (int ch = 0; ch < 4; ++ch)
            table[i][static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(
                std::lround(channel(a.color, ch) + (channel(b.color, ch) - channel(a.color, ch)) * f));
    }
    return table;
}

// A colour (r, g, b, a) over a page pixel, the alpha scaled by `fade` (0..256).
inline void blend_pixel(std::uint8_t* px, const std::uint8_t* c, unsigned fade = 256) {
    // A fade of 256 leaves alpha as it is; with alpha 200 and fade 128, (25600 + 128) >> 8 gives
    // 100.
    const unsigned a = (c[3] * fade + 128) >> 8;
    // An opaque colour simply replaces the pixel; the fourth page byte is padding and is never
    // written.
    if (a >= 255) {
        px[0] = c[0];
        px[1] = c[1];
        px[2] = c[2];
        return;
    }
    // Otherwise each channel is (c * a + px * (255 - a)) / 255, rounded: a = 100 with c = 255 over
    // px = 0 gives (25500 + 127) / 255 = 100.
    for (int ch = 0; ch < 3; ++ch) px[ch] = static_cast<std::uint8_t>((c[ch] * a + px[ch] * (255 - a) + 127) / 255);
}

}  // namespace

Painter::Painter(int width, int height, Argb background) : width_(width), height_(height) {
    skia_ = import_module("skia"_n);
    // The library draws straight into a buffer of ours (opaque pixels with a padding
    // byte), so a page is handed to PIL or the PNG writer without a snapshot copy.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Created uninitialised; the canvas clear at the end of the constructor fills every byte.
    pixels_ = steal(PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
    py::object info = call(attr(attr(skia_, "ImageInfo"_n), "Make"_n),
                           {integer(width), integer(height), attr(attr(skia_, "ColorType"_n), "kRGB_888x_ColorType"_n),
                            attr(attr(skia_, "AlphaType"_n), "kOpaque_AlphaType"_n)});
    // Rows are width * 4 bytes, matching the direct byte writes elsewhere, which take pixel (x, y)
    // at offset (y * width + x) * 4.
    surface_ = call(attr(attr(skia_, "Surface"_n), "MakeRasterDirect"_n), {info, pixels_, integer(width * 4)});
    // A None surface means the library could not wrap the buffer, reported as a MemoryError.
    if (is_none(surface_)) raise(PyExc_MemoryError, str_from("cannot allocate the slide's pixels"));
    canvas_ = call_method(surface_, "getCanvas"_n);
    call_method(canvas_, "clear"_n, {color_value(background)});
}

// Returns the canvas to its base save level with no clip flag and an identity matrix before
// clearing, so a painter can be reused for the next page.
void Painter::reset(Argb background) {
    restore_to(1);
    clip_stack_.clear();
    clipped_ = false;
    reset_matrix();
    call_method(canvas_, "clear"_n, {color_value(background)});
}

// The flag pushed here is what restore brings back, keeping the stack one entry per canvas save.
void Painter::save() {
    call_method(canvas_, "save"_n);
    clip_stack_.push_back(clipped_);
}
// A restore with no matching save leaves the flag as it is.
void Painter::restore() {
    call_method(canvas_, "restore"_n);
    if (!clip_stack_.empty()) {
        clipped_ = clip_stack_.back();
        clip_stack_.pop_back();
    }
}
// Skia's count is 1 on a canvas with no saves, so values from here feed restore_to directly.
long Painter::save_count() {
    return static_cast<long>(number_value(call_method(canvas_, "getSaveCount"_n)));
}
void Painter::reset_matrix() { call_method(canvas_, "resetMatrix"_n); }

// After restoreToCount(count) the canvas keeps count - 1 saves, so the flag stack is cut to that
// length, and clipped_ takes the flag of the first save undone.
void Painter::restore_to(long count) {
    call_method(canvas_, "restoreToCount"_n, {integer(count)});
    // Example: three saves give flags [f1, f2, f3]; restore_to(2) pops f3 then f2, leaves [f1],
    // and clipped_ becomes f2, the state from just before the second save.
    while (!clip_stack_.empty() && static_cast<long>(clip_stack_.size()) >= std::max(count, 1L)) {
        clipped_ = clip_stack_.back();
        clip_stack_.pop_back();
    }
}
void Painter::translate(double x, double y) { call_method(canvas_, "translate"_n, {real(x), real(y)}); }
void Painter::scale(double x, double y) { call_method(canvas_, "scale"_n, {real(x), real(y)}); }
void Painter::rotate(double degrees) { call_method(canvas_, "rotate"_n, {real(degrees)}); }

// The bound methods are looked up once and reused for every segment; Move and Line take their end
// from points[0], and Cubic passes points[0] and points[1] as control points and points[2] as its
// end.
py::object Painter::path(const geometry::Path& outline_path) {
    py::object p = call(attr(skia_, "Path"_n));
    py::object move = attr(p, "moveTo"_n), line = attr(p, "lineTo"_n), cubic = attr(p, "cubicTo"_n),
               close = attr(p, "close"_n);
    for (const geometry::Segment& s : outline_path.segments) {
        const auto& q = s.points;
        switch (s.kind) {
        case geometry::Segment::Move: call(move, {real(q[0].x), real(q[0].y)}); break;
        case geometry::Segment::Line: call(line, {real(q[0].x), real(q[0].y)}); break;
        case geometry::Segment::Cubic:
            call(cubic, {real(q[0].x), real(q[0].y), real(q[1].x), real(q[1].y), real(q[2].x), real(q[2].y)});
            break;
        case geometry::Segment::Close: call(close); break;
        }
    }
    return p;
}

// An axis-aligned rectangle with its top-left corner at (x, y), in the current canvas units.
py::object Painter::rect_path(double x, double y, double w, double h) {
    py::object p = call(attr(skia_, "Path"_n));
    call_method(p, "addRect"_n, {call(attr(attr(skia_, "Rect"_n), "MakeXYWH"_n), {real(x), real(y), real(w), real(h)})});
    return p;
}

// The oval inscribed in the same x, y, w, h box as rect_path.
py::object Painter::oval_path(double x, double y, double w, double h) {
    py::object p = call(attr(skia_, "Path"_n));
    call_method(p, "addOval"_n, {call(attr(attr(skia_, "Rect"_n), "MakeXYWH"_n), {real(x), real(y), real(w), real(h)})});
    return p;
}

// The first point starts the contour and each later one adds a line to it; with no points the path
// stays empty.
py::object Painter::polygon_path(const std::vector<geometry::Point>& points, bool close) {
    py::object p = call(attr(skia_, "Path"_n));
    for (std::size_t i = 0; i < points.size(); ++i)
        call_method(p, i == 0 ? "moveTo"_n : "lineTo"_n, {real(points[i].x), real(points[i].y)});
    if (close) call_method(p, "close"_n);
    return p;
}

// A fill paint of the given colour; stroke and shadow build on it.
py::object Painter::paint(Argb color, bool antialias) {
    py::object p = call(attr(skia_, "Paint"_n));
    call_method(p, "setColor"_n, {color_value(color)});
    call_method(p, "setAntiAlias"_n, {py::bool_(antialias)});
    return p;
}

// Fully transparent fills are skipped, since they would change no pixel.
void Painter::fill(py::handle path, Argb color) {
    if (alpha_of(color) == 0) return;
    call_method(canvas_, "drawPath"_n, {path, paint(color)});
}

// Paints a gradient fill directly into the page bytes, using the library only to rasterise the
// path's coverage. Returns false, leaving the caller to use a shader, when a clip is active (the
// mask canvas carries no clip), when there are no stops, when the matrix has perspective or is
// singular, or when the mask cannot be made.
bool Painter::fill_gradient(py::handle path, const std::vector<Stop>& stops, bool radial, geometry::Point a,
                            geometry::Point b, double radius) {
    if (clipped_ || stops.empty()) return false;
    py::object matrix = call_method(canvas_, "getTotalMatrix"_n);
    // get9 gives the matrix row-major as scale-x, skew-x, trans-x, skew-y, scale-y, trans-y and
    // three perspective terms; only the affine case with 0, 0, 1 in the last row is handled here.
    auto m = unpack<9>(call_method(matrix, "get9"_n));
    double v[9];
    for (int k = 0; k < 9; ++k) v[k] = number_value(m[static_cast<std::size_t>(k)], "a matrix value");
    if (v[6] != 0 || v[7] != 0 || v[8] != 1) return false;
    // The linear part must be invertible, since each pixel is mapped back into the path's units
    // below.
    const double det = v[0] * v[4] - v[1] * v[3];
    if (std::abs(det) < 1e-18) return false;
    // The path's bounds are mapped corner by corner, and the device box spans all four results, so
    // rotated bounds are covered too.
    auto [l, t, r, bt] = unpack<4>(call_method(path, "getBounds"_n));
    const double bx[2] = {number_value(l), number_value(r)}, by[2] = {number_value(t), number_value(bt)};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double x : bx)
        for (double y : by) {
            const double dx = v[0] * x + v[1] * y + v[2], dy = v[3] * x + v[4] * y + v[5];
            x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
        }
    // One pixel of margin on each side for antialiased edges, then clamped to the page: x0 = 10.3
    // gives left 9, and x1 = 20.2 gives right 22.
    const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1), top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int right = std::min(width_, static_cast<int>(std::ceil(x1)) + 1), bottom = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
    // A box wholly off the page has nothing to paint and still counts as done.
    if (left >= right || top >= bottom) return true;
    // The A8 mask is made on the first gradient fill and reused by later ones, one byte of
    // coverage per page pixel.
    if (mask_canvas_.is_none()) {
        mask_ = steal(PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(width_) * height_));
        py::object info = call(attr(attr(skia_, "ImageInfo"_n), "MakeA8"_n), {integer(width_), integer(height_)});
        mask_surface_ = call(attr(attr(skia_, "Surface"_n), "MakeRasterDirect"_n), {info, mask_, integer(width_)});
        if (is_none(mask_surface_)) return false;
        mask_canvas_ = call_method(mask_surface_, "getCanvas"_n);
        // Opaque white, so each mask byte receives the path's coverage, 0 to 255.
        mask_paint_ = paint(0xFFFFFFFF);
    }
    auto* cover = reinterpret_cast<std::uint8_t*>(PyByteArray_AS_STRING(mask_.ptr()));
    // Only the box is cleared and read back, so older coverage outside it never matters.
    for (int y = top; y < bottom; ++y)
        std::memset(cover + static_cast<std::size_t>(y) * width_ + left, 0, static_cast<std::size_t>(right - left));
    // The page's matrix, so coverage lands on the same pixels the canvas would draw.
    call_method(mask_canvas_, "setMatrix"_n, {matrix});
    call_method(mask_canvas_, "drawPath"_n, {path, mask_paint_});
    // Each covered pixel's centre taken back to the path's units, where the gradient lies.
    const double ia = v[4] / det, ib = -v[1] / det, ic = -v[3] / det, id = v[0] / det;
    const auto table = gradient_table(stops);
    // Linear positions are the projection of the point on from-to over its squared length; radial
    // positions are the distance from the centre over the radius, which is floored so a zero
    // radius divides safely.
    const double gx = b.x - a.x, gy = b.y - a.y, length2 = gx * gx + gy * gy;
    const double rr = std::max(radius, 1e-9);
    auto* pixels = reinterpret_cast<std::uint8_t*>(PyByteArray_AS_STRING(pixels_.ptr()));
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* cov = cover + static_cast<std::size_t>(y) * width_;
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
        // The pixel centre in the path's units moves by (ia, ic) a pixel along the row.
        const double px = left + 0.5 - v[2], py = y + 0.5 - v[5];
        // The pixel centre in the path's units, taken relative to the gradient's start or centre.
        double lx = ia * px + ib * py - a.x, ly = ic * px + id * py - a.y;
        for (int x = left; x < right; ++x, lx += ia, ly += ic) {
            // Pixels the path does not touch are left untouched.
            if (cov[x] == 0) continue;
            // Example: a linear gradient from (0, 0) to (100, 0) at path point x = 25 gives 2500 /
            // 10000 = 0.25, which indexes entry 256.
            const double at = radial ? std::sqrt(lx * lx + ly * ly) / rr
                                     : (length2 > 1e-12 ? (lx * gx + ly * gy) / length2 : 0.0);
            const auto& c = table[static_cast<std::size_t>(std::clamp(at, 0.0, 1.0) * 1023 + 0.5)];
            // Coverage becomes a fade of 0..256: 255 gives 256 and 128 gives 129, so edges blend
            // in proportion to how much of the pixel the path covers.
            blend_pixel(row + 4 * x, c.data(), (cov[x] * 256u + 127) / 255);
        }
    }
    return true;
}

void Painter::fill_linear(py::handle path, geometry::Point from, geometry::Point to, const std::vector<Stop>& stops) {
    // Drawn here, through the library's coverage alone, when nothing clips the page: its
    // gradient shader costs several times the pixels' coverage.
    if (fill_gradient(path, stops, false, from, to, 0)) return;
    // Fallback: the library's linear shader is used with the same colours and positions.
    py::list positions;
    py::object colors = stop_lists(stops, positions);
    py::object shader = call(attr(attr(skia_, "GradientShader"_n), "MakeLinear"_n),
                             {list({point(skia_, from.x, from.y), point(skia_, to.x, to.y)}), colors, positions});
    // The shader supplies the colour; opaque black keeps the paint's own alpha from fading it.
    py::object p = paint(0xFF000000);
    call_method(p, "setShader"_n, {shader});
    call_method(canvas_, "drawPath"_n, {path, p});
}

void Painter::fill_radial(py::handle path, geometry::Point center, double radius, const std::vector<Stop>& stops) {
    // The start point and centre coincide, so fill_gradient measures distance from the centre.
    if (fill_gradient(path, stops, true, center, center, radius)) return;
    py::list positions;
    py::object colors = stop_lists(stops, positions);
    py::object shader = call(attr(attr(skia_, "GradientShader"_n), "MakeRadial"_n),
                             {point(skia_, center.x, center.y), real(std::max(radius, 1e-6)), colors, positions});
    py::object p = paint(0xFF000000);
    call_method(p, "setShader"_n, {shader});
    call_method(canvas_, "drawPath"_n, {path, p});
}


// Fills the whole page with a linear gradient in page pixels, ignoring the canvas matrix and
// clips; a zero-length axis gives every pixel position 0.
void Painter::page_linear(geometry::Point from, geometry::Point to, const std::vector<Stop>& stops) {
    if (stops.empty()) return;
    const auto table = gradient_table(stops);
    const double dx = to.x - from.x, dy = to.y - from.y, length2 = dx * dx + dy * dy;
    // The position along the gradient is affine in the pixel: t = t0 + x * step.
    const double step = length2 > 1e-12 ? dx / length2 : 0.0;
    auto* pixels = reinterpret_cast<std::uint8_t*>(PyByteArray_AS_STRING(pixels_.ptr()));
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
        // Example: from (0, 0) to (100, 0) gives step 0.01 and t0 = 0.005, so pixel 49 sits at
        // 0.495.
        const double t0 = length2 > 1e-12 ? ((0.5 - from.x) * dx + (y + 0.5 - from.y) * dy) / length2 : 0.0;
        for (int x = 0; x < width_; ++x) {
            const double t = std::clamp(t0 + x * step, 0.0, 1.0);
            blend_pixel(row + 4 * x, table[static_cast<std::size_t>(t * 1023 + 0.5)].data());
        }
    }
}

// Fills the whole page with an elliptical gradient in page pixels; pixels outside the ellipse take
// the colour at position 1.
void Painter::page_radial(geometry::Point centre, double rx, double ry, const std::vector<Stop>& stops) {
    if (stops.empty()) return;
    const auto table = gradient_table(stops);
    rx = std::max(rx, 1e-6);
    ry = std::max(ry, 1e-6);
    auto* pixels = reinterpret_cast<std::uint8_t*>(PyByteArray_AS_STRING(pixels_.ptr()));
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
        const double v = (y + 0.5 - centre.y) / ry;
        for (int x = 0; x < width_; ++x) {
            const double u = (x + 0.5 - centre.x) / rx;
            // Example: centre (0.5, 0.5) with rx = ry = 10 puts pixel (6, 8) at u = 0.6, v = 0.8,
            // so t = 1.
            const double t = std::min(std::sqrt(u * u + v * v), 1.0);
            blend_pixel(row + 4 * x, table[static_cast<std::size_t>(t * 1023 + 0.5)].data());
        }
    }
}

// Blends unscaled RGBA bytes onto the page with the top-left at (x, y) rounded to whole pixels,
// using the same blend as the gradients; the byte count must be exactly iw * ih * 4, or a
// ValueError is raised.
void Painter::page_image(py::handle rgba_bytes, int iw, int ih, double x, double y, double opacity) {
    if (!PyBytes_Check(rgba_bytes.ptr()) || PyBytes_GET_SIZE(rgba_bytes.ptr()) != static_cast<Py_ssize_t>(iw) * ih * 4)
        raise(PyExc_ValueError, str_from("picture bytes of another size"));
    const auto* src = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(rgba_bytes.ptr()));
    auto* pixels = reinterpret_cast<std::uint8_t*>(PyByteArray_AS_STRING(pixels_.ptr()));
    // Rounded to the nearest pixel: x = -3.4 gives left = -3, so the loop below starts at column
    // 3.
    const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    // Opacity becomes a fade of 0..256, where 1.0 gives 256 and leaves the picture's alpha
    // unchanged.
    const auto fade = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    // Rows and columns are clipped to the page on both sides, so a picture partly off the page is
    // cut, not wrapped.
    for (int row = std::max(0, -top); row < ih && top + row < height_; ++row) {
        const std::uint8_t* in = src + static_cast<std::size_t>(row) * static_cast<std::size_t>(iw) * 4;
        std::uint8_t* out = pixels + (static_cast<std::size_t>(top + row) * static_cast<std::size_t>(width_)) * 4;
        for (int col = std::max(0, -left); col < iw && left + col < width_; ++col)
            blend_pixel(out + 4 * (left + col), in + 4 * col, fade);
    }
}

// Cap and join indices are clamped to 0..2 and choose butt, round or square caps and miter, round
// or bevel joins, so an out-of-range value takes the nearest end.
void Painter::stroke(py::handle path, const Stroke& s) {
    if (alpha_of(s.color) == 0) return;
    py::object p = paint(s.color);
    py::object paint_type = attr(skia_, "Paint"_n);
    call_method(p, "setStyle"_n, {attr(paint_type, "kStroke_Style"_n)});
    call_method(p, "setStrokeWidth"_n, {real(s.width)});
    static constexpr const char* caps[] = {"kButt_Cap", "kRound_Cap", "kSquare_Cap"};
    static constexpr const char* joins[] = {"kMiter_Join", "kRound_Join", "kBevel_Join"};
    call_method(p, "setStrokeCap"_n, {attr(paint_type, str_from(caps[std::clamp(s.cap, 0, 2)]))});
    call_method(p, "setStrokeJoin"_n, {attr(paint_type, str_from(joins[std::clamp(s.join, 0, 2)]))});
    // Dashes apply only to an even count of at least two intervals, each floored at 0.001 and
    // starting at phase 0; any other count leaves the stroke solid.
    if (s.dashes.size() >= 2 && s.dashes.size() % 2 == 0) {
        py::list intervals;
        for (double d : s.dashes) intervals.append(real(std::max(d, 1e-3)));
        call_method(p, "setPathEffect"_n,
                    {call(attr(attr(skia_, "DashPathEffect"_n), "Make"_n), {intervals, real(0.0)})});
    }
    call_method(canvas_, "drawPath"_n, {path, p});
}

// Draws the path's shape in the shadow colour, offset by (dx, dy) in the current units and blurred
// with `blur` as the mask filter's sigma when it is positive.
void Painter::shadow(py::handle path, Argb color, double dx, double dy, double blur) {
    if (alpha_of(color) == 0) return;
    py::object p = paint(color);
    if (blur > 0) {
        py::object mask = call(attr(attr(skia_, "MaskFilter"_n), "MakeBlur"_n),
                               {attr(attr(skia_, "BlurStyle"_n), "kNormal_BlurStyle"_n), real(blur)});
        call_method(p, "setMaskFilter"_n, {mask});
    }
    // The offset is applied inside a save so it does not leak into later drawing.
    save();
    translate(dx, dy);
    call_method(canvas_, "drawPath"_n, {path, p});
    restore();
}

// Intersects the clip, with antialiasing, and marks the page clipped, so gradient fills use
// shaders until a restore brings back the earlier flag.
void Painter::clip(py::handle path) {
    clipped_ = true;
    call_method(canvas_, "clipPath"_n, {path, attr(attr(skia_, "ClipOp"_n), "kIntersect"_n), py::bool_(true)});
}

// Wraps unpremultiplied RGBA bytes as a library image of the given size, for draw_image and
// fill_tiled.
py::object Painter::image(py::handle rgba_bytes, int width, int height) {
    return call(attr(attr(skia_, "Image"_n), "frombytes"_n),
                {rgba_bytes, tuple({integer(width), integer(height)}),
                 attr(attr(skia_, "ColorType"_n), "kRGBA_8888_ColorType"_n),
                 attr(attr(skia_, "AlphaType"_n), "kUnpremul_AlphaType"_n)});
}

namespace {
// Linear filtering with linear mipmaps, for smooth scaling in either direction.
py::object sampling(py::handle skia) {
    return call(attr(skia, "SamplingOptions"_n),
                {attr(attr(skia, "FilterMode"_n), "kLinear"_n), attr(attr(skia, "MipmapMode"_n), "kLinear"_n)});
}
}  // namespace

// The size of the mapped rectangle's bounding box under the current matrix, so a rotation enlarges
// it; a scale of 0.5 turns 200 by 100 into 100 by 50.
std::array<double, 2> Painter::device_size(double w, double h) {
    py::object matrix = call_method(canvas_, "getTotalMatrix"_n);
    py::object rect = call_method(matrix, "mapRect"_n,
                                  {call(attr(attr(skia_, "Rect"_n), "MakeWH"_n), {real(w), real(h)})});
    return {number_value(call_method(rect, "width"_n)), number_value(call_method(rect, "height"_n))};
}

// Draws the whole image into the x, y, w, h rectangle with opacity as the paint's alpha; `smooth`
// picks linear sampling, and otherwise the default sampling options are used.
void Painter::draw_image(py::handle image, double x, double y, double w, double h, double opacity, bool smooth) {
    py::object p = paint(0xFF000000);
    call_method(p, "setAlphaf"_n, {real(std::clamp(opacity, 0.0, 1.0))});
    py::object rect_type = attr(skia_, "Rect"_n);
    py::object src = call(attr(rect_type, "MakeWH"_n), {call_method(image, "width"_n), call_method(image, "height"_n)});
    py::object dst = call(attr(rect_type, "MakeXYWH"_n), {real(x), real(y), real(w), real(h)});
    call_method(canvas_, "drawImageRect"_n,
                {image, src, dst, smooth ? sampling(skia_) : call(attr(skia_, "SamplingOptions"_n)), p});
}

// One tile is the image scaled to w by h with its corner at (x, y), repeated both ways over the
// path; an empty image or tile draws nothing and avoids a division by zero.
void Painter::fill_tiled(py::handle path, py::handle image, double x, double y, double w, double h, double opacity) {
    const double iw = number_value(call_method(image, "width"_n)), ih = number_value(call_method(image, "height"_n));
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return;
    py::object matrix = call(attr(skia_, "Matrix"_n));
    call_method(matrix, "setScaleTranslate"_n, {real(w / iw), real(h / ih), real(x), real(y)});
    py::object repeat = attr(attr(skia_, "TileMode"_n), "kRepeat"_n);
    py::object shader = call_method(image, "makeShader"_n, {repeat, repeat, sampling(skia_), matrix});
    py::object p = paint(0xFF000000);
    call_method(p, "setShader"_n, {shader});
    call_method(p, "setAlphaf"_n, {real(std::clamp(opacity, 0.0, 1.0))});
    call_method(canvas_, "drawPath"_n, {path, p});
}

py::object Painter::typeface(const std::string& path, long index) {
    // Font files are parsed once per process: every text body of every slide asks again.
    // The cache is never freed (it lives as long as the interpreter may draw).
    static PyObject* cache = nullptr;
    if (cache == nullptr) cache = steal(PyDict_New()).release().ptr();
    py::object key = tuple({str_from(path), integer(index)});
    // The key is the file path and face index; a null result without a Python error means the pair
    // is not cached yet.
    PyObject* found = PyDict_GetItemWithError(cache, key.ptr());
    if (found != nullptr) return borrow(found);
    if (PyErr_Occurred()) throw_error();
    py::object face = call(attr(attr(skia_, "Typeface"_n), "MakeFromFile"_n), {str_from(path), integer(index)});
    // The result is stored whatever it is, so each path and index pair reaches the library once.
    if (PyDict_SetItem(cache, key.ptr(), face.ptr()) < 0) throw_error();
    return face;
}

// The library draws no glyphs at sizes far past a screen's (a size in EMUs is
// hundreds of thousands), so fonts are made in points and text drawn under a
// scale back to the caller's units.
constexpr double text_unit = 12700;

// The size is converted to points, so 228600 caller units make an 18-point font; subpixel
// positioning and antialiased edging are always set, with embolden and a -0.25 x-skew as synthetic
// bold and italic.
py::object Painter::font(py::handle typeface, double size, bool embolden, bool skew) {
    py::object f = call(attr(skia_, "Font"_n), {typeface, real(size / text_unit)});
    call_method(f, "setSubpixel"_n, {py::bool_(true)});
    call_method(f, "setEdging"_n, {attr(attr(attr(skia_, "Font"_n), "Edging"_n), "kAntiAlias"_n)});
    if (embolden) call_method(f, "setEmbolden"_n, {py::bool_(true)});
    if (skew) call_method(f, "setSkewX"_n, {real(-0.25)});
    return f;
}

namespace {

// No-break spaces are spaces on the page, but many fonts (Carlito among them)
// have no glyph for them and would show their missing-glyph box: they are
// measured and drawn as spaces (line breaking has already kept them whole).
py::object spaces_drawable(py::handle text) {
    // The three byte sequences in no_break are the ones replaced.
    const std::string_view utf8 = utf8_view(text, "text");
    static constexpr std::string_view no_break[] = {"\xC2\xA0", "\xE2\x80\x87", "\xE2\x80\xAF"};
    // Text containing none of them is returned as the same object, with nothing copied.
    if (std::none_of(std::begin(no_break), std::end(no_break),
                     [&](std::string_view s) { return utf8.find(s) != std::string_view::npos; }))
        return borrow(text);
    std::string out;
    out.reserve(utf8.size());
    // Each matched sequence becomes one ASCII space; every other byte is copied through unchanged.
    for (std::size_t at = 0; at < utf8.size();) {
        auto space = std::find_if(std::begin(no_break), std::end(no_break),
                                  [&](std::string_view s) { return utf8.substr(at, s.size()) == s; });
        if (space != std::end(no_break)) {
            out += ' ';
            at += space->size();
        } else {
            out += utf8[at++];
        }
    }
    return str_from(out);
}

// The code point of one character's UTF-8 bytes (well formed: they come from a str).
long code_point(std::string_view bytes) {
    // The lead byte tells how many continuation bytes follow, and 0x3F >> extra keeps its payload
    // bits: bytes 0xC3 0xA9 give (3 << 6) | 0x29 = 233.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return lead;
    const int extra = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    long value = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) value = (value << 6) | (static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]) & 0x3F);
    return value;
}

}  // namespace

// Where the font has no glyph for a character, a presentation program draws
// it with another installed face that has one, as the system's font manager
// offers it; so do we, piece by piece.  A character no face has keeps the
// font's missing-glyph box.  Text in plain ASCII is taken to be covered.
std::vector<std::pair<py::object, py::object>> Painter::pieces(py::handle font, py::handle text) {
    // No-break spaces are replaced first, so the glyphs checked below are the ones drawn.
    py::object drawable = spaces_drawable(text);
    const std::string_view utf8 = utf8_view(drawable, "text");
    // Plain ASCII comes back as one piece in the given font, with no glyph lookup.
    if (std::all_of(utf8.begin(), utf8.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return {{drawable, borrow(font)}};
    // One glyph id per code point, walked in step with the UTF-8 bytes through `at`.
    py::object glyphs = call_method(font, "textToGlyphs"_n, {drawable});
    std::vector<std::pair<py::object, py::object>> out;
    std::string piece;
    py::object piece_font;
    std::size_t at = 0;
    for (py::object& glyph : each(glyphs)) {
        // The code point's UTF-8 bytes (the text came from a str: well formed).
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The UTF-8 length of the character is read from its lead byte.
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view bytes = utf8.substr(at, size);
        at += size;
        py::object chosen = borrow(font);
        // Glyph 0 is the font's missing glyph; when no other face has the character either, the
        // font is kept and shows its box.
        if (number_value(glyph) == 0) {
            py::object other = fallback_font(font, bytes);
            if (!is_none(other)) chosen = other;
        }
        // A piece ends when the chosen font is a different object, compared by identity, so runs
        // in one font are drawn as one string.
        if (piece_font && !chosen.is(piece_font)) {
            out.emplace_back(str_from(piece), piece_font);
            piece.clear();
        }
        piece_font = chosen;
        piece += bytes;
    }
    if (!piece.empty()) out.emplace_back(str_from(piece), piece_font);
    return out;
}

// Returns the font with its typeface swapped for one holding the character in the same weight and
// slant, or None when the font manager offers none.
py::object Painter::fallback_font(py::handle font, std::string_view character) {
    // One face per character and style, asked of the font manager once per process.
    static PyObject* faces = nullptr;
    if (faces == nullptr) faces = steal(PyDict_New()).release().ptr();
    py::object style = call_method(call_method(font, "getTypeface"_n), "fontStyle"_n);
    // Keyed by the character's bytes with the style's weight and slant value, so one font manager
    // query serves every later request for that character and style.
    py::object key = tuple({str_from(character), integer(static_cast<long>(number_value(call_method(style, "weight"_n)))),
                            integer(static_cast<long>(number_value(attr(call_method(style, "slant"_n), "value"_n))))});
    PyObject* found = PyDict_GetItemWithError(faces, key.ptr());
    if (found == nullptr && PyErr_Occurred()) throw_error();
    py::object face;
    if (found != nullptr) {
        face = borrow(found);
    } else {
        py::object manager = call(attr(skia_, "FontMgr"_n));
        // An empty family name and no languages let the manager pick any installed family holding
        // the code point; a None answer is cached too.
        face = call_method(manager, "matchFamilyStyleCharacter"_n,
                           {""_n, style, list({}), integer(code_point(character))});
        if (PyDict_SetItem(faces, key.ptr(), face.ptr()) < 0) throw_error();
    }
    if (is_none(face)) return py::none();
    // The same font (size, emboldening, skew, edging) with the other face.
    py::object other = call_method(font, "makeWithSize"_n, {call_method(font, "getSize"_n)});
    call_method(other, "setTypeface"_n, {face});
    return other;
}

double Painter::measure(py::handle font, py::handle text) {
    double width = 0;
    for (const auto& [piece, piece_font] : pieces(font, text))
        width += number_value(call_method(piece_font, "measureText"_n, {piece}));
    // Back from points to the caller's units.
    return width * text_unit;
}

std::array<double, 2> Painter::metrics(py::handle font) {
    py::object m = call_method(font, "getMetrics"_n);
    // Skia reports ascent as negative (above the baseline), so it is negated: both values return
    // positive, ascent first, in caller units.
    return {-number_value(attr(m, "fAscent"_n)) * text_unit, number_value(attr(m, "fDescent"_n)) * text_unit};
}

// Draws at baseline (x, y) in caller units under a scale of 12700, placing each piece at the
// advance of the ones before it; the save and restore keep that scale from leaking.
void Painter::draw_text(py::handle text, double x, double y, py::handle font, Argb color) {
    if (alpha_of(color) == 0) return;
    save();
    scale(text_unit, text_unit);
    py::object ink = paint(color);
    double at = x / text_unit;
    for (const auto& [piece, piece_font] : pieces(font, text)) {
        call_method(canvas_, "drawString"_n, {piece, real(at), real(y / text_unit), piece_font, ink});
        at += number_value(call_method(piece_font, "measureText"_n, {piece}));
    }
    restore();
}

// True only when every character has a glyph in the font or a fallback face.
bool Painter::covers(py::handle font, py::handle text) {
    for (const auto& [piece, piece_font] : pieces(font, text)) {
        py::object glyphs = call_method(piece_font, "textToGlyphs"_n, {piece});
        for (py::object& glyph : each(glyphs))
            if (number_value(glyph) == 0) return false;
    }
    return true;
}

py::object Painter::to_pil(py::handle pil_image_module) {
    // Pending drawing is flushed so PIL reads finished pixels; "RGBX" raw data into an "RGB" image
    // drops the padding byte.
    call_method(surface_, "flushAndSubmit"_n);
    return call(attr(pil_image_module, "frombytes"_n),
                {"RGB"_n, tuple({integer(width_), integer(height_)}), pixels_, "raw"_n, "RGBX"_n});
}

// An immutable snapshot of the page bytes, in the form set_pixels takes back.
py::object Painter::pixel_copy() const {
    return steal(PyBytes_FromStringAndSize(PyByteArray_AS_STRING(pixels_.ptr()), PyByteArray_GET_SIZE(pixels_.ptr())));
}

void Painter::set_pixels(py::handle copy) {
    // Only a bytes object exactly the page's size is accepted; anything else raises ValueError.
    if (!PyBytes_Check(copy.ptr()) || PyBytes_GET_SIZE(copy.ptr()) != PyByteArray_GET_SIZE(pixels_.ptr()))
        raise(PyExc_ValueError, str_from("a page copy of another size"));
    std::memcpy(PyByteArray_AS_STRING(pixels_.ptr()), PyBytes_AS_STRING(copy.ptr()),
                static_cast<std::size_t>(PyBytes_GET_SIZE(copy.ptr())));
}

py::object Painter::to_png() {
    call_method(surface_, "flushAndSubmit"_n);
    const auto* data = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(pixels_.ptr()));
    std::string encoded;
    {
        // Encoding runs without the interpreter lock, with rows of width * 4 bytes, padding byte
        // included.
        py::gil_scoped_release unlocked;  // the buffer is ours: nothing else resizes it meanwhile
        encoded = png::encode_rgbx(data, width_, height_, static_cast<std::size_t>(width_) * 4);
    }
    return steal(PyBytes_FromStringAndSize(encoded.data(), static_cast<Py_ssize_t>(encoded.size())));
}

}  // namespace raster
