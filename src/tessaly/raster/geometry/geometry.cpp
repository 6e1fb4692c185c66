/*
 * Turns DrawingML geometry definitions into outlines: preset texts in a compact line format are
 * parsed once into Definitions, and evaluate() then computes one shape size's guides and builds
 * its paths. Guides holds every named value; each formula is evaluated the moment it is defined,
 * so a guide sees only names defined before it. PathBuilder walks one path's commands against
 * those values, scaling from the path's own space, turning quadratics and arcs into cubics and
 * tracking the current and start points. preset() relies on preset_texts being sorted by name, and
 * on definitions sharing its order.
 */
#include "geometry.hpp"

#include "presets.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace geometry {

namespace {

constexpr double pi = std::numbers::pi;
// Angles in DrawingML are in 60,000ths of a degree.
constexpr double to_radians = pi / (180.0 * 60000.0);

// Splits on single spaces only, so runs of spaces give no empty words; "  a  b" gives {"a", "b"}.
// A missing space makes find return npos, which min turns into the line's end.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// Any other word, "norm" included, falls through to Norm.
Fill fill_named(std::string_view name) {
    if (name == "none") return Fill::None;
    if (name == "lighten") return Fill::Lighten;
    if (name == "lightenLess") return Fill::LightenLess;
    if (name == "darken") return Fill::Darken;
    if (name == "darkenLess") return Fill::DarkenLess;
    return Fill::Norm;
}

// from_chars must consume the whole word, so "12x" throws instead of giving 12.
double number_of(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw GeometryError("not a number: " + std::string(text));
    return value;
}

// The compact text tools/preset_geometry.py writes (its docstring has the format).
Definition parse_preset(std::string_view text) {
    // A line is "av|gd name op args...", "rect l t r b", "path w h fill stroke", or a one-letter
    // command. A command belongs to the latest path line, so one before any path throws. Blank
    // lines are skipped.
    Definition d;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const auto w = words(text.substr(at, end - at));
        at = end + 1;
        if (w.empty()) continue;
        if ((w[0] == "av" || w[0] == "gd") && w.size() >= 3) {
            // At least a name and an operator are needed; the arguments may be empty.
            Guide g{std::string(w[1]), std::string(w[2]), {w.begin() + 3, w.end()}};
            (w[0] == "av" ? d.adjust : d.guides).push_back(std::move(g));
        } else if (w[0] == "rect" && w.size() == 5) {
            d.text_rect = std::array<std::string, 4>{std::string(w[1]), std::string(w[2]), std::string(w[3]), std::string(w[4])};
        } else if (w[0] == "path" && w.size() == 5) {
            d.paths.push_back({number_of(w[1]), number_of(w[2]), fill_named(w[3]), w[4] == "1", {}});
        } else if (w[0].size() == 1 && !d.paths.empty()) {
            d.paths.back().commands.push_back({w[0][0], {w.begin() + 1, w.end()}});
        } else {
            throw GeometryError("bad preset line: " + std::string(w[0]));
        }
    }
    return d;
}

struct Presets {
    std::vector<Definition> definitions;
    // Parsed in preset_texts order, so definitions[i] belongs to preset_texts[i]. A malformed text
    // throws out of this constructor.
    Presets() {
        for (const PresetText& p : preset_texts) definitions.push_back(parse_preset(p.text));
    }
};

const Presets& presets() {
    // If construction throws, the static is left uninitialised and the next call tries again.
    static const Presets all;  // parsed once, on first use (thread-safe)
    return all;
}

