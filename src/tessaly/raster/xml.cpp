/*
 * Implements the element helpers declared in the header, each returning None, an empty list,
 * nullopt, "" or the fallback when handed a None element, so finds can be chained without checks.
 * find walks plain tag paths itself through lxml's tag-filtered child iterators and leaves
 * anything with wildcards, predicates, relative or empty steps to lxml's own find. The attribute
 * readers turn attribute strings into optional text, integers, doubles or booleans.
 */
#include "xml.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace bridge;

namespace raster {

py::object none_object() { return py::none(); }

namespace {

// The first child of `el` tagged `tag`, or None: lxml's tag-filtered child iterator,
// which runs in C, where find() compiles and runs a path expression.
py::object first_child_tagged(py::handle el, py::handle tag) {
    // PyIter_Next returns null both at the end and on error; PyErr_Occurred tells the two apart.
    py::object children = call_method(el, "iterchildren"_n, {tag});
    PyObject* child = PyIter_Next(children.ptr());
    if (child == nullptr) {
        if (PyErr_Occurred()) throw py::error_already_set();
        return none_object();
    }
    return steal(child);
}

// find() of a path of child steps: the first match in document order over every
// element the earlier steps reach.
py::object walk(py::handle el, const std::vector<py::object>& steps, std::size_t at) {
    // The last step takes just its first match, while earlier steps try each matching child in
    // turn, so for "a/b" an a without a b child is skipped and the next a is searched.
    if (at + 1 == steps.size()) return first_child_tagged(el, steps[at]);
    py::object children = call_method(el, "iterchildren"_n, {steps[at]});
    while (PyObject* raw = PyIter_Next(children.ptr())) {
        py::object child = steal(raw);
        py::object found = walk(child, steps, at + 1);
        if (!is_none(found)) return found;
    }
    if (PyErr_Occurred()) throw py::error_already_set();
    return none_object();
}

}  // namespace

py::object find(py::handle el, py::handle path) {
    if (is_none(el)) return none_object();
    const std::string_view text = utf8_view(path, "a path");
    // Steps of tags ("{ns}a/{ns}b") are walked here; anything else is lxml's.
    if (text.empty() || text.front() == '.' || text.find_first_of("*[@") != std::string_view::npos)
        return call_method(el, "find"_n, {path});
    // Namespace URIs contain slashes, so only slashes outside braces split the path into steps.
    std::vector<std::size_t> cuts;
    bool in_namespace = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') in_namespace = true;
        else if (text[i] == '}') in_namespace = false;
        else if (text[i] == '/' && !in_namespace) cuts.push_back(i);
    }
    // A single step needs no walk.
    if (cuts.empty()) return first_child_tagged(el, path);
    std::vector<py::object> steps;
    std::size_t start = 0;
    // The end sentinel closes the last step; "{n}a/{n}b" (length 9) gives cuts [4, 9] and steps
    // "{n}a" and "{n}b".
    cuts.push_back(text.size());
    for (std::size_t cut : cuts) {
        // An empty step, from a leading, doubled or trailing slash, sends the whole path to lxml
        // unchanged.
        if (cut == start) return call_method(el, "find"_n, {path});  // "a//b" and the like
        steps.push_back(steal(PyUnicode_FromStringAndSize(text.data() + start, static_cast<Py_ssize_t>(cut - start))));
        start = cut + 1;
    }
    return walk(el, steps, 0);
}

py::object find_all(py::handle el, py::handle path) {
    if (is_none(el)) return py::list();
    return call_method(el, "findall"_n, {path});
}

std::optional<std::string> get(py::handle el, py::handle name) {
    if (is_none(el)) return std::nullopt;
    py::object value = call_method(el, "get"_n, {name});
    // A value that is not a string counts as absent.
    if (is_none(value) || !PyUnicode_Check(value.ptr())) return std::nullopt;
    return utf8_string(value, "an attribute");
}

std::optional<long> parse_long(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // errno is cleared so that a leftover value is not read as an out-of-range result.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Rejects text with no digits and text with trailing characters, such as "12px".
    if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

std::optional<double> parse_double(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod overflow yields infinity, which the finiteness check rejects along with "inf" and
    // "nan" text.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

double num(py::handle el, py::handle name, double fallback) {
    auto text = get(el, name);
    if (!text) return fallback;
    // DrawingML writes some numbers as percentages ("50%") in newer files.
    std::string t = *text;
    double factor = 1;
    if (!t.empty() && t.back() == '%') {
        t.pop_back();
        // A trailing % multiplies by 1000, so "50%" gives 50000.
        factor = 1000;
    }
    auto value = parse_double(t);
    return value ? *value * factor : fallback;
}

bool flag(py::handle el, py::handle name, bool fallback) {
    auto text = get(el, name);
    if (!text) return fallback;
    // Any other present text, including "0", "false" or "TRUE", gives false rather than the
    // fallback.
    return *text == "1" || *text == "true";
}

std::string local_name(py::handle el) {
    if (is_none(el)) return "";
    py::object tag = attr(el, "tag"_n);
    if (!PyUnicode_Check(tag.ptr())) return "";
    std::string text = utf8_string(tag, "a tag");
    const auto brace = text.rfind('}');
    // "{ns}sp" gives "sp"; a tag without a namespace is returned whole.
    return brace == std::string::npos ? text : text.substr(brace + 1);
}

py::object first_element(py::handle el) {
    if (is_none(el)) return none_object();
    for (py::object& child : each(el))
        if (PyUnicode_Check(attr(child, "tag"_n).ptr())) return child;
    return none_object();
}

std::string type_name(const py::error_already_set& error) {
    py::object type = error.type();
    py::object name = attr(type, "__name__"_n);
    // Falls back to "Exception" when the class's __name__ is not a string.
    return PyUnicode_Check(name.ptr()) ? utf8_string(name) : "Exception";
}

}  // namespace raster
