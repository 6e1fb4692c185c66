// The libxml2 tree behind an lxml element.  Reading a large tree through
// lxml's Python API costs a call per element and attribute; code that reads
// a whole part walks the nodes instead, while it holds the element.
#pragma once

#include "values.hpp"

struct _xmlNode;

namespace bridge {

// The node `element` wraps, or nullptr when it is not an lxml element, or
// when the lxml imported lays its elements out otherwise than the headers
// tessaly was built with (checked once, on an element of known shape: the
// caller then reads through lxml's Python API).  The node belongs to the
// element's document: it stays valid and unchanged while the caller holds
// `element` and runs no Python code that edits the tree.
const _xmlNode* lxml_node(py::handle element);

}  // namespace bridge
