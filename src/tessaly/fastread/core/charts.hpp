// A chart part read into the caches tessaly.chart's _chart_points gives:
// per chart-type element of the plot area its series, and per series the
// points of each data reference placed by their idx.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fastread {

// The points of one data reference (c:cat, c:val, c:xVal, c:yVal,
// c:bubbleSize): a list of `count` places, the ones in `points` holding the
// text of their c:v ("" when it has none), the others None.  Numbers
// (numCache, numLit) are turned into floats by the caller, as float() would.
struct PlacedPoints {
    bool numeric = false;
    std::size_t count = 0;
    std::vector<std::pair<std::size_t, std::string>> points;  // by place, ascending
};

inline constexpr std::array<const char*, 5> chart_refs = {"cat", "val", "xVal", "yVal", "bubbleSize"};

struct ChartSeries {
    std::optional<std::string> name;  // c:tx's first c:v text; None when empty
    std::array<std::optional<PlacedPoints>, chart_refs.size()> refs;
};

struct ChartType {
    std::string kind;  // the element's local name ("barChart", ...)
    std::vector<ChartSeries> series;
};

using ChartSpace = std::vector<ChartType>;

// Falls back where python-pptx or the cache reader would raise, or where
// the reader is not sure to see what lxml sees (comments, odd numbers).
ChartSpace read_chart(std::string_view xml);

}  // namespace fastread