// The guide values of one evaluation: the built-in guides, then the
// adjust values, then the definition's guides in order.
class Guides {
public:
    // Angles are in 60,000ths of a degree, so cd4 is 90°. For w=200, h=100: ss=100, wd4=50,
    // ssd8=12.5.
    Guides(double w, double h) {
        const double ss = std::min(w, h), ls = std::max(w, h);
        values_ = {{"w", w},           {"h", h},           {"l", 0},          {"t", 0},
                   {"r", w},           {"b", h},           {"hc", w / 2},     {"vc", h / 2},
                   {"ss", ss},         {"ls", ls},         {"cd2", 10800000}, {"cd4", 5400000},
                   {"cd8", 2700000},   {"3cd4", 16200000}, {"3cd8", 8100000}, {"5cd8", 13500000},
                   {"7cd8", 18900000}};
        for (int n : {2, 3, 4, 5, 6, 8, 10, 12, 16, 32}) {
            values_["wd" + std::to_string(n)] = w / n;
            values_["hd" + std::to_string(n)] = h / n;
            values_["ssd" + std::to_string(n)] = ss / n;
        }
    }

    // A defined name wins. Otherwise the word must parse whole as a number ("100000"); anything
    // else throws.
    double operator[](std::string_view arg) const {
        auto found = values_.find(std::string(arg));
        if (found != values_.end()) return found->second;
        double value = 0;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
        if (ec != std::errc() || end != arg.data() + arg.size())
            throw GeometryError("unknown guide: " + std::string(arg));
        return value;
    }

    // Redefining a name overwrites it; some presets reuse names such as dxI.
    void define(const Guide& g) { values_[g.name] = evaluate(g); }
    bool has(const std::string& name) const { return values_.count(name) != 0; }

private:
    double evaluate(const Guide& g) const {
        const auto& a = g.args;
        auto arg = [&](std::size_t i) {
            if (i >= a.size()) throw GeometryError("guide " + g.name + ": too few arguments for " + g.op);
            return (*this)[a[i]];
        };
        // Dividing by zero yields 0 rather than infinity.
        auto ratio = [](double n, double d) { return d == 0 ? 0.0 : n / d; };
        const std::string& op = g.op;
        if (op == "val") return arg(0);
        if (op == "*/") return ratio(arg(0) * arg(1), arg(2));
        if (op == "+-") return arg(0) + arg(1) - arg(2);
        if (op == "+/") return ratio(arg(0) + arg(1), arg(2));
        // The test is strictly positive, so 0 selects the third argument.
        if (op == "?:") return arg(0) > 0 ? arg(1) : arg(2);
        if (op == "abs") return std::fabs(arg(0));
        // atan2(y = second, x = first), returned in 60,000ths of a degree.
        if (op == "at2") return std::atan2(arg(1), arg(0)) / to_radians;
        if (op == "cat2") return arg(0) * std::cos(std::atan2(arg(2), arg(1)));
        if (op == "sat2") return arg(0) * std::sin(std::atan2(arg(2), arg(1)));
        if (op == "cos") return arg(0) * std::cos(arg(1) * to_radians);
        if (op == "sin") return arg(0) * std::sin(arg(1) * to_radians);
        if (op == "tan") return arg(0) * std::tan(arg(1) * to_radians);
        if (op == "max") return std::max(arg(0), arg(1));
        if (op == "min") return std::min(arg(0), arg(1));
        if (op == "mod") return std::sqrt(arg(0) * arg(0) + arg(1) * arg(1) + arg(2) * arg(2));
        // std::clamp needs lo <= hi, so the upper bound is raised to lo when the range is
        // inverted; the result is then lo.
        if (op == "pin") return std::clamp(arg(1), arg(0), std::max(arg(0), arg(2)));
        // Negative input is clamped to 0, so the result is never NaN.
        if (op == "sqrt") return std::sqrt(std::max(arg(0), 0.0));
        throw GeometryError("guide " + g.name + ": unknown operator " + op);
    }

    std::unordered_map<std::string, double> values_;
};

// NaN or infinity from a guide becomes 0, so no point is ever non-finite.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Builds one path's segments in the shape's space.
class PathBuilder {
public:
    // A path with its own size maps to the shape: width 21600 with w=216 gives sx_=0.01. A size of
    // 0 means the path already uses the shape's space.
    PathBuilder(const Guides& guides, const PathDefinition& def, double w, double h)
        : guides_(guides),
          sx_(def.width > 0 ? w / def.width : 1.0),
          sy_(def.height > 0 ? h / def.height : 1.0) {}

