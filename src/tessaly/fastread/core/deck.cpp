// The deck: its presentation part, slide order, and each XML part python-pptx
// parses, parsed here once (a part it would refuse must fail us too).
#include "deck.hpp"

#include "fallback.hpp"
#include "xml.hpp"

#include <cstring>

namespace fastread {

namespace {

// Well-formedness only, for the parts python-pptx parses and no job reads.
struct NullReader : XmlHandler {
    void start(Name, const Attrs&) override {}
    void end() override {}
    void text(const char*, int) override {}
};

// ppt/presentation.xml: p:presentation, its first p:sldIdLst (p:sldId/@r:id)
// and its first p:sldSz (@cx, @cy).
struct PresentationReader : XmlHandler {
    Deck::Presentation out;
    int depth = 0;
    bool root_ok = false, in_list = false, list_taken = false, size_taken = false;
    void start(Name name, const Attrs& attrs) override {
        ++depth;
        if (depth == 1) root_ok = name.is(Ns::P, "presentation");
        if (depth == 2 && name.is(Ns::P, "sldIdLst") && !list_taken) list_taken = in_list = true;
        if (depth == 2 && name.is(Ns::P, "sldSz") && !size_taken) {
            size_taken = out.sld_sz = true;
            if (const char* cx = attrs.get("cx")) out.cx = cx;
            if (const char* cy = attrs.get("cy")) out.cy = cy;
        }
        if (depth == 3 && in_list) {
            // python-pptx iterates every child of p:sldIdLst and reads its r:id.
            if (!name.is(Ns::P, "sldId")) fall_back("p:sldIdLst holding something else than p:sldId");
            const char* rid = attrs.get(Ns::R, "id");
            if (rid == nullptr) fall_back("p:sldId without r:id");
            out.slide_rids.emplace_back(rid);
        }
    }
    void end() override {
        if (depth == 2) in_list = false;
        --depth;
    }
    void text(const char*, int) override {}
};

}  // namespace

Deck::Deck(std::string_view data, unsigned trees, std::size_t max_walk_depth, const Limits& limits)
    : package_(data, max_walk_depth, limits) {
    // Package.main_document_part, which must be a presentation (or macro-enabled one).
    presentation_ = package_.related_by(package_.root(), RT_OFFICE_DOCUMENT);
    if (presentation_ == nullptr) fall_back("no main document");
    if (presentation_->content_type != CT_PRESENTATION && presentation_->content_type != CT_PRESENTATION_MACRO)
        fall_back("main document is not a presentation");

    for (const std::string& name : package_.xml_parts()) {
        const Part& part = package_.part(name);
        const std::string& ct = part.content_type;
        if (&part == presentation_) {
            PresentationReader reader;
            parse_xml(*part.blob, &reader, true);  // strict: a comment would be a child of p:sldIdLst
            if (!reader.root_ok) fall_back("presentation part with another root");
            presentation_xml_ = std::move(reader.out);
        } else if ((ct == CT_SLIDE && (trees & SlideTrees)) || (ct == CT_LAYOUT && (trees & LayoutTrees)) ||
                   (ct == CT_MASTER && (trees & MasterTrees)) || (ct == CT_NOTES && (trees & NotesTrees))) {
            trees_.emplace(name, read_shape_tree(*part.blob));
        } else if (ct == CT_CHART && (trees & Charts)) {
            charts_.emplace(name, read_chart(*part.blob));
        } else {
            NullReader reader;
            parse_xml(*part.blob, &reader, false);
        }
    }
}

std::vector<const Part*> Deck::slides() const {
    // prs.slides: each p:sldId's r:id, through the presentation's relationships, to a slide part.
    std::vector<const Part*> out;
    for (const std::string& rid : presentation_xml_.slide_rids) {
        const Part& part = package_.related(*presentation_, rid);
        if (part.content_type != CT_SLIDE) fall_back("p:sldId naming a part that is not a slide");
        out.push_back(&part);
    }
    return out;
}

const ShapeTree& Deck::tree(const Part& part) const {
    auto found = trees_.find(part.name);
    if (found == trees_.end()) fall_back("shape tree of a part that is not slide-like, or not read for this job");
    return found->second;
}

}  // namespace fastread

namespace fastread {

const ChartSpace& Deck::chart(const Part& part) const {
    auto found = charts_.find(part.name);
    if (found == charts_.end()) fall_back("chart part not read for this job");
    return found->second;
}

}  // namespace fastread
