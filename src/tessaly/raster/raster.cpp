// tessaly.raster: slides drawn as images.  Shape outlines come from the
// geometry library (geometry/), which runs without the interpreter; this file
// turns its outlines into Python values.
#include "bridge.hpp"

#include "geometry/geometry.hpp"

#include <string>
#include <vector>

using namespace bridge;

namespace {

const char* fill_name(geometry::Fill fill) {
    switch (fill) {
    case geometry::Fill::None: return "none";
    case geometry::Fill::Norm: return "norm";
    case geometry::Fill::Lighten: return "lighten";
    case geometry::Fill::LightenLess: return "lightenLess";
    case geometry::Fill::Darken: return "darken";
    case geometry::Fill::DarkenLess: return "darkenLess";
    }
    return "norm";
}

py::object segment_tuple(const geometry::Segment& s) {
    const auto& p = s.points;
    switch (s.kind) {
    case geometry::Segment::Move: return tuple({"M"_n, real(p[0].x), real(p[0].y)});
    case geometry::Segment::Line: return tuple({"L"_n, real(p[0].x), real(p[0].y)});
    case geometry::Segment::Cubic:
        return tuple({"C"_n, real(p[0].x), real(p[0].y), real(p[1].x), real(p[1].y), real(p[2].x), real(p[2].y)});
    case geometry::Segment::Close: break;
    }
    return tuple({"Z"_n});
}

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
    if (is_none(adjust)) return guides;
    py::object items = call_method(adjust, "items"_n);
    py::object iterator = get_iter(items);
    py::object pair;
    while (iter_next(iterator, pair)) {
        auto [name, value] = unpack<2>(pair);
        std::string formula = PyUnicode_Check(value.ptr())
                                  ? utf8_string(value, "an adjust value")
                                  : "val " + std::to_string(number_value(value, "an adjust value"));
        guides.push_back(geometry::parse_guide(utf8_string(name, "an adjust value's name"), formula));
    }
    return guides;
}

// def _outline(prst, width, height, adjust=None) -> dict
py::object outline(const Call& c) {
    py::handle prst = c["prst"_n];
    const std::string name = utf8_string(prst, "prst");
    const double width = number_value(c["width"_n], "width");
    const double height = number_value(c["height"_n], "height");
    const geometry::Definition* definition = geometry::preset(name);
    if (definition == nullptr) raise(PyExc_ValueError, fstring({"unknown preset geometry: "_n, field(prst)}));
    try {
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

void fill(ModuleBuilder& m) { m.def(outline_spec); }

}  // namespace

TESSALY_MODULE(raster, "Slides drawn as images: shape outlines from DrawingML's preset geometry.", fill)
