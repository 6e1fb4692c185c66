// python-pptx's shape facts for the md command's slide model (slides.hpp), on
// the shape records of shapes.cpp; wherever python-pptx would raise, or the
// reader is not sure to see what it sees, the deck falls back.
#include "slides.hpp"

#include "fallback.hpp"
#include "rules.hpp"
#include "text.hpp"

namespace fastread {

namespace {

using namespace shared_rules;

enum class Coord { X, Y, CX, CY };

// The directly applied value: BaseShapeElement's x, y, cx, cy through its
// xfrm (p:spPr/a:xfrm, p:grpSpPr/a:xfrm, a graphic frame's p:xfrm), None
// without one; ST_Coordinate and ST_PositiveCoordinate as plain integers.
std::optional<long long> own(const ShapeRecord& s, Coord which) {
    if (!s.sppr) fall_back("shape without its p:spPr, p:grpSpPr or p:xfrm");
    if (!s.xfrm) return std::nullopt;
    const bool offset = which == Coord::X || which == Coord::Y;
    if (offset ? !s.off : !s.ext) return std::nullopt;
    const std::optional<std::string>& value =
        which == Coord::X ? s.x : which == Coord::Y ? s.y : which == Coord::CX ? s.cx : s.cy;
    if (!value) fall_back("a:off or a:ext without its coordinate");
    if (offset && value->find_first_of("imp") != std::string::npos) fall_back("coordinate in universal measure");
    return strict_int(*value, "coordinate not a plain integer");
}

const ShapeRecord& record(const ShapeTree& tree, int i) { return tree.shapes[static_cast<std::size_t>(i)]; }

// LayoutPlaceholder's value: its own, else the first master placeholder of the mapped type's.
std::optional<long long> layout_value(const Deck& deck, const Part& layout, const ShapeRecord& l, Coord which) {
    if (std::optional<long long> v = own(l, which)) return v;
    const std::string type = master_type(placeholder_type(l));
    const ShapeTree& master = related_tree(deck, layout, RT_SLIDE_MASTER, CT_MASTER);
    for (int i : master.top) {
        const ShapeRecord& m = record(master, i);
        if (!m.ph) continue;
        if (m.tag != ShapeTag::Sp) fall_back("master placeholder that is not a p:sp");
        if (placeholder_type(m) == type) return own(m, which);
    }
    return std::nullopt;
}

// _InheritsDimensions on a slide: the value directly applied, else the
// layout placeholder's of the same idx (which may have it from its master).
std::optional<long long> slide_value(const Deck& deck, const Part& slide, const ShapeRecord& s, Coord which) {
    if (std::optional<long long> v = own(s, which)) return v;
    const long long idx = placeholder_idx(s);
    const ShapeTree& layout = related_tree(deck, slide, RT_SLIDE_LAYOUT, CT_LAYOUT);
    const Part* layout_part = deck.package().related_by(slide, RT_SLIDE_LAYOUT);
    for (int i : layout.top) {
        const ShapeRecord& l = record(layout, i);
        if (!l.ph || placeholder_idx(l) != idx) continue;
        if (l.tag != ShapeTag::Sp) fall_back("layout placeholder that is not a p:sp");
        return layout_value(deck, *layout_part, l, which);
    }
    return std::nullopt;
}

struct Builder {
    const Deck& deck;
    const Part& slide;
    const ShapeTree& tree;

