// One parse of a slide-like part (slide, layout, master, notes
// slide), keeping per shape element the facts python-pptx's properties read.
// Each "first" below is python-pptx's: its ZeroOrOne/OneAndOnlyOne children
// are found with find(), which takes the first child of that name.
#include "shapes.hpp"

#include "xml.hpp"

#include <cstring>

namespace fastread {

namespace {

// Compared inline: the tree reader asks this several times per element.
bool is(const char* local, const char* wanted) {
    // `local` is null when the element is in another namespace than the one asked for, which never
    // matches.
    if (local == nullptr) return false;
    while (*local == *wanted && *wanted) ++local, ++wanted;
    // Both strings must end together, so "sp" does not match "spPr".
    return *local == *wanted;
}

// p:spTree's shape children: CT_GroupShape._shape_tags.
bool shape_tag(Name name, ShapeTag& tag) {
    // Only PresentationML elements can be shapes; an a: or other element of the same local name is
    // not.
    if (name.ns != Ns::P) return false;
    const char* p = name.local;
    if (is(p, "sp")) tag = ShapeTag::Sp;
    else if (is(p, "grpSp")) tag = ShapeTag::GrpSp;
    else if (is(p, "graphicFrame")) tag = ShapeTag::GraphicFrame;
    else if (is(p, "cxnSp")) tag = ShapeTag::CxnSp;
    else if (is(p, "pic")) tag = ShapeTag::Pic;
    else if (is(p, "contentPart")) tag = ShapeTag::ContentPart;
    else return false;
    return true;
}

// Bits, because one element can carry several roles at once, such as FIRST together with NVSPPR or
// NVPICPR.
enum Role : std::uint32_t {
    ROOT = 1u << 0, CSLD = 1u << 1, SPTREE = 1u << 2, SHAPE = 1u << 3, FIRST = 1u << 4, NVPR = 1u << 5,
    NVSPPR = 1u << 6, SPPR = 1u << 7, XFRM = 1u << 8, TXBODY = 1u << 9, PARA = 1u << 10, RUN = 1u << 11,
    FLD = 1u << 12, T = 1u << 13, GRAPHIC = 1u << 14, GDATA = 1u << 15, TBL = 1u << 16, TR = 1u << 17,
    TC = 1u << 18, NVPICPR = 1u << 19, PIC_NVPR = 1u << 20, BLIPFILL = 1u << 21,
};

struct Frame {
    std::uint32_t role = 0;
    int shape = -1;     // innermost shape element this element belongs to
    bool flag = false;  // a:r/a:fld: a:t seen; p:cSld/a:tc/shape: first child seen
};

// Per shape, which first-children have been taken.
struct Seen {
    // Kept parallel to tree.shapes (open_shape grows both), so each "first" child is taken only
    // once per shape.
    bool child = false, nvsppr = false, sppr = false, txbody = false, graphic = false;
    bool cnvsppr = false, xfrm = false, gdata = false, cust = false, prst = false, blipfill = false;
    bool cnvpr = false, ext = false, chart = false;
};

// Driven by parse_xml: each start pushes one Frame whose role is chosen from its parent's role,
// and end pops it, so only the element paths listed below are ever recognised.
struct TreeReader : XmlHandler {
    ShapeTree tree;
    std::vector<Frame> stack;
    std::vector<Seen> seen;
    // Only the first p:cSld under the root and the first p:spTree under it are followed; later
    // ones get no role and their shapes are skipped.
    bool csld_taken = false, sptree_taken = false;
    // `sink` is set when a txBody opens and cleared when it closes; `paragraphs` counts that
    // frame's a:p so "\n" goes only between them.
    TextFrame* sink = nullptr;  // the text frame being read
    int paragraphs = 0;

    ShapeRecord& shape(int i) { return tree.shapes[static_cast<std::size_t>(i)]; }

    // The new shape's index is the size before the append: the first shape under p:spTree gets 0
    // and joins tree.top, while a shape inside a group joins that group's children.
    void open_shape(ShapeTag tag, int parent, Frame& f) {
        const int index = static_cast<int>(tree.shapes.size());
        tree.shapes.emplace_back();
        tree.shapes.back().tag = tag;
        seen.emplace_back();
        (parent < 0 ? tree.top : shape(parent).children).push_back(index);
        f.role = SHAPE;
        f.shape = index;
    }

