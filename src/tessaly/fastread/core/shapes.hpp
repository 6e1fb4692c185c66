// A slide-like part (slide, layout, master, notes slide) read into one record
// per shape element, with just the facts the rules use.
#pragma once

#include "xml.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fastread {

enum class ShapeTag { Sp, GrpSp, GraphicFrame, CxnSp, Pic, ContentPart };

struct TextFrame {
    std::string text;     // paragraphs joined by "\n", a:br as "\v" (UTF-8)
    bool broken = false;  // an a:r without a:t: python-pptx raises reading it
    // Per a:p: where its text starts in `text`, and its a:pPr/@lvl (paragraph.level).
    struct Paragraph {
        std::size_t start = 0;
        std::optional<std::string> lvl;
    };
    std::vector<Paragraph> paragraphs;
};

// Each group of facts names the rule in rules.cpp that reads it.
struct ShapeRecord {
    ShapeTag tag = ShapeTag::Sp;
    std::vector<int> children;  // shape elements of a group, in order (walk_text)
    // ./*[1]/p:nvPr/p:ph, the first one (ph_type, ph_idx)
    bool ph = false;
    std::optional<std::string> ph_type, ph_idx;
    // p:nvSpPr/p:cNvSpPr/@txBox (txbox, for shape_type)
    bool nvsppr = false, cnvsppr = false;
    std::optional<std::string> txbox;
    // p:spPr and its a:custGeom / a:prstGeom (shape_type), a:xfrm/a:off/@y (own_top);
    // for the box: a:off/@x and a:ext/@cx, @cy.  A group's p:grpSpPr and a graphic
    // frame's p:xfrm count as its p:spPr and a:xfrm.
    bool sppr = false, cust_geom = false, prst_geom = false, xfrm = false, off = false, ext = false;
    std::optional<std::string> x, y, cx, cy;
    // a:graphic/a:graphicData/c:chart/@r:id (the chart part)
    bool chart = false;
    std::optional<std::string> chart_rid;
    // p:txBody (frame_text)
    TextFrame frame;
    // the first a:rPr anywhere beneath the shape, and its @sz (first_run_size)
    bool rpr = false;
    std::optional<std::string> rpr_sz;
    // a:graphic/a:graphicData/@uri (shape_type) and its a:tbl rows of cells (table_records)
    bool graphic = false, graphic_data = false, table = false;
    std::optional<std::string> uri;
    std::vector<std::vector<TextFrame>> rows;
    // any ./p:nvPicPr/p:nvPr/a:videoFile of a p:pic: a movie, not a picture (is_picture)
    bool video = false;
    // a p:pic's first child as p:nvPicPr; any shape's ./*[1]/p:cNvPr (the first) and
    // that one's @id and @name (shape_id and name: picture_records, the md slide model)
    bool nvpicpr_first = false, cnvpr = false;
    bool nv_first = false;  // ./*[1] is the shape's own p:nv*Pr (shape.name reads through it)
    std::optional<std::string> cnvpr_id, cnvpr_name;
    // a p:pic's first p:blipFill, its first a:blip and @r:embed (blip_rid, picture_records)
    bool blip_fill = false, blip = false;
    std::optional<std::string> embed;
};

struct ShapeTree {
    Ns root_ns = Ns::None;
    std::string root;     // the root element's local name
    std::optional<std::string> show;  // the root's @show (a hidden slide)
    bool sp_tree = false;  // p:cSld/p:spTree found
    std::vector<int> top;  // the spTree's shape elements, in order
    std::vector<ShapeRecord> shapes;
};

ShapeTree read_shape_tree(std::string_view xml);

}  // namespace fastread
