// DrawingML geometry: a preset's or a custom geometry's guides evaluated for
// one shape size, and its paths as moves, lines and cubic Béziers in the
// shape's own space (arcs and quadratic curves become cubics), ready for any
// 2-D library to fill and stroke.  Knows nothing of Python or of XML: the
// caller hands custom geometry over as a Definition.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace geometry {

// A definition that cannot be evaluated: an unknown guide or operator, a
// command with the wrong number of arguments.
struct GeometryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- the definition, as the XML writes it -------------------------------------

// `name` = `op args...` (a:gd's fmla), arguments being guide names or numbers.
struct Guide {
    std::string name, op;
    std::vector<std::string> args;
};

// M x y | L x y | A wR hR stAng swAng | Q x1 y1 x2 y2 | C x1 y1 x2 y2 x3 y3 | Z
struct Command {
    char kind = 'Z';
    std::vector<std::string> args;
};

// How a path is filled: `Lighten` and the others shade the shape's fill.
enum class Fill { None, Norm, Lighten, LightenLess, Darken, DarkenLess };

struct PathDefinition {
    double width = 0, height = 0;  // the path's own coordinate space; 0: the shape's
    Fill fill = Fill::Norm;
    bool stroke = true;
    std::vector<Command> commands;
};

struct Definition {
    std::vector<Guide> adjust;  // a:avLst
    std::vector<Guide> guides;  // a:gdLst
    std::optional<std::array<std::string, 4>> text_rect;  // a:rect l t r b
    std::vector<PathDefinition> paths;
};

// The preset named `name` (a:prstGeom's prst), or null for a name the
// standard does not define.
const Definition* preset(std::string_view name);
// Every preset's name, sorted.
std::vector<std::string_view> preset_names();

// --- the outline, evaluated -----------------------------------------------------

struct Point {
    double x = 0, y = 0;
};

struct Segment {
    enum Kind { Move, Line, Cubic, Close } kind = Move;
    std::array<Point, 3> points{};  // Move/Line: points[0]; Cubic: both controls, then the end
};

struct Path {
    Fill fill = Fill::Norm;
    bool stroke = true;
    std::vector<Segment> segments;
};

struct Outline {
    std::vector<Path> paths;
    double text_left = 0, text_top = 0, text_right = 0, text_bottom = 0;
};

// The definition evaluated for a shape `width` x `height` (any unit; the
// outline comes in the same one), the shape's own adjust values (its avLst)
// replacing the definition's by name.
Outline evaluate(const Definition& definition, double width, double height, const std::vector<Guide>& adjust = {});

// Parses one guide formula ("*/ w adj1 100000") into `guide.op` / `guide.args`.
Guide parse_guide(std::string name, std::string_view formula);

}  // namespace geometry
