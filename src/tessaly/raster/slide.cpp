/*
 * Draws one slide onto a Painter by walking the XML trees of the slide, its layout and its master
 * through Python objects. draw_slide builds a Renderer around the slide's context and scales the
 * painter from slide units to page pixels. It then paints the background and the layout and master
 * layers, possibly reusing a cached layer bitmap, and finally the slide's own shape tree.
 * draw_tree sends each shape to the group, picture, frame or shape drawing code; these resolve the
 * placeholder inheritance chain, transform, outline geometry, fill and line style, and paint them
 * through paint_fill, paint_line and paint_arrow. DeckCache holds state shared across a deck's
 * slides: decoded pictures, resampled images, placeholder lookups and layer bitmaps. The painter
 * state is saved around each shape, and a shape that fails is unwound to its save depth and turned
 * into a warning.
 */
#include "slide.hpp"

#include "geometry/geometry.hpp"
#include "renderer.hpp"
#include "text.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

using namespace bridge;

namespace raster {

namespace {

// Slide size used when the presentation reports no slide_width or slide_height (missing or zero),
// in the same units as the offsets and extents in the XML.
constexpr double slide_default_width = 9144000, slide_default_height = 6858000;

// --- what a shape inherits --------------------------------------------------------

// A placeholder's type and index (p:ph), for finding the layout's and master's
// placeholder that a slide's placeholder takes its position and styles from.
struct Placeholder {
    // The default when p:ph carries no type attribute.
    std::string type = "obj";
    // Empty when idx is missing or does not parse as an integer.
    std::optional<long> idx;
};

// Looks for p:ph under the shape, picture and graphic-frame non-visual properties, in that order,
// and the first one found wins. Returns nullopt for an element that is not a placeholder.
std::optional<Placeholder> placeholder_of(py::handle el) {
    py::object ph = none_object();
    for (py::handle nv : {P "nvSpPr/" P "nvPr/" P "ph"_n, P "nvPicPr/" P "nvPr/" P "ph"_n,
                          P "nvGraphicFramePr/" P "nvPr/" P "ph"_n}) {
        ph = find(el, nv);
        if (!is_none(ph)) break;
    }
    if (is_none(ph)) return std::nullopt;
    Placeholder out;
    if (auto type = get(ph, "type"_n)) out.type = *type;
    if (auto idx = get(ph, "idx"_n)) {
        // An idx that fails parse_long leaves idx empty rather than failing the lookup.
        if (auto n = parse_long(*idx)) out.idx = *n;
    }
    return out;
}

// The master's placeholder kinds: titles, the three footers, and body for the rest.
std::string master_kind(const std::string& type) {
    // ctrTitle folds into title, so a slide's centred title finds the master's title placeholder.
    if (type == "title" || type == "ctrTitle") return "title";
    if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr") return type;
    // Every other type, such as obj, pic or chart, counts as body.
    return "body";
}

// Scans only the direct children of a spTree. With by_idx, a child whose idx equals the wanted idx
// is returned at once. Otherwise the first child of the same master kind is remembered; when
// by_idx is set and the kind is body, its type must also match exactly, while titles and footers
// accept any type of their kind. Example: for wanted {obj, idx 3}, a child with idx 3 wins even if
// a body child of type obj comes before it.
py::object find_placeholder(py::handle tree, const Placeholder& wanted, bool by_idx) {
    // A missing tree (an owner without cSld/spTree) finds nothing.
    if (is_none(tree)) return none_object();
    py::object by_type = none_object();
    for (py::object& child : each(tree)) {
        auto ph = placeholder_of(child);
        if (!ph) continue;
        // Needs wanted.idx to be present, so two placeholders without an idx never match by index.
        if (by_idx && wanted.idx && ph->idx == wanted.idx) return child;
        if (is_none(by_type) && master_kind(ph->type) == master_kind(wanted.type) &&
            (by_idx ? ph->type == wanted.type || master_kind(wanted.type) != "body" : true))
            by_type = child;
    }
    return by_type;
}

}  // namespace

// --- the renderer -------------------------------------------------------------------

Renderer::Renderer(const Call& call, Painter& painter, py::handle context, std::vector<std::string>& warns,
                   DeckCache& deck)
    : c(call), p(painter), ctx(borrow(context)), warnings(warns), deck_(deck) {
    // resolve_color is looked up once and then called for every colour element this renderer
    // resolves.
    resolve_color_ = c.global("resolve_color"_n);
    theme = attr(ctx, "theme"_n);
}

void Renderer::warn(const std::string& message) {
    // Keeps each distinct message once, in first-seen order. The search is linear, so its cost
    // grows with the number of distinct warnings.
    if (std::find(warnings.begin(), warnings.end(), message) == warnings.end()) warnings.push_back(message);
}

// Passes the first child element of the holder to resolve_color, together with the context and the
// placeholder colour (the colour child of a style reference, or None). The four returned channels
// become an Argb. Returns nullopt when the holder is empty or the resolver yields None.
std::optional<Argb> Renderer::color(py::handle holder, py::handle placeholder) {
    // The colour element inside a fill (a:solidFill, a:fgClr, a:gs, a:fillRef ...).
    if (is_none(holder)) return std::nullopt;
    py::object el = first_element(holder);
    if (is_none(el)) return std::nullopt;
    py::object rgba = call(resolve_color_, {el, ctx, {"placeholder"_n, is_none(placeholder) ? py::handle(Py_None) : placeholder}});
    if (is_none(rgba)) return std::nullopt;
    auto [r, g, b, a] = unpack<4>(rgba);
    // The cast truncates each channel towards zero rather than rounding it.
    auto channel = [](py::handle v) { return static_cast<int>(number_value(v, "a colour channel")); };
    return argb(channel(r), channel(g), channel(b), channel(a));
}

// Finds the related image part for rid and serves it from deck_.pictures (keyed by part), then
// from pictures_by_content (the same bytes under another part). Only when both miss does it decode
// the part through PIL into RGBA. Failures are stored in the cache entry, so later slides repeat
// the warning without decoding again. Returns None on any failure.
py::object Renderer::image(py::handle part, const std::string& rid) {
    // With no part or an empty relationship id there is nothing to look up, and no warning is
    // given.
    if (is_none(part) || rid.empty()) return none_object();
    // Slides that show one picture relate one image part: it is decoded once a deck.
    py::object image_part = none_object();
    DeckCache::Picture entry{none_object(), none_object(), none_object(), {}};
    try {
        image_part = call_method(part, "related_part"_n, {str_from(rid)});
    } catch (py::error_already_set& e) {
        // A missing relationship is handled like a decode failure. Errors that are not Exception
        // subclasses propagate.
        if (!matches(e, PyExc_Exception)) throw;
        entry.failure = "picture not decoded (" + type_name(e) + ")";
    }
    if (!is_none(image_part)) {
        // Keyed by the part object's pointer. The cached entry holds a reference to the part in
        // entry.part, which keeps that object alive and stops its address being reused while it is
        // cached.
        auto found = deck_.pictures.find(image_part.ptr());
        if (found != deck_.pictures.end()) {
            if (!found->second.failure.empty()) warn(found->second.failure);
            return found->second.image;
        }
        entry.part = image_part;
        try {
            py::object blob = attr(image_part, "blob"_n);
            if (PyBytes_Check(blob.ptr())) {
                // The view points into the bytes object's buffer. It stays valid only while that
                // object lives, which is why the entry stored under a content key keeps the blob.
                const std::string_view bytes(PyBytes_AS_STRING(blob.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(blob.ptr())));
                auto same = deck_.pictures_by_content.find(bytes);
                if (same != deck_.pictures_by_content.end()) {
                    // Reuses the first part's decoded image and its failure text. This part is
                    // cached as well, so the byte comparison is skipped on its next lookup.
                    const DeckCache::Picture& first = deck_.pictures.at(same->second);
                    entry.image = first.image;
                    entry.failure = first.failure;
                    if (!entry.failure.empty()) warn(entry.failure);
                    py::object result = entry.image;
                    deck_.pictures.emplace(image_part.ptr(), std::move(entry));
                    return result;
                }
                entry.blob = blob;
            }
            // A blob that is not bytes skips the content cache and is handed to PIL as it is.
            py::object pil = c.global("Image"_n);
            py::object stream = call(attr(import_module("io"_n), "BytesIO"_n), {blob});
            py::object im = call(attr(pil, "open"_n), {stream});
            // Converting to RGBA gives every picture the four-byte pixel layout that tobytes in
            // resampled passes on.
            entry.image = call_method(im, "convert"_n, {"RGBA"_n});
        } catch (py::error_already_set& e) {
            if (!matches(e, PyExc_Exception)) throw;
            entry.failure = "picture not decoded (" + type_name(e) + ")";
        }
    }
    if (!entry.failure.empty()) warn(entry.failure);
    py::object result = entry.image;
    // Only a picture whose part was found is cached; a missing relationship is tried again on
    // every call.
    if (!is_none(image_part)) {
        py::object held_blob = entry.blob;
        deck_.pictures.emplace(image_part.ptr(), std::move(entry));
        if (!is_none(held_blob))
            deck_.pictures_by_content.emplace(
                std::string_view(PyBytes_AS_STRING(held_blob.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(held_blob.ptr()))),
                image_part.ptr());
    }
    return result;
}

namespace {

// Pictures kept for a deck's next slides: up to about a dozen pages' worth of pixels.
constexpr double resampled_budget = 1.0e7;

}  // namespace

// The picture resampled to `w` x `h` (0: as it is), as the painter's image or as RGBA
// bytes for the page fills; kept for the deck's next slides within the budget.
py::object Renderer::resampled(py::handle pil, int w, int h, bool as_bytes) {
    // The key holds the source pointer, the target size and the output kind. The cached value
    // keeps a reference to the source, so the pointer keeps naming the same image.
    auto key = std::make_tuple(pil.ptr(), w, h, as_bytes);
    auto found = deck_.resampled.find(key);
    if (found != deck_.resampled.end()) return found->second.second;
    py::object im = borrow(pil);
    // Both dimensions must be positive to resize; a single zero dimension also keeps the original
    // size.
    if (w > 0 && h > 0) im = call_method(im, "resize"_n, {tuple({integer(w), integer(h)}), integer(2)});  // bilinear
    // The width and height are read back from the image actually produced, so the painter gets its
    // real pixel size.
    const int iw = static_cast<int>(number_value(attr(im, "width"_n))), ih = static_cast<int>(number_value(attr(im, "height"_n)));
    py::object bytes = call_method(im, "tobytes"_n);
    py::object result = as_bytes ? bytes : p.image(bytes, iw, ih);
    // Example: with 9.5e6 pixels already held, a 1000 x 800 result (8e5) would make 1.03e7, so it
    // is not kept. A smaller later result can still fit.
    if (deck_.resampled_pixels + static_cast<double>(iw) * ih <= resampled_budget) {
        deck_.resampled_pixels += static_cast<double>(iw) * ih;
        deck_.resampled.emplace(key, std::make_pair(borrow(pil), result));
    }
    return result;
}

// The two wrappers share one cache; the as_bytes flag keeps a painter image and raw bytes of the
// same size apart.
py::object Renderer::painter_image(py::handle pil, int w, int h) { return resampled(pil, w, h, false); }

py::object Renderer::page_bytes(py::handle pil, int w, int h) { return resampled(pil, w, h, true); }

// --- fills -----------------------------------------------------------------------

namespace {

// Matches on the local name only; the namespace is not checked.
bool is_fill_tag(const std::string& name) {
    return name == "noFill" || name == "solidFill" || name == "gradFill" || name == "blipFill" || name == "pattFill" ||
           name == "grpFill";
}

}  // namespace

// Returns the first fill child in document order, or None when props is missing or has no fill
// child. A grpFill is returned as is, for the caller to resolve.
py::object fill_child(py::handle props) {
    if (is_none(props)) return none_object();
    for (py::object& child : each(props))
        if (is_fill_tag(local_name(child))) return child;
    return none_object();
}

// Applies a custom path's fill modifier to a colour. Lightening moves each channel towards 255 by
// the factor, and darkening scales it down; alpha is kept. Example: channel 100 under Lighten
// becomes 255 - 155*0.6 = 162, and under Darken it becomes 60. Norm and None return the colour
// unchanged.
Argb shaded(Argb color, geometry::Fill mode) {
    double f = 1.0;
    bool lighten = false;
    switch (mode) {
    case geometry::Fill::Lighten: f = 0.6; lighten = true; break;
    case geometry::Fill::LightenLess: f = 0.8; lighten = true; break;
    case geometry::Fill::Darken: f = 0.6; break;
    case geometry::Fill::DarkenLess: f = 0.8; break;
    default: return color;
    }
    auto ch = [&](int shift) {
        const double v = (color >> shift) & 0xFF;
        return static_cast<int>(std::lround(lighten ? 255 - (255 - v) * f : v * f));
    };
    return argb(ch(16), ch(8), ch(0), alpha_of(color));
}

// Reads each a:gs and drops any whose colour does not resolve. Positions go from 0..100000 to
// 0..1, so pos 25000 becomes 0.25. stable_sort keeps stops at equal positions in document order,
// so a hard colour edge survives.
std::vector<Stop> Renderer::stops(py::handle grad, py::handle placeholder) {
    std::vector<Stop> out;
    for (py::object& gs : each(find_all(grad, A "gsLst/" A "gs"_n))) {
        auto col = color(gs, placeholder);
        if (!col) continue;
        out.push_back({num(gs, "pos"_n, 0) / 100000.0, *col});
    }
    std::stable_sort(out.begin(), out.end(), [](const Stop& a, const Stop& b) { return a.position < b.position; });
    return out;
}

// Chooses the painting by the fill element's local name; noFill, grpFill and unknown kinds draw
// nothing. While draw_background sets page_fill_, gradients and picture fills go through the
// painter's page-wide calls in pixels instead of filling the path.
void Renderer::paint_fill(py::handle path, const FillRef& fill, double w, double h, geometry::Fill mode) {
    // mode None comes from a custom path whose fill attribute is none.
    if (is_none(fill.el) || mode == geometry::Fill::None) return;
    const std::string kind = local_name(fill.el);
    if (kind == "solidFill") {
        if (auto col = color(fill.el, fill.placeholder)) p.fill(path, shaded(*col, mode));
    } else if (kind == "gradFill") {
        std::vector<Stop> s = stops(fill.el, fill.placeholder);
        // A gradient whose stops all fail to resolve draws nothing.
        if (s.empty()) return;
        for (Stop& stop : s) stop.color = shaded(stop.color, mode);
        // A single stop is painted as a solid fill.
        if (s.size() == 1) {
            p.fill(path, s[0].color);
            return;
        }
        py::object shade_path = find(fill.el, A "path"_n);
        if (!is_none(shade_path)) {
            // A path gradient: the first stop at the focus (the fill-to rectangle), the last at the edges.
            py::object to = find(shade_path, A "fillToRect"_n);
            // Each fillToRect inset defaults to 50000, which puts the focus at the centre of the
            // box.
            const double l = num(to, "l"_n, 50000) / 100000.0, t = num(to, "t"_n, 50000) / 100000.0;
            const double r = num(to, "r"_n, 50000) / 100000.0, b = num(to, "b"_n, 50000) / 100000.0;
            // The centre is the midpoint of the focus rectangle, and the radius reaches the
            // farthest corner. Example: all insets 0.5 on a 200 x 100 box give centre (100, 50),
            // rx 100, ry 50 and a radius of hypot = 111.8.
            const geometry::Point centre{(l * w + (w - r * w)) / 2, (t * h + (h - b * h)) / 2};
            const double rx = std::max(centre.x, w - centre.x), ry = std::max(centre.y, h - centre.y);
            if (page_fill_) {
                // sx and sy convert slide units to page pixels separately, so on a page that is
                // not scaled evenly the circle becomes an ellipse.
                const double sx = p.width() / slide_w, sy = p.height() / slide_h, radius = std::hypot(rx, ry);
                p.page_radial({centre.x * sx, centre.y * sy}, radius * sx, radius * sy, s);
            } else {
                p.fill_radial(path, centre, std::hypot(rx, ry), s);
            }
            return;
        }
        // Linear: the angle is clockwise from the x axis; the gradient spans the box's
        // extent along that direction.
        const double angle = num(find(fill.el, A "lin"_n), "ang"_n, 0) / 60000.0 * M_PI / 180.0;
        // ang is in 60000ths of a degree; a missing a:lin gives 0, which runs left to right.
        const double dx = std::cos(angle), dy = std::sin(angle);
        // half is half the length of the box's projection onto the direction, so the first stop
        // touches one corner and the last stop the opposite one. Example: 45 degrees on a 100 x
        // 100 box gives half = 70.7, running from (0, 0) to (100, 100).
        const double half = (std::abs(dx) * w + std::abs(dy) * h) / 2;
        const geometry::Point from{w / 2 - dx * half, h / 2 - dy * half}, to{w / 2 + dx * half, h / 2 + dy * half};
        if (page_fill_) {
            const double sx = p.width() / slide_w, sy = p.height() / slide_h;
            p.page_linear({from.x * sx, from.y * sy}, {to.x * sx, to.y * sy}, s);
        } else {
            p.fill_linear(path, from, to, s);
        }
    } else if (kind == "pattFill") {
        // A pattern is drawn as the mix of its two colours, weighted by how much of the
        // cell the foreground covers.
        auto fg = color(find(fill.el, A "fgClr"_n), fill.placeholder).value_or(0xFF000000);
        // A missing fgClr falls back to opaque black, and a missing bgClr to opaque white.
        auto bg = color(find(fill.el, A "bgClr"_n), fill.placeholder).value_or(0xFFFFFFFF);
        // A pattern without prst is read as pct5.
        const std::string prst = get(fill.el, "prst"_n).value_or("pct5");
        double cover = 0.3;
        // pctNN uses NN percent as the coverage, or 50 when the rest does not parse, so pct20
        // gives 0.2. Dark and wide patterns count as a half, light and narrow ones as a quarter,
        // and any other name as 0.3.
        if (prst.rfind("pct", 0) == 0) cover = parse_double(prst.substr(3)).value_or(50) / 100.0;
        else if (prst.rfind("dk", 0) == 0 || prst == "solidDmnd" || prst == "plaid" || prst == "sphere") cover = 0.5;
        else if (prst.rfind("lt", 0) == 0 || prst.rfind("narrow", 0) == 0) cover = 0.25;
        else if (prst.rfind("wd", 0) == 0) cover = 0.5;
        // Each colour channel and the alpha are mixed linearly. Example: cover 0.25 with
        // foreground 0 and background 255 gives 191.
        auto mix = [&](int shift) {
            return static_cast<int>(std::lround(((fg >> shift) & 0xFF) * cover + ((bg >> shift) & 0xFF) * (1 - cover)));
        };
        p.fill(path, shaded(argb(mix(16), mix(8), mix(0), static_cast<int>(std::lround(
                                                                 alpha_of(fg) * cover + alpha_of(bg) * (1 - cover)))),
                            mode));
    } else if (kind == "blipFill") {
        // Picture fills ignore the path's fill mode.
        paint_blip(path, fill.el, fill.part, w, h);
    }
}

// A picture fill: stretched into the box (after its source crop), or tiled.
void Renderer::paint_blip(py::handle path, py::handle blip_fill, py::handle part, double w, double h) {
    py::object blip = find(blip_fill, A "blip"_n);
    const std::string rid = get(blip, R "embed"_n).value_or("");
    // An empty or missing embed id is reported as a linked picture, and nothing is drawn.
    if (rid.empty()) {
        warn("linked picture not drawn");
        return;
    }
    py::object pil = image(part, rid);
    // An undecodable picture fills its box with a fixed translucent colour, so the box stays
    // visible.
    if (is_none(pil)) {
        p.fill(path, 0x20808080);
        return;
    }
    double opacity = 1.0;
    py::object amount = find(blip, A "alphaModFix"_n);
    // amt 100000 is fully opaque; 50000 halves the opacity.
    if (!is_none(amount)) opacity = num(amount, "amt"_n, 100000) / 100000.0;
    py::object tile = find(blip_fill, A "tile"_n);
    if (!is_none(tile)) {
        // Tiles at the picture's own size (96 dots per inch) scaled by sx/sy, from tx/ty.
        if (page_fill_) {
            // px and py_ are page pixels per slide unit.
            const double px = p.width() / slide_w, py_ = p.height() / slide_h;
            const double sx = num(tile, "sx"_n, 100000) / 100000.0, sy = num(tile, "sy"_n, 100000) / 100000.0;
            // Uses 9525 slide units per picture pixel. Example: a 64-pixel-wide picture at sx
            // 100000, on a page where px is 1/9525, stays 64 pixels wide.
            const double tw = number_value(attr(pil, "width"_n)) * 9525 * sx * px;
            const double th = number_value(attr(pil, "height"_n)) * 9525 * sy * py_;
            const int iw = static_cast<int>(std::lround(tw)), ih = static_cast<int>(std::lround(th));
            // Tiles of a few pixels would be thousands of copies: the library tiles those.
            if (iw >= 8 && ih >= 8 && iw <= 8192 && ih <= 8192) {
                py::object bytes = page_bytes(pil, iw, ih);
                // The tx/ty offset is reduced to within one tile and then shifted to start at or
                // left of zero, so the loop covers the page from its first edge. Example: an
                // offset of 30 px with 64 px tiles starts at x0 = -34.
                double x0 = std::fmod(num(tile, "tx"_n, 0) * px, iw), y0 = std::fmod(num(tile, "ty"_n, 0) * py_, ih);
                if (x0 > 0) x0 -= iw;
                if (y0 > 0) y0 -= ih;
                for (double y = y0; y < p.height(); y += ih)
                    for (double x = x0; x < p.width(); x += iw) p.page_image(bytes, iw, ih, x, y, opacity);
                return;
            }
        }
        // Painter tiling works in slide units: the image's pixel size times 9525, scaled by sx and
        // sy.
        py::object img = painter_image(pil);
        const double iw = number_value(call_method(img, "width"_n)) * 9525;
        const double ih = number_value(call_method(img, "height"_n)) * 9525;
        const double sx = num(tile, "sx"_n, 100000) / 100000.0, sy = num(tile, "sy"_n, 100000) / 100000.0;
        p.fill_tiled(path, img, num(tile, "tx"_n, 0), num(tile, "ty"_n, 0), iw * sx, ih * sy, opacity);
        return;
    }
    // srcRect crops (or, negative, pads) the picture; the rest is stretched over the
    // box (less the stretch's fillRect insets).
    py::object src = find(blip_fill, A "srcRect"_n);
    // srcRect edges are fractions of the picture. Negative values make sw or sh greater than 1 and
    // add padding.
    const double l = num(src, "l"_n, 0) / 100000.0, t = num(src, "t"_n, 0) / 100000.0;
    const double r = num(src, "r"_n, 0) / 100000.0, b = num(src, "b"_n, 0) / 100000.0;
    py::object inset = find(blip_fill, A "stretch/" A "fillRect"_n);
    // fillRect insets are fractions of the box's width and height.
    const double fl = num(inset, "l"_n, 0) / 100000.0 * w, ft = num(inset, "t"_n, 0) / 100000.0 * h;
    const double fw = w - fl - num(inset, "r"_n, 0) / 100000.0 * w, fh = h - ft - num(inset, "b"_n, 0) / 100000.0 * h;
    const double sw = 1 - l - r, sh = 1 - t - b;
    if (sw <= 1e-6 || sh <= 1e-6 || fw <= 0 || fh <= 0) return;
    // dw x dh is the size of the whole picture chosen so that its uncropped part fills fw x fh.
    // Example: srcRect l=0.25 and r=0.25 (sw=0.5) into fw=100 draws the picture 200 wide, starting
    // at fl - 50.
    const double dw = fw / sw, dh = fh / sh;
    auto [px_w, px_h] = p.device_size(dw, dh);
    // Resampled to its size on the page, unless that is huge (a crop that keeps a sliver).
    const bool resample = px_w >= 1 && px_h >= 1 && px_w * px_h <= 4.0e7;
    if (page_fill_ && resample) {
        const double sx = p.width() / slide_w, sy = p.height() / slide_h;
        const int iw = static_cast<int>(std::lround(std::max(px_w, 1.0))), ih = static_cast<int>(std::lround(std::max(px_h, 1.0)));
        p.page_image(page_bytes(pil, iw, ih), iw, ih, (fl - l / sw * fw) * sx, (ft - t / sh * fh) * sy, opacity);
        return;
    }
    py::object img = resample ? painter_image(pil, static_cast<int>(std::lround(std::max(px_w, 1.0))),
                                              static_cast<int>(std::lround(std::max(px_h, 1.0))))
                              : painter_image(pil);
    // The clip to the shape's path is removed by the restore, before any outline is stroked.
    p.save();
    p.clip(path);
    p.draw_image(img, fl - l / sw * fw, ft - t / sh * fh, dw, dh, opacity, !resample);
    p.restore();
}

// --- outlines ----------------------------------------------------------------------

std::optional<LineStyle> Renderer::line_of(const std::vector<py::object>& props, py::handle style) {
    // The shape's own a:ln (then its placeholders'), over the theme line style that
    // its p:style's a:lnRef names.
    std::vector<py::object> lns;
    // props holds the shape's spPr and then those of the placeholders it inherits from, so the
    // nearest a:ln comes first.
    for (const py::object& sp : props) {
        py::object ln = find(sp, A "ln"_n);
        if (!is_none(ln)) lns.push_back(ln);
    }
    py::object ref = find(style, A "lnRef"_n);
    py::object ref_color = none_object();
    if (!is_none(ref)) {
        // The lnRef idx is 1-based into the theme's line styles; 0 or an index out of range adds
        // no theme line.
        const long idx = static_cast<long>(num(ref, "idx"_n, 0));
        py::object styles = attr(theme, "line_styles"_n);
        if (idx >= 1 && idx <= static_cast<long>(number_value(c.len()(styles)))) {
            lns.push_back(item(styles, idx - 1));
            // The reference's colour child is passed as the placeholder colour for the line's
            // fill.
            ref_color = first_element(ref);
        }
    }
    if (lns.empty()) return std::nullopt;
    LineStyle line;
    bool filled = false;
    // Each property comes from the first a:ln that sets it, so the shape's own settings win
    // attribute by attribute rather than as a whole element.
    for (const py::object& ln : lns) {
        if (!filled) {
            py::object f = fill_child(ln);
            if (!is_none(f)) {
                // The placeholder slot carries the lnRef colour whichever a:ln supplied the fill;
                // the part slot is left None.
                line.fill = {f, ref_color, none_object()};
                filled = true;
            }
        }
        if (!line.width) {
            if (auto w = get(ln, "w"_n)) line.width = parse_double(*w);
        }
        if (!line.cap) line.cap = get(ln, "cap"_n);
        if (!line.compound) line.compound = get(ln, "cmpd"_n);
        // prstDash and custDash are read from the same a:ln, and custDash wins when both are
        // present.
        if (!line.dash) {
            py::object d = find(ln, A "prstDash"_n);
            if (!is_none(d)) line.dash = get(d, "val"_n);
            py::object cust = find(ln, A "custDash"_n);
            if (!is_none(cust)) {
                std::vector<double> ds;
                for (py::object& s : each(cust)) {
                    // d and sp are in 100000ths of the line width, so 300000 becomes 3 widths;
                    // paint_line multiplies them by the width.
                    ds.push_back(num(s, "d"_n, 100000) / 100000.0);
                    ds.push_back(num(s, "sp"_n, 100000) / 100000.0);
                }
                line.custom = ds;
                line.dash = "custom";
            }
        }
        if (!line.join) {
            // The join codes are 0 for mitre, 1 for round and 2 for bevel, the same codes that
            // Stroke and offset use.
            if (!is_none(find(ln, A "round"_n))) line.join = 1;
            else if (!is_none(find(ln, A "bevel"_n))) line.join = 2;
            else if (!is_none(find(ln, A "miter"_n))) line.join = 0;
        }
        // headEnd and tailEnd are filled separately, each from the first a:ln that has one.
        // Missing attributes default to none and med.
        for (auto [tag, slot] : {std::pair{A "headEnd"_n, &line.head}, std::pair{A "tailEnd"_n, &line.tail}}) {
            if (*slot) continue;
            py::object end = find(ln, tag);
            if (!is_none(end)) *slot = Arrow{get(end, "type"_n).value_or("none"), get(end, "w"_n).value_or("med"),
                                            get(end, "len"_n).value_or("med")};
        }
    }
    // A chain with no fill element in any a:ln gives no line, even when a width is set.
    if (!filled) return std::nullopt;
    return line;
}

namespace {

// Dash and gap lengths in multiples of the line width, which paint_line scales. Unknown names,
// solid included, give an empty pattern, which means a continuous line.
std::vector<double> dash_pattern(const std::string& name) {
    if (name == "dot") return {1, 3};
    if (name == "dash") return {4, 3};
    if (name == "lgDash") return {8, 3};
    if (name == "dashDot") return {4, 3, 1, 3};
    if (name == "lgDashDot") return {8, 3, 1, 3};
    if (name == "lgDashDotDot") return {8, 3, 1, 3, 1, 3};
    if (name == "sysDash") return {3, 1};
    if (name == "sysDot") return {1, 1};
    if (name == "sysDashDot") return {3, 1, 1, 1};
    if (name == "sysDashDotDot") return {3, 1, 1, 1, 1, 1};
    return {};
}

// Multipliers of the line width: sm is 2, lg is 5, and med or any other value is 3.
double arrow_scale(const std::string& size) { return size == "sm" ? 2.0 : size == "lg" ? 5.0 : 3.0; }

// How far back from the tip an arrowhead covers the whole line's width.
double arrow_inset(const Arrow& arrow, double line_width) {
    const double len = arrow_scale(arrow.length) * line_width;
    if (arrow.type == "triangle") return len;
    if (arrow.type == "stealth") return len * 0.6;
    if (arrow.type == "diamond" || arrow.type == "oval") return len / 2;
    return 0;  // none; an open arrow's strokes meet the line at the tip
}

// The polyline shortened by `distance` at its start (else its end).
void trim(Polyline& line, double distance, bool at_start) {
    auto& pts = line.points;
    // Reversing turns the start into the end, so one loop trims either end.
    if (at_start) std::reverse(pts.begin(), pts.end());
    // Segments no longer than the distance still to trim are dropped, and the first longer one is
    // cut by interpolation. Example: (0,0),(10,0),(12,0) trimmed by 5 at the end drops the last
    // point and moves (10,0) to (7,0). Trimming past the whole length can leave a single point.
    while (distance > 0 && pts.size() >= 2) {
        geometry::Point& end = pts.back();
        const geometry::Point& before = pts[pts.size() - 2];
        const double d = std::hypot(end.x - before.x, end.y - before.y);
        if (d > distance) {
            end = {end.x + (before.x - end.x) * distance / d, end.y + (before.y - end.y) * distance / d};
            break;
        }
        distance -= d;
        pts.pop_back();
    }
    if (at_start) std::reverse(pts.begin(), pts.end());
}

}  // namespace

// Each pair gives a band's start and end as fractions of the full width across the stroke, from
// one side to the other. sng and unknown names give no bands, which paint_line takes to mean a
// plain single stroke.
std::vector<std::pair<double, double>> compound_bands(const std::string& cmpd) {
    // The standard names the strokes and their order, not their widths: these are
    // the proportions a presentation program draws (double: thirds; thick-thin:
    // half, a quarter's gap, a quarter; triple: sixths, the middle stroke double).
    if (cmpd == "dbl") return {{0, 1.0 / 3}, {2.0 / 3, 1}};
    if (cmpd == "thickThin") return {{0, 0.5}, {0.75, 1}};
    if (cmpd == "thinThick") return {{0, 0.25}, {0.5, 1}};
    if (cmpd == "tri") return {{0, 1.0 / 6}, {1.0 / 3, 2.0 / 3}, {5.0 / 6, 1}};
    return {};
}

// Turns a path into polylines. A move starts a new polyline, a cubic is sampled in 24 steps from
// the current point, and a close marks the polyline closed. Afterwards, points within 1e-6 of the
// one before are merged, a closed polyline loses a repeated first point, and polylines with fewer
// than two points are removed.
std::vector<Polyline> flatten(const geometry::Path& path) {
    std::vector<Polyline> out;
    // A drawing segment with no move before it starts a polyline implicitly.
    auto open = [&]() -> Polyline& {
        if (out.empty()) out.emplace_back();
        return out.back();
    };
    for (const geometry::Segment& s : path.segments) {
        const auto& q = s.points;
        switch (s.kind) {
        case geometry::Segment::Move:
            // Each move starts a new polyline; a move with nothing drawn after it leaves one
            // point, which the final filter removes.
            if (out.empty() || !out.back().points.empty()) out.emplace_back();
            out.back().points.push_back(q[0]);
            break;
        case geometry::Segment::Line: open().points.push_back(q[0]); break;
        case geometry::Segment::Cubic: {
            Polyline& l = open();
            // The curve starts at the polyline's last point. A cubic with nothing before it starts
            // at its own first control point.
            const geometry::Point a = l.points.empty() ? q[0] : l.points.back();
            constexpr int steps = 24;
            for (int i = 1; i <= steps; ++i) {
                const double t = static_cast<double>(i) / steps, u = 1 - t;
                l.points.push_back({u * u * u * a.x + 3 * u * u * t * q[0].x + 3 * u * t * t * q[1].x + t * t * t * q[2].x,
                                    u * u * u * a.y + 3 * u * u * t * q[0].y + 3 * u * t * t * q[1].y + t * t * t * q[2].y});
            }
            break;
        }
        case geometry::Segment::Close:
            if (!out.empty() && !out.back().points.empty()) {
                out.back().closed = true;
                // The next segment (without a move) starts where the closed one began.
                const geometry::Point start = out.back().points.front();
                out.emplace_back();
                out.back().points.push_back(start);
            }
            break;
        }
    }
    // Repeated points have no direction to move them by.
    for (Polyline& l : out) {
        std::vector<geometry::Point> kept;
        for (const geometry::Point& pt : l.points)
            if (kept.empty() || std::hypot(pt.x - kept.back().x, pt.y - kept.back().y) > 1e-6) kept.push_back(pt);
        if (l.closed && kept.size() > 1 &&
            std::hypot(kept.front().x - kept.back().x, kept.front().y - kept.back().y) <= 1e-6)
            kept.pop_back();
        l.points = std::move(kept);
    }
    std::erase_if(out, [](const Polyline& l) { return l.points.size() < 2; });
    return out;
}

// Moves each vertex sideways by distance along the edge normals, positive towards the left-hand
// normal, and returns the points of the parallel line. An open end uses its single edge's normal.
// It needs consecutive points to differ, as flatten guarantees, since each edge's length divides
// its normal.
std::vector<geometry::Point> offset(const Polyline& line, double distance, int join) {
    const auto& pts = line.points;
    const std::size_t n = pts.size();
    // The left-hand unit normal of each edge (y grows downwards).
    auto normal = [&](std::size_t from, std::size_t to) {
        const double dx = pts[to].x - pts[from].x, dy = pts[to].y - pts[from].y, d = std::hypot(dx, dy);
        return geometry::Point{dy / d, -dx / d};
    };
    std::vector<geometry::Point> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool has_prev = line.closed || i > 0, has_next = line.closed || i + 1 < n;
        geometry::Point a = has_prev ? normal((i + n - 1) % n, i) : normal(i, i + 1);
        geometry::Point b = has_next ? normal(i, (i + 1) % n) : a;
        // dot is 1 plus the cosine between the two normals: 2 on a straight run and 0 on a full
        // reversal.
        const double dot = 1 + a.x * b.x + a.y * b.y;
        // On the outer side of a corner the line's round or bevelled join goes round
        // it: an arc about the corner, or the two edges' ends (a visible turn only).
        const bool outer = (a.x * b.y - a.y * b.x) * distance > 0;
        // Corners that are nearly straight (dot of 1.98 or more) take the mitre point instead of
        // an arc or bevel.
        if (outer && join != 0 && dot < 1.98) {
            const double from = std::atan2(a.y, a.x);
            double turn = std::atan2(b.y, b.x) - from;
            if (turn > M_PI) turn -= 2 * M_PI;
            if (turn < -M_PI) turn += 2 * M_PI;
            // A round join takes one step per sixteenth of pi of turn, with at least one step; a
            // bevel takes only the two edge ends. Example: a right-angle turn gives 8 steps and 9
            // points.
            const int steps = join == 1 ? std::max(1, static_cast<int>(std::ceil(std::abs(turn) / (M_PI / 16)))) : 1;
            for (int k = 0; k <= steps; ++k) {
                const double angle = from + turn * k / steps;
                out.push_back({pts[i].x + std::cos(angle) * distance, pts[i].y + std::sin(angle) * distance});
            }
            continue;
        }
        // The mitre: the corner moves along the normals' bisector, by the distance
        // over the cosine of half the turn (limited, as a stroke's mitre is).
        geometry::Point m{a.x + b.x, a.y + b.y};
        // Below 0.125 the mitre would be more than 4 times the distance long, so the corner takes
        // the next edge's normal instead.
        if (dot < 0.125) {
            m = b;
        } else {
            // Dividing a+b by 1 plus the cosine gives a vector along the bisector of length
            // 1/cos(half turn). Example: a right angle has dot 1, and m = a+b has length sqrt 2.
            m.x /= dot;
            m.y /= dot;
        }
        out.push_back({pts[i].x + m.x * distance, pts[i].y + m.y * distance});
    }
    return out;
}

