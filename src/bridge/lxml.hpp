// The libxml2 tree behind an lxml element.  Reading a large tree through
// lxml's Python API costs a call per element and attribute; code that reads
// a whole part walks the nodes instead, while it holds the element.
#pragma once

#include "values.hpp"

#include <optional>
#include <string_view>

struct _xmlNode;

namespace bridge {

// The node `element` wraps, or nullptr when it is not an lxml element, or
// when the lxml imported lays its elements out otherwise than the headers
// tessaly was built with (checked once, on an element of known shape: the
// caller then reads through lxml's Python API).  The node belongs to the
// element's document: it stays valid and unchanged while the caller holds
// `element` and runs no Python code that edits the tree.
const _xmlNode* lxml_node(py::handle element);

// Whether `node` is an element named {uri}name (uri empty: no namespace).
bool lxml_is(const _xmlNode* node, std::string_view uri, std::string_view name);

// The first child element of `parent` named {uri}name (uri empty: no
// namespace), or nullptr; a null parent has none.
const _xmlNode* lxml_child(const _xmlNode* parent, std::string_view uri, std::string_view name);

// The value of `element`'s attribute {uri}name (uri empty: no namespace),
// when it has one and it is plain text.
std::optional<std::string_view> lxml_attribute(const _xmlNode* element, std::string_view name,
                                               std::string_view uri = {});

}  // namespace bridge
