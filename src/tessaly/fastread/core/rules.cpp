// python-pptx's rules for text, titles, notes and tables, one function each,
// on the shape records of shapes.cpp (each fact there names the rule that
// reads it).  A rule falls back wherever python-pptx would raise, so the
// caller gets tessaly.extract's exception instead.
#include "rules.hpp"

#include "fallback.hpp"
#include "text.hpp"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace fastread {

namespace {

// p:ph/@type as PP_PLACEHOLDER reads it ("obj" when absent); a value it does
// not know makes python-pptx raise.
std::string ph_type(const ShapeRecord& s) {
    static const std::unordered_set<std::string> known = {
        "clipArt", "body", "ctrTitle", "chart", "dt", "ftr", "hdr", "media",
        "obj", "dgm", "pic", "sldImg", "sldNum", "subTitle", "tbl", "title",
    };
    if (!s.ph_type) return "obj";
    if (!known.count(*s.ph_type)) fall_back("unknown placeholder type");
    return *s.ph_type;
}

// p:ph/@idx as XsdUnsignedInt reads it (0 when absent).
long long ph_idx(const ShapeRecord& s) {
    return s.ph_idx ? strict_int(*s.ph_idx, "placeholder idx not a plain integer") : 0;
}

// p:cNvSpPr/@txBox as XsdBoolean reads it.
bool txbox(const ShapeRecord& s) {
    if (!s.nvsppr || !s.cnvsppr) fall_back("p:sp without p:nvSpPr/p:cNvSpPr");
    if (!s.txbox) return false;
    if (*s.txbox == "1" || *s.txbox == "true") return true;
    if (*s.txbox == "0" || *s.txbox == "false") return false;
    fall_back("txBox not a boolean");
}

}  // namespace

// The top-level shapes of a tree as SlideShapeFactory makes them: a p:sp
// placeholder has its p:ph/@type read on the way.
const std::vector<int>& slide_shapes(const ShapeTree& tree) {
    for (int i : tree.top) {
        const ShapeRecord& s = tree.shapes[static_cast<std::size_t>(i)];
        if (s.tag == ShapeTag::Sp && s.ph) ph_type(s);
    }
    return tree.top;
}

// shape.shape_type as far as the walks compare it: GROUP (p:grpSp), TABLE
// (a:graphicData/@uri of a table), PLACEHOLDER, or another type; the cases
// where python-pptx raises fall back.
Kind shape_type(const ShapeRecord& s) {
    switch (s.tag) {
    case ShapeTag::GrpSp:
        return Kind::Group;
    case ShapeTag::Sp:
        if (s.ph) return Kind::Placeholder;
        if (!s.sppr) fall_back("p:sp without p:spPr");
        if (s.cust_geom) return Kind::Other;                       // FREEFORM
        if (s.prst_geom) return txbox(s), Kind::Other;             // AUTO_SHAPE or TEXT_BOX
        if (txbox(s)) return Kind::Other;                          // TEXT_BOX
        fall_back("p:sp of unrecognized shape type");
    case ShapeTag::GraphicFrame:
        if (!s.graphic || !s.graphic_data || !s.uri) fall_back("p:graphicFrame without a:graphic/a:graphicData/@uri");
        if (*s.uri == "http://schemas.openxmlformats.org/drawingml/2006/table") return Kind::Table;
        return Kind::Other;  // CHART, EMBEDDED/LINKED_OLE_OBJECT (read without raising) or None
    case ShapeTag::CxnSp:
    case ShapeTag::Pic:
        return Kind::Other;  // LINE, PICTURE, MEDIA or PLACEHOLDER
    case ShapeTag::ContentPart:
        break;
    }
    fall_back("p:contentPart (python-pptx has no shape type for it)");
}