void Renderer::stroke_compound(const std::vector<Polyline>& lines, const Stroke& s, const std::string& cmpd) {
    const auto bands = compound_bands(cmpd);
    for (const Polyline& l : lines)
        for (auto [from, to] : bands) {
            Stroke band = s;
            band.width = s.width * (to - from);
            // The band centre's offset from the middle of the stroke. Example: dbl on width 9
            // gives two bands 3 wide, centred 3 to the left and 3 to the right.
            const double distance = s.width * (0.5 - (from + to) / 2);
            // A band beside the path has its outer corners (the join's shape) in its
            // points, and inner corners sharp, as the inside of a stroke is; a band
            // on the path is the stroke's own middle and takes its join.
            if (std::abs(distance) > 1e-9 * s.width) band.join = 0;
            // The offset points carry the full stroke's join at outer corners, while a band off
            // the centre line is itself stroked with mitre joins.
            p.stroke(p.polygon_path(offset(l, distance, s.join), l.closed), band);
        }
}

// Only solid and gradient outlines are drawn; a gradient line takes its first stop's colour.
void Renderer::paint_line(py::handle path, const LineStyle& line, double w, double h, const geometry::Path* outline_path) {
    const std::string kind = local_name(line.fill.el);
    if (kind != "solidFill" && kind != "gradFill") return;
    std::optional<Argb> col;
    if (kind == "solidFill") col = color(line.fill.el, line.fill.placeholder);
    else {
        auto s = stops(line.fill.el, line.fill.placeholder);
        if (!s.empty()) col = s.front().color;
    }
    if (!col) return;
    Stroke s;
    s.color = *col;
    // A zero width is the thinnest line the device draws.
    s.width = line.width.value_or(9525);
    // 1/scale_ is one device pixel in slide units.
    if (s.width <= 0) s.width = 1.0 / scale_;
    const std::string cap = line.cap.value_or("flat");
    s.cap = cap == "rnd" ? 1 : cap == "sq" ? 2 : 0;
    // A missing join is round.
    s.join = line.join.value_or(1);
    std::vector<double> pattern = line.dash == "custom" ? line.custom : dash_pattern(line.dash.value_or("solid"));
    for (double d : pattern) s.dashes.push_back(d * s.width);
    // Compound lines are built from offset polylines of the outline path, so they need it. Without
    // it, or for a single line, the path is stroked once.
    if (outline_path && !compound_bands(line.compound.value_or("sng")).empty()) {
        // The strokes end under an arrowhead's base, not beside its point.
        std::vector<Polyline> lines = flatten(*outline_path);
        // Only open ends are trimmed: the first polyline at its start and the last at its end.
        if (!lines.empty() && !lines.front().closed && line.head) trim(lines.front(), arrow_inset(*line.head, s.width), true);
        if (!lines.empty() && !lines.back().closed && line.tail) trim(lines.back(), arrow_inset(*line.tail, s.width), false);
        stroke_compound(lines, s, *line.compound);
    } else
        p.stroke(path, s);
    (void)w;
    (void)h;
}

