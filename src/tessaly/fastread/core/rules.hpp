// python-pptx's rules for the three jobs, on the deck's shape records, each
// giving its records as plain C++ values: a whole job runs without the
// interpreter, and the caller makes the Python records from these.
#pragma once

#include "deck.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace fastread {

// extract_text's record for one slide (UTF-8 texts).
struct TextRecord {
    long long slide = 0;
    std::optional<std::string> title;
    std::vector<std::string> texts;
    std::optional<std::string> notes;
};

// extract_tables's record for one table: its cells' stripped texts, by row.
struct TableRecord {
    long long slide = 0;
    std::vector<std::vector<std::string>> rows;
};

// A W3CDTF date as python-pptx parses it: a naive datetime, then moved by the
// offset's hours and minutes (already signed: "+05:00" gives -5, 0) when the
// date had one.
struct Date {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    struct Shift {
        int hours, minutes;
    };
    std::optional<Shift> shift;
};

// extract_metadata's record: core properties (None when absent or empty),
// slide count and slide size in EMU (None without p:sldSz).
struct MetadataRecord {
    std::optional<std::string> title, author, subject, keywords, comments;
    std::optional<Date> created, modified;
    std::optional<std::string> last_modified_by;
    std::optional<long long> revision;
    std::size_t slide_count = 0;
    std::optional<long long> slide_width_emu, slide_height_emu;
};

// The steps every walk over a slide's shapes shares (pictures.cpp walks too).
// shape.shape_type as far as the walks compare it; where python-pptx raises
// reading it, a fallback.
enum class Kind { Group, Table, Placeholder, Other };
Kind shape_type(const ShapeRecord& s);
// slide.shapes: the top-level shapes, a p:sp placeholder's type read on the way.
const std::vector<int>& slide_shapes(const ShapeTree& tree);
// A slide part's shape tree, which must be p:sld/p:cSld/p:spTree.
const ShapeTree& slide_tree(const Deck& deck, const Part& slide);
// Groups nested deeper than this go to tessaly.extract.  Its walks recurse
// natively under a stack guard that raises RecursionError when the thread's
// stack runs short: on the smallest stack a thread may have (32 KiB) that
// happens past some 32 levels, while real decks nest a few.
inline constexpr int max_group_depth = 16;

std::vector<TextRecord> text_records(const Deck& deck);

// The rules other readers of the shape trees share (slides.cpp).
namespace shared_rules {
std::optional<std::string> slide_title(const Deck& deck, const Part& slide);
std::optional<std::string> notes(const Deck& deck, const Part& slide);
std::string placeholder_type(const ShapeRecord& s);  // p:ph/@type, "obj" when absent
long long placeholder_idx(const ShapeRecord& s);     // p:ph/@idx, 0 when absent
const std::string& frame_text(const TextFrame& frame);
// The layout (or master) tree `source` relates to, checked as python-pptx reaches it.
const ShapeTree& related_tree(const Deck& deck, const Part& source, const char* reltype, const char* ct);
// The master placeholder type a layout placeholder of `layout_type` inherits from.
std::string master_type(const std::string& layout_type);
}  // namespace shared_rules

std::vector<TableRecord> table_records(const Deck& deck);
MetadataRecord metadata_record(const Deck& deck);

}  // namespace fastread