namespace {

// text_frame.text: a:p paragraphs joined by "\n", a:br as "\v", a:r and a:fld text.
const std::string& frame_text(const TextFrame& frame) {
    if (frame.broken) fall_back("a:r without a:t, or markup inside a:t");
    return frame.text;
}

// The directly applied top of a shape: p:spPr/a:xfrm/a:off/@y (ST_Coordinate), or none.
std::optional<long long> own_top(const ShapeRecord& s) {
    if (!s.sppr) fall_back("shape without p:spPr");
    if (!s.xfrm || !s.off) return std::nullopt;
    if (!s.y) fall_back("a:off without y");
    if (s.y->find_first_of("imp") != std::string::npos) fall_back("coordinate in universal measure");
    return strict_int(*s.y, "coordinate not a plain integer");
}

const ShapeRecord& record(const ShapeTree& tree, int i) { return tree.shapes[static_cast<std::size_t>(i)]; }

// The tree of a layout or master as python-pptx reaches it: a root whose
// class has p:cSld (OneAndOnlyOne), and its p:spTree.
const ShapeTree& checked(const ShapeTree& tree) {
    static const std::unordered_set<std::string> roots = {"sld", "sldLayout", "sldMaster", "notes", "notesMaster"};
    if (tree.root_ns != Ns::P || !roots.count(tree.root) || !tree.sp_tree)
        fall_back("slide-like part without p:cSld/p:spTree");
    return tree;
}

// The tree of the part `source` relates to by `reltype`, which must be of `ct`.
const ShapeTree& related_tree(const Deck& deck, const Part& source, const char* reltype, const char* ct) {
    const Part* part = deck.package().related_by(source, reltype);
    if (part == nullptr || part->content_type != ct) fall_back("slide without its layout or layout without its master");
    return checked(deck.tree(*part));
}

// MasterPlaceholders.get(type).top: the first master placeholder of that type.
std::optional<long long> master_top(const Deck& deck, const Part& layout, const std::string& type) {
    const ShapeTree& master = related_tree(deck, layout, RT_SLIDE_MASTER, CT_MASTER);
    for (int i : master.top) {
        const ShapeRecord& m = record(master, i);
        if (!m.ph) continue;
        if (m.tag != ShapeTag::Sp) fall_back("master placeholder that is not a p:sp");
        if (ph_type(m) == type) return own_top(m);
    }
    return std::nullopt;
}

// LayoutPlaceholder._base_placeholder's type map: the master type a layout type inherits from.
std::string master_type(const std::string& layout_type) {
    if (layout_type == "body" || layout_type == "chart" || layout_type == "clipArt" || layout_type == "dgm" ||
        layout_type == "media" || layout_type == "obj" || layout_type == "pic" || layout_type == "subTitle" ||
        layout_type == "tbl")
        return "body";
    if (layout_type == "ctrTitle" || layout_type == "title") return "title";
    if (layout_type == "dt" || layout_type == "ftr" || layout_type == "sldNum") return layout_type;
    fall_back("layout placeholder type python-pptx does not map");
}

// shape.top of a top-level p:sp on a slide: a placeholder without its own
// a:off inherits from the layout placeholder of the same idx, which inherits
// from the master placeholder of the mapped type.
std::optional<long long> slide_shape_top(const Deck& deck, const Part& slide, const ShapeRecord& s) {
    std::optional<long long> top = own_top(s);
    if (top || !s.ph) return top;
    const long long idx = ph_idx(s);
    const Part* layout_part = deck.package().related_by(slide, RT_SLIDE_LAYOUT);
    if (layout_part == nullptr || layout_part->content_type != CT_LAYOUT) fall_back("slide without its layout");
    const ShapeTree& layout = checked(deck.tree(*layout_part));
    for (int i : layout.top) {
        const ShapeRecord& l = record(layout, i);
        if (!l.ph || ph_idx(l) != idx) continue;
        if (l.tag != ShapeTag::Sp) fall_back("layout placeholder that is not a p:sp");
        if ((top = own_top(l))) return top;
        return master_top(deck, *layout_part, master_type(ph_type(l)));
    }
    return std::nullopt;
}

// slide.shapes.title: the first placeholder (./*[1]/p:nvPr/p:ph) whose idx is 0.
const ShapeRecord* title_placeholder(const ShapeTree& tree) {
    for (int i : tree.top) {
        const ShapeRecord& s = record(tree, i);
        if (!s.ph || ph_idx(s) != 0) continue;
        if (s.tag == ShapeTag::ContentPart) fall_back("title placeholder that is a p:contentPart");
        if (s.tag == ShapeTag::Sp) ph_type(s);  // SlideShapeFactory reads it for a p:sp
        return &s;
    }
    return nullptr;
}

// int(r.get("sz")) of the shape's first a:rPr, 1800 without one or without sz.
long long first_run_size(const ShapeRecord& s) {
    if (!s.rpr || !s.rpr_sz || s.rpr_sz->empty()) return 1800;
    return strict_int(*s.rpr_sz, "sz not a plain integer");
}

// slide_title: the title placeholder's stripped text, else the largest text
// of at least 20 pt with a letter in it, the higher one on equal sizes.
std::optional<std::string> slide_title(const Deck& deck, const Part& slide, const ShapeTree& tree) {
    // `title and getattr(title, "has_text_frame", False) and title.text.strip()`:
    // a title placeholder that a picture, table or chart fills (p:pic,
    // p:graphicFrame) has no text frame, and the size rule goes on.
    const ShapeRecord* placeholder = title_placeholder(tree);
    if (placeholder && placeholder->tag == ShapeTag::Sp) {
        std::string_view text = strip(frame_text(placeholder->frame));
        if (!text.empty()) return std::string(text);
    }
    bool found = false;
    long long best_size = 0, best_top = 0;
    std::string_view best_text;
    for (int i : slide_shapes(tree)) {
        const ShapeRecord& s = record(tree, i);
        if (s.tag != ShapeTag::Sp) continue;  // has_text_frame
        std::string_view text = strip(frame_text(s.frame));
        if (text.empty()) continue;
        std::optional<long long> top = slide_shape_top(deck, slide, s);
        if (!top) continue;
        if (!has_alpha(text)) continue;
        const long long size = first_run_size(s);
        if (!found || size > best_size || (size == best_size && -*top > -best_top)) {
            found = true, best_size = size, best_top = *top, best_text = text;
        }
    }
    if (!found || best_size < 2000) return std::nullopt;
    std::string title(best_text);
    for (char& ch : title)
        if (ch == '\n') ch = ' ';
    return title;
}

// _walk_text: stripped texts of every p:sp, groups entered depth first.
void walk_text(const ShapeTree& tree, const std::vector<int>& shapes, std::vector<std::string_view>& acc,
               int depth = 0) {
    for (int i : shapes) {
        const ShapeRecord& s = record(tree, i);
        if (shape_type(s) == Kind::Group) {
            if (depth == max_group_depth) fall_back("groups nested too deeply");
            walk_text(tree, s.children, acc, depth + 1);
        } else if (s.tag == ShapeTag::Sp) {
            std::string_view text = strip(frame_text(s.frame));
            if (!text.empty()) acc.push_back(text);
        }
    }
}

// notes_slide.notes_text_frame.text.strip() or None: the notes slide's first
// placeholder of type body; None without a notes slide or such a placeholder.
std::optional<std::string> notes_of(const Deck& deck, const Part& slide) {
    const Part* notes_part = deck.package().related_by(slide, RT_NOTES_SLIDE);
    if (notes_part == nullptr) return std::nullopt;
    if (notes_part->content_type != CT_NOTES) fall_back("notes relationship to another kind of part");
    const ShapeTree& notes = deck.tree(*notes_part);
    if (notes.root_ns != Ns::P || notes.root != "notes" || !notes.sp_tree) fall_back("notes slide without p:notes/p:cSld/p:spTree");
    for (int i : notes.top) {
        const ShapeRecord& s = record(notes, i);
        if (!s.ph || ph_type(s) != "body") continue;
        if (s.tag != ShapeTag::Sp) fall_back("notes body placeholder that is not a p:sp");
        std::string_view text = strip(frame_text(s.frame));
        if (text.empty()) return std::nullopt;
        return std::string(text);
    }
    return std::nullopt;
}

}  // namespace