// An arrowhead at `tip`, pointing away from `from`.
void Renderer::paint_arrow(const Arrow& arrow, geometry::Point tip, geometry::Point from, const LineStyle& line) {
    if (arrow.type == "none" || arrow.type.empty()) return;
    auto col = color(line.fill.el, line.fill.placeholder);
    if (!col) return;
    // The arrowhead's size scales with the line width, which is at least one device pixel.
    const double lw = std::max(line.width.value_or(9525), 1.0 / scale_);
    const double len = arrow_scale(arrow.length) * lw, half = arrow_scale(arrow.width) * lw / 2;
    // The direction from from to tip sets the arrow's axis; when the two points coincide nothing
    // is drawn.
    double dx = tip.x - from.x, dy = tip.y - from.y;
    const double d = std::hypot(dx, dy);
    if (d <= 0) return;
    dx /= d;
    dy /= d;
    const geometry::Point base{tip.x - dx * len, tip.y - dy * len};
    // left and right are the base corners, half the arrow's width either side of the axis.
    const geometry::Point left{base.x - dy * half, base.y + dx * half}, right{base.x + dy * half, base.y - dx * half};
    if (arrow.type == "oval") {
        p.fill(p.oval_path(tip.x - len / 2, tip.y - half, len, half * 2), *col);
    } else if (arrow.type == "diamond") {
        // The diamond is centred on the tip: each of its points lies half a length forward of
        // where the triangle's would be.
        const geometry::Point mid{tip.x - dx * len / 2, tip.y - dy * len / 2};
        p.fill(p.polygon_path({{tip.x + dx * len / 2, tip.y + dy * len / 2},
                               {mid.x - dy * half + dx * len / 2, mid.y + dx * half + dy * len / 2},
                               {base.x + dx * len / 2, base.y + dy * len / 2},
                               {mid.x + dy * half + dx * len / 2, mid.y - dx * half + dy * len / 2}},
                              true),
               *col);
    } else if (arrow.type == "arrow") {
        // An open arrow is two strokes with round caps and joins, not a filled shape.
        Stroke s;
        s.color = *col;
        s.width = lw;
        s.cap = 1;
        s.join = 1;
        p.stroke(p.polygon_path({left, tip, right}, false), s);
    } else if (arrow.type == "stealth") {
        // The notch sits 60 percent of the length back from the tip, the same depth arrow_inset
        // uses.
        const geometry::Point notch{tip.x - dx * len * 0.6, tip.y - dy * len * 0.6};
        p.fill(p.polygon_path({tip, left, notch, right}, true), *col);
    } else {
        // triangle and any other type not named above draw a filled triangle.
        p.fill(p.polygon_path({tip, left, right}, true), *col);
    }
}