    // path_ is moved out, so each builder builds one path.
    Path build(const PathDefinition& def) {
        path_.fill = def.fill;
        path_.stroke = def.stroke;
        for (const Command& c : def.commands) add(c);
        return std::move(path_);
    }

private:
    Point point(const Command& c, std::size_t i) const {
        return {finite(guides_[c.args[i]] * sx_), finite(guides_[c.args[i + 1]] * sy_)};
    }

    // Z is never checked, so extra arguments after it are accepted.
    void need(const Command& c, std::size_t n) const {
        if (c.args.size() != n)
            throw GeometryError(std::string("path command ") + c.kind + " takes " + std::to_string(n) + " arguments");
    }

    // A drawing command after a close starts where the closed figure did.
    void reopen() {
        if (!open_) {
            path_.segments.push_back({Segment::Move, {start_}});
            open_ = true;
        }
    }

    void add(const Command& c) {
        switch (c.kind) {
        case 'M':
            need(c, 2);
            // The move also becomes the point that Z and reopen() return to.
            current_ = start_ = point(c, 0);
            path_.segments.push_back({Segment::Move, {current_}});
            open_ = true;
            break;
        case 'L':
            need(c, 2);
            reopen();
            current_ = point(c, 0);
            path_.segments.push_back({Segment::Line, {current_}});
            break;
        case 'C':
            need(c, 6);
            reopen();
            current_ = point(c, 4);
            path_.segments.push_back({Segment::Cubic, {point(c, 0), point(c, 2), current_}});
            break;
        case 'Q': {
            need(c, 4);
            reopen();
            // The cubic with the same curve: controls two thirds of the way to the quadratic's.
            const Point q = point(c, 0), end = point(c, 2);
            // For p0=(0,0), q=(3,3), end=(6,0): c1=(2,2) and c2=(4,2).
            const Point c1{current_.x + 2.0 / 3.0 * (q.x - current_.x), current_.y + 2.0 / 3.0 * (q.y - current_.y)};
            const Point c2{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
            current_ = end;
            path_.segments.push_back({Segment::Cubic, {c1, c2, end}});
            break;
        }
        case 'A':
            need(c, 4);
            reopen();
            // Only the radii are scaled; the start and sweep angles are used as they are.
            arc(finite(guides_[c.args[0]] * sx_), finite(guides_[c.args[1]] * sy_), finite(guides_[c.args[2]]),
                finite(guides_[c.args[3]]));
            break;
        case 'Z':
            // A second Z in a row adds no Close but still returns the point to start_.
            if (open_) path_.segments.push_back({Segment::Close, {}});
            current_ = start_;
            open_ = false;
            break;
        default:
            throw GeometryError(std::string("unknown path command ") + c.kind);
        }
    }

    // arcTo: an arc of the ellipse with radii wr, hr that passes through the
    // current point at angle `start`, swept by `sweep` (clockwise on the page
    // for a positive sweep).  Its angles are those of rays from the centre;
    // the ellipse's own parameter at ray angle a is atan2(wr sin a, hr cos a).
    void arc(double wr, double hr, double start, double sweep) {
        if (wr == 0 || hr == 0) {
            return;  // a degenerate ellipse draws nothing and leaves the point where it is
        }
        auto parameter = [&](double angle) {
            const double a = angle * to_radians;
            return std::atan2(wr * std::sin(a), hr * std::cos(a));
        };
        // The ray angle becomes the ellipse parameter, so the arc starts exactly at the current
        // point.
        const double t1 = parameter(start);
        const double sweep_radians = sweep * to_radians;
        double delta;
        // A sweep of one full turn or more, such as 21600000, draws exactly one turn.
        if (std::fabs(sweep_radians) >= 2 * pi) {
            delta = sweep_radians > 0 ? 2 * pi : -2 * pi;
        } else {
            delta = parameter(start + sweep) - t1;
            // The parameter moves the same way as the ray, less than a full turn.
            if (sweep_radians > 0 && delta < 0) delta += 2 * pi;
            if (sweep_radians < 0 && delta > 0) delta -= 2 * pi;
            // A zero sweep still yields one cubic, of zero length, at the current point.
            if (sweep_radians == 0) delta = 0;
        }
        // For current (100,50), wr=hr=50, start 0: t1=0 and the centre is (50,50).
        const Point centre{current_.x - wr * std::cos(t1), current_.y - hr * std::sin(t1)};
        // One cubic per quarter turn or part of one. The epsilon keeps exactly 90° at one piece
        // instead of two; a full turn gives four.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (pi / 2) - 1e-9)));
        const double step = delta / pieces;
        // A quarter turn or less per cubic: controls along the tangents at 4/3 tan(step/4).
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        double t = t1;
        for (int i = 0; i < pieces; ++i) {
            const double u = t + step;
            // The controls lie along the tangents, with directions (-sin, cos) at t and (sin,
            // -cos) at u, each scaled by its radius.
            const Point c1{centre.x + wr * (std::cos(t) - k * std::sin(t)), centre.y + hr * (std::sin(t) + k * std::cos(t))};
            const Point c2{centre.x + wr * (std::cos(u) + k * std::sin(u)), centre.y + hr * (std::sin(u) - k * std::cos(u))};
            const Point end{centre.x + wr * std::cos(u), centre.y + hr * std::sin(u)};
            path_.segments.push_back({Segment::Cubic, {c1, c2, end}});
            t = u;
        }
        // With no sweep the point stays where it was.
        if (delta != 0) current_ = path_.segments.back().points[2];
    }

    const Guides& guides_;
    double sx_, sy_;
    Path path_;
    Point current_, start_;
    bool open_ = false;
};

}  // namespace

