// tessaly.raster: slides drawn as images.  Shape outlines come from the
// geometry library (geometry/), which runs without the interpreter; this file
// turns its outlines into Python values.
#include "bridge.hpp"

#include "geometry/geometry.hpp"
#include "slide.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace bridge;

namespace {

// Maps each geometry fill mode to the DrawingML spelling used in the outline dict's "fill" entry.
const char* fill_name(geometry::Fill fill) {
    switch (fill) {
    case geometry::Fill::None: return "none";
    case geometry::Fill::Norm: return "norm";
    case geometry::Fill::Lighten: return "lighten";
    case geometry::Fill::LightenLess: return "lightenLess";
    case geometry::Fill::Darken: return "darken";
    case geometry::Fill::DarkenLess: return "darkenLess";
    }
    // Reached only when the enum holds a value outside the cases above, which is then reported as
    // "norm".
    return "norm";
}

// Tags each segment like a path command: M and L carry one point, C carries two control points and
// then its end point, and Close (or any unlisted kind) becomes ('Z',).
py::object segment_tuple(const geometry::Segment& s) {
    const auto& p = s.points;
    switch (s.kind) {
    case geometry::Segment::Move: return tuple({"M"_n, real(p[0].x), real(p[0].y)});
    case geometry::Segment::Line: return tuple({"L"_n, real(p[0].x), real(p[0].y)});
    case geometry::Segment::Cubic:
        return tuple({"C"_n, real(p[0].x), real(p[0].y), real(p[1].x), real(p[1].y), real(p[2].x), real(p[2].y)});
    // Close leaves the switch so that it shares the ('Z',) return below.
    case geometry::Segment::Close: break;
    }
    return tuple({"Z"_n});
}

// Builds the dict that outline_spec documents: one dict per path, kept in the outline's order,
// plus the text rectangle as (left, top, right, bottom).
py::object outline_value(const geometry::Outline& outline) {
    py::list paths;
    for (const geometry::Path& path : outline.paths) {
        py::list segments;
        for (const geometry::Segment& s : path.segments) segments.append(segment_tuple(s));
        py::dict p;
        p["fill"_n] = str_from(fill_name(path.fill));
        p["stroke"_n] = py::bool_(path.stroke);
        p["segments"_n] = segments;
        paths.append(p);
    }
    py::dict out;
    out["paths"_n] = paths;
    out["text_rect"_n] = tuple({real(outline.text_left), real(outline.text_top), real(outline.text_right),
                                real(outline.text_bottom)});
    return out;
}

// {"adj1": 50000, "adj2": "val 25000"}: a number stands for "val <number>".
std::vector<geometry::Guide> adjust_guides(py::handle adjust) {
    std::vector<geometry::Guide> guides;
    // None gives an empty list, so no guide reaches evaluate.
    if (is_none(adjust)) return guides;
    py::object items = call_method(adjust, "items"_n);
    py::object iterator = get_iter(items);
    py::object pair;
    while (iter_next(iterator, pair)) {
        auto [name, value] = unpack<2>(pair);
        // A str value is used as the formula unchanged; any other value must be a number and gets
        // the "val " prefix, so 50000 and "val 50000" mean the same.
        std::string formula = PyUnicode_Check(value.ptr())
                                  ? utf8_string(value, "an adjust value")
                                  : "val " + std::to_string(number_value(value, "an adjust value"));
        // parse_guide is reached from inside outline's try block, so a GeometryError from a bad
        // name or formula comes out as ValueError there.
        guides.push_back(geometry::parse_guide(utf8_string(name, "an adjust value's name"), formula));
    }
    return guides;
}

// def _outline(prst, width, height, adjust=None) -> dict
py::object outline(const Call& c) {
    py::handle prst = c["prst"_n];
    // The decoded name is used for the lookup; the original prst object is kept for error
    // messages.
    const std::string name = utf8_string(prst, "prst");
    const double width = number_value(c["width"_n], "width");
    const double height = number_value(c["height"_n], "height");
    // An unknown preset gives nullptr, which is turned into a ValueError before evaluate could
    // dereference it.
    const geometry::Definition* definition = geometry::preset(name);
    if (definition == nullptr) raise(PyExc_ValueError, fstring({"unknown preset geometry: "_n, field(prst)}));
    try {
        // The adjust guides are built inside the try, so parse errors and evaluation errors share
        // the same ValueError wording.
        return outline_value(geometry::evaluate(*definition, width, height, adjust_guides(c["adjust"_n])));
    } catch (const geometry::GeometryError& e) {
        raise(PyExc_ValueError, fstring({"preset geometry "_n, field(prst), ": "_n, str_from(e.what())}));
    }
}

const FunctionSpec outline_spec{
    .name = "_outline",
    .params = {arg("prst"), arg("width"), arg("height"), arg("adjust", none, "dict[str, float | str] | None")},
    .returns = "dict",
    .doc = "The outline of DrawingML's preset geometry `prst` for a shape of `width` x `height`\n"
           "(any unit; the outline comes in the same one), with the shape's own adjust values:\n"
           "{'paths': [{'fill': 'norm', 'stroke': True, 'segments': [('M', x, y), ('L', x, y),\n"
           "('C', x1, y1, x2, y2, x, y), ('Z',)]}], 'text_rect': (left, top, right, bottom)}.",
    .body = outline,
};

// The pixel size of a slide: `width` pixels wide (the height in the slide's
// proportion), else the slide at `dpi`.
std::pair<int, int> pixel_size(py::handle prs, py::handle width, py::handle dpi) {
    // A missing or falsy slide size falls back to 9144000 x 6858000 EMU, which is 10 x 7.5 inches
    // at 914400 EMU an inch.
    py::object sw_obj = attr(prs, "slide_width"_n), sh_obj = attr(prs, "slide_height"_n);
    const double sw = truthy(sw_obj) ? number_value(sw_obj, "slide_width") : 9144000;
    const double sh = truthy(sh_obj) ? number_value(sh_obj, "slide_height") : 6858000;
    // Checked before any division by sw below, and before the dpi arithmetic.
    if (sw <= 0 || sh <= 0) raise(PyExc_ValueError, fstring({"the deck's slide size is not positive: "_n, field(sw_obj), " x "_n, field(sh_obj)}));
    double w;
    if (!is_none(width)) {
        // bool is an int subclass in Python, so it is rejected explicitly; floats are refused as
        // well.
        if (!PyLong_Check(width.ptr()) || PyBool_Check(width.ptr()))
            raise(PyExc_TypeError, fstring({"width must be an int, not "_n, field(attr(type_of(width), "__name__"_n))}));
        w = number_value(width, "width");
        if (w <= 0 || w > 20000) raise(PyExc_ValueError, fstring({"width must be 1 to 20000 pixels, not "_n, field(width)}));
    } else {
        const double d = number_value(dpi, "dpi");
        // Written as !(d > 0) so that NaN is refused too, because every comparison with NaN is
        // false.
        if (!(d > 0) || d > 2400) raise(PyExc_ValueError, fstring({"dpi must be above 0 and at most 2400, not "_n, field(dpi)}));
        // At the default 96 dpi, a 9144000 EMU slide gives 9144000 * 96 / 914400 = 960 pixels; the
        // result is never below 1.
        w = std::max(1.0, std::round(sw * d / 914400.0));
    }
    // The height keeps the slide's proportion: 960 * 6858000 / 9144000 = 720 pixels.
    const double h = std::max(1.0, std::round(w * sh / sw));
    if (h > 20000) raise(PyExc_ValueError, str_from("the slide would be over 20000 pixels high"));
    return {static_cast<int>(w), static_cast<int>(h)};
}

py::object warning_list(const std::vector<std::string>& warnings) {
    py::list out;
    for (const std::string& w : warnings) out.append(str_from(w));
    return out;
}

// def render_slide(prs, slide, *, width=None, dpi=96) -> PIL.Image.Image
py::object render_slide(const Call& c) {
    // Validates the size before any drawing so that bad arguments fail early.
    py::handle prs = c["prs"_n], slide = c["slide"_n];
    auto [w, h] = pixel_size(prs, c["width"_n], c["dpi"_n]);
    std::vector<std::string> warnings;
    raster::Painter painter(w, h, 0xFFFFFFFF);
    // A cache for this call alone, with keep_layers off because only one slide is drawn.
    raster::DeckCache deck;
    deck.keep_layers = false;
    raster::draw_slide(c, prs, slide, painter, warnings, deck);
    py::object image = painter.to_pil(c.global("Image"_n));
    // Stores the warnings on the PIL image's info dict, as the docstring promises.
    set_item(attr(image, "info"_n), "warnings"_n, warning_list(warnings));
    return image;
}

const FunctionSpec render_slide_spec{
    .name = "render_slide",
    .params = {arg("prs"), arg("slide"), kwonly("width", none, "int | None"), kwonly("dpi", int_value(96), "float")},
    .returns = "Image.Image",
    .doc = "The slide drawn as an RGB image: `width` pixels wide (the height in the slide's\n"
           "proportion), else at `dpi` dots per inch.  What could not be drawn is listed, one\n"
           "short phrase each, in the image's info['warnings'].",
    .body = render_slide,
};

// Slides drawn one after another into files of one directory, sharing one page
// and what the deck's slides share.
class DeckWriter {
public:
    // The format passes through c.str() first, and its text then picks the extension; any other
    // value leaves ext_ null and raises.
    explicit DeckWriter(const Call& c) : c_(c), prs_(c["prs"_n]) {
        py::object fmt = c.str()(c["format"_n]);
        format_ = utf8_string(fmt, "format");
        ext_ = format_ == "png" ? "png" : format_ == "jpeg" ? "jpg" : format_ == "webp" ? "webp" : nullptr;
        if (ext_ == nullptr) raise(PyExc_ValueError, fstring({"format must be png, jpeg or webp, not "_n, field(c["format"_n])}));
        // Creates the directory, parents included; an existing one is not an error.
        outdir_ = call(attr(import_module("pathlib"_n), "Path"_n), {c["outdir"_n]});
        call_method(outdir_, "mkdir"_n, {{"parents"_n, py::bool_(true)}, {"exist_ok"_n, py::bool_(true)}});
        os_ = import_module("os"_n);
    }

