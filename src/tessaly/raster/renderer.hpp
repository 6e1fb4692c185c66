// The slide renderer's state and its steps: backgrounds, shape trees, fills,
// outlines, pictures and frames (slide.cpp); text and tables (text.cpp).
#pragma once

#include "bridge.hpp"

#include "geometry/geometry.hpp"
#include "painter.hpp"
#include "xml.hpp"

#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace raster {

namespace py = pybind11;

// Whose shape tree is drawn: the master's and layout's skip their placeholders.
enum class Level { Master, Layout, Slide };

// A fill element, the colour its phClr stands for, and the part its pictures
// are related from (None: the part of the shape that uses it).
struct FillRef {
    py::object el = py::none();
    py::object placeholder = py::none();
    py::object part = py::none();
};

struct Arrow {
    std::string type, width, length;
};

// An outline merged from the shape's a:ln, its placeholders' and the theme's line style.
struct LineStyle {
    FillRef fill;
    std::optional<double> width;
    std::optional<std::string> cap, dash;
    std::optional<std::string> compound;  // a:ln cmpd: sng, dbl, thickThin, thinThick, tri
    std::vector<double> custom;
    std::optional<int> join;
    std::optional<Arrow> head, tail;
};

// A shape's a:xfrm (and a group's child space), in EMUs and degrees.
struct Transform {
    double x = 0, y = 0, w = 0, h = 0, rotation = 0;
    bool flip_h = false, flip_v = false;
    double ch_x = 0, ch_y = 0, ch_w = 0, ch_h = 0;
};

// What a deck's slides share while they are drawn in one go: decoded pictures, and
// per layout the page under the slides' own shapes (background, master's and
// layout's shapes) with what could not be drawn of it.
struct DeckCache {
    struct Picture {
        py::object part;     // held, so the key's pointer stays the image part's
        py::object blob;     // its bytes, held for the content key
        py::object image;    // RGBA PIL image, or None
        std::string failure; // the warning when it could not be decoded
    };
    std::map<PyObject*, Picture> pictures;  // by image part
    // The same picture in several parts (merged decks, pasted logos): decoded once, by
    // the bytes of the part that first held it.
    std::unordered_map<std::string_view, PyObject*> pictures_by_content;
    // Pictures resampled for the painter: (PIL image, width, height, as RGBA bytes) ->
    // (PIL image, the painter's image or the bytes).
    std::map<std::tuple<PyObject*, int, int, bool>, std::pair<py::object, py::object>> resampled;
    double resampled_pixels = 0;
    struct Layer {
        py::object layout;
        py::object pixels;  // bytes, the painter's layout
        std::vector<std::string> warnings;
    };
    // (layout, width, height, master's shapes shown)
    std::map<std::tuple<PyObject*, int, int, bool>, Layer> layers;
    bool keep_layers = true;  // false when one slide alone is drawn
    // (layout's or master's element, placeholder type, idx, has idx, matched by idx) ->
    // (that element, its placeholder or None)
    std::map<std::tuple<PyObject*, std::string, long, bool, bool>, std::pair<py::object, py::object>> placeholders;
};

std::optional<Transform> transform_of(py::handle xfrm);
py::object fill_child(py::handle props);
Argb shaded(Argb color, geometry::Fill mode);
geometry::Definition custom_definition(py::handle cust);
std::string shape_name(py::handle el);

// A path as polylines (curves flattened), for lines drawn beside it.
struct Polyline {
    std::vector<geometry::Point> points;
    bool closed = false;
};
std::vector<Polyline> flatten(const geometry::Path& path);
// The strokes of a compound line (a:ln cmpd), each (from, to) as shares of the
// line's width, measured from its left side as the path runs (outside, on a
// shape's clockwise outline); empty for a single line.
std::vector<std::pair<double, double>> compound_bands(const std::string& cmpd);
// The polyline moved sideways by `distance` (positive: to its left); outer corners
// take the join (0 mitre, 1 round, 2 bevel), inner ones are mitred.
std::vector<geometry::Point> offset(const Polyline& line, double distance, int join);