const Definition* preset(std::string_view name) {
    const auto* begin = std::begin(preset_texts);
    const auto* end = std::end(preset_texts);
    // This binary search is correct only while preset_texts is sorted by std::string_view order. A
    // hit parses every preset on first use.
    const auto* found = std::lower_bound(begin, end, name, [](const PresetText& p, std::string_view n) { return p.name < n; });
    if (found == end || found->name != name) return nullptr;
    return &presets().definitions[static_cast<std::size_t>(found - begin)];
}

std::vector<std::string_view> preset_names() {
    std::vector<std::string_view> names;
    // Returned in table order, which is the sorted order preset() relies on.
    for (const PresetText& p : preset_texts) names.push_back(p.name);
    return names;
}

Guide parse_guide(std::string name, std::string_view formula) {
    const auto w = words(formula);
    // An empty or all-space formula throws. The arguments are not checked until the guide is
    // evaluated.
    if (w.empty()) throw GeometryError("guide " + name + " has no formula");
    return {std::move(name), std::string(w[0]), {w.begin() + 1, w.end()}};
}

Outline evaluate(const Definition& definition, double width, double height, const std::vector<Guide>& adjust) {
    Guides guides(width, height);
    for (const Guide& g : definition.adjust) {
        // A shape value replaces a definition value only by name; shape values with names the
        // definition lacks are ignored. Adjust values are defined before the guides because guides
        // refer to them.
        auto own = std::find_if(adjust.begin(), adjust.end(), [&](const Guide& a) { return a.name == g.name; });
        guides.define(own != adjust.end() ? *own : g);
    }
    for (const Guide& g : definition.guides) guides.define(g);

    Outline outline;
    // All paths share one set of guide values, but each scales to the shape on its own.
    for (const PathDefinition& p : definition.paths) outline.paths.push_back(PathBuilder(guides, p, width, height).build(p));
    if (definition.text_rect) {
        const auto& r = *definition.text_rect;
        outline.text_left = finite(guides[r[0]]);
        outline.text_top = finite(guides[r[1]]);
        outline.text_right = finite(guides[r[2]]);
        outline.text_bottom = finite(guides[r[3]]);
    } else {
        // With no rect, the text area is the whole shape, and left and top keep their default 0.
        outline.text_right = width;
        outline.text_bottom = height;
    }
    return outline;
}

}  // namespace geometry
