// The record functions of tessaly.extract as callers see them: name,
// parameters, annotations and docstring.  tessaly.fastread gives the same
// records and stands in for these functions, so both modules declare them
// from this one table, each with its own body.
#pragma once

#include "bridge.hpp"

namespace records {

inline bridge::FunctionSpec extract_text(bridge::Body body) {
    using namespace bridge;
    return {
        .name = "extract_text",
        .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
        .returns = "list[dict]",
        .doc = "[{'slide': 1, 'title': str|None, 'texts': [str], 'notes': str|None}]",
        .body = body,
    };
}

inline bridge::FunctionSpec extract_tables(bridge::Body body) {
    using namespace bridge;
    return {
        .name = "extract_tables",
        .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
        .returns = "list[dict]",
        .doc = "[{'slide': 1, 'rows': [[str]]}] for every table in the deck.",
        .body = body,
    };
}

inline bridge::FunctionSpec extract_metadata(bridge::Body body) {
    using namespace bridge;
    return {
        .name = "extract_metadata",
        .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
        .returns = "dict",
        .doc = "Core document properties + slide count/size.",
        .body = body,
    };
}

}  // namespace records
