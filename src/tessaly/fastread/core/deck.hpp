// The deck as the jobs see it: the package, its presentation part, its
// slides in order, and the shape trees a job reads, parsed once.
#pragma once

#include "charts.hpp"
#include "package.hpp"
#include "shapes.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fastread {

class Deck {
public:
    // The kinds of part whose shape trees a job reads; every other XML part
    // is only parsed, as python-pptx parses it.
    enum Trees : unsigned { SlideTrees = 1, LayoutTrees = 2, MasterTrees = 4, NotesTrees = 8, AllTrees = 15, Charts = 16 };
    Deck(std::string_view data, unsigned trees, std::size_t max_walk_depth, const Limits& limits);
    const Package& package() const { return package_; }
    const Part& presentation() const { return *presentation_; }
    // The presentation part's root facts.
    struct Presentation {
        std::vector<std::string> slide_rids;  // p:sldIdLst/p:sldId/@r:id
        bool sld_sz = false;
        std::optional<std::string> cx, cy;
    };
    const Presentation& presentation_xml() const { return presentation_xml_; }
    // The slide parts in deck order (prs.slides).
    std::vector<const Part*> slides() const;
    // A slide-like part's shape tree, read once.
    const ShapeTree& tree(const Part& part) const;
    // A chart part's caches, read once (with Charts).
    const ChartSpace& chart(const Part& part) const;

private:
    Package package_;
    const Part* presentation_ = nullptr;
    Presentation presentation_xml_;
    mutable std::unordered_map<std::string, ShapeTree> trees_;
    std::unordered_map<std::string, ChartSpace> charts_;
};

}  // namespace fastread
