// Reading lxml elements from C++: finds by Clark-notation paths, attributes as
// text or numbers.  A missing element is None and every helper accepts None,
// so a chain of finds reads like the XML path it follows.
#pragma once

#include "bridge.hpp"

#include <optional>
#include <string>

// Namespaces in Clark notation, to be joined with a tag: P "spPr"_n.
#define P "{http://schemas.openxmlformats.org/presentationml/2006/main}"
#define A "{http://schemas.openxmlformats.org/drawingml/2006/main}"
#define R "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
#define MC "{http://schemas.openxmlformats.org/markup-compatibility/2006}"

namespace raster {

namespace py = pybind11;

py::object none_object();
// el.find(path), None for a None element
py::object find(py::handle el, py::handle path);
// el.findall(path) (an empty list for None)
py::object find_all(py::handle el, py::handle path);
// el.get(name), nullopt when absent (or el is None)
std::optional<std::string> get(py::handle el, py::handle name);
std::optional<long> parse_long(const std::string& text);
std::optional<double> parse_double(const std::string& text);
// A numeric attribute, `fallback` when absent or malformed.
double num(py::handle el, py::handle name, double fallback);
// An xsd:boolean attribute ("1"/"true"), false when absent.
bool flag(py::handle el, py::handle name, bool fallback = false);
// The element's tag without its namespace ("" for comments and the like).
std::string local_name(py::handle el);
// The first child that is an element (not a comment), or None.
py::object first_element(py::handle el);
// The name of a caught exception's class.
std::string type_name(const py::error_already_set& error);

}  // namespace raster
