// The slide model tessaly's md command writes Markdown from, as python-pptx's
// objects give its facts: per slide its title, hidden flag, notes and shapes;
// per shape its kind, box, placeholder type and content.
#pragma once

#include "charts.hpp"
#include "deck.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fastread {

enum class ShapeKind { Group, Table, Chart, Picture, Text, Other };

struct ShapeFacts {
    ShapeKind kind = ShapeKind::Other;
    std::optional<std::string> name;  // charts and pictures
    std::optional<long long> id;      // charts and pictures
    // shape.top, .left, .width, .height: placeholders inherit from their layout
    // and master placeholders; None where python-pptx gives None
    std::optional<long long> top, left, width, height;
    std::optional<std::string> ph_type;  // p:ph's type ("obj" when absent), None for other shapes
    std::vector<ShapeFacts> children;                  // Group
    std::vector<std::vector<std::string>> rows;        // Table: cell texts
    ChartSpace chart;                                  // Chart
    std::string text;                                  // Text: the frame's text
    std::vector<std::pair<long long, std::string>> paragraphs;  // Text: (level, text), when it has text
};

struct SlideFacts {
    long long number = 0;
    std::optional<std::string> title;  // slide_title's
    bool hidden = false;
    std::optional<std::string> notes;  // stripped, None when empty
    std::vector<ShapeFacts> shapes;
};

// Needs every shape tree and the chart parts (Deck::AllTrees | Deck::Charts).
std::vector<SlideFacts> slide_facts(const Deck& deck);

}  // namespace fastread