// --- geometry ----------------------------------------------------------------------

namespace {

// Reads a custom path's fill attribute; norm and unknown values mean a normal fill.
geometry::Fill path_fill(const std::string& name) {
    if (name == "none") return geometry::Fill::None;
    if (name == "lighten") return geometry::Fill::Lighten;
    if (name == "lightenLess") return geometry::Fill::LightenLess;
    if (name == "darken") return geometry::Fill::Darken;
    if (name == "darkenLess") return geometry::Fill::DarkenLess;
    return geometry::Fill::Norm;
}

// Only a:gd children that have both name and fmla become guides; others are skipped without a
// warning.
std::vector<geometry::Guide> guides_of(py::handle list) {
    std::vector<geometry::Guide> out;
    if (is_none(list)) return out;
    for (py::object& gd : each(list)) {
        if (local_name(gd) != "gd") continue;
        auto name = get(gd, "name"_n);
        auto fmla = get(gd, "fmla"_n);
        if (name && fmla) out.push_back(geometry::parse_guide(*name, *fmla));
    }
    return out;
}

std::vector<std::string> point_args(py::handle pt) {
    // Missing coordinates are read as the literal 0.
    return {get(pt, "x"_n).value_or("0"), get(pt, "y"_n).value_or("0")};
}

}  // namespace