    void start(Name name, const Attrs& attrs) override {
        Frame f;
        // The first element is the root: its namespace, local name and @show are kept, whatever
        // the root is.
        if (stack.empty()) {
            tree.root_ns = name.ns;
            tree.root = name.local;
            if (const char* show = attrs.get("show")) tree.show = show;
            f.role = ROOT;
            stack.push_back(f);
            return;
        }
        Frame& parent = stack.back();
        // Every element inherits its enclosing shape's index, so facts found deep inside still
        // reach that shape's record.
        f.shape = parent.shape;
        const char* a = name.ns == Ns::A ? name.local : nullptr;
        const char* p = name.ns == Ns::P ? name.local : nullptr;

        // a:rPr anywhere beneath a p:sp: the first one is the shape's ("find('.//a:rPr')").
        if (f.shape >= 0 && is(a, "rPr") && shape(f.shape).tag == ShapeTag::Sp && !shape(f.shape).rpr) {
            shape(f.shape).rpr = true;
            if (const char* sz = attrs.get("sz")) shape(f.shape).rpr_sz = sz;
        }
        // Any element inside a:t: lxml's text would stop there; reading it is not certain.
        if (parent.role & T) {
            if (sink) sink->broken = true;
        } else if (parent.role & ROOT) {
            if (is(p, "cSld") && !csld_taken) csld_taken = true, f.role = CSLD;
        } else if (parent.role & CSLD) {
            if (is(p, "spTree") && !sptree_taken) sptree_taken = true, tree.sp_tree = true, f.role = SPTREE;
        } else if (parent.role & SPTREE) {
            ShapeTag tag;
            if (shape_tag(name, tag)) open_shape(tag, -1, f);
        } else if (parent.role & SHAPE) {
            ShapeRecord& s = shape(parent.shape);
            Seen& k = seen[static_cast<std::size_t>(parent.shape)];
            ShapeTag tag;
            // The first child of a shape, whatever it is, gets FIRST; the names array follows
            // ShapeTag's order so the tag picks the matching non-visual element.
            if (!k.child) {
                k.child = true, f.role |= FIRST;
                // python-pptx reads name and id through ./*[1]'s cNvPr property, which
                // only the shape's own non-visual properties element has
                static const char* const nv[] = {"nvSpPr", "nvGrpSpPr", "nvGraphicFramePr", "nvCxnSpPr", "nvPicPr", ""};
                s.nv_first = is(p, nv[static_cast<int>(s.tag)]);
            }
            // Tested first, so a group's shape children always open nested shapes rather than
            // being read as properties.
            if (s.tag == ShapeTag::GrpSp && shape_tag(name, tag)) {
                open_shape(tag, parent.shape, f);
            } else if (s.tag == ShapeTag::Sp && is(p, "nvSpPr") && !k.nvsppr) {
                k.nvsppr = true, s.nvsppr = true, f.role |= NVSPPR;
            } else if ((s.tag == ShapeTag::Sp || s.tag == ShapeTag::Pic || s.tag == ShapeTag::CxnSp) &&
                       is(p, "spPr") && !k.sppr) {
                k.sppr = true, s.sppr = true, f.role |= SPPR;
            } else if (s.tag == ShapeTag::Sp && is(p, "txBody") && !k.txbody) {
                k.txbody = true, f.role |= TXBODY;
                sink = &s.frame, paragraphs = 0;
            } else if (s.tag == ShapeTag::Pic && is(p, "nvPicPr")) {
                f.role |= NVPICPR;  // every one: the movie test is an xpath over all of them
                if (f.role & FIRST) s.nvpicpr_first = true;
            } else if (s.tag == ShapeTag::Pic && is(p, "blipFill") && !k.blipfill) {
                k.blipfill = true, s.blip_fill = true, f.role |= BLIPFILL;
            } else if (s.tag == ShapeTag::GraphicFrame && is(a, "graphic") && !k.graphic) {
                k.graphic = true, s.graphic = true, f.role |= GRAPHIC;
            } else if (s.tag == ShapeTag::GrpSp && is(p, "grpSpPr") && !k.sppr) {
                k.sppr = true, s.sppr = true, f.role |= SPPR;
            } else if (s.tag == ShapeTag::GraphicFrame && is(p, "xfrm") && !k.sppr) {
                // p:xfrm is the frame's transform itself (its p:spPr and a:xfrm in one)
                k.sppr = k.xfrm = true, s.sppr = s.xfrm = true, f.role |= XFRM;
            }
        } else if (parent.role & FIRST && is(p, "cNvPr")) {
            ShapeRecord& s = shape(f.shape);
            Seen& k = seen[static_cast<std::size_t>(f.shape)];
            if (!k.cnvpr) {
                k.cnvpr = true, s.cnvpr = true;
                if (const char* v = attrs.get("name")) s.cnvpr_name = v;
                if (const char* v = attrs.get("id")) s.cnvpr_id = v;
            }
        } else if (parent.role & FIRST && is(p, "nvPr")) {
            // Replaces the role, so only p:nvPr under the first child can yield p:ph.
            f.role = NVPR;
        } else if (parent.role & NVPR) {
            ShapeRecord& s = shape(f.shape);
            // Only the first p:ph is read; type and idx stay raw strings for placeholder_type and
            // placeholder_idx.
            if (is(p, "ph") && !s.ph) {
                s.ph = true;
                if (const char* type = attrs.get("type")) s.ph_type = type;
                if (const char* idx = attrs.get("idx")) s.ph_idx = idx;
            }
        }
        // A p:pic's p:nvPicPr/p:nvPr (any of them) may also be the NVPR above.
        if ((parent.role & NVPICPR) && is(p, "nvPr")) f.role |= PIC_NVPR;
        // Any a:videoFile under any p:nvPicPr/p:nvPr marks the picture as a movie.
        if ((parent.role & PIC_NVPR) && is(a, "videoFile")) shape(f.shape).video = true;
        // Only the first a:blip in the first p:blipFill; its r:embed is read in the relationships
        // namespace.
        if ((parent.role & BLIPFILL) && is(a, "blip") && !shape(f.shape).blip) {
            ShapeRecord& s = shape(f.shape);
            s.blip = true;
            if (const char* rid = attrs.get(Ns::R, "embed")) s.embed = rid;
        }
        // The roles below may sit on the same element as FIRST (p:nvSpPr is usually first).
        if (parent.role & NVSPPR) {
            ShapeRecord& s = shape(f.shape);
            Seen& k = seen[static_cast<std::size_t>(f.shape)];
            // The first p:cNvSpPr only; @txBox stays a raw string.
            if (is(p, "cNvSpPr") && !k.cnvsppr) {
                k.cnvsppr = true, s.cnvsppr = true;
                if (const char* box = attrs.get("txBox")) s.txbox = box;
            }
            // p:nvSpPr is itself the first child here, so its p:nvPr leads to the placeholder like
            // any other.
            if (is(p, "nvPr") && (parent.role & FIRST)) f.role = NVPR;
        } else if (parent.role & SPPR) {
            ShapeRecord& s = shape(f.shape);
            Seen& k = seen[static_cast<std::size_t>(f.shape)];
            // The first a:xfrm gets XFRM; a:custGeom and a:prstGeom set their flags wherever they
            // occur in p:spPr.
            if (is(a, "xfrm") && !k.xfrm) k.xfrm = true, s.xfrm = true, f.role = XFRM;
            if (is(a, "custGeom")) s.cust_geom = true;
            if (is(a, "prstGeom")) s.prst_geom = true;
        } else if (parent.role & XFRM) {
            ShapeRecord& s = shape(f.shape);
            Seen& k = seen[static_cast<std::size_t>(f.shape)];
            // Only the first a:off and first a:ext of the transform are read; a missing @x or @cx
            // stays None.
            if (is(a, "off") && !s.off) {
                s.off = true;
                if (const char* x = attrs.get("x")) s.x = x;
                if (const char* y = attrs.get("y")) s.y = y;
            } else if (is(a, "ext") && !k.ext) {
                k.ext = true, s.ext = true;
                if (const char* cx = attrs.get("cx")) s.cx = cx;
                if (const char* cy = attrs.get("cy")) s.cy = cy;
            }
        } else if (parent.role & GRAPHIC) {
            Seen& k = seen[static_cast<std::size_t>(f.shape)];
            if (is(a, "graphicData") && !k.gdata) {
                k.gdata = true, shape(f.shape).graphic_data = true, f.role = GDATA;
                if (const char* uri = attrs.get("uri")) shape(f.shape).uri = uri;
            }
        } else if (parent.role & GDATA) {
            Seen& k = seen[static_cast<std::size_t>(f.shape)];
            // Only the first a:tbl gets TBL, so a second table's rows are not appended.
            if (is(a, "tbl") && !shape(f.shape).table) shape(f.shape).table = true, f.role = TBL;
            // c:chart needs its own namespace check, the helpers above covering only a: and p:.
            if (name.ns == Ns::C && std::strcmp(name.local, "chart") == 0 && !k.chart) {
                k.chart = true, shape(f.shape).chart = true;
                if (const char* rid = attrs.get(Ns::R, "id")) shape(f.shape).chart_rid = rid;
            }
        } else if (parent.role & TBL) {
            // A row is appended for each a:tr, and each a:tc appends a cell to the last row, which
            // exists because a:tc is only reached under a TR frame.
            if (is(a, "tr")) shape(f.shape).rows.emplace_back(), f.role = TR;
        } else if (parent.role & TR) {
            if (is(a, "tc")) shape(f.shape).rows.back().emplace_back(), f.role = TC;
        } else if (parent.role & TC) {
            // The cell's flag keeps only its first a:txBody as the cell's text.
            if (is(a, "txBody") && !parent.flag) {
                parent.flag = true, f.role = TXBODY;
                sink = &shape(f.shape).rows.back().back(), paragraphs = 0;
            }
        } else if (parent.role & TXBODY) {
            if (is(a, "p") && sink) {
                // Each paragraph's start is recorded after its separator: for paragraphs "Ab" and
                // "Cd" the text becomes "Ab\nCd" with starts 0 and 3, and slides.cpp ends
                // paragraph k one byte before the next start.
                if (paragraphs++ > 0) sink->text += '\n';
                sink->paragraphs.push_back({sink->text.size(), std::nullopt});
                f.role = PARA;
            }
        } else if (parent.role & PARA) {
            // The paragraph frame's flag keeps only its first a:pPr; @lvl stays a raw string for
            // strict_int.
            if (is(a, "pPr") && !parent.flag && sink && !sink->paragraphs.empty()) {
                // the first a:pPr (ZeroOrOne) holds the level
                parent.flag = true;
                if (const char* lvl = attrs.get("lvl")) sink->paragraphs.back().lvl = lvl;
            }
            if (is(a, "r")) f.role = RUN;
            else if (is(a, "fld")) f.role = FLD;
            else if (is(a, "br")) sink->text += '\v';
        } else if (parent.role & (RUN | FLD)) {
            // Only a run's or field's first a:t collects text.
            if (is(a, "t") && !parent.flag) parent.flag = true, f.role = T;
        }
        stack.push_back(f);
    }

    void end() override {
        const Frame f = stack.back();
        stack.pop_back();
        // A run that closes without having seen a:t marks the whole frame broken.
        if ((f.role & RUN) && !f.flag && sink) sink->broken = true;  // a:r's a:t is required
        // Closing the txBody stops text going to that frame.
        if (f.role & TXBODY) sink = nullptr;
    }

    void text(const char* data, int len) override {
        // Only character data directly inside a:t is kept, and none once the frame is marked
        // broken.
        if (!stack.empty() && (stack.back().role & T) && sink && !sink->broken)
            sink->text.append(data, static_cast<std::size_t>(len));
    }
};

}  // namespace

ShapeTree read_shape_tree(std::string_view xml) {
    TreeReader reader;
    parse_xml(xml, &reader, true);
    // The tree is moved out of the reader, which is discarded.
    return std::move(reader.tree);
}

}  // namespace fastread