    // Draws slide `number` (from 1) and writes its file; its record.
    py::object write(py::handle slide, long number) {
        // Each call recomputes the size from the same prs, width and dpi, so normally the painter
        // is built on the first slide only.
        py::object n = integer(number);
        auto [w, h] = pixel_size(prs_, c_["width"_n], c_["dpi"_n]);
        std::vector<std::string> warnings;
        // One page, its pixels and the library's surface, for all the deck's slides.
        if (!painter_ || painter_->width() != w || painter_->height() != h)
            painter_.emplace(w, h, 0xFFFFFFFF);
        else
            painter_->reset(0xFFFFFFFF);
        try {
            raster::draw_slide(c_, prs_, slide, *painter_, warnings, deck_);
        } catch (py::error_already_set& e) {
            // A slide that cannot be drawn at all still gets its page: blank, with the reason.
            if (!matches(e, PyExc_Exception)) throw;
            // The warning names the exception type, e.g. "slide not drawn (KeyError)".
            warnings.push_back("slide not drawn (" + utf8_string(attr(e.type(), "__name__"_n)) + ")");
            // Wipes whatever the failed slide had already drawn.
            painter_->reset(0xFFFFFFFF);
        }
        // The file name comes from the slide's position in the deck, e.g. slide3.png or
        // slide3.jpg.
        py::object name = fstring({"slide"_n, field(n), "."_n, str_from(ext_)});
        py::object path = truediv(outdir_, name);
        // Written next to its place and renamed over it: a run that stops leaves whole files only.
        py::object partial = truediv(outdir_, fstring({"."_n, field(name), "."_n, field(call(attr(os_, "getpid"_n))), ".tmp"_n}));
        try {
            if (format_ == "png") {
                // PNG bytes come from the painter itself; JPEG and WebP go through PIL.
                call_method(partial, "write_bytes"_n, {painter_->to_png()});
            } else {
                py::object image = painter_->to_pil(c_.global("Image"_n));
                call_method(image, "save"_n, {partial, {"format"_n, str_from(format_ == "jpeg" ? "JPEG" : "WEBP")}});
            }
            // os.replace swaps the finished file in under its final name in one step.
            call(attr(os_, "replace"_n), {partial, path});
        } catch (py::error_already_set&) {
            // Errors from the cleanup are swallowed so that the rethrow below reports the write's
            // own failure.
            try {  // the write's own error is the one reported
                call_method(partial, "unlink"_n, {{"missing_ok"_n, py::bool_(true)}});
            } catch (py::error_already_set&) {
            }
            throw;
        }
        // One record per written file, with the same fields that render_deck's docstring lists.
        py::dict record;
        record["slide"_n] = n;
        record["path"_n] = str_of(path);
        record["width"_n] = integer(w);
        record["height"_n] = integer(h);
        record["warnings"_n] = warning_list(warnings);
        return record;
    }

private:
    // Held by reference, so a DeckWriter must not outlive the call that built it.
    const Call& c_;
    py::handle prs_;
    std::string format_;
    // Points at one of the string literals chosen in the constructor.
    const char* ext_ = nullptr;
    py::object outdir_, os_;
    // Empty until the first write, which creates it at that slide's size.
    std::optional<raster::Painter> painter_;
    // Shared by every slide this writer draws, so pictures, layout layers and placeholder matches
    // decoded once are reused.
    raster::DeckCache deck_;
};

// def render_deck(prs, outdir, *, width=None, dpi=96, slides=None, format="png") -> list[dict]
py::object render_deck(const Call& c) {
    // Built first, so a bad format or an outdir that cannot be created fails before any slide is
    // drawn.
    DeckWriter writer(c);
    py::object wanted = borrow(c["slides"_n]);
    // Turned into a set for membership tests; duplicates collapse, and numbers beyond the deck
    // match nothing.
    py::object wanted_set = is_none(wanted) ? py::none() : set_of(wanted);
    py::list records;
    long number = 0;
    // Every slide is counted, skipped ones included, so file numbers stay the deck positions.
    for (py::object& slide : each(attr(c["prs"_n], "slides"_n))) {
        ++number;
        if (!is_none(wanted_set) && !contains(wanted_set, integer(number))) continue;
        records.append(writer.write(slide, number));
    }
    return records;
}

// def _render_claimed(prs, outdir, claim, *, width=None, dpi=96, format="png") -> list[dict]
py::object render_claimed(const Call& c) {
    // Slides taken one at a time from `claim` (shared by processes that draw one deck
    // together, so that none waits while another still has many), with the deck's
    // caches kept across them.
    DeckWriter writer(c);
    // The slides are copied into a list once, so each claimed number indexes it directly.
    py::object slides = c.list()(attr(c["prs"_n], "slides"_n));
    const long count = static_cast<long>(PyList_GET_SIZE(slides.ptr()));
    py::list records;
    // Loops until claim() returns None; a number claimed twice is drawn twice and overwrites its
    // file.
    for (;;) {
        py::object next = call(c["claim"_n]);
        if (is_none(next)) break;
        // Refuses bool and non-int results, as pixel_size does for width.
        if (!PyLong_Check(next.ptr()) || PyBool_Check(next.ptr()))
            raise(PyExc_TypeError, fstring({"claim() must give slide numbers (int) or None, not "_n,
                                            field(attr(type_of(next), "__name__"_n))}));
        const long number = static_cast<long>(number_value(next, "a claimed slide number"));
        // Checked before indexing, because PyList_GET_ITEM does no bounds check.
        if (number < 1 || number > count) raise(PyExc_ValueError, fstring({"no slide "_n, field(next), " in the deck"_n}));
        // The borrowed item stays alive because the slides list holds it.
        records.append(writer.write(PyList_GET_ITEM(slides.ptr(), number - 1), number));
    }
    return records;
}

const FunctionSpec render_claimed_spec{
    .name = "_render_claimed",
    .params = {arg("prs"), arg("outdir"), arg("claim"), kwonly("width", none, "int | None"),
               kwonly("dpi", int_value(96), "float"), kwonly("format", str_value("png"), "str")},
    .returns = "list[dict]",
    .doc = "render_deck for the slides `claim()` names one call at a time (numbered from 1; None\n"
           "ends), in that order.",
    .body = render_claimed,
};

const FunctionSpec render_deck_spec{
    .name = "render_deck",
    .params = {arg("prs"), arg("outdir"), kwonly("width", none, "int | None"), kwonly("dpi", int_value(96), "float"),
               kwonly("slides", none, "Iterable[int] | None"), kwonly("format", str_value("png"), "str")},
    .returns = "list[dict]",
    .doc = "Render the deck's slides (all, or the numbers in `slides`, counted from 1) into\n"
           "`outdir` as slide<N>.png (.jpg, .webp), one record per slide: slide, path, width,\n"
           "height and warnings.  A slide that cannot be drawn is written blank with a warning.",
    .body = render_deck,
};

// The imported names become module globals; c.global("Image") in this file reads one of them.
void fill(ModuleBuilder& m) {
    m.import_from("collections.abc", "Iterable");
    m.import_from("PIL", "Image");
    m.import_from("tessaly.render", "RenderContext");
    m.import_from("tessaly.color", "resolve_color");
    m.import_from("tessaly.fonts", "find_font");
    m.import_from("tessaly.chart", "paint_chart");
    m.import_from("tessaly.shapes", "shape_box_px");
    m.def(outline_spec);
    m.def(render_slide_spec);
    m.def(render_deck_spec);
    m.def(render_claimed_spec);
}

}  // namespace

// Registers the module with its docstring and fill as its builder.
TESSALY_MODULE(raster, "Slides drawn as images: backgrounds, shapes, pictures, text and tables of a deck's\nslides through a 2-D library; shape outlines from DrawingML's geometry.", fill)