class Renderer {
public:
    Renderer(const bridge::Call& call, Painter& painter, py::handle context, std::vector<std::string>& warns,
             DeckCache& deck);

    void warn(const std::string& message);
    std::optional<Argb> color(py::handle holder, py::handle placeholder);
    // The picture a relationship names, decoded (RGBA, a PIL image) once per slide; None
    // (with a warning) when Pillow cannot decode it.
    py::object image(py::handle part, const std::string& rid);
    // The picture for the painter, resampled first to `w` x `h` pixels when given (the
    // library's own upscaling of a small picture over a page is slow).
    py::object painter_image(py::handle pil, int w = 0, int h = 0);
    // The same picture's RGBA bytes at `w` x `h` pixels, for the painter's page fills.
    py::object page_bytes(py::handle pil, int w, int h);
    py::object resampled(py::handle pil, int w, int h, bool as_bytes);
    std::vector<Stop> stops(py::handle grad, py::handle placeholder);

    void paint_fill(py::handle path, const FillRef& fill, double w, double h, geometry::Fill mode);
    void paint_blip(py::handle path, py::handle blip_fill, py::handle part, double w, double h);
    std::optional<LineStyle> line_of(const std::vector<py::object>& props, py::handle style);
    // `outline_path`: the path as geometry, which a compound line needs to draw its
    // strokes beside each other (without it a compound line is drawn single).
    void paint_line(py::handle path, const LineStyle& line, double w, double h,
                    const geometry::Path* outline_path = nullptr);
    // The stroke `s` drawn as the bands of a compound line along the polylines.
    void stroke_compound(const std::vector<Polyline>& lines, const Stroke& s, const std::string& cmpd);
    void paint_arrow(const Arrow& arrow, geometry::Point tip, geometry::Point from, const LineStyle& line);
    void draw_arrows(const geometry::Outline& outline, const LineStyle& line);
    void draw_shadow(const std::vector<py::object>& props, py::handle style, const std::vector<py::object>& paths,
                     const geometry::Outline& outline, const FillRef& fill);
    geometry::Outline outline_of(const std::vector<py::object>& props, double w, double h);
    FillRef fill_of(const std::vector<py::object>& props, py::handle style, py::handle part, const FillRef& group_fill);
    void place(const Transform& t, bool flips);
    std::vector<py::object> inherited(py::handle el, Level level);
    // A shape's inheritance chain, the spPr of each, and the first transform
    // found along it (the shape's own, else its layout's or master's placeholder's).
    struct Placed {
        std::vector<py::object> chain, props;
        std::optional<Transform> transform;
    };
    Placed placed(py::handle el, Level level);

    void draw_background();
    void draw_tree(py::handle tree, py::handle part, Level level, const FillRef& group_fill);
    void draw_group(py::handle el, py::handle part, Level level, const FillRef& group_fill);
    void draw_shape(py::handle el, py::handle part, Level level, const FillRef& group_fill);
    void draw_picture(py::handle el, py::handle part, Level level);
    void draw_frame(py::handle el, py::handle part, Level level);
    void draw_chart_frame(py::handle el, const Transform& t);
    void draw_diagram(py::handle el, py::handle data, py::handle part, const Transform& t);
    py::object diagram_drawing(py::handle part, py::handle data);
    py::object shape_object(py::handle el);

    const bridge::Call& c;
    Painter& p;
    py::object ctx;
    std::vector<std::string>& warnings;
    py::object theme;
    py::object slide, layout, master;
    double slide_w = 0, slide_h = 0;
    double scale_ = 1;  // pixels per EMU
    bool page_fill_ = false;  // the fill being painted covers the whole page (a background)
    py::object font_cache = py::dict();

private:
    py::object resolve_color_;
    DeckCache& deck_;
};

}  // namespace raster