// a:custGeom as the geometry library's definition.
geometry::Definition custom_definition(py::handle cust) {
    geometry::Definition def;
    def.adjust = guides_of(find(cust, A "avLst"_n));
    def.guides = guides_of(find(cust, A "gdLst"_n));
    py::object rect = find(cust, A "rect"_n);
    // Without a:rect, the text box edges are the standard guides l, t, r and b, that is, the whole
    // shape.
    if (!is_none(rect))
        def.text_rect = std::array<std::string, 4>{get(rect, "l"_n).value_or("l"), get(rect, "t"_n).value_or("t"),
                                                   get(rect, "r"_n).value_or("r"), get(rect, "b"_n).value_or("b")};
    for (py::object& path_el : each(find_all(cust, A "pathLst/" A "path"_n))) {
        geometry::PathDefinition path;
        path.width = num(path_el, "w"_n, 0);
        path.height = num(path_el, "h"_n, 0);
        path.fill = path_fill(get(path_el, "fill"_n).value_or("norm"));
        const std::string stroke = get(path_el, "stroke"_n).value_or("1");
        // stroke="0" or "false" turns off the outline for that path only.
        path.stroke = !(stroke == "0" || stroke == "false");
        for (py::object& cmd : each(path_el)) {
            const std::string kind = local_name(cmd);
            geometry::Command command;
            if (kind == "moveTo" || kind == "lnTo") {
                command.kind = kind == "moveTo" ? 'M' : 'L';
                py::object pt = find(cmd, A "pt"_n);
                // A moveTo or lnTo without a:pt is dropped.
                if (is_none(pt)) continue;
                command.args = point_args(pt);
            } else if (kind == "arcTo") {
                command.kind = 'A';
                command.args = {get(cmd, "wR"_n).value_or("0"), get(cmd, "hR"_n).value_or("0"),
                                get(cmd, "stAng"_n).value_or("0"), get(cmd, "swAng"_n).value_or("0")};
            } else if (kind == "quadBezTo" || kind == "cubicBezTo") {
                command.kind = kind == "quadBezTo" ? 'Q' : 'C';
                for (py::object& pt : each(cmd)) {
                    auto xy = point_args(pt);
                    command.args.insert(command.args.end(), xy.begin(), xy.end());
                }
                // A curve with the wrong number of points is dropped: a quadratic needs two and a
                // cubic three.
                if (command.args.size() != (command.kind == 'Q' ? 4u : 6u)) continue;
            } else if (kind == "close") {
                command.kind = 'Z';
            } else {
                // Other children are ignored.
                continue;
            }
            path.commands.push_back(std::move(command));
        }
        def.paths.push_back(std::move(path));
    }
    return def;
}

