// The record functions of tessaly.extract as callers see them: name,
// parameters, annotations and docstring, and the records they return, whose
// keys and key order are part of the interface.  tessaly.fastread gives the
// same records and stands in for these functions, so both modules declare
// them, and build their records, from this one place, each with its own body.
#pragma once

#include "bridge.hpp"

#include <array>
#include <cstddef>

namespace records {

namespace py = bridge::py;

// {"slide": slide, "title": title, "texts": texts, "notes": notes}
inline py::object text_record(py::handle slide, py::handle title, py::handle texts, py::handle notes) {
    using namespace bridge;
    py::dict record;
    record["slide"_n] = slide;
    record["title"_n] = title;
    record["texts"_n] = texts;
    record["notes"_n] = notes;
    return record;
}

// {"slide": slide, "rows": rows}
inline py::object table_record(py::handle slide, py::handle rows) {
    using namespace bridge;
    py::dict record;
    record["slide"_n] = slide;
    record["rows"_n] = rows;
    return record;
}

// The core document properties of the metadata record, in the record's order.
inline constexpr std::size_t core_property_count = 9;
using CoreProperties = std::array<py::object, core_property_count>;

inline std::array<py::handle, core_property_count> core_property_keys() {
    using namespace bridge;
    return {"title"_n,   "author"_n,   "subject"_n,          "keywords"_n, "comments"_n,
            "created"_n, "modified"_n, "last_modified_by"_n, "revision"_n};
}

// {<core property>: value, ..., "slide_count": count, "slide_width_emu": width,
//  "slide_height_emu": height}, the core properties in the order of core_property_keys.
inline py::object metadata_record(const CoreProperties& core, py::handle count, py::handle width, py::handle height) {
    using namespace bridge;
    py::dict record;
    const auto keys = core_property_keys();
    for (std::size_t i = 0; i < core_property_count; ++i) record[keys[i]] = core[i];
    record["slide_count"_n] = count;
    record["slide_width_emu"_n] = width;
    record["slide_height_emu"_n] = height;
    return record;
}

// The three record functions share their signature: (pptx_path, *, password=None);
// fastread's other readers of a whole deck take it too.
inline bridge::FunctionSpec record_function(const char* name, const char* returns, const char* doc, bridge::Body body) {
    using namespace bridge;
    return {
        .name = name,
        .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
        .returns = returns,
        .doc = doc,
        .body = body,
    };
}

inline bridge::FunctionSpec extract_text(bridge::Body body) {
    return record_function("extract_text", "list[dict]",
                           "[{'slide': 1, 'title': str|None, 'texts': [str], 'notes': str|None}]", body);
}

inline bridge::FunctionSpec extract_tables(bridge::Body body) {
    return record_function("extract_tables", "list[dict]", "[{'slide': 1, 'rows': [[str]]}] for every table in the deck.",
                           body);
}

inline bridge::FunctionSpec extract_metadata(bridge::Body body) {
    return record_function("extract_metadata", "dict", "Core document properties + slide count/size.", body);
}

}  // namespace records