    ShapeFacts facts(const ShapeRecord& s, bool top_level, int depth) const {
        ShapeFacts out;
        if (s.tag == ShapeTag::ContentPart) {
            // python-pptx has no shape for ink: on a slide it cannot even list the
            // shapes; in a group it is a shape without position or text.
            if (top_level) fall_back("p:contentPart on a slide");
            return out;
        }
        if (s.ph) out.ph_type = placeholder_type(s);
        // Slide placeholders held in a p:sp or a p:pic inherit their box.
        const bool inherits = top_level && s.ph && (s.tag == ShapeTag::Sp || s.tag == ShapeTag::Pic);
        const auto value = [&](Coord which) { return inherits ? slide_value(deck, slide, s, which) : own(s, which); };
        out.top = value(Coord::Y), out.left = value(Coord::X);
        out.height = value(Coord::CY), out.width = value(Coord::CX);
        switch (s.tag) {
        case ShapeTag::GrpSp:
            out.kind = ShapeKind::Group;
            if (depth == max_group_depth) fall_back("groups nested too deeply");
            for (int i : s.children) out.children.push_back(facts(record(tree, i), false, depth + 1));
            break;
        case ShapeTag::GraphicFrame:
            if (!s.graphic || !s.graphic_data || !s.uri) fall_back("p:graphicFrame without a:graphic/a:graphicData/@uri");
            if (*s.uri == "http://schemas.openxmlformats.org/drawingml/2006/table") {
                if (!s.table) fall_back("table frame without a:tbl");
                out.kind = ShapeKind::Table;
                for (const auto& row : s.rows) {
                    std::vector<std::string>& cells = out.rows.emplace_back();
                    for (const TextFrame& cell : row) cells.push_back(frame_text(cell));
                }
            } else if (*s.uri == "http://schemas.openxmlformats.org/drawingml/2006/chart") {
                out.kind = ShapeKind::Chart;
                out.name = name(s);
                if (!s.cnvpr_id) fall_back("shape without its id");
                out.id = strict_int(*s.cnvpr_id, "shape id not a plain integer");
                if (!s.chart || !s.chart_rid) fall_back("chart frame without c:chart/@r:id");
                const Part& part = deck.package().related(slide, *s.chart_rid);
                if (part.content_type != CT_CHART) fall_back("chart frame naming a part that is not a chart");
                out.chart = deck.chart(part);
            }
            break;
        case ShapeTag::Pic:
            if (!s.video) {
                out.kind = ShapeKind::Picture;
                out.name = name(s);
                if (!s.cnvpr_id) fall_back("shape without its id");
                out.id = strict_int(*s.cnvpr_id, "shape id not a plain integer");
            }
            break;
        case ShapeTag::Sp: {
            out.kind = ShapeKind::Text;
            out.text = frame_text(s.frame);
            if (strip(out.text).empty()) break;
            const auto& paras = s.frame.paragraphs;
            for (std::size_t k = 0; k < paras.size(); ++k) {
                const std::size_t end = k + 1 < paras.size() ? paras[k + 1].start - 1 : out.text.size();
                const long long level = paras[k].lvl ? strict_int(*paras[k].lvl, "paragraph level not a plain integer") : 0;
                out.paragraphs.emplace_back(level, out.text.substr(paras[k].start, end - paras[k].start));
            }
            break;
        }
        case ShapeTag::CxnSp:
        case ShapeTag::ContentPart:
            break;
        }
        return out;
    }

    // shape.name: ./*[1]/p:cNvPr/@name, required; shape_id reads the same element
    static std::string name(const ShapeRecord& s) {
        if (!s.nv_first || !s.cnvpr || !s.cnvpr_name) fall_back("shape without its name");
        return *s.cnvpr_name;
    }
};

}  // namespace

std::vector<SlideFacts> slide_facts(const Deck& deck) {
    std::vector<SlideFacts> out;
    long long number = 0;
    for (const Part* slide : deck.slides()) {
        const ShapeTree& tree = slide_tree(deck, *slide);
        SlideFacts facts;
        facts.number = ++number;
        facts.title = slide_title(deck, *slide);
        facts.hidden = tree.show && (*tree.show == "0" || *tree.show == "false");
        const Builder builder{deck, *slide, tree};
        for (int i : tree.top) facts.shapes.push_back(builder.facts(record(tree, i), true, 0));
        facts.notes = notes(deck, *slide);
        out.push_back(std::move(facts));
    }
    return out;
}

}  // namespace fastread