// The first props in the chain with a prstGeom or custGeom decides the outline. An unknown preset
// ends the search with a rectangle rather than looking further along the chain. With no geometry
// anywhere, the shape is a rectangle.
geometry::Outline Renderer::outline_of(const std::vector<py::object>& props, double w, double h) {
    for (const py::object& sp : props) {
        py::object prst = find(sp, A "prstGeom"_n);
        if (!is_none(prst)) {
            const std::string name = get(prst, "prst"_n).value_or("rect");
            const geometry::Definition* def = geometry::preset(name);
            if (def == nullptr) {
                warn("unknown preset geometry " + name + " drawn as a rectangle");
                break;
            }
            // The shape's own avLst values are passed to the evaluation along with the preset.
            return geometry::evaluate(*def, w, h, guides_of(find(prst, A "avLst"_n)));
        }
        py::object cust = find(sp, A "custGeom"_n);
        if (!is_none(cust)) return geometry::evaluate(custom_definition(cust), w, h);
    }
    return geometry::evaluate(*geometry::preset("rect"), w, h);
}

// --- transforms ---------------------------------------------------------------------

std::optional<Transform> transform_of(py::handle xfrm) {
    if (is_none(xfrm)) return std::nullopt;
    py::object off = find(xfrm, A "off"_n), ext = find(xfrm, A "ext"_n);
    // Both a:off and a:ext must be present.
    if (is_none(off) || is_none(ext)) return std::nullopt;
    Transform t;
    t.x = num(off, "x"_n, 0);
    t.y = num(off, "y"_n, 0);
    t.w = num(ext, "cx"_n, 0);
    t.h = num(ext, "cy"_n, 0);
    // rot is in 60000ths of a degree, so 5400000 is 90 degrees.
    t.rotation = num(xfrm, "rot"_n, 0) / 60000.0;
    t.flip_h = flag(xfrm, "flipH"_n);
    t.flip_v = flag(xfrm, "flipV"_n);
    py::object ch_off = find(xfrm, A "chOff"_n), ch_ext = find(xfrm, A "chExt"_n);
    // Child offsets and extents default to the shape's own, which gives a group without them an
    // identity mapping for its children.
    t.ch_x = num(ch_off, "x"_n, t.x);
    t.ch_y = num(ch_off, "y"_n, t.y);
    t.ch_w = num(ch_ext, "cx"_n, t.w);
    t.ch_h = num(ch_ext, "cy"_n, t.h);
    // The sum is finite only if every term is, so one infinite or NaN value rejects the whole
    // transform.
    if (!std::isfinite(t.x + t.y + t.w + t.h + t.rotation + t.ch_x + t.ch_y + t.ch_w + t.ch_h)) return std::nullopt;
    return t;
}

// The shape's box, rotated and flipped about its centre; drawing then runs from (0, 0).
void Renderer::place(const Transform& t, bool flips) {
    p.translate(t.x + t.w / 2, t.y + t.h / 2);
    if (t.rotation != 0) p.rotate(t.rotation);
    // The negative scale mirrors everything drawn afterwards, pictures and strokes included.
    if (flips && (t.flip_h || t.flip_v)) p.scale(t.flip_h ? -1 : 1, t.flip_v ? -1 : 1);
    p.translate(-t.w / 2, -t.h / 2);
}

// --- shapes ------------------------------------------------------------------------

std::vector<py::object> Renderer::inherited(py::handle el, Level level) {
    // The shape itself, then the layout's and the master's placeholder it stands for.
    std::vector<py::object> chain{borrow(el)};
    auto ph = placeholder_of(el);
    // A shape that is not a placeholder, any shape drawn at master level, and a slide without a
    // master all inherit nothing.
    if (!ph || level == Level::Master || is_none(master)) return chain;
    // Every slide's placeholders look into the same few layouts: the answers are kept
    // for the deck, by the layout's or master's element (which its part holds).
    auto placeholder_in = [&](py::handle owner, const Placeholder& wanted, bool by_idx) {
        py::object owner_el = attr(owner, "_element"_n);
        // The key includes whether idx is present and how matching works, so an absent idx and an
        // idx of -1 do not collide.
        auto key = std::make_tuple(owner_el.ptr(), wanted.type, wanted.idx.value_or(-1), wanted.idx.has_value(), by_idx);
        auto found = deck_.placeholders.find(key);
        if (found != deck_.placeholders.end()) return found->second.second;
        py::object result = find_placeholder(find(owner_el, P "cSld/" P "spTree"_n), wanted, by_idx);
        // The cache keeps the owner element alive, so its pointer keeps naming the same element.
        deck_.placeholders.emplace(key, std::make_pair(owner_el, result));
        return result;
    };
    if (level == Level::Slide && !is_none(layout)) {
        // Slides match the layout by idx first. When the layout's placeholder is found, its own
        // type and idx are used to find the master's.
        py::object layout_ph = placeholder_in(layout, *ph, true);
        if (!is_none(layout_ph)) {
            chain.push_back(layout_ph);
            if (auto lph = placeholder_of(layout_ph)) ph = lph;
        }
    }
    // The master is matched by placeholder kind only.
    py::object master_ph = placeholder_in(master, *ph, false);
    if (!is_none(master_ph)) chain.push_back(master_ph);
    return chain;
}

// Draws each drawable child of a shape tree in document order, so later siblings paint over
// earlier ones. group_fill is what a grpFill inside this tree resolves to.
void Renderer::draw_tree(py::handle tree, py::handle part, Level level, const FillRef& group_fill) {
    if (is_none(tree)) return;
    for (py::object& child : each(tree)) {
        std::string kind = local_name(child);
        py::object el = child;
        if (kind == "AlternateContent") {
            // The fallback is what a reader without the extension shows.
            py::object chosen = find(el, MC "Fallback"_n);
            // Without a Fallback, the first Choice is drawn.
            if (is_none(chosen)) chosen = find(el, MC "Choice"_n);
            if (is_none(chosen)) continue;
            draw_tree(chosen, part, level, group_fill);
            continue;
        }
        if (kind != "sp" && kind != "cxnSp" && kind != "pic" && kind != "grpSp" && kind != "graphicFrame" &&
            kind != "contentPart")
            continue;
        // Placeholders of the master and layout are prompts for slides, not drawings.
        if (level != Level::Slide && kind != "grpSp" && placeholder_of(el)) continue;
        // Records the save depth so that a shape failing midway can unwind any saves it left open.
        const long depth = p.save_count();
        try {
            if (kind == "grpSp") draw_group(el, part, level, group_fill);
            else if (kind == "pic") draw_picture(el, part, level);
            else if (kind == "graphicFrame") draw_frame(el, part, level);
            else if (kind == "contentPart") warn("ink not drawn");
            else draw_shape(el, part, level, group_fill);
        } catch (py::error_already_set& e) {
            if (!matches(e, PyExc_Exception)) throw;
            p.restore_to(depth);
            warn(kind + " '" + shape_name(el) + "' not drawn (" + type_name(e) + ")");
        } catch (const geometry::GeometryError& e) {
            // Geometry errors are reported in the same way, after the same unwinding.
            p.restore_to(depth);
            warn(kind + " '" + shape_name(el) + "' not drawn (" + e.what() + ")");
        }
    }
}

// The first cNvPr anywhere under the element gives the name; without one the name is empty.
std::string shape_name(py::handle el) {
    py::object c_nv = find(el, ".//" P "cNvPr"_n);
    return get(c_nv, "name"_n).value_or("");
}

void Renderer::draw_group(py::handle el, py::handle part, Level level, const FillRef& group_fill) {
    RecursionGuard guard;
    py::object props = find(el, P "grpSpPr"_n);
    auto t = transform_of(find(props, A "xfrm"_n));
    FillRef fill = group_fill;
    py::object own = fill_child(props);
    // A group's own fill, unless it is grpFill, becomes the fill its grpFill children take, with
    // the group's part used for pictures. A grpFill on the group keeps the enclosing group's fill.
    if (!is_none(own) && local_name(own) != "grpFill") fill = {own, none_object(), borrow(part)};
    p.save();
    if (t) {
        place(*t, true);
        // The children's coordinate space (chOff, chExt) onto the group's box.
        p.scale(t->ch_w != 0 ? t->w / t->ch_w : 1, t->ch_h != 0 ? t->h / t->ch_h : 1);
        p.translate(-t->ch_x, -t->ch_y);
    }
    draw_tree(el, part, level, fill);
    p.restore();
}

FillRef Renderer::fill_of(const std::vector<py::object>& props, py::handle style, py::handle part,
                          const FillRef& group_fill) {
    // The first props with a fill child decides. grpFill takes the group's fill; anything else is
    // used with the given part only when it is the shape's own spPr, and otherwise its part is
    // left None.
    for (std::size_t i = 0; i < props.size(); ++i) {
        py::object f = fill_child(props[i]);
        if (is_none(f)) continue;
        if (local_name(f) == "grpFill") return group_fill;
        return {f, none_object(), i == 0 ? borrow(part) : none_object()};
    }
    py::object ref = find(style, A "fillRef"_n);
    if (is_none(ref)) return {};
    // A fillRef idx from 1 to 999 picks a theme fill style (1-based), and 1001 or more picks a
    // background fill style, so idx 1002 is bg_fill_styles[1]. An idx of 0 means no fill.
    const long idx = static_cast<long>(num(ref, "idx"_n, 0));
    py::object styles = attr(theme, idx >= 1001 ? "bg_fill_styles"_n : "fill_styles"_n);
    const long at = idx >= 1001 ? idx - 1001 : idx - 1;
    if (at < 0 || at >= static_cast<long>(number_value(c.len()(styles)))) return {};
    return {item(styles, at), first_element(ref), none_object()};
}