const ShapeTree& slide_tree(const Deck& deck, const Part& slide) {
    const ShapeTree& tree = deck.tree(slide);
    if (tree.root_ns != Ns::P || tree.root != "sld" || !tree.sp_tree) fall_back("slide without p:sld/p:cSld/p:spTree");
    return tree;
}

std::vector<TextRecord> text_records(const Deck& deck) {
    std::vector<TextRecord> out;
    long long idx = 0;
    for (const Part* slide : deck.slides()) {
        const ShapeTree& tree = slide_tree(deck, *slide);
        TextRecord record;
        record.slide = ++idx;
        record.title = slide_title(deck, *slide, tree);
        std::vector<std::string_view> texts;
        walk_text(tree, slide_shapes(tree), texts);
        record.notes = notes_of(deck, *slide);
        for (std::string_view t : texts)
            if (!record.title || t != *record.title) record.texts.emplace_back(t);
        out.push_back(std::move(record));
    }
    return out;
}

std::vector<TableRecord> table_records(const Deck& deck) {
    std::vector<TableRecord> out;
    long long idx = 0;
    for (const Part* slide : deck.slides()) {
        const ShapeTree& tree = slide_tree(deck, *slide);
        ++idx;
        for (int i : slide_shapes(tree)) {
            const ShapeRecord& s = record(tree, i);
            if (shape_type(s) != Kind::Table) continue;
            if (!s.table) fall_back("table frame without a:tbl");
            TableRecord table;
            table.slide = idx;
            for (const auto& row : s.rows) {
                std::vector<std::string>& cells = table.rows.emplace_back();
                for (const TextFrame& cell : row) cells.emplace_back(strip(frame_text(cell)));
            }
            out.push_back(std::move(table));
        }
    }
    return out;
}

namespace shared_rules {

std::optional<std::string> slide_title(const Deck& deck, const Part& slide) {
    return fastread::slide_title(deck, slide, fastread::slide_tree(deck, slide));
}
std::optional<std::string> notes(const Deck& deck, const Part& slide) { return notes_of(deck, slide); }
std::string placeholder_type(const ShapeRecord& s) { return ph_type(s); }
long long placeholder_idx(const ShapeRecord& s) { return ph_idx(s); }
const std::string& frame_text(const TextFrame& frame) { return fastread::frame_text(frame); }
const ShapeTree& related_tree(const Deck& deck, const Part& source, const char* reltype, const char* ct) {
    return fastread::related_tree(deck, source, reltype, ct);
}
std::string master_type(const std::string& layout_type) { return fastread::master_type(layout_type); }

}  // namespace shared_rules

}  // namespace fastread