// Collects the spPr of the shape and of each placeholder it inherits from. The transform is the
// first xfrm in that order, so a slide placeholder without its own position takes the layout's.
Renderer::Placed Renderer::placed(py::handle el, Level level) {
    Placed out{inherited(el, level), {}, std::nullopt};
    for (const py::object& sp : out.chain) out.props.push_back(find(sp, P "spPr"_n));
    for (const py::object& sp : out.props) {
        out.transform = transform_of(find(sp, A "xfrm"_n));
        if (out.transform) break;
    }
    return out;
}

// Paints in layers: shadow, then fills, then outlines and arrowheads, each over the last. The text
// is drawn after a restore, placed again without flips.
void Renderer::draw_shape(py::handle el, py::handle part, Level level, const FillRef& group_fill) {
    auto [chain, props, t] = placed(el, level);
    // A shape with no position anywhere in its chain is not drawn.
    if (!t) return;
    py::object style = find(el, P "style"_n);
    p.save();
    place(*t, true);
    geometry::Outline outline = outline_of(props, t->w, t->h);
    FillRef fill = fill_of(props, style, part, group_fill);
    // Fills from placeholders or the theme take this shape's part for picture lookups.
    if (is_none(fill.part)) fill.part = borrow(part);
    auto line = line_of(props, style);
    std::vector<py::object> paths;
    // Each outline path becomes one painter path, shared by the shadow, fill and stroke.
    for (const geometry::Path& path : outline.paths) paths.push_back(p.path(path));
    draw_shadow(props, style, paths, outline, fill);
    for (std::size_t i = 0; i < paths.size(); ++i) paint_fill(paths[i], fill, t->w, t->h, outline.paths[i].fill);
    if (line) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (outline.paths[i].stroke) paint_line(paths[i], *line, t->w, t->h, &outline.paths[i]);
        draw_arrows(outline, *line);
    }
    p.restore();
    // Text keeps its reading direction: rotated with the shape, never mirrored.
    p.save();
    place(*t, false);
    // A vertical flip is shown on the text as a half turn, so the text stays readable while its
    // box is flipped.
    if (t->flip_v) {
        p.translate(t->w / 2, t->h / 2);
        p.rotate(180);
        p.translate(-t->w / 2, -t->h / 2);
    }
    draw_text_body(*this, chain, level, *t, outline);
    p.restore();
}

// An outer shadow (a:effectLst/a:outerShdw) under the filled paths, approximated
// by a blurred copy of them; its direction is taken in the shape's own frame.
void Renderer::draw_shadow(const std::vector<py::object>& props, py::handle style, const std::vector<py::object>& paths,
                           const geometry::Outline& outline, const FillRef& fill) {
    // A shape without a fill casts no shadow, even when it has an outline.
    if (is_none(fill.el) || local_name(fill.el) == "noFill") return;
    py::object shadow = none_object();
    py::object placeholder = none_object();
    bool own = false;
    // The first props with an a:effectLst decides even if that list has no outer shadow, so an
    // empty effect list turns the theme's shadow off.
    for (const py::object& sp : props) {
        py::object effects = find(sp, A "effectLst"_n);
        if (is_none(effects)) continue;
        shadow = find(effects, A "outerShdw"_n);
        own = true;
        break;
    }
    if (!own) {
        // The theme's effect style that the shape style's a:effectRef names.
        py::object ref = find(style, A "effectRef"_n);
        // The effectRef idx is 1-based into the theme's effect styles, and its colour child
        // becomes the placeholder colour.
        const long idx = static_cast<long>(num(ref, "idx"_n, 0));
        py::object styles = attr(theme, "effect_styles"_n);
        if (idx >= 1 && idx <= static_cast<long>(number_value(c.len()(styles)))) {
            shadow = find(item(styles, idx - 1), A "effectLst/" A "outerShdw"_n);
            placeholder = first_element(ref);
        }
    }
    if (is_none(shadow)) return;
    auto col = color(shadow, placeholder);
    if (!col) return;
    const double dist = num(shadow, "dist"_n, 0), dir = num(shadow, "dir"_n, 0) / 60000.0 * M_PI / 180.0;
    // dist and dir give the offset, and half the blur radius is passed as the blur. Example: dist
    // 38100 at dir 5400000 (90 degrees) offsets the shadow straight down by 38100.
    const double blur = num(shadow, "blurRad"_n, 0) / 2;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (outline.paths[i].fill != geometry::Fill::None)
            p.shadow(paths[i], *col, dist * std::cos(dir), dist * std::sin(dir), blur);
}

void Renderer::draw_arrows(const geometry::Outline& outline, const LineStyle& line) {
    if (!line.head && !line.tail) return;
    // The head sits at the first point of the first stroked path, the tail at its last.
    for (const geometry::Path& path : outline.paths) {
        // A path with only one segment gives no direction for an arrow.
        if (!path.stroke || path.segments.size() < 2) continue;
        const auto& segs = path.segments;
        const geometry::Point start = segs.front().points[0];
        const geometry::Segment& second = segs[1];
        const geometry::Point toward = second.points[0];
        // A trailing close is skipped, so the tail sits at the last point actually drawn.
        const geometry::Segment& last = segs.back().kind == geometry::Segment::Close ? segs[segs.size() - 2] : segs.back();
        const geometry::Point end = last.kind == geometry::Segment::Cubic ? last.points[2] : last.points[0];
        geometry::Point before = segs[segs.size() >= 2 ? segs.size() - 2 : 0].kind == geometry::Segment::Cubic
                                     ? segs[segs.size() - 2].points[2]
                                     : segs[segs.size() - 2].points[0];
        // For a cubic end, the last control point gives the direction the line approaches from.
        if (last.kind == geometry::Segment::Cubic) before = last.points[1];
        if (line.head) paint_arrow(*line.head, start, toward, line);
        if (line.tail) paint_arrow(*line.tail, end, before, line);
        // Only the first path that qualifies gets arrowheads.
        break;
    }
}

void Renderer::draw_picture(py::handle el, py::handle part, Level level) {
    auto [chain, props, t] = placed(el, level);
    if (!t) return;
    p.save();
    place(*t, true);
    geometry::Outline outline = outline_of(props, t->w, t->h);
    py::object blip_fill = find(el, P "blipFill"_n);
    // The picture is clipped to the first outline path only, while every stroked path gets the
    // outline. Pictures get no fill, shadow or text.
    if (!is_none(blip_fill) && !outline.paths.empty()) {
        py::object clip = p.path(outline.paths[0]);
        paint_blip(clip, blip_fill, part, t->w, t->h);
    }
    auto line = line_of(props, find(el, P "style"_n));
    if (line)
        for (const geometry::Path& path : outline.paths)
            if (path.stroke) paint_line(p.path(path), *line, t->w, t->h, &path);
    p.restore();
}

void Renderer::draw_frame(py::handle el, py::handle part, Level level) {
    (void)level;
    // A graphic frame's position is its own p:xfrm, with no spPr and no placeholder inheritance.
    auto t = transform_of(find(el, P "xfrm"_n));
    if (!t) return;
    py::object data = find(el, A "graphic/" A "graphicData"_n);
    const std::string uri = get(data, "uri"_n).value_or("");
    p.save();
    place(*t, true);
    // The graphicData uri decides which drawing code is used, by how it ends.
    if (uri.ends_with("/table")) {
        draw_table(*this, find(data, A "tbl"_n), *t);
    } else if (uri.ends_with("/chart")) {
        draw_chart_frame(el, *t);
    } else {
        // OLE objects and others: their preview picture, where the frame has one.
        py::object pic = find(data, ".//" P "pic"_n);
        if (!is_none(pic)) {
            py::object blip_fill = find(pic, P "blipFill"_n);
            paint_blip(p.rect_path(0, 0, t->w, t->h), blip_fill, part, t->w, t->h);
        } else if (uri.ends_with("/diagram")) {
            draw_diagram(el, data, part, *t);
        } else {
            warn("graphic frame '" + shape_name(el) + "' not drawn");
        }
    }
    p.restore();
}

void Renderer::draw_chart_frame(py::handle el, const Transform& t) {
    // The chart renderer draws straight onto the page, in the frame's box in page
    // pixels (the context's canvas is the page's size); an unreadable chart part
    // raises, and the shape loop turns that into a warning.
    py::object shape = shape_object(el);
    // shape_box_px gives the chart's box in page pixels. When it yields None, a grey outline marks
    // the frame and a warning is given.
    py::object box = is_none(shape) ? py::none() : call(c.global("shape_box_px"_n), {shape, ctx});
    if (is_none(box)) {
        Stroke s;
        s.color = 0xFFBFBFBF;
        s.width = 1.0 / scale_;
        p.stroke(p.rect_path(0, 0, t.w, t.h), s);
        warn("chart '" + shape_name(el) + "' not drawn");
        return;
    }
    p.save();
    // The matrix is reset because the box is already in page pixels.
    p.reset_matrix();
    py::object chart_warnings = call(c.global("paint_chart"_n), {p.canvas(), shape, box, ctx});
    p.restore();
    // Each warning the chart code returns goes through warn, so repeats are dropped.
    py::object iterator = get_iter(chart_warnings);
    py::object warning;
    while (iter_next(iterator, warning)) warn(utf8_string(warning, "a chart warning"));
}

void Renderer::draw_diagram(py::handle el, py::handle data, py::handle part, const Transform& t) {
    // SmartArt: the drawing part that the diagram's data part names (dsp:dataModelExt
    // relId) holds shapes a reader can draw as they are.
    py::object drawing = diagram_drawing(part, data);
    if (is_none(drawing)) {
        warn("SmartArt '" + shape_name(el) + "' not drawn");
        return;
    }
    auto [drawing_el, drawing_part] = unpack<2>(drawing);
    // The drawing's shapes are drawn inside the frame's placed box, against the drawing part, with
    // no group fill.
    draw_tree(find(drawing_el, ".//" P "spTree"_n),
              drawing_part, Level::Slide, FillRef{});
    (void)t;
}

py::object Renderer::diagram_drawing(py::handle part, py::handle data) {
    // The diagram's data part (dgm:relIds r:dm) names, in its dsp:dataModelExt, the
    // slide's relationship to the drawing part: shapes in the dsp namespace, read
    // here as p: shapes (the same content model).
    py::object rel_ids = find(data, ".//{http://schemas.openxmlformats.org/drawingml/2006/diagram}relIds"_n);
    auto dm = get(rel_ids, R "dm"_n);
    if (!dm) return none_object();
    // A relationship that cannot be found raises here, and draw_tree reports it as a warning for
    // the frame.
    py::object data_part = call_method(part, "related_part"_n, {str_from(*dm)});
    py::object etree = import_module("lxml.etree"_n);
    // This parser resolves no entities and fetches nothing over the network.
    py::object parser = call(attr(etree, "XMLParser"_n), {{"resolve_entities"_n, py::bool_(false)}, {"no_network"_n, py::bool_(true)}});
    py::object data_el = call(attr(etree, "fromstring"_n), {attr(data_part, "blob"_n), {"parser"_n, parser}});
    py::object ext = find(data_el, ".//{http://schemas.microsoft.com/office/drawing/2008/diagram}dataModelExt"_n);
    auto rel = get(ext, "relId"_n);
    if (!rel) return none_object();
    py::object drawing_part = call_method(part, "related_part"_n, {str_from(*rel)});
    py::object blob = call_method(attr(drawing_part, "blob"_n), "replace"_n,
                                  {bytes_from("http://schemas.microsoft.com/office/drawing/2008/diagram"),
                                   bytes_from("http://schemas.openxmlformats.org/presentationml/2006/main")});
    py::object drawing_el = call(attr(etree, "fromstring"_n), {blob, {"parser"_n, parser}});
    // Returns the parsed root together with its part, so picture ids in the drawing resolve
    // against the drawing part.
    return tuple({drawing_el, drawing_part});
}

py::object Renderer::shape_object(py::handle el) {
    // python-pptx's shape for an element of the slide's own tree.
    return call(attr(import_module("pptx.shapes.shapetree"_n), "SlideShapeFactory"_n), {el, attr(slide, "shapes"_n)});
}

// Walks the slide, layout and master and paints only the first p:bg found. A bgPr gives its own
// fill; a bgRef picks a theme style, or its own colour when the index is out of range.
void Renderer::draw_background() {
    const double w = slide_w, h = slide_h;
    page_fill_ = true;
    // The Reset guard clears page_fill_ on every exit, including an exception thrown while
    // painting.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{page_fill_};
    for (const py::object& owner : {slide, layout, master}) {
        if (is_none(owner)) continue;
        py::object part = attr(owner, "part"_n);
        py::object bg = find(attr(owner, "_element"_n), P "cSld/" P "bg"_n);
        if (is_none(bg)) continue;
        py::object area = p.rect_path(0, 0, w, h);
        py::object props = find(bg, P "bgPr"_n);
        if (!is_none(props)) {
            // An owner with a bgPr stops the search even when it has no fill child.
            paint_fill(area, {fill_child(props), none_object(), part}, w, h, geometry::Fill::Norm);
            return;
        }
        py::object ref = find(bg, P "bgRef"_n);
        if (!is_none(ref)) {
            const long idx = static_cast<long>(num(ref, "idx"_n, 0));
            py::object styles = attr(theme, idx >= 1001 ? "bg_fill_styles"_n : "fill_styles"_n);
            const long at = idx >= 1001 ? idx - 1001 : idx - 1;
            if (at >= 0 && at < static_cast<long>(number_value(c.len()(styles))))
                paint_fill(area, {item(styles, at), first_element(ref), none_object()}, w, h, geometry::Fill::Norm);
            else if (auto col = color(ref, none_object()))
                p.fill(area, *col);
            return;
        }
    }
}

// --- the slide ------------------------------------------------------------------------

void draw_slide(const Call& c, py::handle prs, py::handle slide, Painter& painter, std::vector<std::string>& warnings,
                DeckCache& deck) {
    const int width = painter.width(), height = painter.height();
    py::object slide_width = attr(prs, "slide_width"_n), slide_height = attr(prs, "slide_height"_n);
    const double sw = truthy(slide_width) ? number_value(slide_width, "slide_width") : slide_default_width;
    const double sh = truthy(slide_height) ? number_value(slide_height, "slide_height") : slide_default_height;
    // dpi is page pixels per inch, at 914400 slide units to the inch. Example: a 1920-pixel page
    // on a slide 9144000 wide gives 192.
    const double dpi = width * 914400.0 / sw;
    py::object ctx = c.load("RenderContext"_n)({prs, slide, {"dpi"_n, real(dpi)}});
    // Warnings raised while the context was built are copied in first.
    for (py::object& w : each(attr(ctx, "warnings"_n))) warnings.push_back(utf8_string(w, "a warning"));
    Renderer r(c, painter, ctx, warnings, deck);
    r.slide = borrow(slide);
    // A slide whose layout (or a layout whose master) cannot be found is drawn on its own.
    auto related = [&](py::handle owner, py::handle name, const char* what) {
        if (is_none(owner)) return none_object();
        try {
            return attr(owner, name);
        } catch (py::error_already_set& e) {
            if (!matches(e, PyExc_Exception)) throw;
            r.warn(std::string(what) + " not found (" + type_name(e) + ")");
            return none_object();
        }
    };
    r.layout = related(slide, "slide_layout"_n, "slide layout");
    r.master = related(r.layout, "slide_master"_n, "slide master");
    r.slide_w = sw;
    r.slide_h = sh;
    // scale_ is page pixels per slide unit horizontally, used to size one-pixel lines.
    r.scale_ = width / sw;
    // From here on the painter maps slide units to pixels on both axes.
    painter.scale(width / sw, height / sh);
    py::object slide_el = attr(slide, "_element"_n);
    py::object layout_el = is_none(r.layout) ? none_object() : attr(r.layout, "_element"_n);
    // showMasterSp="0" on the slide hides the layout's and master's shapes; on the layout, the master's.
    const bool shows_master = get(slide_el, "showMasterSp"_n).value_or("1") != "0" &&
                              get(slide_el, "showMasterSp"_n) != "false";
    auto draw_layer = [&] {
        r.draw_background();
        // A slide that hides master shapes still gets its background.
        if (!shows_master) return;
        const auto layout_shows = get(layout_el, "showMasterSp"_n).value_or("1");
        // Master shapes are drawn before the layout's, so the layout's lie above them.
        if (layout_shows != "0" && layout_shows != "false" && !is_none(r.master))
            r.draw_tree(find(attr(r.master, "_element"_n), P "cSld/" P "spTree"_n), attr(r.master, "part"_n),
                        Level::Master, FillRef{});
        if (!is_none(r.layout))
            r.draw_tree(find(layout_el, P "cSld/" P "spTree"_n), attr(r.layout, "part"_n), Level::Layout, FillRef{});
    };
    // Slides on one layout share what lies under their own shapes, unless a slide has a
    // background of its own or maps the theme's colours its own way.
    const bool shared_layer = deck.keep_layers && !is_none(r.layout) && is_none(find(slide_el, P "cSld/" P "bg"_n)) &&
                              is_none(find(slide_el, P "clrMapOvr/" A "overrideClrMapping"_n));
    if (shared_layer) {
        // Keyed by layout, page size and whether master shapes show, since each of these changes
        // the pixels.
        auto key = std::make_tuple(r.layout.ptr(), width, height, shows_master);
        auto found = deck.layers.find(key);
        if (found != deck.layers.end()) {
            // set_pixels replaces the whole page, which is why the layer has to come before any of
            // the slide's own shapes.
            painter.set_pixels(found->second.pixels);
            for (const std::string& w : found->second.warnings) r.warn(w);
        } else {
            // Warnings from drawing the layer are stored with it and replayed each time it is
            // reused.
            const std::size_t before = warnings.size();
            draw_layer();
            // A page each: a deck that uses many layouts keeps the first few.
            if (deck.layers.size() < 16)
                deck.layers.emplace(key, DeckCache::Layer{r.layout, painter.pixel_copy(),
                                                      {warnings.begin() + static_cast<std::ptrdiff_t>(before), warnings.end()}});
        }
    } else {
        draw_layer();
    }
    // The slide's own shapes go last, over the background and the layers.
    r.draw_tree(find(slide_el, P "cSld/" P "spTree"_n), attr(slide, "part"_n), Level::Slide, FillRef{});
    // Every message in the list is passed to the context's warn, including any the caller's list
    // held before this slide.
    for (const std::string& w : warnings) call_method(ctx, "warn"_n, {str_from(w)});
}

}  // namespace raster
