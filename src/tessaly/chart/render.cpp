// The chart renderer: every kind a presentation program draws (column and bar
// in every grouping, line, area, pie, doughnut, scatter, bubble, radar, combos
// with a secondary axis, 3-D kinds flat), drawn with skia onto a canvas the
// caller hands over, inside a rectangle.
//
// The chart part is read natively: the libxml2 tree under python-pptx's
// element is walked in place (the part is serialised and scanned only when that
// tree cannot be reached, and read through lxml's API when the scanner declines
// it); colours through resolve_color and the render context's theme; fonts
// through find_font. The chart is read into
// plain C++ records first, laid out in pixels, then drawn: skia sees only
// finished geometry.
#include "render.hpp"

#include "../fastread/core/plain.hpp"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace bridge;

namespace tessaly_chart {
namespace {

// The DrawingML chart namespace. clark expands the "c:" prefix to it and step_of maps the same
// prefix to it, so paths written as "c:plotArea/c:barChart" work against lxml elements and against
// both native trees.
constexpr const char* NS_C = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr const char* NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Used wherever degrees become radians: gradient angles, label rotation, pie slice middles and
// radar spokes.
constexpr double PI = 3.14159265358979323846;

// --- XML access --------------------------------------------------------------------

// The libxml2 nodes' accessors (below), declared here for the templates between:
// argument-dependent lookup does not find them, the node type not being ours.
bool is_none(const xmlNode* n);
using bridge::is_none;
const xmlNode* find(const xmlNode* el, std::string_view path);
std::vector<const xmlNode*> findall(const xmlNode* el, std::string_view path);
std::optional<std::string> get(const xmlNode* el, const char* name);
std::string local(const xmlNode* el);
std::string text_of(const xmlNode* el);
std::vector<const xmlNode*> kids(const xmlNode* el);
const xmlNode* first_kid(const xmlNode* el);
std::size_t count(const xmlNode* el);
std::string_view name_of(const xmlNode* n);
// These overloads for libxml2 nodes sit beside the Node overloads further down. Each template
// reader, such as val, flag, Reader::fill and read_chart, calls the unqualified name and gets the
// overload that fits its node type.
std::string_view uri_of(const xmlNode* n);

// "c:plotArea/c:barChart" in Clark notation, for ElementPath.
py::object clark(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path.compare(i, 2, "c:") == 0 && (i == 0 || path[i - 1] == '/')) {
            out += '{';
            out += NS_C;
            out += '}';
            i += 2;
        } else if (path.compare(i, 2, "a:") == 0 && (i == 0 || path[i - 1] == '/')) {
            out += '{';
            out += NS_A;
            out += '}';
            i += 2;
        } else {
            out += path[i++];
        }
    }
    return str_from(out);
}

// Reading a chart asks each element for many children by name; an ElementPath
// search costs more than going over the element's children once. During one
// reading, each element's children are indexed by prefixed name ("c:spPr") on
// first use; the index holds the elements, so their proxies stay the same objects.
class ChildIndex {
public:
    // Indexes an element's children on the first lookup; later lookups on the same element are map
    // finds. The key is the element's PyObject pointer. The Entry keeps a reference to the
    // element, so the pointer cannot be freed and reused by another object while the index lives.
    // A missing name gives py::none, which find treats as the end of the path.
    py::object child(py::handle el, const std::string& name) {
        auto it = index_.find(el.ptr());
        if (it == index_.end()) it = index_.emplace(el.ptr(), build(el)).first;
        auto hit = it->second.second.find(name);
        return hit == it->second.second.end() ? py::none() : hit->second;
    }

private:
    using Entry = std::pair<py::object, std::map<std::string, py::object>>;
    // Builds the name-to-child map for one element. Children in the chart or drawing namespace are
    // keyed by prefix ("c:spPr", "a:ln"). Children in any other namespace keep their full Clark
    // tag as the key, so no "c:" or "a:" lookup can match them.
    static Entry build(py::handle el) {
        Entry entry{borrow(el), {}};
        const std::string c_ns = std::string("{") + NS_C + "}", a_ns = std::string("{") + NS_A + "}";
        for (py::object& ch : each(el)) {
            py::object tag = attr(ch, "tag"_n);
            if (!PyUnicode_Check(tag.ptr())) continue;  // comments, processing instructions
            std::string t = utf8_string(tag);
            std::string key = t.rfind(c_ns, 0) == 0 ? "c:" + t.substr(c_ns.size())
                              : t.rfind(a_ns, 0) == 0 ? "a:" + t.substr(a_ns.size()) : t;
            // emplace does not overwrite, so for a repeated name the first child in document order
            // is kept.
            entry.second.emplace(std::move(key), ch);  // the first of a name, as find gives it
        }
        return entry;
    }
    // Keyed by element pointer for the life of the owning Indexing. The index is never
    // invalidated, so the tree must not change during a reading.
    std::map<PyObject*, Entry> index_;
};

// Null outside an Indexing scope. Each thread has its own slot, so one thread's reading does not
// affect another's lookups.
thread_local ChildIndex* active_index = nullptr;

// Makes an index the one `find` uses for the life of a reading.
class Indexing {
public:
    // Installs this index and remembers the one before it. The destructor puts the earlier index
    // back, so nested readings restore the outer index. Copying is deleted because only one object
    // may restore the pointer.
    Indexing() : previous_(active_index) { active_index = &index_; }
    ~Indexing() { active_index = previous_; }
    Indexing(const Indexing&) = delete;
    Indexing& operator=(const Indexing&) = delete;

private:
    ChildIndex index_;
    ChildIndex* previous_;
};

// Uses the child index only while a reading has one active, and only for plain child paths: no
// leading '.', no "//" and no Clark brace. Other paths go to lxml's find. The fast path follows a
// path one step at a time. For example "c:plotArea/c:barChart" looks up "c:plotArea" under el and
// then "c:barChart" under that result, returning none as soon as a step is missing.
py::object find(py::handle el, std::string_view path) {
    if (!el || is_none(el)) return py::none();
    if (active_index != nullptr && !path.empty() && path[0] != '.' && path.find("//") == std::string_view::npos &&
        path.find('{') == std::string_view::npos) {
        py::object at = borrow(el);
        std::size_t start = 0;
        while (true) {
            auto slash = path.find('/', start);
            // When no '/' is left, slash is npos and substr takes the rest of the path as the last
            // step.
            at = active_index->child(at, std::string(path.substr(start, slash == std::string_view::npos ? slash : slash - start)));
            if (is_none(at) || slash == std::string_view::npos) return at;
            start = slash + 1;
        }
    }
    return call_method(el, "find"_n, {clark(path)});
}

// Always goes through lxml's findall, because the index keeps only the first child of each name. A
// None or null element gives an empty list.
std::vector<py::object> findall(py::handle el, std::string_view path) {
    std::vector<py::object> out;
    if (!el || is_none(el)) return out;
    for (py::object& x : each(call_method(el, "findall"_n, {clark(path)}))) out.push_back(x);
    return out;
}

// Gives nullopt both when the element is missing and when it lacks the attribute, so callers can
// chain find and get without checking in between.
std::optional<std::string> get(py::handle el, const char* name) {
    if (!el || is_none(el)) return std::nullopt;
    py::object v = call_method(el, "get"_n, {str_from(name)});
    if (is_none(v)) return std::nullopt;
    return utf8_string(v);
}

// The "val" attribute of the element at path, the usual way a CT_* element carries its value.
// Gives nullopt when either the element or the attribute is missing.
template <class E>
std::optional<std::string> val(const E& el, std::string_view path) { return get(find(el, path), "val"); }

// Uses strtod, which accepts leading whitespace and stops at the first character it cannot use.
// For example "12px" reads as 12, while "px" or "" gives nullopt. Infinities and NaN are rejected,
// so every value that comes back is finite.
std::optional<double> to_number(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s->c_str(), &end);
    if (end == s->c_str() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The numeric "val" at path, or nullopt when the element is missing, the attribute is missing or
// it does not parse.
template <class E>
std::optional<double> num(const E& el, std::string_view path) { return to_number(val(el, path)); }

// CT_Boolean: present without val means true.
template <class E>
bool flag(const E& el, std::string_view path, bool absent) {
    // A missing element gives the caller's default. A present element with no val is true. Any val
    // other than "1" or "true" counts as false, including "0", "false" and unexpected text.
    auto e = find(el, path);
    if (is_none(e)) return absent;
    auto v = get(e, "val");
    return !v || *v == "1" || *v == "true";
}

// The tag without its "{uri}" part. Comments and processing instructions have non-string tags and
// give "", which no caller's name test matches.
std::string local(py::handle el) {
    py::object tag = attr(el, "tag"_n);
    if (!PyUnicode_Check(tag.ptr())) return {};
    std::string t = utf8_string(tag);
    auto brace = t.rfind('}');
    return brace == std::string::npos ? t : t.substr(brace + 1);
}

// lxml's .text, or "" when the element is None or has no leading text.
std::string text_of(py::handle el) {
    if (is_none(el)) return {};
    py::object t = attr(el, "text"_n);
    return is_none(t) ? std::string() : utf8_string(t);
}

// --- the chart part read natively ---------------------------------------------------------
//
// Going over the chart part's elements through lxml costs more than drawing the
// chart, and so does serialising the part: the reading walks the libxml2 nodes
// behind python-pptx's element in place (below). Where those cannot be reached,
// or an attribute holds what lxml reads otherwise (an entity reference), the
// part is serialised once and scanned by fastread's plain-XML scanner into the
// tree that follows. A part the scanner declines (a comment, CDATA, an unusual
// name) is read through lxml's API; every reading goes through the same
// templated code.

struct Node {
    // Views into the scanner's buffers and the namespace scopes. They stay valid only while the
    // owning Doc lives.
    std::string_view uri, name;  // namespace URI and local name
    // Points into fastread's attribute storage: pairs of qualified name and value, ended by a
    // nullptr name.
    const char** attrs = nullptr;  // qualified name, value, ..., nullptr
    std::string text;              // the text before the first child element, as lxml's .text
    std::vector<const Node*> kids;
    const Node* parent = nullptr;
    // Counts element children only. The scanner takes no comments, so this matches lxml's child
    // position, which Reader::color uses to find the lxml twin of a colour element.
    std::size_t index = 0;  // position among the parent's children
};

// Builds a tree of Nodes from the plain-XML scanner's flat Start/End/text events and resolves each
// element's prefix to a namespace URI as it goes.
class Doc {
public:
    // false when the scanner declines the document or a prefix is unbound
    bool read(std::string_view xml) {
        // A false return makes paint fall back to reading the part through lxml.
        if (!fastread::scan_plain_xml(xml, plain_)) return false;
        // Every Start event makes exactly one Node. Reserving that count up front means
        // emplace_back never reallocates, so the parent and kids pointers taken during the walk
        // stay valid.
        nodes_.reserve(static_cast<std::size_t>(std::count_if(plain_.events.begin(), plain_.events.end(), [](const auto& e) {
            return e.kind == fastread::PlainXml::Start;
        })));
        // prefix declarations in scope, innermost last; `marks` says where each open element's begin
        std::vector<std::pair<std::string_view, std::string_view>> scopes;
        std::vector<std::size_t> marks;
        std::vector<Node*> open;
        for (const auto& e : plain_.events) {
            if (e.kind == fastread::PlainXml::Start) {
                const char** at = plain_.attributes(e);
                marks.push_back(scopes.size());
                // Only "xmlns" (the default namespace) and "xmlns:p" declarations are recorded.
                // Other attributes that merely start with "xmlns" are skipped.
                for (const char** a = at; *a != nullptr; a += 2) {
                    if (std::strncmp(a[0], "xmlns", 5) != 0) continue;
                    std::string_view qn = a[0];
                    if (qn.size() == 5) scopes.emplace_back("", a[1]);
                    else if (qn[5] == ':') scopes.emplace_back(qn.substr(6), a[1]);
                }
                std::string_view qn = plain_.name(e), prefix;
                if (auto colon = qn.find(':'); colon != std::string_view::npos) {
                    prefix = qn.substr(0, colon);
                    qn = qn.substr(colon + 1);
                }
                const std::string_view* uri = nullptr;
                // Searching from the innermost declaration outward means a nearer redeclaration of
                // a prefix wins, as XML scoping requires.
                for (auto sc = scopes.rbegin(); sc != scopes.rend(); ++sc)
                    if (sc->first == prefix) {
                        uri = &sc->second;
                        break;
                    }
                // An unprefixed name with no default namespace in scope gets an empty URI. A
                // prefix with no binding makes the document unreadable here, so the caller falls
                // back.
                if (uri == nullptr && !prefix.empty()) return false;
                // This cannot trigger while the reserve above is exact. It refuses to grow the
                // vector rather than let it move and leave the kids pointers dangling.
                if (nodes_.size() == nodes_.capacity()) return false;  // kids point into nodes_: it may not move
                Node& n = nodes_.emplace_back();
                n.uri = uri == nullptr ? std::string_view() : *uri;
                n.name = qn;
                n.attrs = at;
                if (!open.empty()) {
                    n.parent = open.back();
                    n.index = open.back()->kids.size();
                    open.back()->kids.push_back(&n);
                }
                open.push_back(&n);
            } else if (e.kind == fastread::PlainXml::End) {
                // An End with nothing open means the events are unbalanced, so reading fails.
                if (open.empty()) return false;
                open.pop_back();
                scopes.resize(marks.back());
                marks.pop_back();
            } else if (!open.empty() && open.back()->kids.empty()) {
                open.back()->text += plain_.text(e);
            }
        }
        // An empty document is reported as unreadable, so root() is non-null whenever read
        // returned true.
        return !nodes_.empty();
    }
    // The first node created is the first Start event, which is the document element.
    const Node* root() const { return nodes_.empty() ? nullptr : &nodes_.front(); }

private:
    fastread::PlainXml plain_;
    std::vector<Node> nodes_;  // reserved whole before it is filled: addresses stay
};

// A step of a path: "c:name", "a:name" or "{uri}name"
struct Step {
    std::string_view uri, name;
};

// Splits one path step into namespace and local name. "c:x" and "a:x" map to the chart and drawing
// namespaces, and "{uri}x" is split at the closing brace. Anything else becomes an empty namespace
// with the whole text as the name.
Step step_of(std::string_view s) {
    if (s.size() >= 2 && s[1] == ':' && s[0] == 'c') return {NS_C, s.substr(2)};
    if (s.size() >= 2 && s[1] == ':' && s[0] == 'a') return {NS_A, s.substr(2)};
    if (!s.empty() && s[0] == '{') {
        auto close = s.find('}');
        if (close != std::string_view::npos) return {s.substr(1, close - 1), s.substr(close + 1)};
    }
    return {"", s};
}

// where a path's first step ends: the first '/' outside a {uri}
std::size_t step_end(std::string_view path) {
    // Skips past a leading "{uri}" before looking for '/', so slashes inside a namespace URI do
    // not end the step. For example "{u/v}x/y" ends at the slash before "y". A '{' with no '}'
    // makes the whole path one step.
    std::size_t i = 0;
    if (!path.empty() && path[0] == '{') i = path.find('}');
    return i == std::string_view::npos ? i : path.find('/', i);
}

bool is_none(const Node* n) { return n == nullptr; }
using bridge::is_none;

bool matches(const Node* n, const Step& st) { return n->name == st.name && n->uri == st.uri; }

const std::vector<const Node*>& children(const Node* n) { return n->kids; }

// The element children of a libxml2 node, for a range-for.
struct ElementChildren {
    // Skips text, comment and other non-element siblings, so iteration sees elements only, as the
    // scanned tree does.
    static const xmlNode* element_from(const xmlNode* n) {
        while (n != nullptr && n->type != XML_ELEMENT_NODE) n = n->next;
        return n;
    }
    struct iterator {
        const xmlNode* at;
        const xmlNode* operator*() const { return at; }
        iterator& operator++() {
            at = element_from(at->next);
            return *this;
        }
        bool operator!=(const iterator& other) const { return at != other.at; }
    };
    const xmlNode* first;
    iterator begin() const { return {element_from(first)}; }
    iterator end() const { return {nullptr}; }
};
// Makes walk's range-for over children work on libxml2 nodes the same way it works on a Node's
// kids vector.
ElementChildren children(const xmlNode* n) { return {n->children}; }
bool matches(const xmlNode* n, const Step& st);

// ElementPath as the reading uses it: "x/y/z" (children) and ".//x" (descendants),
// over either tree. Each match goes to `hit`, which says whether to go on.
template <class N, class Hit>
bool walk(const N* el, std::string_view path, Hit&& hit) {
    // ".//x" visits every descendant in document order, each parent before its own children, and
    // hands each match to hit. A false from hit stops the whole walk: the recursion passes the
    // false back up.
    if (path.size() > 3 && path[0] == '.' && path[1] == '/' && path[2] == '/') {
        Step st = step_of(path.substr(3));
        auto down = [&](auto&& self, const N* n) -> bool {
            for (const N* k : children(n)) {
                if (matches(k, st) && !hit(k)) return false;
                if (!self(self, k)) return false;
            }
            return true;
        };
        return down(down, el);
    }
    // For a child path, every child that matches the first step is searched in turn for the rest
    // of the path. So "a:gsLst/a:gs" finds gs elements under any gsLst child, not only under the
    // first one.
    auto slash = step_end(path);
    Step st = step_of(path.substr(0, slash));
    for (const N* k : children(el)) {
        if (!matches(k, st)) continue;
        if (slash == std::string_view::npos) {
            if (!hit(k)) return false;
        } else if (!walk(k, path.substr(slash + 1), hit)) {
            return false;
        }
    }
    return true;
}

// Stops at the first match by returning false from hit, so only the first element in document
// order is found.
template <class N>
const N* find_in(const N* el, std::string_view path) {
    const N* found = nullptr;
    if (el != nullptr) walk(el, path, [&](const N* n) { found = n; return false; });
    return found;
}

// Collects every match, because hit always says to go on.
template <class N>
std::vector<const N*> findall_in(const N* el, std::string_view path) {
    std::vector<const N*> out;
    if (el != nullptr) walk(el, path, [&](const N* n) { out.push_back(n); return true; });
    return out;
}

const Node* find(const Node* el, std::string_view path) { return find_in(el, path); }
std::vector<const Node*> findall(const Node* el, std::string_view path) { return findall_in(el, path); }

// Compares qualified names exactly, so it finds unprefixed attributes such as "val", "sz" or
// "idx", which is all the reading asks for.
std::optional<std::string> get(const Node* el, const char* name) {
    if (el == nullptr) return std::nullopt;
    for (const char** a = el->attrs; *a != nullptr; a += 2)
        if (std::strcmp(a[0], name) == 0) return std::string(a[1]);
    return std::nullopt;
}

std::string local(const Node* el) { return std::string(el->name); }
std::string_view name_of(const Node* n) { return n->name; }
std::string_view uri_of(const Node* n) { return n->uri; }
std::string text_of(const Node* el) { return el == nullptr ? std::string() : el->text; }
const std::vector<const Node*>& kids(const Node* el) { return el->kids; }
// lxml iteration also yields comments and processing instructions. Callers that test local() names
// ignore them, because local() gives "" for them.
std::vector<py::object> kids(py::handle el) {
    std::vector<py::object> out;
    for (py::object& k : each(el)) out.push_back(k);
    return out;
}
std::size_t count(const Node* el) { return el == nullptr ? 0 : el->kids.size(); }
// Uses len(element), which counts every lxml child, comments included. A None element counts as
// zero.
std::size_t count(py::handle el) {
    Py_ssize_t n = is_none(el) ? 0 : PyObject_Length(el.ptr());
    if (n < 0) throw py::error_already_set();
    return static_cast<std::size_t>(n);
}
// Expects at least one child. first_color checks count before calling this.
const Node* first_kid(const Node* el) { return el->kids.front(); }
py::object first_kid(py::handle el) { return item(el, 0); }

// The same reading over the libxml2 nodes under python-pptx's element, walked in
// place: only the elements the reading looks for are gone through.  Elements
// only, as in the scanned tree; lxml's other children (comments, processing
// instructions, entity references) count only in positions.

std::string_view name_of(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }
// An element with no namespace gives "", matching the scanned tree's empty URI for an unprefixed
// name with no default namespace.
std::string_view uri_of(const xmlNode* n) {
    return n->ns != nullptr && n->ns->href != nullptr ? reinterpret_cast<const char*>(n->ns->href) : "";
}
bool matches(const xmlNode* n, const Step& st) { return lxml_is(n, st.uri, st.name); }

bool is_none(const xmlNode* n) { return n == nullptr; }

const xmlNode* find(const xmlNode* el, std::string_view path) { return find_in(el, path); }
std::vector<const xmlNode*> findall(const xmlNode* el, std::string_view path) { return findall_in(el, path); }

// What lxml reads otherwise than the nodes say (an attribute value with an entity
// reference in it): the part is read again the slower way.
struct Unreadable {};

// Rebuilds the value from the attribute's text children. Any child that is not plain text, such as
// an entity reference, throws Unreadable. paint catches it and reads the whole part again through
// serialising and scanning.
std::optional<std::string> get(const xmlNode* el, const char* name) {
    if (el == nullptr) return std::nullopt;
    // the reading asks only for attributes without a prefix
    for (const xmlAttr* a = el->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr || std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
        std::string value;
        for (const xmlNode* t = a->children; t != nullptr; t = t->next) {
            if (t->type != XML_TEXT_NODE) throw Unreadable{};
            if (t->content != nullptr) value += reinterpret_cast<const char*>(t->content);
        }
        return value;
    }
    return std::nullopt;
}

std::string local(const xmlNode* el) { return std::string(name_of(el)); }
// Concatenates text and CDATA children up to the first node of another kind, which is what lxml's
// .text returns.
std::string text_of(const xmlNode* el) {
    std::string text;  // lxml's .text: the text before the first child of another kind
    if (el == nullptr) return text;
    for (const xmlNode* k = el->children;
         k != nullptr && (k->type == XML_TEXT_NODE || k->type == XML_CDATA_SECTION_NODE); k = k->next)
        if (k->content != nullptr) text += reinterpret_cast<const char*>(k->content);
    return text;
}
// Element children only. Unlike kids(py::handle), comments are never included.
std::vector<const xmlNode*> kids(const xmlNode* el) {
    std::vector<const xmlNode*> out;
    for (const xmlNode* k = el->children; k != nullptr; k = k->next)
        if (k->type == XML_ELEMENT_NODE) out.push_back(k);
    return out;
}
const xmlNode* first_kid(const xmlNode* el) {
    for (const xmlNode* k = el->children; k != nullptr; k = k->next)
        if (k->type == XML_ELEMENT_NODE) return k;
    return nullptr;
}
// Counts element children only, so in plain_color a colour element holding only a comment still
// counts as having no transforms.
std::size_t count(const xmlNode* el) {
    std::size_t n = 0;
    if (el != nullptr)
        for (const xmlNode* k = el->children; k != nullptr; k = k->next) n += k->type == XML_ELEMENT_NODE;
    return n;
}
// the element's index among its parent's children as lxml counts them
std::size_t lxml_index(const xmlNode* el) {
    std::size_t i = 0;
    for (const xmlNode* k = el->prev; k != nullptr; k = k->prev)
        i += k->type == XML_ELEMENT_NODE || k->type == XML_COMMENT_NODE || k->type == XML_PI_NODE ||
             k->type == XML_ENTITY_REF_NODE;
    return i;
}

// --- colours, fills and lines ---------------------------------------------------------

struct RGBA {
    // Channels 0-255, opaque by default.
    int r = 0, g = 0, b = 0, a = 255;
};

// Moves each channel toward black or white by fraction f; alpha is kept. For example f=-0.5 turns
// 200 into 100, and f=0.35 turns 128 into 128+127*0.35=172.45, rounded to 172.
RGBA mix(RGBA c, double f) {  // f < 0 darkens toward black, f > 0 lightens toward white
    auto ch = [f](int v) {
        double x = f < 0 ? v * (1 + f) : v + (255 - v) * f;
        return std::clamp(static_cast<int>(std::lround(x)), 0, 255);
    };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Reads the first six characters as RRGGBB. Shorter text gives mid grey. Longer text is cut, so
// "FF000080" reads as opaque red. A pair strtol cannot read becomes 0.
RGBA from_hex(const std::string& h) {
    if (h.size() < 6) return {128, 128, 128, 255};
    auto part = [&](int i) { return static_cast<int>(std::strtol(h.substr(i, 2).c_str(), nullptr, 16)); };
    return {part(0), part(2), part(4), 255};
}

// Exactly six hex digits as an opaque colour, as tessaly.color reads an srgbClr's val.
std::optional<RGBA> exact_hex(std::string_view h) {
    if (h.size() != 6) return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        auto res = std::from_chars(h.data() + 2 * i, h.data() + 2 * i + 2, v[i], 16);
        if (res.ec != std::errc() || res.ptr != h.data() + 2 * i + 2) return std::nullopt;
    }
    return RGBA{v[0], v[1], v[2], 255};
}

// What the reading learnt from a shape's fill: Auto means the palette chooses. color is the solid
// colour, or a representative one for a gradient.
struct Fill {
    enum Kind { Auto, None, Solid, Gradient } kind = Auto;
    RGBA color;
    std::vector<std::pair<double, RGBA>> stops;
    double angle = 90;  // degrees, clockwise from the x axis
    std::string path;   // a path gradient: "circle", "rect" or "shape"; "" for a linear one
    // Edge insets as fractions of the box, read from thousandths of a percent. The defaults put
    // the gradient's focus at the centre.
    std::array<double, 4> focus{0.5, 0.5, 0.5, 0.5};  // a:fillToRect l, t, r, b: insets, fractions of the box
};

// set tells "the XML has an a:ln" apart from "nothing said", which decides whether an outline is
// drawn at all.
struct Line {
    bool set = false;  // the XML says something about the line
    bool none = false;
    bool has_color = false;
    RGBA color;
    // Points. A negative value means each drawing site uses its own default width (0.75 pt for
    // outlines, 2.25 pt for series lines, 1.5 pt for trendlines).
    double width_pt = -1;  // -1: automatic
    bool dashed = false;
};

// Data-label settings for a plot, a series or one point. Each level starts as a copy of the level
// above, and only the elements present in its XML override that copy.
struct Labels {
    bool set = false;
    bool value = false, percent = false, category = false, series = false;
    bool deleted = false;
    std::string pos;
    std::optional<std::string> separator;
    // Stays empty when the number format is source-linked. label_text then falls back to the
    // series' own value format.
    std::string format;  // "" unless c:numFmt with sourceLinked 0
    std::optional<RGBA> color;
    // 0 means the chart's base text size.
    double size_pt = 0;
    // A label is drawn only when it is not deleted and at least one part is switched on.
    bool any() const { return !deleted && (value || percent || category || series); }
};

// size is in points, converted to a radius in Painter::marker. An empty symbol picks one by series
// index.
struct Marker {
    std::string symbol;  // "" automatic
    double size = 5;     // points
    Fill fill;
    Line line;
};

// A trendline as read. order is clamped to 2-6 and period to 2-255 when read. forward and backward
// extend the drawn line past the data, in x units.
struct Trend {
    std::string name;             // c:name; "" for the name a presentation program makes up
    std::string type = "linear";  // linear, exp, log, poly, power, movingAvg
    int order = 2, period = 2;
    double forward = 0, backward = 0;
    std::optional<double> intercept;
    Line line;
};

// One error-bar set. value is an absolute amount, or a percentage for val_type "percentage". plus
// and minus hold the per-point amounts of a custom set.
struct ErrBars {
    std::string dir = "y";  // x or y
    std::string type = "both";  // both, plus, minus
    std::string val_type = "fixedVal";  // fixedVal, percentage, stdDev, stdErr, cust
    double value = 1;
    bool end_cap = true;
    std::vector<std::optional<double>> plus, minus;  // cust
    Line line;
};

// One data series. vals, xs and sizes hold nullopt for blank points. cats holds the category text
// per point and cat_numbers its number, NaN where the category is not numeric. The pt_* maps are
// keyed by point index and override the series settings for that point.
struct Series {
    std::vector<Trend> trends;
    std::vector<ErrBars> err_bars;
    std::string name;
    int idx = 0;
    std::vector<std::optional<double>> vals, xs, sizes;
    std::vector<std::string> cats;
    std::string val_format, cat_format;
    bool cats_numeric = false;
    std::vector<double> cat_numbers;
    Fill fill;
    Line line;
    Marker marker;
    bool smooth = false;
    double explosion = 0;
    bool invert_neg = false;
    std::map<int, Fill> pt_fill;
    std::map<int, Line> pt_line;
    std::map<int, double> pt_explosion;
    Labels labels;
    std::map<int, Labels> pt_labels;
};

struct Plot {
    std::string kind;  // barChart, lineChart, areaChart, pieChart, doughnutChart, scatterChart, bubbleChart, radarChart
    std::string source_kind;
    bool horizontal = false;
    std::string grouping = "clustered";
    // Percent of a bar's width: gap is the space between categories and overlap the overlap of
    // neighbouring series (negative values separate them).
    double gap = 150, overlap = 0;
    bool vary = false;
    bool markers = true;  // lineChart c:marker
    std::string style;    // scatterStyle / radarStyle
    // hole and bubble_scale are percents; first_angle is in degrees clockwise from the top.
    double hole = 50, first_angle = 0, bubble_scale = 100;
    bool drop_lines = false;
    std::vector<Series> series;
    // The axis ids of the c:axId children, in document order. Painter::frames looks them up in
    // Chart::axes.
    std::vector<long> ax_ids;
    Labels labels;
    bool secondary = false;
};

struct Axis {
    long id = 0;
    std::string type;  // catAx, valAx, dateAx, serAx
    std::string pos;
    bool deleted = false;
    // Unset values are chosen by auto_scale. log_base is applied only when it is 2 or more.
    std::optional<double> min, max, major, log_base;
    bool reversed = false;
    bool major_grid = false, minor_grid = false;
    std::string title;
    std::string format;
    bool source_linked = true;
    // crosses holds "autoZero", "min" or "max". It is set to "" when only crossesAt is given, so
    // Painter::crossing uses crosses_at.
    long cross_ax = 0;
    std::string crosses = "autoZero";
    std::optional<double> crosses_at;
    std::string cross_between;
    std::string base_unit, major_time_unit;  // c:dateAx: "days", "months", "years" ("" automatic)
    std::string tick_pos = "nextTo";
    // Draw every skip-th category label. 0 means the layout chooses.
    int skip = 0;
    std::optional<double> rotation;  // degrees
    std::optional<RGBA> text_color;
    double size_pt = 0;
    Line line;
    Line grid_line;
};

struct Chart {
    std::string title;
    bool has_title = false;
    bool auto_deleted = false;
    double title_pt = 0;
    std::optional<RGBA> title_color;
    bool title_bold = true;  // a chart title is bold unless its run properties say b="0"
    bool legend = false;
    std::string legend_pos = "r";
    bool legend_overlay = false;
    std::vector<int> legend_deleted;
    double legend_pt = 0;
    std::optional<RGBA> legend_color;
    std::vector<Plot> plots;
    std::map<long, Axis> axes;
    // 2 is the palette of theme accents, the default when the part has no style element.
    int style = 2;
    Fill space_fill, plot_fill;
    Line space_line, plot_line;
    RGBA text{0, 0, 0, 255};
    double base_pt = 10;
    std::string blanks = "gap";
    // Manual plot-area layout as fractions of the whole chart box. It is set only when all four
    // values exist and the width and height are both over 0.05.
    std::optional<std::array<double, 4>> plot_layout;  // x, y, w, h fractions of the chart
    bool plot_layout_inner = true;
    std::vector<std::string> warnings;
    // Drops repeated phrases, so a message given for every series appears once in the returned
    // list.
    void warn(const std::string& w) {
        if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
    }
};

// --- the reading context ----------------------------------------------------------------

struct Reader {
    // Everything a reading needs from the Python side: the module's calls, the render context and
    // the theme colours read once up front.
    const Call& c;
    py::handle ctx;
    py::object resolve;
    std::vector<RGBA> accents;
    RGBA tx1;

    py::object theme;

    // Loads the six accent colours and tx1 once, because the palette and the default text and grid
    // colours use them on every series. A missing accent becomes "808080". A plain dict is read
    // with PyDict_GetItemRef, which returns a new reference that steal takes over.
    Reader(const Call& call, py::handle context) : c(call), ctx(context) {
        resolve = c.global("resolve_color"_n);
        theme = attr(ctx, "theme"_n);
        py::object colors = attr(theme, "colors"_n);
        for (py::handle name : {"accent1"_n, "accent2"_n, "accent3"_n, "accent4"_n, "accent5"_n, "accent6"_n}) {
            py::object hex;
            if (PyDict_CheckExact(colors.ptr())) {  // the render context's: looked up without a call
                PyObject* found = nullptr;
                if (PyDict_GetItemRef(colors.ptr(), name.ptr(), &found) < 0) throw py::error_already_set();
                hex = found == nullptr ? borrow("808080"_n) : steal(found);
            } else {
                hex = call_method(colors, "get"_n, {name, "808080"_n});
            }
            accents.push_back(from_hex(text(hex)));
        }
        py::object t = call_method(theme, "scheme_rgb"_n, {"tx1"_n});
        // A missing or empty tx1 falls back to black text.
        tx1 = from_hex(truthy(t) ? text(t) : std::string("000000"));
    }

    // str(value), without the call for a str
    std::string text(py::handle value) {
        // Calls Python's str only for values that are not already exact str objects.
        return PyUnicode_CheckExact(value.ptr()) ? utf8_string(value) : utf8_string(c.str()(value));
    }

    // Must be set before any native colour lookup, because twin starts from it. paint assigns it
    // before read_chart runs.
    py::object space;  // the chart part's lxml root, for colours read natively

    // Asks the module's resolve_color for a colour element. A falsy result means no colour. A
    // fourth channel, when the result has one, becomes alpha; otherwise the colour is opaque.
    std::optional<RGBA> color(py::handle color_el) {
        if (is_none(color_el)) return std::nullopt;
        py::object rgba = call(resolve, {color_el, ctx});
        if (!truthy(rgba)) return std::nullopt;
        auto ch = [&](int i) { return static_cast<int>(number_value(item(rgba, i), "colour channel")); };
        RGBA out{ch(0), ch(1), ch(2), 255};
        if (PyObject_Length(rgba.ptr()) > 3) out.a = ch(3);
        return out;
    }
    // The plain forms, most of a chart's colours, read here as resolve_color reads
    // them: six hex digits, or a scheme colour, without transforms. Nothing for
    // any other element; else the colour, or none where resolve_color gives None.
    template <class N>
    std::optional<std::optional<RGBA>> plain_color(const N& color_el) {
        if (count(color_el) != 0 || uri_of(color_el) != NS_A) return std::nullopt;
        if (name_of(color_el) == "srgbClr") {
            if (auto rgba = exact_hex(get(color_el, "val").value_or(""))) return rgba;
        } else if (name_of(color_el) == "schemeClr") {
            auto name = get(color_el, "val");
            if (name && !name->empty() && *name != "phClr") {
                py::object hex = call_method(theme, "scheme_rgb"_n, {str_from(*name)});
                if (is_none(hex)) return std::optional<RGBA>();
                if (PyUnicode_Check(hex.ptr()))
                    if (auto rgba = exact_hex(utf8_view(hex))) return rgba;
            }
        }
        return std::nullopt;
    }
    // any other colour element of a native reading is resolved on its lxml twin,
    // found by its child positions
    std::optional<RGBA> color(const Node* color_el) {
        if (color_el == nullptr) return std::nullopt;
        if (auto plain = plain_color(color_el)) return *plain;
        std::vector<std::size_t> steps;  // the scanner takes no comments, so positions agree
        for (const Node* n = color_el; n->parent != nullptr; n = n->parent) steps.push_back(n->index);
        return color(twin(steps));
    }
    // Same as the Node version, but positions come from lxml_index and the climb stops at the
    // chart part's root, since libxml2 nodes have parents above it.
    std::optional<RGBA> color(const xmlNode* color_el) {
        if (color_el == nullptr) return std::nullopt;
        if (auto plain = plain_color(color_el)) return *plain;
        std::vector<std::size_t> steps;
        const xmlNode* root = lxml_node(space);
        for (const xmlNode* n = color_el; n != root && n->parent != nullptr; n = n->parent) steps.push_back(lxml_index(n));
        return color(twin(steps));
    }
    // the lxml element at these child positions under the part's root, innermost first
    py::object twin(const std::vector<std::size_t>& steps) {
        py::object el = space;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) el = item(el, integer(static_cast<long>(*it)));
        return el;
    }

    // the colour of a fill element (solidFill, gs, fgClr): its first child
    template <class E>
    std::optional<RGBA> first_color(const E& el) {
        if (is_none(el) || count(el) < 1) return std::nullopt;
        return color(first_kid(el));
    }

    template <class E>
    Fill fill(const E& spPr, Chart& chart) {
        Fill f;
        if (is_none(spPr)) return f;
        for (auto& ch : kids(spPr)) {
            std::string name = local(ch);
            if (name == "noFill") {
                f.kind = Fill::None;
            } else if (name == "solidFill") {
                if (auto col = first_color(ch)) {
                    f.kind = Fill::Solid;
                    f.color = *col;
                }
            } else if (name == "gradFill") {
                for (auto& gs : findall(ch, "a:gsLst/a:gs")) {
                    // Stop positions are in thousandths of a percent, so pos 50000 becomes 0.5.
                    // Stops with no readable colour are skipped, and the rest are sorted by
                    // position because draw order depends on it.
                    double pos = to_number(get(gs, "pos")).value_or(0) / 100000.0;
                    if (auto col = first_color(gs)) f.stops.emplace_back(pos, *col);
                }
                std::sort(f.stops.begin(), f.stops.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                if (!f.stops.empty()) {
                    f.kind = Fill::Gradient;
                    // The middle stop stands for the whole gradient wherever one colour is needed,
                    // such as line colours, legend markers and label fallbacks.
                    f.color = f.stops[f.stops.size() / 2].second;
                    // a:lin ang is in 60000ths of a degree. Without a:lin the default 5400000
                    // gives 90, a top-to-bottom gradient.
                    f.angle = to_number(get(find(ch, "a:lin"), "ang")).value_or(5400000) / 60000.0;
                    auto path = find(ch, "a:path");
                    if (!is_none(path)) {
                        f.path = get(path, "path").value_or("shape");
                        f.focus = {0, 0, 0, 0};  // no a:fillToRect: the whole box, so its centre
                        auto to = find(path, "a:fillToRect");
                        if (!is_none(to)) {
                            const char* sides[] = {"l", "t", "r", "b"};
                            for (int i = 0; i < 4; ++i)
                                f.focus[static_cast<std::size_t>(i)] = to_number(get(to, sides[i])).value_or(0) / 100000.0;
                        }
                    }
                }
            } else if (name == "pattFill") {
                if (auto col = first_color(find(ch, "a:fgClr"))) {
                    f.kind = Fill::Solid;
                    f.color = *col;
                    chart.warn("pattern fills drawn solid");
                }
            } else if (name == "blipFill") {
                chart.warn("picture fills not drawn");
            }
        }
        return f;
    }

    template <class E>
    Line line(const E& spPr) {
        Line l;
        auto ln = find(spPr, "a:ln");
        if (is_none(ln)) return l;
        l.set = true;
        if (auto w = to_number(get(ln, "w"))) l.width_pt = *w / 12700.0;
        // noFill marks the line hidden, but the colour below is still read, so a hidden line can
        // keep has_color.
        if (!is_none(find(ln, "a:noFill"))) l.none = true;
        if (auto col = first_color(find(ln, "a:solidFill"))) {
            l.has_color = true;
            l.color = *col;
        } else if (auto g = first_color(find(ln, "a:gradFill/a:gsLst/a:gs"))) {
            l.has_color = true;
            l.color = *g;
        }
        auto dash = val(ln, "a:prstDash");
        if (dash && *dash != "solid") l.dashed = true;
        return l;
    }

    // size (points) and colour of a txPr's first run properties
    template <class E>
    void text_props(const E& owner, double& size_pt, std::optional<RGBA>& color_out) {
        // only the element's own text properties: a title's or an axis's inside it are theirs
        auto txpr = find(owner, "c:txPr");
        // With no txPr the outputs are left as the caller set them, so the caller's defaults
        // survive.
        if (is_none(txpr)) return;
        auto rpr = find(txpr, "a:p/a:pPr/a:defRPr");
        if (is_none(rpr)) rpr = find(txpr, ".//a:defRPr");
        if (is_none(rpr)) return;
        // sz is in hundredths of a point, so sz="1200" is 12 pt.
        if (auto sz = to_number(get(rpr, "sz"))) size_pt = *sz / 100.0;
        if (auto col = first_color(find(rpr, "a:solidFill"))) color_out = col;
    }

    // c:style palettes: 1 greys, 2 the accents, 3-8 one accent from dark to light;
    // the same columns repeat in 9-48.
    RGBA palette(int style, int i, int n) {
        // Styles repeat in groups of eight, so style 10 uses the same column as style 2. Columns
        // 3-8 use accent1 to accent6 (column minus 3 as the index).
        int column = (std::clamp(style, 1, 48) - 1) % 8 + 1;
        if (column == 1) {
            static const double greys[] = {-0.5, 0.0, 0.35, -0.25, 0.6, 0.15};
            // The grey column cycles through six shades of mid grey by series or point index.
            return mix(RGBA{128, 128, 128, 255}, greys[i % 6]);
        }
        if (column == 2) {
            RGBA base = accents[static_cast<std::size_t>(i % 6)];
            static const double rounds[] = {0, -0.4, 0.4, -0.2, 0.2, -0.6, 0.6};
            // Accents cycle every six items, each later round darker or lighter: item 6 is accent1
            // darkened by 0.4, and item 12 is accent1 lightened by 0.4.
            return mix(base, rounds[(i / 6) % 7]);
        }
        RGBA base = accents[static_cast<std::size_t>(column - 3)];
        if (n <= 1) return base;
        // Spreads n items of one accent from 50% darker to 50% lighter. With n=3, item 0 is
        // darkened by 0.5, item 1 is the accent itself and item 2 is lightened by 0.5.
        double t = -0.5 + static_cast<double>(i % n) / (n - 1);  // dark to light
        return mix(base, t);
    }
};

// --- number formats -------------------------------------------------------------------------

void civil_from_serial(double serial, int& y, int& m, int& d) {
    // Spreadsheet serial dates (1900 system, with its phantom 29 Feb 1900).
    long days = static_cast<long>(std::floor(serial));
    // Serial 60 has no real calendar day, so it is returned directly rather than run through the
    // calendar arithmetic.
    if (days == 60) {  // the 29 February 1900 that the 1900 date system counts
        y = 1900;
        m = 2;
        d = 29;
        return;
    }
    // Serials 1-59 come before the phantom day. Adding one lines them up with the real calendar
    // the arithmetic below assumes, so serial 61 and the serials after it need no shift.
    if (days < 61) days += 1;
    long z = days - 25569 + 719468;  // days since 1970-01-01, shifted to 0000-03-01
    // Splits the day count into 400-year eras of 146097 days, the Gregorian cycle. The subtraction
    // before the division makes negative counts round down rather than toward zero.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March so that the leap day falls at the end of the counted year. mp
    // 10 and 11 are January and February of the next calendar year, hence the +1 on the year.
    long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

// The inverse of civil_from_serial for dates from 1 March 1900 on (and the serial days before).
double serial_from_civil(int y, int m, int d) {
    // Runs the same March-based arithmetic backwards. The -1 for days below 61 undoes the one-day
    // shift made in civil_from_serial.
    long yy = y - (m <= 2 ? 1 : 0);
    long era = (yy >= 0 ? yy : yy - 399) / 400;
    long yoe = yy - era * 400;
    long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days = era * 146097 + doe - 719468 + 25569;
    return static_cast<double>(days < 61 ? days - 1 : days);
}

// Indexed by month minus 1. DAYS below is indexed by the weekday number from format_date, 0 for
// Sunday.
const char* MONTHS[] = {"January", "February", "March", "April", "May", "June", "July",
                        "August", "September", "October", "November", "December"};
const char* DAYS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// a == b, ASCII letters compared without case
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// b (lower case) in a, ASCII letters compared without case
bool icontains(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i + b.size() <= a.size(); ++i)
        if (iequals(a.substr(i, b.size()), b)) return true;
    return false;
}

// The first unquoted, unescaped, unbracketed character among y, d, m, h, s, 0 and # decides: a
// date letter means a date format, 0 or # means a number. For example "mmm yy" is a date, while
// "0.0%", "General" and "#,##0 \"days\"" are not. Bracketed tags such as "[$-409]" are skipped.
bool is_date_format(const std::string& code) {
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char ch = code[i];
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        if (ch == '\\') { ++i; continue; }
        if (ch == '[') { while (i < code.size() && code[i] != ']') ++i; continue; }
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (l == 'y' || l == 'd' || l == 'm' || l == 'h' || l == 's') return true;
        if (ch == '0' || ch == '#') return false;
    }
    return false;
}

std::string format_date(double serial, const std::string& code) {
    // Formats a serial date or time. Each run of one letter (ignoring case) is one token, and its
    // length chooses the form: "yy" gives two digits, "yyyy" four, "mmm" a short month, "mmmm" the
    // full month, "mmmmm" the month's initial, "ddd" a short weekday.
    int y, m, d;
    civil_from_serial(serial, y, m, d);
    double frac = serial - std::floor(serial);
    // The fraction of a day becomes rounded seconds. 0.5 gives 43200 seconds, which is 12:00:00.
    int secs = static_cast<int>(std::lround(frac * 86400));
    int hh = secs / 3600, mi = (secs / 60) % 60, ss = secs % 60;
    long days = static_cast<long>(std::floor(serial));
    // The weekday is counted with serial 1 as Sunday. Taking the remainder twice keeps the index
    // 0-6 for serials below 1.
    int wd = static_cast<int>(((days - 1) % 7 + 7) % 7);  // serial 1 (1900-01-01) was a Sunday in the 1900 system
    // Any "am/pm" anywhere in the code switches every hour token to the 12-hour clock: hour 0
    // shows as 12 and hour 13 as 1.
    bool ampm = icontains(code, "am/pm");
    std::string out;
    bool last_hour = false;
    for (std::size_t i = 0; i < code.size();) {
        char ch = code[i];
        if (ch == '"') {
            auto e = code.find('"', i + 1);
            out += code.substr(i + 1, (e == std::string::npos ? code.size() : e) - i - 1);
            i = e == std::string::npos ? code.size() : e + 1;
            continue;
        }
        if (ch == '\\' && i + 1 < code.size()) { out += code[i + 1]; i += 2; continue; }
        if (ch == '[') { auto e = code.find(']', i); i = e == std::string::npos ? code.size() : e + 1; continue; }
        // "_x" leaves a space the width of x and "*x" repeats a fill character. Here both skip x;
        // the first adds one space and the second adds nothing.
        if (ch == '_' || ch == '*') { i += 2; if (ch == '_') out += ' '; continue; }
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::size_t n = 1;
        while (i + n < code.size() && std::tolower(static_cast<unsigned char>(code[i + n])) == l) ++n;
        char buf[32];
        if (l == 'y') {
            if (n <= 2) std::snprintf(buf, sizeof buf, "%02d", y % 100);
            else std::snprintf(buf, sizeof buf, "%04d", y);
            out += buf;
        } else if (l == 'm') {
            // minutes after an hour or before seconds
            bool minutes = last_hour;
            std::size_t k = i + n;
            while (k < code.size() && (code[k] == ':' || code[k] == ' ')) ++k;
            if (k < code.size() && std::tolower(static_cast<unsigned char>(code[k])) == 's') minutes = true;
            if (minutes && n <= 2) {
                std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", mi);
                out += buf;
            } else if (n == 1) {
                out += std::to_string(m);
            } else if (n == 2) {
                std::snprintf(buf, sizeof buf, "%02d", m);
                out += buf;
            } else if (n == 3) {
                out += std::string(MONTHS[m - 1]).substr(0, 3);
            } else if (n == 5) {
                out += MONTHS[m - 1][0];
            } else {
                out += MONTHS[m - 1];
            }
        } else if (l == 'd') {
            if (n == 1) out += std::to_string(d);
            else if (n == 2) { std::snprintf(buf, sizeof buf, "%02d", d); out += buf; }
            else if (n == 3) out += std::string(DAYS[wd]).substr(0, 3);
            else out += DAYS[wd];
        } else if (l == 'h') {
            int h = ampm ? ((hh + 11) % 12 + 1) : hh;
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", h);
            out += buf;
            last_hour = true;
            // The hour token skips the reset of last_hour below, so the next token still knows an
            // hour came before it.
            i += n;
            continue;
        } else if (l == 's') {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", ss);
            out += buf;
        } else if (l == 'a' && iequals(std::string_view(code).substr(i, 5), "am/pm")) {
            out += hh < 12 ? "AM" : "PM";
            n = 5;
        } else {
            out += code.substr(i, n);
        }
        // Only separators keep last_hour set, so in "h:mm" the minutes still follow the hour but
        // in "h mm"… the space also keeps it; any other character, such as '.', clears it.
        if (l != ':' && l != ' ') last_hour = false;
        i += n;
    }
    return out;
}

// printf's %.*f (chars_format::fixed) or %.*g (general) of v, as to_chars writes it
std::string printed(double v, std::chars_format how, int precision) {
    char buf[64];
    if (auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, how, precision); ec == std::errc())
        return std::string(buf, end);
    // the digits of a large number, or many decimals
    std::string out(static_cast<std::size_t>(std::max(precision, 0)) + 400, '\0');
    auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), v, how, precision);
    out.resize(ec == std::errc() ? static_cast<std::size_t>(end - out.data()) : 0);
    return out;
}

std::string general(double v) {
    // Whole numbers below 1e15 are printed with no decimals: 1234 gives "1234".
    if (v == std::floor(v) && std::fabs(v) < 1e15) return printed(v, std::chars_format::fixed, 0);
    std::string s = printed(v, std::chars_format::general, 10);
    // Other values get ten significant digits. If that shows a decimal point but no exponent, the
    // value is printed again with nine, so 1/3 shows as "0.333333333". Exponent forms such as
    // "1e+20" stay at ten.
    if (s.find('e') == std::string::npos && s.find('.') != std::string::npos)
        s = printed(v, std::chars_format::general, 9);  // keep at most 9 significant digits after rounding noise
    return s;
}

// Expects digits only, with no sign or decimal point. Commas go before each group of three from
// the right: "1234567" gives "1,234,567".
std::string group_thousands(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<std::size_t>(i)];
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// A spreadsheet number format applied to v: sections, literals, currency
// tags, percent, thousands separators and scaling, decimals, exponents, dates.
std::string format_number(double v, std::string code) {
    // Picks the section for the value's sign, then splits it into literal prefix, digit pattern
    // and literal suffix. For example 1234.567 with "#,##0.00" gives "1,234.57", 0.256 with "0%"
    // gives "26%", and -5 with "0.0;(0.0)" gives "(5.0)".
    if (code.empty() || iequals(code, "general")) return general(v);
    // split sections outside quotes
    std::vector<std::string> sections;
    {
        std::string cur;
        bool q = false;
        for (std::size_t i = 0; i < code.size(); ++i) {
            char ch = code[i];
            if (ch == '"') q = !q;
            // A backslash and the character after it are copied together, so an escaped ';' does
            // not split a section.
            if (ch == '\\' && i + 1 < code.size()) { cur += ch; cur += code[++i]; continue; }
            if (ch == ';' && !q) { sections.push_back(cur); cur.clear(); continue; }
            cur += ch;
        }
        sections.push_back(cur);
    }
    std::string sec = sections[0];
    bool negative_section = false;
    // The negative section is used only if it is non-empty, and it formats the absolute value: its
    // own literals show the sign. The zero section is used only when there are three or more
    // sections.
    if (v < 0 && sections.size() >= 2 && !sections[1].empty()) {
        sec = sections[1];
        negative_section = true;
    } else if (v == 0 && sections.size() >= 3) {
        sec = sections[2];
    }
    if (iequals(sec, "general")) return (v < 0 && negative_section ? "" : "") + general(negative_section ? -v : v);
    // Dates use the signed value and the section as a date code.
    if (is_date_format(sec)) return format_date(v, sec);
    double x = negative_section ? std::fabs(v) : v;
    // literal pieces and the numeric pattern
    std::string prefix, pattern, suffix;
    bool in_number = false, done_number = false;
    int percents = 0;
    // Literals before the first digit placeholder go to prefix, and literals after it to suffix.
    // The first literal after the number ends it, so in "0 \"pts\" 0" the second 0 is printed as a
    // literal.
    for (std::size_t i = 0; i < sec.size(); ++i) {
        char ch = sec[i];
        std::string lit;
        bool is_lit = true;
        if (ch == '"') {
            auto e = sec.find('"', i + 1);
            lit = sec.substr(i + 1, (e == std::string::npos ? sec.size() : e) - i - 1);
            i = e == std::string::npos ? sec.size() : e;
        } else if (ch == '\\' && i + 1 < sec.size()) {
            lit = sec.substr(++i, 1);
        } else if (ch == '[') {
            auto e = sec.find(']', i);
            std::string tag = sec.substr(i + 1, (e == std::string::npos ? sec.size() : e) - i - 1);
            i = e == std::string::npos ? sec.size() : e;
            // "[$kr-41D]" contributes "kr", the text between '$' and '-'. Other bracketed tags,
            // such as colours or conditions, contribute nothing.
            if (!tag.empty() && tag[0] == '$') {
                auto dash = tag.find('-');
                lit = tag.substr(1, dash == std::string::npos ? std::string::npos : dash - 1);
            }
        } else if (ch == '_') {
            ++i;
            lit = " ";
        } else if (ch == '*') {
            ++i;
        } else if (ch == '%') {
            ++percents;
            lit = "%";
        } else if (!done_number && (ch == '0' || ch == '#' || ch == '?' ||
                                    (in_number && (ch == '.' || ch == ',' || ch == 'E' || ch == 'e' ||
                                                   ch == '+' || ch == '-')) ||
                                    (ch == '.' && i + 1 < sec.size() && (sec[i + 1] == '0' || sec[i + 1] == '#')))) {
            in_number = true;
            pattern += ch;
            is_lit = false;
        } else {
            lit = std::string(1, ch);
        }
        if (is_lit) {
            if (in_number) done_number = true;
            (in_number ? suffix : prefix) += lit;
        }
    }
    // Each '%' in the section multiplies by 100 once.
    for (int p = 0; p < percents; ++p) x *= 100;
    // A section with no digit placeholders prints only its literals, such as "\"n/a\"".
    if (pattern.empty()) return prefix + suffix;
    // trailing commas scale by thousands
    while (!pattern.empty() && pattern.back() == ',') {
        pattern.pop_back();
        x /= 1000;
    }
    std::string out;
    auto epos = pattern.find_first_of("Ee");
    // The mantissa's decimal places set the %E precision: 12345 with "0.00E+00" gives "1.23E+04".
    // The exponent's width is whatever printf writes.
    if (epos != std::string::npos) {
        std::string mant = pattern.substr(0, epos);
        auto dot = mant.find('.');
        int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", decimals, x);
        out = buf;
    } else {
        auto dot = pattern.find('.');
        std::string int_part = pattern.substr(0, dot);
        std::string dec_part = dot == std::string::npos ? "" : pattern.substr(dot + 1);
        int min_dec = 0, max_dec = 0;
        for (char ch : dec_part) {
            if (ch == '0') { ++min_dec; ++max_dec; }
            else if (ch == '#' || ch == '?') ++max_dec;
        }
        bool thousands = int_part.find(',') != std::string::npos;
        int min_int = static_cast<int>(std::count(int_part.begin(), int_part.end(), '0'));
        // halves round away from zero, as spreadsheets show them
        double scale = std::pow(10.0, max_dec);
        // Rounds the magnitude with halves going up: 2.5 with "0" gives "3", and 0.125 with "0.00"
        // gives "0.13". The 1e-9 absorbs binary noise just under a half. Values whose scaled size
        // reaches 1e15 are printed unrounded.
        double rounded = std::fabs(x) * scale < 1e15 ? std::floor(std::fabs(x) * scale + 0.5 + 1e-9) / scale : std::fabs(x);
        std::string s = printed(rounded, std::chars_format::fixed, max_dec);
        std::string ip = s, dp;
        if (auto d = s.find('.'); d != std::string::npos) {
            ip = s.substr(0, d);
            dp = s.substr(d + 1);
        }
        while (static_cast<int>(dp.size()) > min_dec && !dp.empty() && dp.back() == '0') dp.pop_back();
        // With no required integer digit a lone zero disappears, so 0.5 with "#.00" gives ".50".
        if (ip == "0" && min_int == 0) ip = "";
        while (static_cast<int>(ip.size()) < min_int) ip = "0" + ip;
        if (thousands) ip = group_thousands(ip);
        out = ip;
        if (!dp.empty() || min_dec > 0) out += "." + dp;
        if (out.empty()) out = "0";
        // The sign is added only if some digit other than 0 survived rounding, so -0.004 with
        // "0.00" shows "0.00" rather than "-0.00".
        bool is_zero = std::all_of(out.begin(), out.end(), [](char ch) { return ch == '0' || ch == '.' || ch == ','; });
        if (x < 0 && !is_zero) out = "-" + out;
    }
    return prefix + out + suffix;
}

// --- reading the chart part --------------------------------------------------------------

const std::vector<std::string> KINDS = {"barChart",   "bar3DChart",   "lineChart",     "line3DChart",
                                        "areaChart",  "area3DChart",  "pieChart",      "pie3DChart",
                                        "ofPieChart", "doughnutChart", "scatterChart", "bubbleChart",
                                        "radarChart"};

// The flat kind that decides how a plot is drawn. The source kind is kept for the warnings.
std::string flat_kind(const std::string& k) {
    if (k == "bar3DChart") return "barChart";
    if (k == "line3DChart") return "lineChart";
    if (k == "area3DChart") return "areaChart";
    if (k == "pie3DChart" || k == "ofPieChart") return "pieChart";
    return k;
}

template <class E>
std::string rich_text(const E& tx) {
    std::string out;
    auto rich = find(tx, "c:rich");
    if (!is_none(rich)) {
        for (auto& p : findall(rich, "a:p")) {
            std::string line;
            for (auto& t : findall(p, ".//a:t")) line += text_of(t);
            if (!out.empty()) out += "\n";
            out += line;
        }
        return out;
    }
    auto v = find(tx, ".//c:v");
    return text_of(v);
}

template <class E>
Labels read_labels(Reader& r, const E& dlbls, Chart& chart, const Labels* inherit) {
    // Series labels start from the plot's and point labels from the series', so a setting is
    // inherited unless this element says otherwise. A deleted element stops the reading, and the
    // remaining flags keep their inherited values.
    Labels l = inherit ? *inherit : Labels{};
    if (is_none(dlbls)) return l;
    l.set = true;
    if (flag(dlbls, "c:delete", false)) {
        l.deleted = true;
        return l;
    }
    // A flag is overwritten only when its element is present, so an absent c:showVal keeps the
    // inherited value rather than turning it off.
    auto pick = [&](const char* path, bool& out) {
        auto e = find(dlbls, path);
        if (!is_none(e)) out = flag(dlbls, path, false);
    };
    pick("c:showVal", l.value);
    pick("c:showPercent", l.percent);
    pick("c:showCatName", l.category);
    pick("c:showSerName", l.series);
    if (auto p = val(dlbls, "c:dLblPos")) l.pos = *p;
    auto sep = find(dlbls, "c:separator");
    if (!is_none(sep)) l.separator = text_of(sep);
    auto nf = find(dlbls, "c:numFmt");
    // A numFmt with no sourceLinked attribute counts as not linked, so its formatCode is used.
    if (!is_none(nf) && get(nf, "sourceLinked").value_or("0") != "1") l.format = get(nf, "formatCode").value_or("");
    r.text_props(dlbls, l.size_pt, l.color);
    (void)chart;
    return l;
}

// A point of a data cache as _placed_points gives it: None, a number or a text.
struct Point {
    enum Kind { None, Number, Text } kind = None;
    double number = 0;
    std::string text;
};

// Trims the ASCII whitespace Python's str.strip removes by default, so the fast path sees the same
// text float() would.
std::string_view stripped(std::string_view t) {
    const char* ws = " \t\n\r\f\v";
    auto a = t.find_first_not_of(ws);
    if (a == std::string_view::npos) return {};
    return t.substr(a, t.find_last_not_of(ws) - a + 1);
}

// Python's float(text) (or int(text)): the plain forms here, anything else
// (underscores, "inf", non-ASCII digits) by Python itself.
std::optional<double> py_number(Reader& r, const std::string& text, bool integral) {
    // Plain decimal text such as " 42 ", "-1.5e3" or "+7" is parsed here with from_chars. Anything
    // else, such as underscores, "inf", non-ASCII digits or an exponent when an integer is wanted,
    // is passed to Python's int() or float(). A TypeError, ValueError or OverflowError gives
    // nullopt.
    std::string_view t = stripped(text);
    // Drops a single leading '+', which from_chars does not accept, but not one followed by
    // another sign, so "+-5" still goes to Python.
    if (!t.empty() && t[0] == '+' && t.size() > 1 && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
    bool plain = !t.empty();
    bool digit = false, dot = false, exp = false;
    for (std::size_t i = 0; i < t.size() && plain; ++i) {
        char ch = t[i];
        if (ch >= '0' && ch <= '9') digit = true;
        else if (ch == '-' && (i == 0 || t[i - 1] == 'e' || t[i - 1] == 'E')) continue;
        else if (ch == '+' && i > 0 && (t[i - 1] == 'e' || t[i - 1] == 'E')) continue;
        else if (ch == '.' && !dot && !exp && !integral) dot = true;
        else if ((ch == 'e' || ch == 'E') && digit && !exp && !integral) { exp = true; digit = false; }
        else plain = false;
    }
    if (plain && digit) {
        if (integral) {
            long long v = 0;
            auto res = std::from_chars(t.data(), t.data() + t.size(), v);
            if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return static_cast<double>(v);
            // An integer too large for long long comes back as infinity. Callers clamp it, and the
            // index range check then rejects it.
            if (res.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
        } else {
            double v = 0;
            auto res = std::from_chars(t.data(), t.data() + t.size(), v);
            if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return v;
        }
    }
    py::object parse_errors = tuple({PyExc_TypeError, PyExc_ValueError, PyExc_OverflowError});
    py::object got = try_except(
        [&] {
            py::object v = integral ? r.c.int_()(str_from(text)) : r.c.float_()(str_from(text));
            // An int result is turned into a float, so both paths end up in number_value.
            return integral && !is_none(v) ? r.c.float_()(v) : v;
        },
        parse_errors, [](py::handle) { return py::none(); });
    if (is_none(got)) return std::nullopt;
    return number_value(got);
}

// The points of a data reference placed by their idx, as _placed_points places them.
template <class N>
std::vector<Point> placed(Reader& r, const N* ref) {
    std::vector<Point> out;
    const N* cache = nullptr;
    for (const char* path : {"c:numRef/c:numCache", "c:numLit", "c:strRef/c:strCache", "c:strLit",
                             "c:multiLvlStrRef/c:multiLvlStrCache"}) {
        cache = find(ref, path);
        if (cache != nullptr) break;
    }
    if (cache == nullptr) return out;
    bool numeric = name_of(cache) == "numCache" || name_of(cache) == "numLit";
    const N* level = name_of(cache) == "multiLvlStrCache" ? find(cache, "c:lvl") : cache;
    // the points in document order; a later point at the same index wins
    std::vector<std::pair<long long, Point>> points;
    long long position = -1, last = -1;
    for (const N* pt : findall(level, "c:pt")) {
        auto idx = get(pt, "idx");
        std::optional<double> at = idx ? py_number(r, *idx, true) : std::nullopt;
        // A point without idx takes the position after the previous point. Positions outside 0 to
        // 1048576 are skipped.
        position = at ? static_cast<long long>(std::clamp(*at, -4e18, 4e18)) : position + 1;
        if (!(position >= 0 && position < 1048576)) continue;
        const N* v = find(pt, "c:v");
        Point p;
        if (numeric) {
            if (v != nullptr) {
                if (auto d = py_number(r, text_of(v), false)) {
                    p.kind = Point::Number;
                    p.number = *d;
                }
            }
        } else {
            p.kind = Point::Text;
            p.text = text_of(v);
        }
        points.emplace_back(position, std::move(p));
        last = std::max(last, position);
    }
    // The length is the larger of ptCount and the highest index plus one, capped at 1048576. With
    // ptCount 3 and points at idx 0 and 2, the result is [p0, None, p2]. Later points overwrite
    // earlier ones at the same index.
    long long n = 0;
    if (auto cnt = get(find(cache, "c:ptCount"), "val"))
        if (auto d = py_number(r, *cnt, true)) n = static_cast<long long>(std::clamp(*d, -4e18, 4e18));
    n = std::min(std::max(n, last + 1), 1048576LL);
    out.resize(static_cast<std::size_t>(n));
    for (auto& [i, p] : points) out[static_cast<std::size_t>(i)] = std::move(p);
    return out;
}

// For lxml elements the module's own _placed_points does the placing. Python ints and floats
// become Number, str becomes Text, and anything else a None point.
std::vector<Point> placed(Reader& r, py::handle ref) {
    std::vector<Point> out;
    for (py::object& p : each(call(r.c.global("_placed_points"_n), {ref}))) {
        Point q;
        if (PyFloat_Check(p.ptr()) || PyLong_Check(p.ptr())) {
            q.kind = Point::Number;
            q.number = number_value(p);
        } else if (PyUnicode_Check(p.ptr())) {
            q.kind = Point::Text;
            q.text = utf8_string(p);
        }
        out.push_back(std::move(q));
    }
    return out;
}

// A data reference's number format: numbers only have one (c:numCache, c:numLit),
// so a reference to text is not searched point by point.
template <class E>
auto format_code(const E& ref) {
    // Only a numeric cache or literal carries a format code, so a string reference gives none.
    auto fc = find(ref, "c:numRef/c:numCache/c:formatCode");
    return is_none(fc) ? find(ref, "c:numLit/c:formatCode") : fc;
}

template <class E>
void read_points(Reader& r, const E& ser, Series& s) {
    auto numbers = [&](const char* ref, std::vector<std::optional<double>>& out, std::string* format) {
        auto el = find(ser, ref);
        if (is_none(el)) return false;
        for (const Point& p : placed(r, el)) {
            if (p.kind == Point::Number) out.push_back(p.number);
            else if (p.kind == Point::Text) out.push_back(to_number(p.text));
            else out.push_back(std::nullopt);
        }
        if (format) {
            auto fc = format_code(el);
            if (!is_none(fc)) *format = text_of(fc);
        }
        return true;
    };
    numbers("c:val", s.vals, &s.val_format);
    numbers("c:yVal", s.vals, &s.val_format);
    numbers("c:bubbleSize", s.sizes, nullptr);
    // Only the first of c:cat and c:xVal present is read. cats, cat_numbers and xs grow in step,
    // one entry per placed point. Numeric categories are shown through the cache's format, so a
    // date serial under "mmm-yy" shows as a month and year.
    for (const char* ref : {"c:cat", "c:xVal"}) {
        auto el = find(ser, ref);
        if (is_none(el)) continue;
        auto fc = format_code(el);
        if (!is_none(fc)) s.cat_format = text_of(fc);
        bool numeric = !is_none(find(el, "c:numRef")) || !is_none(find(el, "c:numLit"));
        s.cats_numeric = numeric;
        for (const Point& p : placed(r, el)) {
            if (p.kind == Point::None) {
                s.cats.emplace_back();
                s.cat_numbers.push_back(std::nan(""));
                s.xs.push_back(std::nullopt);
            } else if (p.kind == Point::Text) {
                s.cats.push_back(p.text);
                auto n = to_number(p.text);
                s.cat_numbers.push_back(n.value_or(std::nan("")));
                s.xs.push_back(n);
            } else {
                s.cats.push_back(format_number(p.number, s.cat_format));
                s.cat_numbers.push_back(p.number);
                s.xs.push_back(p.number);
            }
        }
        break;
    }
}

template <class E>
Marker read_marker(Reader& r, const E& ser, Chart& chart) {
    Marker m;
    auto el = find(ser, "c:marker");
    if (is_none(el)) return m;
    m.symbol = val(el, "c:symbol").value_or("");
    m.size = num(el, "c:size").value_or(5);
    auto sp = find(el, "c:spPr");
    m.fill = r.fill(sp, chart);
    m.line = r.line(sp);
    return m;
}

template <class E>
Chart read_chart(Reader& r, const E& space) {
    Chart chart;
    chart.text = r.tx1;
    std::optional<RGBA> col;
    r.text_props(space, chart.base_pt, col);
    if (col) chart.text = *col;
    // Without c:style the alternate-content style value is used minus 100, so 102 gives palette 2.
    if (auto st = num(space, "c:style")) chart.style = static_cast<int>(*st);
    else if (auto st2 = num(space, "{http://schemas.openxmlformats.org/markup-compatibility/2006}AlternateContent/"
                                   "{http://schemas.openxmlformats.org/markup-compatibility/2006}Choice/"
                                   "{http://schemas.microsoft.com/office/drawing/2007/8/2/chart}style"))
        chart.style = static_cast<int>(*st2) - 100;
    chart.space_fill = r.fill(find(space, "c:spPr"), chart);
    chart.space_line = r.line(find(space, "c:spPr"));
    auto ch = find(space, "c:chart");
    if (is_none(ch)) raise(PyExc_ValueError, str_from("chart part has no c:chart element"));
    chart.auto_deleted = flag(ch, "c:autoTitleDeleted", false);
    auto title = find(ch, "c:title");
    if (!is_none(title)) {
        chart.has_title = true;
        auto tx = find(title, "c:tx");
        if (!is_none(tx)) chart.title = rich_text(tx);
        chart.title_pt = 0;
        // Title settings come from default run properties first. Values from an actual run's
        // properties then override them; sz 1800 is 18 pt.
        auto rpr = find(title, ".//a:defRPr");
        if (!is_none(rpr)) {
            if (auto sz = to_number(get(rpr, "sz"))) chart.title_pt = *sz / 100.0;
            if (auto tc = r.first_color(find(rpr, "a:solidFill"))) chart.title_color = tc;
            if (auto b = get(rpr, "b")) chart.title_bold = *b == "1" || *b == "true";
        }
        auto run = find(title, ".//a:r/a:rPr");
        if (!is_none(run)) {
            if (auto sz = to_number(get(run, "sz"))) chart.title_pt = *sz / 100.0;
            if (auto tc = r.first_color(find(run, "a:solidFill"))) chart.title_color = tc;
            if (auto b = get(run, "b")) chart.title_bold = *b == "1" || *b == "true";
        }
    }
    chart.blanks = val(ch, "c:dispBlanksAs").value_or("gap");
    auto legend = find(ch, "c:legend");
    if (!is_none(legend)) {
        chart.legend = true;
        chart.legend_pos = val(legend, "c:legendPos").value_or("r");
        chart.legend_overlay = flag(legend, "c:overlay", false);
        for (auto& e : findall(legend, "c:legendEntry"))
            if (flag(e, "c:delete", false)) chart.legend_deleted.push_back(static_cast<int>(num(e, "c:idx").value_or(-1)));
        r.text_props(legend, chart.legend_pt, chart.legend_color);
    }
    auto pa = find(ch, "c:plotArea");
    if (is_none(pa)) raise(PyExc_ValueError, str_from("chart part has no c:plotArea element"));
    chart.plot_fill = r.fill(find(pa, "c:spPr"), chart);
    chart.plot_line = r.line(find(pa, "c:spPr"));
    auto ml = find(pa, "c:layout/c:manualLayout");
    if (!is_none(ml)) {
        auto x = num(ml, "c:x"), y = num(ml, "c:y"), w = num(ml, "c:w"), h = num(ml, "c:h");
        // A manual layout missing a value, or with width or height at 0.05 or less, is ignored and
        // the layout is automatic.
        if (x && y && w && h && *w > 0.05 && *h > 0.05) {
            chart.plot_layout = std::array<double, 4>{*x, *y, *w, *h};
            chart.plot_layout_inner = val(ml, "c:layoutTarget").value_or("outer") == "inner";
        }
    }
    // Counts series across every plot, so a series without c:idx still gets an index after all
    // earlier ones.
    int series_count = 0;
    for (auto& el : kids(pa)) {
        std::string kind = local(el);
        // Children not ending in "Chart" are axes or other plot-area parts. Axes are kept by id,
        // and a later axis with the same id replaces the earlier one.
        if (kind.size() < 5 || kind.compare(kind.size() - 5, 5, "Chart") != 0) {
            if (kind == "catAx" || kind == "valAx" || kind == "dateAx" || kind == "serAx") {
                Axis ax;
                ax.type = kind;
                ax.id = static_cast<long>(num(el, "c:axId").value_or(0));
                ax.pos = val(el, "c:axPos").value_or("b");
                ax.deleted = flag(el, "c:delete", false);
                ax.min = num(el, "c:scaling/c:min");
                ax.max = num(el, "c:scaling/c:max");
                ax.log_base = num(el, "c:scaling/c:logBase");
                ax.reversed = val(el, "c:scaling/c:orientation").value_or("minMax") == "maxMin";
                ax.major = num(el, "c:majorUnit");
                ax.major_grid = !is_none(find(el, "c:majorGridlines"));
                ax.minor_grid = !is_none(find(el, "c:minorGridlines"));
                ax.grid_line = r.line(find(el, "c:majorGridlines/c:spPr"));
                auto t = find(el, "c:title");
                if (!is_none(t)) {
                    auto tx = find(t, "c:tx");
                    ax.title = is_none(tx) ? std::string("Axis Title") : rich_text(tx);
                }
                auto nf = find(el, "c:numFmt");
                if (!is_none(nf)) {
                    ax.format = get(nf, "formatCode").value_or("");
                    ax.source_linked = get(nf, "sourceLinked").value_or("0") == "1";
                }
                ax.cross_ax = static_cast<long>(num(el, "c:crossAx").value_or(0));
                // With no c:crosses but a c:crossesAt the mode is left empty, so Painter::crossing
                // uses the number.
                ax.crosses = val(el, "c:crosses").value_or(is_none(find(el, "c:crossesAt")) ? "autoZero" : "");
                ax.crosses_at = num(el, "c:crossesAt");
                ax.cross_between = val(el, "c:crossBetween").value_or("");
                ax.tick_pos = val(el, "c:tickLblPos").value_or("nextTo");
                ax.base_unit = val(el, "c:baseTimeUnit").value_or("");
                ax.major_time_unit = val(el, "c:majorTimeUnit").value_or("");
                ax.skip = static_cast<int>(num(el, "c:tickLblSkip").value_or(0));
                // Text rotation is in 60000ths of a degree: rot="-2700000" gives -45.
                if (auto rot = to_number(get(find(el, "c:txPr/a:bodyPr"), "rot"))) ax.rotation = *rot / 60000.0;
                r.text_props(el, ax.size_pt, ax.text_color);
                ax.line = r.line(find(el, "c:spPr"));
                chart.axes[ax.id] = ax;
            }
            continue;
        }
        // Other chart kinds (surface, stock and so on) add a warning naming them and are not
        // drawn.
        if (std::find(KINDS.begin(), KINDS.end(), kind) == KINDS.end()) {
            chart.warn(kind + " not drawn");
            continue;
        }
        Plot p;
        p.source_kind = kind;
        p.kind = flat_kind(kind);
        if (kind.find("3D") != std::string::npos) chart.warn("3-D chart drawn flat");
        if (kind == "ofPieChart") chart.warn("pie-of-pie drawn as one pie");
        p.horizontal = val(el, "c:barDir").value_or("col") == "bar";
        // Bars default to clustered and other kinds to standard. A bar chart's "standard" is drawn
        // as clustered.
        p.grouping = val(el, "c:grouping").value_or(p.kind == "barChart" ? "clustered" : "standard");
        if (p.kind == "barChart" && p.grouping == "standard") p.grouping = "clustered";
        p.gap = num(el, "c:gapWidth").value_or(150);
        // Stacked bars default to full overlap, so a series sits on the one below it rather than
        // beside it.
        p.overlap = num(el, "c:overlap").value_or(p.grouping == "clustered" ? 0 : 100);
        p.vary = flag(el, "c:varyColors", false);
        // Only a 2-D line chart shows markers by default; other kinds need an explicit c:marker.
        p.markers = flag(el, "c:marker", kind == "lineChart");
        p.style = val(el, "c:scatterStyle").value_or(val(el, "c:radarStyle").value_or(""));
        p.hole = num(el, "c:holeSize").value_or(50);
        p.first_angle = num(el, "c:firstSliceAng").value_or(0);
        p.bubble_scale = num(el, "c:bubbleScale").value_or(100);
        p.labels = read_labels(r, find(el, "c:dLbls"), chart, nullptr);
        for (auto& ax : findall(el, "c:axId")) p.ax_ids.push_back(static_cast<long>(to_number(get(ax, "val")).value_or(0)));
        for (auto& ser : findall(el, "c:ser")) {
            Series s;
            // A series without c:idx takes the running count as its index, which also picks its
            // palette colour and automatic marker.
            s.idx = static_cast<int>(num(ser, "c:idx").value_or(series_count));
            ++series_count;
            auto tx = find(ser, "c:tx");
            if (!is_none(tx)) s.name = rich_text(tx);
            auto sp = find(ser, "c:spPr");
            s.fill = r.fill(sp, chart);
            s.line = r.line(sp);
            s.marker = read_marker(r, ser, chart);
            s.smooth = flag(ser, "c:smooth", false);
            s.explosion = num(ser, "c:explosion").value_or(0);
            s.invert_neg = flag(ser, "c:invertIfNegative", false);
            for (auto& dpt : findall(ser, "c:dPt")) {
                int i = static_cast<int>(num(dpt, "c:idx").value_or(-1));
                if (i < 0) continue;
                auto dsp = find(dpt, "c:spPr");
                Fill f = r.fill(dsp, chart);
                // Point overrides are stored only when they say something, so an empty c:dPt keeps
                // the series' fill and line.
                if (f.kind != Fill::Auto) s.pt_fill[i] = f;
                Line l = r.line(dsp);
                if (l.set) s.pt_line[i] = l;
                if (auto ex = num(dpt, "c:explosion")) s.pt_explosion[i] = *ex;
            }
            auto dl = find(ser, "c:dLbls");
            s.labels = read_labels(r, dl, chart, &p.labels);
            for (auto& one : findall(dl, "c:dLbl")) {
                int i = static_cast<int>(num(one, "c:idx").value_or(-1));
                if (i >= 0) s.pt_labels[i] = read_labels(r, one, chart, &s.labels);
            }
            for (auto& t : findall(ser, "c:trendline")) {
                Trend tr;
                tr.type = val(t, "c:trendlineType").value_or("linear");
                tr.order = static_cast<int>(std::clamp(num(t, "c:order").value_or(2), 2.0, 6.0));
                tr.period = static_cast<int>(std::clamp(num(t, "c:period").value_or(2), 2.0, 255.0));
                tr.forward = std::max(0.0, num(t, "c:forward").value_or(0));
                tr.backward = std::max(0.0, num(t, "c:backward").value_or(0));
                tr.intercept = num(t, "c:intercept");
                tr.line = r.line(find(t, "c:spPr"));
                tr.name = text_of(find(t, "c:name"));
                s.trends.push_back(tr);
            }
            for (auto& e : findall(ser, "c:errBars")) {
                ErrBars eb;
                eb.dir = val(e, "c:errDir").value_or("y");
                eb.type = val(e, "c:errBarType").value_or("both");
                eb.val_type = val(e, "c:errValType").value_or("fixedVal");
                // A percentage set defaults to 5 and the others to 1. Negative values are made
                // positive, since the direction comes from errBarType.
                eb.value = std::fabs(num(e, "c:val").value_or(eb.val_type == "percentage" ? 5 : 1));
                eb.end_cap = !flag(e, "c:noEndCap", false);
                for (auto [ref, out] : {std::pair{"c:plus", &eb.plus}, std::pair{"c:minus", &eb.minus}}) {
                    auto values = find(e, ref);
                    if (is_none(values)) continue;
                    for (const Point& pt : placed(r, values))
                        out->push_back(pt.kind == Point::Number ? std::optional<double>(pt.number)
                                       : pt.kind == Point::Text ? to_number(pt.text) : std::nullopt);
                }
                eb.line = r.line(find(e, "c:spPr"));
                s.err_bars.push_back(eb);
            }
            // Points are read last, after everything else about the series.
            read_points(r, ser, s);
            p.series.push_back(std::move(s));
        }
        chart.plots.push_back(std::move(p));
    }
    return chart;
}


// --- the skia canvas -------------------------------------------------------------------------

struct Pt {
    double x, y;
};

struct Box {
    double l, t, r, b;
    double w() const { return r - l; }
    double h() const { return b - t; }
};

// A thin layer over skia's Python objects. It caches paints, strokes, fonts, metrics and text
// widths, because a chart draws with few pens and measures the same labels many times.
struct Canvas {
    py::object skia, canvas, Paint, Rect, Path, Font, stroke_style;
    py::object typeface, typeface_bold;
    std::function<py::object()> find_bold;  // typeface_bold, looked for when first drawn with
    std::map<long, py::object> fonts;
    // Ascent is stored as a positive distance: skia's fAscent is negative, and font() negates it.
    std::map<long, std::pair<double, double>> metrics;  // ascent (positive), descent

    // Packs 0xAARRGGBB, the integer colour form skia's Paint takes. Opaque red {255,0,0,255} gives
    // 0xFFFF0000.
    long argb(RGBA c) const {
        return (static_cast<long>(c.a & 255) << 24) | ((c.r & 255) << 16) | ((c.g & 255) << 8) | (c.b & 255);
    }
    std::map<long, py::object> paints;  // fill paints by colour: a chart has few colours
    py::object paint(RGBA c) {
        long key = argb(c);
        auto it = paints.find(key);
        if (it != paints.end()) return it->second;
        py::object p = call(Paint, {{"AntiAlias"_n, Py_True}, {"Color"_n, integer(key)}});
        paints[key] = p;
        return p;
    }
    // stroke paints by colour, width and dash: a chart strokes with few pens many times
    std::map<std::tuple<long, double, bool>, py::object> strokes;
    py::object stroke(RGBA c, double width, bool dashed = false) {
        // Widths below 0.5 px are raised to 0.5 before they become part of the key, so 0.2 and 0.3
        // share one pen.
        auto key = std::make_tuple(argb(c), std::max(0.5, width), dashed);
        if (auto hit = strokes.find(key); hit != strokes.end()) return hit->second;
        py::object p = make_stroke(c, width, dashed);
        strokes.emplace(key, p);
        return p;
    }
    // Round joins keep polylines from spiking at sharp turns. Dashes are 4 units on and 3 off, a
    // unit being the width but at least 1: a 2-px line dashes 8 on, 6 off.
    py::object make_stroke(RGBA c, double width, bool dashed) {
        py::object p = call(Paint, {{"AntiAlias"_n, Py_True}, {"Color"_n, integer(argb(c))},
                                    {"Style"_n, stroke_style}, {"StrokeWidth"_n, real(std::max(0.5, width))}});
        call_method(p, "setStrokeJoin"_n, {attr(attr(skia, "Paint"_n), "kRound_Join"_n)});
        if (dashed) {
            py::object dash = attr(skia, "DashPathEffect"_n);
            double u = std::max(1.0, width);
            call_method(p, "setPathEffect"_n, {call_method(dash, "Make"_n, {list({real(4 * u), real(3 * u)}), real(0)})});
        }
        return p;
    }
    // a fill over a box: solid, a linear gradient at its angle, or a path gradient
    py::object fill_paint(const Fill& f, RGBA fallback, const Box& box) {
        if (f.kind == Fill::Gradient && f.stops.size() >= 2 && !f.path.empty()) {
            // The first stop sits on the focus (the centre of the a:fillToRect rectangle),
            // the last reaches the farthest corner of the box; a "rect" or "shape" path is
            // drawn as the circle that covers the same box.
            double cx = box.l + box.w() * (f.focus[0] + (1 - f.focus[0] - f.focus[2]) / 2);
            double cy = box.t + box.h() * (f.focus[1] + (1 - f.focus[1] - f.focus[3]) / 2);
            double dx = std::max(cx - box.l, box.r - cx), dy = std::max(cy - box.t, box.b - cy);
            double radius = std::max(1e-3, std::hypot(dx, dy));
            py::list colors, positions;
            for (const auto& [pos, col] : f.stops) {
                colors.append(integer(argb(col)));
                positions.append(real(std::clamp(pos, 0.0, 1.0)));
            }
            py::object centre = call(attr(skia, "Point"_n), {real(cx), real(cy)});
            py::object shader =
                call_method(attr(skia, "GradientShader"_n), "MakeRadial"_n, {centre, real(radius), colors, positions});
            return call(Paint, {{"AntiAlias"_n, Py_True}, {"Shader"_n, shader}});
        }
        if (f.kind == Fill::Gradient && f.stops.size() >= 2) {
            // The gradient line passes through the box centre along the angle, and its half-length
            // is the box's extent in that direction, so the first and last stops reach the box
            // edges. With 90 degrees it runs from the top centre to the bottom centre, since y
            // grows downward.
            double a = f.angle * PI / 180.0;
            double dx = std::cos(a), dy = std::sin(a);
            double half = (std::fabs(box.w() * dx) + std::fabs(box.h() * dy)) / 2;
            double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
            py::object Point = attr(skia, "Point"_n);
            py::object pts = list({call(Point, {real(cx - dx * half), real(cy - dy * half)}),
                                   call(Point, {real(cx + dx * half), real(cy + dy * half)})});
            py::list colors, positions;
            for (const auto& [pos, col] : f.stops) {
                colors.append(integer(argb(col)));
                positions.append(real(pos));
            }
            py::object shader = call_method(attr(skia, "GradientShader"_n), "MakeLinear"_n, {pts, colors, positions});
            return call(Paint, {{"AntiAlias"_n, Py_True}, {"Shader"_n, shader}});
        }
        return paint(f.kind == Fill::Solid || f.kind == Fill::Gradient ? f.color : fallback);
    }
    py::object rect(const Box& b) { return call(Rect, {real(b.l), real(b.t), real(b.r), real(b.b)}); }
    void draw_rect(const Box& b, py::handle p) { drawRect_(canvas, {rect(b), p}); }
    void draw_line(Pt a, Pt b, py::handle p) {
        drawLine_(canvas, {real(a.x), real(a.y), real(b.x), real(b.y), p});
    }
    py::object path() { return call(Path); }
    void move(py::handle path, Pt p) { moveTo_(path, {real(p.x), real(p.y)}); }
    void line_to(py::handle path, Pt p) { lineTo_(path, {real(p.x), real(p.y)}); }
    void cubic(py::handle path, Pt a, Pt b, Pt p) {
        cubicTo_(path, {real(a.x), real(a.y), real(b.x), real(b.y), real(p.x), real(p.y)});
    }
    void close(py::handle path) { close_(path); }
    void save() { save_(canvas); }
    void restore() { restore_(canvas); }
    void clip(const Box& b) { clipRect_(canvas, {rect(b)}); }
    // the methods a drawing calls many times, each looked up once
    Method drawRect_{"drawRect"_n}, drawLine_{"drawLine"_n}, drawPath_{"drawPath"_n}, drawCircle_{"drawCircle"_n},
        drawString_{"drawString"_n}, save_{"save"_n}, restore_{"restore"_n}, clipRect_{"clipRect"_n},
        translate_{"translate"_n}, rotate_{"rotate"_n}, measureText_{"measureText"_n}, moveTo_{"moveTo"_n},
        lineTo_{"lineTo"_n}, cubicTo_{"cubicTo"_n}, close_{"close"_n}, addCircle_{"addCircle"_n}, arcTo_{"arcTo"_n},
        addRect_{"addRect"_n};
    void draw_path(py::handle path, py::handle p) { drawPath_(canvas, {path, p}); }
    void circle(Pt c, double r, py::handle p) { drawCircle_(canvas, {real(c.x), real(c.y), real(r), p}); }

    py::object font(double size, bool bold = false) {
        // The key is the size in eighths of a pixel, doubled, plus 1 for bold. So 12 px bold is
        // 193, and 10.0 and 10.06 px share the key 160.
        long key = std::lround(size * 8) * 2 + (bold ? 1 : 0);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        // The bold face is looked up only the first time bold text is drawn. If none is found the
        // regular face is used.
        if (bold && !typeface_bold) {
            typeface_bold = find_bold();
            if (!typeface_bold || is_none(typeface_bold)) typeface_bold = typeface;
        }
        py::object f = call(Font, {bold ? typeface_bold : typeface, real(size)});
        py::object m = call_method(f, "getMetrics"_n);
        metrics[key] = {-number_value(attr(m, "fAscent"_n)), number_value(attr(m, "fDescent"_n))};
        fonts[key] = f;
        return f;
    }
    // Calls font first because metrics are filled only when a font is made.
    std::pair<double, double> metric(double size, bool bold = false) {
        font(size, bold);
        return metrics[std::lround(size * 8) * 2 + (bold ? 1 : 0)];
    }
    // text widths by font and text: layout measures the same labels several times
    std::map<std::pair<long, std::string>, double> widths;
    // Cached by font key and text. Empty text is 0 and is not cached.
    double width(const std::string& s, double size, bool bold = false) {
        if (s.empty()) return 0;
        auto key = std::make_pair(std::lround(size * 8) * 2 + (bold ? 1 : 0), s);
        if (auto hit = widths.find(key); hit != widths.end()) return hit->second;
        double w = measure(s, size, bold);
        widths.emplace(std::move(key), w);
        return w;
    }
    // The width of the widest line, each line measured alone. Blank lines count as 0.
    double measure(const std::string& s, double size, bool bold) {
        double w = 0;
        std::size_t start = 0;
        while (true) {  // the widest line
            auto nl = s.find('\n', start);
            std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty()) w = std::max(w, number_value(measureText_(font(size, bold), {str_from(line)})));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return w;
    }
    // h: 'l', 'c', 'r'; v: 't', 'm', 'b' (top, middle, bottom of the text block); lines split at line breaks
    void text(const std::string& s, double x, double y, double size, RGBA color, char h = 'l', char v = 't',
              double rotate = 0, bool bold = false) {
        if (s.empty()) return;
        if (s.find('\n') != std::string::npos) {
            std::vector<std::string> lines;
            std::size_t start = 0;
            while (true) {
                auto nl = s.find('\n', start);
                lines.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            double lh = line_height(size);
            double total = lh * static_cast<double>(lines.size());
            double top = v == 'm' ? y - total / 2 : v == 'b' ? y - total : y;
            for (std::size_t i = 0; i < lines.size(); ++i)
                text(lines[i], x, top + lh * static_cast<double>(i), size, color, h, 't', rotate, bold);
            return;
        }
        py::object f = font(size, bold);
        // skia draws at the baseline, so the top of the line is moved down by the ascent. The
        // vertical anchor uses the ascent plus descent of the actual font.
        auto [asc, desc] = metric(size, bold);
        double w = width(s, size, bold);
        double dx = h == 'c' ? -w / 2 : h == 'r' ? -w : 0;
        double line = asc + desc;
        double top = v == 'm' ? -line / 2 : v == 'b' ? -line : 0;
        // Rotated text is drawn in a frame turned about (x,y), so the alignment offsets follow the
        // rotated baseline. save and restore keep the transform from leaking into later drawing.
        if (rotate != 0) {
            save();
            translate_(canvas, {real(x), real(y)});
            rotate_(canvas, {real(rotate)});
            drawString_(canvas, {str_from(s), real(dx), real(top + asc), f, paint(color)});
            restore();
            return;
        }
        drawString_(canvas, {str_from(s), real(x + dx), real(y + top + asc), f, paint(color)});
    }
    // Always measured with the regular face, so bold and regular text in one block share the same
    // line pitch.
    double line_height(double size) {
        auto [asc, desc] = metric(size);
        return (asc + desc) * 1.05;
    }
};

// Words wrapped into lines no wider than `width` (a word longer than the line stays whole).
std::vector<std::string> wrap(Canvas& cv, const std::string& text, double size, double width, bool bold = false) {
    // Greedy word wrap per paragraph. A line is broken before the word that would make it wider
    // than width, so a word wider than the line stands alone on its own line. Empty text gives one
    // empty line.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        std::size_t i = 0;
        while (i < para.size()) {
            auto sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            std::string attempt = line.empty() ? word : line + " " + word;
            if (!line.empty() && cv.width(attempt, size, bold) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = attempt;
            }
            if (sp == std::string::npos) break;
            i = sp + 1;
        }
        out.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// --- scales ------------------------------------------------------------------------------------

struct Scale {
    // Maps data values to fractions of an axis. min and max are the ends, major the tick step.
    double min = 0, max = 1, major = 0.2;
    bool log = false;
    double base = 10;
    bool reversed = false;
    std::string format;
    // Linear: with min 0 and max 50, 20 gives 0.4, or 0.6 when reversed. Log: with base 10 from 1
    // to 1000, 10 gives 1/3. Non-positive values are taken as 1e-300 on a log scale, and a range
    // of zero length maps everything to 0.
    double frac(double v) const {
        double f;
        if (log) {
            double lv = std::log(std::max(v, 1e-300)) / std::log(base);
            double lo = std::log(min) / std::log(base), hi = std::log(max) / std::log(base);
            f = hi > lo ? (lv - lo) / (hi - lo) : 0;
        } else {
            f = max > min ? (v - min) / (max - min) : 0;
        }
        return reversed ? 1 - f : f;
    }
    std::vector<double> ticks() const {
        std::vector<double> out;
        if (log) {
            // Log ticks are the powers from min up, multiplied by the base, at most 200.
            for (double v = min; v <= max * (1 + 1e-9) && out.size() < 200; v *= base) out.push_back(v);
            return out;
        }
        if (major <= 0) return {min, max};
        // Linear ticks go from min in steps of major, at most 1001 of them. The 1e-9 keeps a max
        // that is a whole multiple from being lost to rounding. Values within a billionth of a
        // step of zero are set to 0, so a label never shows "-0" or a tiny exponent.
        double n = std::floor((max - min) / major + 1e-9);
        for (long i = 0; i <= static_cast<long>(n) && i < 1000; ++i) {
            double v = min + static_cast<double>(i) * major;
            if (std::fabs(v) < major * 1e-9) v = 0;
            out.push_back(v);
        }
        return out;
    }
};

// Rounds a step up to 1, 2 or 5 times a power of ten: 0.34 gives 0.5 and 7 gives 10. Zero,
// negative and NaN inputs give 1.
double nice_step(double raw) {
    if (!(raw > 0)) return 1;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw * (1 - 1e-9)) return m * p;
    return 10 * p;
}

// For example a range from 12 to 87 on a 300-px axis with 13.33-px labels: 300/20 gives 15
// intervals, clamped to 10. lo drops to 0, since 12 is under 5/6 of 87. The step is
// nice_step(8.7)=10, giving 0 to 90, and the headroom rule below lifts the max to 100.
Scale auto_scale(double lo, double hi, const Axis* ax, double length_px, double font_px, bool has_data,
                 bool headroom = true) {
    Scale s;
    if (ax) {
        s.reversed = ax->reversed;
        s.format = ax->format;
    }
    // Without data the scale covers 0 to 1.
    if (!has_data) {
        lo = 0;
        hi = 1;
    }
    // A log base below 2 is ignored and the axis stays linear. Ends are whole powers around the
    // data, with non-positive data treated as 1: data from 3 to 450 in base 10 gives 1 to 1000. A
    // fixed min is used only if positive, and a fixed max only if above the min.
    if (ax && ax->log_base && *ax->log_base >= 2) {
        s.log = true;
        s.base = *ax->log_base;
        double pos_lo = lo > 0 ? lo : 1;
        double e_lo = std::floor(std::log(pos_lo) / std::log(s.base) + 1e-9);
        double e_hi = std::ceil(std::log(std::max(hi, pos_lo)) / std::log(s.base) - 1e-9);
        if (e_hi <= e_lo) e_hi = e_lo + 1;
        s.min = ax->min && *ax->min > 0 ? *ax->min : std::pow(s.base, e_lo);
        s.max = ax->max && *ax->max > s.min ? *ax->max : std::pow(s.base, e_hi);
        s.major = s.base;
        return s;
    }
    // A positive range reaches down to zero when its low end is under 5/6 of its high end. A
    // negative range likewise reaches up to zero.
    if (lo > 0 && lo <= hi * 5.0 / 6.0) lo = 0;
    if (hi < 0 && hi >= lo * 5.0 / 6.0) hi = 0;
    if (ax && ax->min) lo = *ax->min;
    if (ax && ax->max) hi = *ax->max;
    // Handles ranges with no width. All values 5 gives 0 to 5, and all values 0 gives 0 to 1. A
    // fixed max with no min puts the min one unit below it.
    if (hi <= lo) {
        if (ax && ax->max && !ax->min) lo = hi - 1;
        else if (lo == 0) hi = 1;
        else if (lo > 0) { hi = lo; lo = 0; }
        else { hi = 0; }
        if (hi <= lo) hi = lo + 1;
    }
    double intervals = std::clamp(std::floor(length_px / std::max(1.0, font_px * 1.5)), 2.0, 10.0);
    double major = ax && ax->major && *ax->major > 0 ? *ax->major : nice_step((hi - lo) / intervals);
    // A fixed unit giving over 1000 intervals is replaced by an automatic one for ten intervals,
    // keeping the tick count bounded.
    if ((hi - lo) / major > 1000) major = nice_step((hi - lo) / 10);
    s.major = major;
    // Fixed ends are used exactly. Automatic ends are rounded outward to a multiple of the step.
    s.min = ax && ax->min ? lo : std::floor(lo / major + 1e-9) * major;
    s.max = ax && ax->max ? hi : std::ceil(hi / major - 1e-9) * major;
    // a data extreme closer than 5 % of the range to the rounded end gets one more unit
    if (headroom && !(ax && ax->max) && hi > 0 && s.max - hi < (s.max - s.min) * 0.05) s.max += major;
    if (headroom && !(ax && ax->min) && lo < 0 && lo - s.min < (s.max - s.min) * 0.05) s.min -= major;
    // Makes sure the scale always has a positive length.
    if (s.max <= s.min) s.max = s.min + major;
    return s;
}

// --- drawing ------------------------------------------------------------------------------------

// Each point's error bar as (low, high) values, none where the point has none.
std::vector<std::optional<std::pair<double, double>>> err_spans(const ErrBars& eb,
                                                                const std::vector<std::optional<double>>& values) {
    std::vector<std::optional<std::pair<double, double>>> out(values.size());
    double mean = 0, sd = 0;
    int n = 0;
    for (const auto& v : values) if (v) { mean += *v; ++n; }
    if (n == 0) return out;
    mean /= n;
    for (const auto& v : values) if (v) sd += (*v - mean) * (*v - mean);
    sd = n > 1 ? std::sqrt(sd / (n - 1)) : 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        double v = *values[i], centre = v, up = eb.value, down = eb.value;
        if (eb.val_type == "percentage") up = down = std::fabs(v) * eb.value / 100;
        else if (eb.val_type == "stdDev") { centre = mean; up = down = sd * eb.value; }
        else if (eb.val_type == "stdErr") up = down = sd / std::sqrt(static_cast<double>(n));
        else if (eb.val_type == "cust") {
            up = i < eb.plus.size() && eb.plus[i] ? *eb.plus[i] : 0;
            down = i < eb.minus.size() && eb.minus[i] ? *eb.minus[i] : 0;
        }
        // Plus-only and minus-only sets keep just one side, so one end of the span equals the
        // centre.
        if (eb.type == "plus") down = 0;
        if (eb.type == "minus") up = 0;
        out[i] = std::pair{centre - down, centre + up};
    }
    return out;
}

// Plots sharing a value axis are drawn in one frame with shared scales.
struct Frame {  // a pair of axes and the plots drawn on them
    Axis* cat = nullptr;  // the category axis, or the x value axis of scatter and bubble
    Axis* val = nullptr;
    std::vector<Plot*> plots;
    bool xy = false;
    bool horizontal = false;
    bool secondary = false;
    Scale vs, xs;
    int n_cat = 0;
    // True puts categories in the middle of bands (n bands across the axis). False puts them on
    // the edges, the first and last at the ends of the axis.
    bool between = true;
    std::vector<std::string> cats;
    // The value at which the category axis line is drawn, from Painter::crossing.
    double cross = 0;      // value at which the category axis crosses
    double val_cross = 0;  // for xy: x value at which the value axis crosses
    // Every skip-th category label is drawn, or on a date axis in days the labels follow
    // next_label's month steps.
    int skip = 1;
    double rot = 0;
    double cat_band = 0;
    std::vector<bool> present;  // date axes: whether a slot holds a point (empty: every slot does)
    std::vector<int> month_of;  // date axes in days whose labels show no day: each slot's month
    int major_slots = 0;        // date axes: label every so many slots (0: as the labels fit)
};

// Lays out and draws one chart into box. Data labels and the legend are drawn last, after every
// plot.
struct Painter {
    Chart& chart;
    Canvas& cv;
    Reader& rd;
    Box box;
    // Pixels per point. Every point size in the chart is multiplied by it.
    double s;  // pixels per point
    RGBA text, grid, axis_line;
    std::vector<std::unique_ptr<Axis>> spare_axes;
    // The series count over all plots, so palette shades spread across the whole chart and not per
    // plot.
    int series_total = 0;

    Painter(Chart& ch, Canvas& canvas, Reader& reader, Box b, double scale)
        : chart(ch), cv(canvas), rd(reader), box(b), s(scale) {
        text = chart.text;
        grid = mix(rd.tx1, 0.85);
        axis_line = mix(rd.tx1, 0.75);
        for (const Plot& p : chart.plots) series_total += static_cast<int>(p.series.size());
    }

    // A size of 0 uses the chart's base size. 10 pt at 1.333 px per point is 13.33 px, and no size
    // goes below 1 px.
    double font_px(double pt) const { return std::max(1.0, (pt > 0 ? pt : chart.base_pt) * s); }

    // --- colours of series and points
    RGBA auto_color(const Plot& p, const Series& ser, int point, int n_points) {
        // A plot that varies colours by point colours each point from the palette by its index
        // among n points. Otherwise the series index among all series picks the colour.
        if (p.vary && (p.series.size() == 1 || p.kind == "pieChart" || p.kind == "doughnutChart") && point >= 0)
            return rd.palette(chart.style, point, n_points);
        return rd.palette(chart.style, ser.idx, series_total);
    }
    bool varies(const Plot& p) const {
        return p.vary && (p.series.size() == 1 || p.kind == "pieChart" || p.kind == "doughnutChart");
    }
    // Looks for a point override first, then the series' own fill, then a palette colour.
    Fill fill_of(const Plot& p, const Series& ser, int point, int n_points) {
        auto it = ser.pt_fill.find(point);
        if (it != ser.pt_fill.end()) return it->second;
        if (ser.fill.kind != Fill::Auto && !(varies(p) && point >= 0 && ser.fill.kind == Fill::Solid && false))
            return ser.fill;
        Fill f;
        f.kind = Fill::Solid;
        f.color = auto_color(p, ser, varies(p) ? point : -1, n_points);
        return f;
    }
    RGBA line_color(const Plot& p, const Series& ser) {
        if (ser.line.has_color) return ser.line.color;
        // Bars, areas and bubbles outline in their fill colour when no line colour is set. Lines,
        // scatters and radars use the palette instead, since their fill does not show.
        if (ser.fill.kind == Fill::Solid && p.kind != "lineChart" && p.kind != "scatterChart" && p.kind != "radarChart")
            return ser.fill.color;
        return rd.palette(chart.style, ser.idx, series_total);
    }
    // 2.25 pt unless the series sets a width.
    double line_width(const Series& ser) const { return (ser.line.width_pt > 0 ? ser.line.width_pt : 2.25) * s; }

    void fill_box(const Fill& f, const Box& b) {
        if (f.kind == Fill::Solid || f.kind == Fill::Gradient) cv.draw_rect(b, cv.fill_paint(f, f.color, b));
    }
    // Outlines are drawn only when the XML gives an a:ln with a colour and no noFill, so an
    // automatic outline is never drawn.
    void outline_box(const Line& l, const Box& b) {
        if (l.set && !l.none && l.has_color)
            cv.draw_rect(b, cv.stroke(l.color, (l.width_pt > 0 ? l.width_pt : 0.75) * s, l.dashed));
    }

    // --- text of data labels
    std::string label_text(const Labels& l, const Series& ser, int i, double v, double total, const std::string& cat,
                           const char* separator = ", ") {
        std::vector<std::string> parts;
        if (l.series && !ser.name.empty()) parts.push_back(ser.name);
        if (l.category && !cat.empty()) parts.push_back(cat);
        if (l.value) parts.push_back(format_number(v, l.format.empty() ? ser.val_format : l.format));
        if (l.percent && total != 0) parts.push_back(format_number(v / total, l.format.empty() || l.value ? "0%" : l.format));
        (void)i;
        std::string out;
        std::string sep = l.separator.value_or(separator);
        for (const auto& part : parts) out += (out.empty() ? "" : sep) + part;
        return out;
    }
    // A point's own label settings when it has some, else the series'.
    const Labels& labels_at(const Series& ser, int i) {
        auto it = ser.pt_labels.find(i);
        return it != ser.pt_labels.end() ? it->second : ser.labels;
    }

    // --- markers
    void marker(Pt c, const Plot& p, const Series& ser, RGBA color) {
        // "none" draws nothing. An automatic symbol cycles with the series index through eight
        // shapes.
        std::string sym = ser.marker.symbol;
        if (sym == "none") return;
        if (sym.empty() || sym == "auto") {
            static const char* automatic[] = {"diamond", "square", "triangle", "x", "star", "circle", "plus", "dash"};
            sym = automatic[static_cast<std::size_t>(ser.idx) % 8];
        }
        // The size counts as a diameter in points: size 5 at 1.333 px per point gives a radius of
        // 3.33 px, and no radius goes below 1.5 px.
        double r = std::max(1.5, ser.marker.size * s * 0.5);
        RGBA fillc = ser.marker.fill.kind == Fill::Solid ? ser.marker.fill.color : color;
        bool filled = ser.marker.fill.kind != Fill::None;
        RGBA edge = ser.marker.line.has_color ? ser.marker.line.color : color;
        (void)p;
        py::object path = cv.path();
        if (sym == "circle" || sym == "dot") {
            cv.addCircle_(path, {real(c.x), real(c.y), real(sym == "dot" ? r * 0.5 : r)});
        } else if (sym == "square") {
            cv.addRect_(path, {cv.rect({c.x - r, c.y - r, c.x + r, c.y + r})});
        } else if (sym == "diamond") {
            cv.move(path, {c.x, c.y - r}); cv.line_to(path, {c.x + r, c.y}); cv.line_to(path, {c.x, c.y + r});
            cv.line_to(path, {c.x - r, c.y}); cv.close(path);
        } else if (sym == "triangle") {
            cv.move(path, {c.x, c.y - r}); cv.line_to(path, {c.x + r, c.y + r}); cv.line_to(path, {c.x - r, c.y + r});
            cv.close(path);
        } else {  // x, star, plus, dash, picture: drawn as strokes
            py::object pen = cv.stroke(edge, std::max(1.0, s * 0.75));
            if (sym == "dash") { cv.draw_line({c.x - r, c.y}, {c.x + r, c.y}, pen); return; }
            if (sym == "x" || sym == "star") {
                cv.draw_line({c.x - r, c.y - r}, {c.x + r, c.y + r}, pen);
                cv.draw_line({c.x - r, c.y + r}, {c.x + r, c.y - r}, pen);
            }
            if (sym == "plus" || sym == "star") {
                cv.draw_line({c.x - r, c.y}, {c.x + r, c.y}, pen);
                cv.draw_line({c.x, c.y - r}, {c.x, c.y + r}, pen);
            }
            if (sym != "x" && sym != "star" && sym != "plus") cv.circle(c, r, cv.paint(fillc));
            return;
        }
        if (filled) cv.draw_path(path, cv.paint(fillc));
        cv.draw_path(path, cv.stroke(edge, std::max(0.75, 0.75 * s)));
    }

    // A polyline through points, straight or smoothed, gaps where a point is missing.
    void polyline(const std::vector<std::optional<Pt>>& pts, bool smooth, bool span, py::handle pen) {
        std::vector<std::vector<Pt>> runs(1);
        for (const auto& p : pts) {
            if (p) runs.back().push_back(*p);
            else if (!span && !runs.back().empty()) runs.emplace_back();
        }
        for (const auto& run : runs) {
            if (run.size() < 2) continue;
            py::object path = cv.path();
            cv.move(path, run[0]);
            for (std::size_t i = 1; i < run.size(); ++i) {
                if (smooth) {
                    // Smoothing uses cubic segments whose control points step one sixth of the
                    // neighbouring chord from each end. The first and last points stand in for the
                    // missing neighbours at the run's ends.
                    Pt p0 = run[i >= 2 ? i - 2 : 0], p1 = run[i - 1], p2 = run[i], p3 = run[std::min(i + 1, run.size() - 1)];
                    cv.cubic(path, {p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                             {p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6}, p2);
                } else {
                    cv.line_to(path, run[i]);
                }
            }
            cv.draw_path(path, pen);
        }
    }

    // --- legend
    struct Entry {
        std::string name;
        Fill fill;
        RGBA color;
        bool line = false;
        const Plot* plot = nullptr;
        const Series* ser = nullptr;
        const Trend* trend = nullptr;  // a trendline's entry
    };

    // A plot that varies colours by point lists one entry per point of its first series, named by
    // category or else numbered from 1, and skipped when its index is deleted. Other plots list
    // one entry per series not deleted by idx. Trendline entries are collected separately and put
    // after all series, in series order.
    std::vector<Entry> legend_entries() {
        std::vector<Entry> out, trends;
        int index = 0;
        for (Plot& p : chart.plots) {
            if (varies(p) && !p.series.empty()) {
                const Series& s0 = p.series[0];
                int n = static_cast<int>(std::max(s0.vals.size(), s0.cats.size()));
                for (int i = 0; i < n; ++i, ++index) {
                    if (std::find(chart.legend_deleted.begin(), chart.legend_deleted.end(), i) != chart.legend_deleted.end())
                        continue;
                    Entry e;
                    e.name = i < static_cast<int>(s0.cats.size()) ? s0.cats[static_cast<std::size_t>(i)] : std::to_string(i + 1);
                    e.fill = fill_of(p, s0, i, n);
                    e.color = e.fill.color;
                    e.line = p.kind == "lineChart" || (p.kind == "scatterChart") || (p.kind == "radarChart" && p.style != "filled");
                    e.plot = &p;
                    e.ser = &s0;
                    out.push_back(e);
                }
                continue;
            }
            for (const Series& ser : p.series) {
                if (std::find(chart.legend_deleted.begin(), chart.legend_deleted.end(), ser.idx) != chart.legend_deleted.end())
                    continue;
                Entry e;
                e.name = ser.name.empty() ? "Series " + std::to_string(ser.idx + 1) : ser.name;
                e.line = p.kind == "lineChart" || p.kind == "scatterChart" || (p.kind == "radarChart" && p.style != "filled");
                e.fill = fill_of(p, ser, -1, 0);
                e.color = e.line ? line_color(p, ser) : e.fill.color;
                e.plot = &p;
                e.ser = &ser;
                out.push_back(e);
                if (p.kind == "pieChart" || p.kind == "doughnutChart" || p.kind == "radarChart") continue;
                // trendlines follow every series in the legend, named as a presentation program names them
                for (const Trend& t : ser.trends) {
                    if (t.line.none) continue;
                    Entry te = e;
                    static const std::map<std::string, std::string> kinds = {
                        {"linear", "Linear"}, {"exp", "Expon."}, {"log", "Log."}, {"poly", "Poly."}, {"power", "Power"}};
                    auto k = kinds.find(t.type);
                    // Names follow the pattern "Linear (Sales)". A moving average includes its
                    // period, as in "3 per. Mov. Avg. (Sales)". An explicit c:name replaces the
                    // whole name.
                    std::string kind = t.type == "movingAvg" ? std::to_string(t.period) + " per. Mov. Avg."
                                       : k != kinds.end()   ? k->second
                                                            : t.type;
                    te.name = t.name.empty() ? kind + " (" + e.name + ")" : t.name;
                    te.line = true;
                    te.color = t.line.has_color ? t.line.color : e.line ? line_color(p, ser) : e.fill.color;
                    te.trend = &t;
                    trends.push_back(te);
                }
            }
        }
        out.insert(out.end(), trends.begin(), trends.end());
        return out;
    }

    // Lays the legend out in `area`, draws it, and returns the area left for the plot.
    Box legend(Box area) {
        if (!chart.legend) return area;
        auto entries = legend_entries();
        if (entries.empty()) return area;
        double fs = font_px(chart.legend_pt);
        double lh = cv.line_height(fs);
        double sw = entries[0].line ? fs * 1.6 : fs * 0.7;
        // One line entry widens every swatch, so labels stay aligned in a column.
        for (const auto& e : entries) if (e.line) sw = std::max(sw, fs * 1.6);
        double gap = fs * 0.4, pitch = lh * 1.2;
        std::vector<double> widths;
        double widest = 0;
        for (const auto& e : entries) {
            widths.push_back(sw + gap + cv.width(e.name, fs));
            widest = std::max(widest, widths.back());
        }
        RGBA col = chart.legend_color.value_or(text);
        const std::string& pos = chart.legend_pos;
        bool vertical = pos == "r" || pos == "l" || pos == "tr";
        std::vector<std::pair<Pt, std::size_t>> placed;
        Box left = area;
        double margin = fs * 0.8;
        if (vertical) {
            double colw = std::min(widest, area.w() * 0.4);
            double total = pitch * static_cast<double>(entries.size());
            double x = pos == "l" ? area.l : area.r - colw;
            // tr starts at the top of the area; r and l centre the column vertically.
            double y = pos == "tr" ? area.t : (area.t + area.b) / 2 - total / 2;
            for (std::size_t i = 0; i < entries.size(); ++i) placed.push_back({{x, y + pitch * static_cast<double>(i)}, i});
            if (!chart.legend_overlay) {
                if (pos == "l") left.l += colw + margin;
                else left.r -= colw + margin;
            }
        } else {
            // rows, wrapped to the area's width, centred
            std::vector<std::vector<std::size_t>> rows(1);
            double roww = 0, item_gap = fs * 1.2;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                double w = widths[i] + (rows.back().empty() ? 0 : item_gap);
                // A row breaks before an entry that would make it wider than the area. An entry
                // wider than the area still gets a row to itself.
                if (!rows.back().empty() && roww + w > area.w()) {
                    rows.emplace_back();
                    roww = 0;
                    w = widths[i];
                }
                rows.back().push_back(i);
                roww += w;
            }
            double total_h = pitch * static_cast<double>(rows.size());
            double y = pos == "t" ? area.t : area.b - total_h;
            for (const auto& row : rows) {
                double rw = 0;
                for (std::size_t k = 0; k < row.size(); ++k) rw += widths[row[k]] + (k ? item_gap : 0);
                double x = (area.l + area.r) / 2 - rw / 2;
                for (std::size_t k = 0; k < row.size(); ++k) {
                    placed.push_back({{x, y}, row[k]});
                    x += widths[row[k]] + item_gap;
                }
                y += pitch;
            }
            if (!chart.legend_overlay) {
                if (pos == "t") left.t += total_h + margin * 0.5;
                else left.b -= total_h + margin * 0.5;
            }
        }
        // Captures entries by value. They point into chart.plots, which must not change before
        // render runs the drawing.
        legend_draw_ = [this, entries, placed, fs, lh, sw, gap, col, pitch]() {
            for (const auto& [at, i] : placed) {
                const Entry& e = entries[i];
                double cy = at.y + pitch / 2;
                if (e.trend) {
                    const Line& tl = e.trend->line;
                    cv.draw_line({at.x, cy}, {at.x + sw, cy},
                                 cv.stroke(e.color, std::min((tl.width_pt > 0 ? tl.width_pt : 1.5) * s, fs * 0.3),
                                           tl.set ? tl.dashed : true));
                } else if (e.line) {
                    // A line swatch is at most 0.3 of the font's size thick, so a thick series
                    // line does not swamp its label.
                    cv.draw_line({at.x, cy}, {at.x + sw, cy}, cv.stroke(e.color, std::min(line_width(*e.ser), fs * 0.3)));
                    if (e.plot && (e.plot->kind != "lineChart" || e.plot->markers) && e.ser->marker.symbol != "none")
                        marker({at.x + sw / 2, cy}, *e.plot, *e.ser, e.color);
                } else {
                    double side = std::min(sw, fs * 0.7);
                    Box sq{at.x + (sw - side) / 2, cy - side / 2, at.x + (sw + side) / 2, cy + side / 2};
                    Fill solid;
                    solid.kind = Fill::Solid;
                    solid.color = e.color;
                    fill_box(e.fill.kind == Fill::Auto ? solid : e.fill, sq);
                    const Line& ln = e.ser->line;  // an outlined series shows its outline
                    if (ln.set && !ln.none && ln.has_color)
                        cv.draw_rect(sq, cv.stroke(ln.color, std::min((ln.width_pt > 0 ? ln.width_pt : 0.75) * s, side / 4),
                                                   ln.dashed));
                }
                cv.text(e.name, at.x + sw + gap, cy, fs, col, 'l', 'm');
            }
            (void)lh;
        };
        return left;
    }
    std::function<void()> legend_draw_;

    // --- axes of one frame
    Axis* axis(long id) {
        auto it = chart.axes.find(id);
        if (it != chart.axes.end()) return &it->second;
        return nullptr;
    }
    // Spare axes are owned here and kept behind unique_ptr, so Frame pointers to them stay valid
    // as more are added.
    Axis* spare(const std::string& type, const std::string& pos) {
        spare_axes.push_back(std::make_unique<Axis>());
        spare_axes.back()->type = type;
        spare_axes.back()->pos = pos;
        return spare_axes.back().get();
    }

    // Groups plots that share a value axis into one frame. The first frame is primary and each
    // later one is secondary, drawn on the far side. Pies, doughnuts and radars are drawn
    // separately and get no frame.
    std::vector<Frame> frames() {
        std::vector<Frame> out;
        for (Plot& p : chart.plots) {
            if (p.kind == "pieChart" || p.kind == "doughnutChart" || p.kind == "radarChart") continue;
            bool xy = p.kind == "scatterChart" || p.kind == "bubbleChart";
            Axis* a0 = p.ax_ids.size() > 0 ? axis(p.ax_ids[0]) : nullptr;
            Axis* a1 = p.ax_ids.size() > 1 ? axis(p.ax_ids[1]) : nullptr;
            Axis* cat = a0;
            Axis* val = a1;
            // Axis ids may come in either order; a value axis listed first with a category axis
            // second is swapped.
            if (a0 && a1 && a0->type == "valAx" && a1->type != "valAx") std::swap(cat, val);
            // Scatter and bubble charts have two value axes. The one at the bottom or top is the x
            // axis.
            if (xy && a0 && a1) {  // the x axis is the horizontal one
                bool a0_vertical = a0->pos == "l" || a0->pos == "r";
                cat = a0_vertical ? a1 : a0;
                val = a0_vertical ? a0 : a1;
            }
            // Each plot without axes gets its own spare axes, so such plots never share a frame.
            if (!cat) cat = spare(xy ? "valAx" : "catAx", p.horizontal ? "l" : "b");
            if (!val) val = spare("valAx", p.horizontal ? "b" : "l");
            Frame* f = nullptr;
            for (Frame& fr : out) if (fr.val == val) f = &fr;
            if (!f) {
                out.emplace_back();
                f = &out.back();
                f->cat = cat;
                f->val = val;
                f->xy = xy;
                f->horizontal = p.horizontal;
                f->secondary = out.size() > 1;
            }
            f->plots.push_back(&p);
        }
        return out;
    }

    // The value range a frame's plots need; for xy frames also the x range.
    void ranges(Frame& f, double& lo, double& hi, bool& any, double& xlo, double& xhi, bool& xany) {
        lo = hi = xlo = xhi = 0;
        any = xany = false;
        auto take = [](double v, double& a, double& b, bool& seen) {
            if (!seen) { a = b = v; seen = true; }
            else { a = std::min(a, v); b = std::max(b, v); }
        };
        for (Plot* p : f.plots) {
            int n = 0;
            for (const Series& ser : p->series) n = std::max(n, static_cast<int>(ser.vals.size()));
            bool stacked = p->grouping == "stacked" || p->grouping == "percentStacked";
            if (stacked && !f.xy) {
                for (int i = 0; i < n; ++i) {
                    double pos = 0, neg = 0, tot = 0;
                    for (const Series& ser : p->series) {
                        if (i >= static_cast<int>(ser.vals.size()) || !ser.vals[static_cast<std::size_t>(i)]) continue;
                        double v = *ser.vals[static_cast<std::size_t>(i)];
                        (v >= 0 ? pos : neg) += v;
                        tot += std::fabs(v);
                    }
                    if (p->grouping == "percentStacked" && tot > 0) { pos /= tot; neg /= tot; }
                    take(pos, lo, hi, any);
                    take(neg, lo, hi, any);
                }
                continue;
            }
            for (const Series& ser : p->series) {
                for (std::size_t i = 0; i < ser.vals.size(); ++i) {
                    if (!ser.vals[i]) continue;
                    if (f.val && f.val->log_base && *ser.vals[i] <= 0) continue;
                    take(*ser.vals[i], lo, hi, any);
                    if (f.xy) take(i < ser.xs.size() && ser.xs[i] ? *ser.xs[i] : static_cast<double>(i + 1), xlo, xhi, xany);
                }
                // the scale makes room for error bars, as it does for the points
                for (const ErrBars& eb : ser.err_bars) {
                    bool along_x = eb.dir == "x";
                    if (eb.line.none || (along_x && !f.xy)) continue;
                    std::vector<std::optional<double>> values = ser.vals;
                    if (along_x)
                        for (std::size_t i = 0; i < values.size(); ++i)
                            if (values[i]) values[i] = i < ser.xs.size() && ser.xs[i] ? *ser.xs[i] : static_cast<double>(i + 1);
                    for (const auto& span : err_spans(eb, values)) {
                        if (!span) continue;
                        for (double v : {span->first, span->second}) {
                            if (!std::isfinite(v)) continue;
                            if (along_x) {
                                if (!(f.cat && f.cat->log_base && v <= 0)) take(v, xlo, xhi, xany);
                            } else if (!(f.val && f.val->log_base && v <= 0)) {
                                take(v, lo, hi, any);
                            }
                        }
                    }
                }
            }
        }
    }

    // The value axis sits at the far side (right, or top for bars) when it is the
    // secondary one or when the category axis runs backwards.
    static bool val_far(const Frame& f) {
        // Also true for a value axis placed right or top. A reversed category axis then flips the
        // side.
        bool far = f.secondary || (f.val && (f.val->pos == "r" || f.val->pos == "t"));
        if (!f.xy && f.cat && f.cat->reversed) far = !far;
        return far;
    }
    // Category labels go on the side of the lower values, above the axis when values run downwards.
    static bool cat_up(const Frame& f) {
        // Category labels go on the side of the lower values: above the axis when values run
        // downward. A tick-label position of "high" flips that.
        bool up = f.vs.reversed;
        if (f.cat && f.cat->tick_pos == "high") up = !up;
        return up;
    }

    static bool percent_frame(const Frame& f) {
        for (const Plot* p : f.plots) if (p->grouping == "percentStacked") return true;
        return false;
    }

    // The category axis crosses at crossesAt clamped to the scale, at either end for "max" and
    // "min", at the low end of a log scale, and otherwise at zero clamped into the scale: a 20-80
    // scale crosses at 20.
    double crossing(const Axis* cat_axis, const Scale& sc) {
        double lo = std::min(sc.min, sc.max), hi = std::max(sc.min, sc.max);
        if (cat_axis) {
            if (cat_axis->crosses_at) return std::clamp(*cat_axis->crosses_at, lo, hi);
            if (cat_axis->crosses == "max") return hi;
            if (cat_axis->crosses == "min") return lo;
        }
        if (sc.log) return lo;
        return std::clamp(0.0, lo, hi);
    }

    // An explicit, unlinked axis format wins. Then percent stacking gives "0%". Then a category
    // axis's own format. Then the first series value format found (the x format for an xy category
    // axis). Last, the axis format, which may be empty for General.
    std::string value_format(const Frame& f, const Axis* ax) {
        if (ax && !ax->format.empty() && !ax->source_linked) return ax->format;
        for (Plot* p : f.plots)
            if (p->grouping == "percentStacked") return "0%";
        if (ax && !ax->format.empty() && ax == f.cat) return ax->format;
        for (Plot* p : f.plots)
            for (const Series& ser : p->series)
                if (!ser.val_format.empty()) return ax == f.cat && f.xy ? ser.cat_format : ser.val_format;
        return ax ? ax->format : std::string();
    }

    // --- trendlines and error bars
    void trend_lines(const Series& ser, RGBA color, const std::vector<double>& xs, const std::vector<double>& ys,
                     double lo, double hi, const std::function<Pt(double, double)>& to_px);
    void error_bars(const Series& ser, const std::vector<std::optional<double>>& yvals,
                    const std::vector<std::optional<double>>& xvals,
                    const std::function<std::optional<std::pair<Pt, Pt>>(int, double, double, char)>& ends);

    // --- the whole chart
    void render();
    void cartesian(std::vector<Frame>& fs, Box plot_area, bool manual);
    void bars(Frame& f, Plot& p, const Box& pb);
    void lines(Frame& f, Plot& p, const Box& pb);
    void xy(Frame& f, Plot& p, const Box& pb);
    void pie(Plot& p, const Box& area);
    void radar(Plot& p, const Box& area);
    std::vector<std::function<void()>> late_;  // data labels, drawn over every plot
};

// --- category and value charts ---------------------------------------------------------------

struct CatLayout {
    double rot = 0;
    int skip = 1;
    double height = 0;  // across the axis
};

// Horizontal bars stack labels, so skip keeps them a line apart: a 16-px line on 8-px bands draws
// every third. For columns the labels are turned 45 degrees when the widest is over 95% of a band.
// skip then keeps them from overlapping, and height is the room the turned labels need across the
// axis.
CatLayout layout_categories(Canvas& cv, const std::vector<std::string>& cats, const Axis* ax, double band, double fs,
                            bool horizontal) {
    CatLayout out;
    double lh = cv.line_height(fs);
    double widest = 0;
    for (const auto& c : cats) widest = std::max(widest, cv.width(c, fs));
    if (horizontal) {
        out.skip = ax && ax->skip > 0 ? ax->skip : std::max(1, static_cast<int>(std::ceil(lh * 1.05 / std::max(band, 1e-6))));
        out.height = widest;
        return out;
    }
    if (ax && ax->rotation) out.rot = *ax->rotation;
    else if (widest > band * 0.95 && !cats.empty()) out.rot = -45;
    // A turned label needs band room for its line height divided by the sine of its angle. An
    // upright label needs its width plus a small gap.
    double need = out.rot == 0 ? widest * 1.05 + fs * 0.3 : lh * 1.1 / std::sin(std::fabs(out.rot) * PI / 180 + 1e-9);
    out.skip = ax && ax->skip > 0 ? ax->skip : std::max(1, static_cast<int>(std::ceil(need / std::max(band, 1e-6))));
    double r = std::fabs(out.rot) * PI / 180;
    out.height = out.rot == 0 ? lh : widest * std::sin(r) + lh * std::cos(r);
    return out;
}

// The category label after the one at i: `skip` slots on, or on a date axis in days
// whose format shows no day, the first day of a later month.
int next_label(const Frame& f, int i) {
    if (f.month_of.empty()) return i + f.skip;
    int months = std::max(1, static_cast<int>(std::ceil(f.skip / 30.4375 - 1e-9)));
    for (int k = i + 1; k < f.n_cat; ++k) {
        int m = f.month_of[static_cast<std::size_t>(k)];
        if (m != f.month_of[static_cast<std::size_t>(k - 1)] && (m - f.month_of[0]) % months == 0) return k;
    }
    return f.n_cat;
}

// A date axis places each point at its date: one slot per base unit (day, month or
// year) from the first date to the last, the points moved to their slots, slots
// without a point left empty (a line goes on over them; a blank value stays a gap).
void place_by_date(Frame& f) {
    if (f.xy || f.cat == nullptr || f.cat->type != "dateAx") return;
    const Series* first = nullptr;
    for (Plot* p : f.plots)
        for (const Series& ser : p->series)
            if (!first && ser.cats_numeric && !ser.cat_numbers.empty()) first = &ser;
    if (first == nullptr) return;
    std::vector<double> dates = first->cat_numbers;
    bool any = false;
    for (double d : dates) any = any || !std::isnan(d);
    if (!any) return;
    std::string unit = f.cat->base_unit;
    if (unit.empty()) {  // months when every date is the first of its month, years when every one is 1 January
        bool firsts = true, januaries = true;
        for (double d : dates) {
            if (std::isnan(d)) continue;
            int y, m, dd;
            civil_from_serial(d, y, m, dd);
            firsts = firsts && dd == 1;
            januaries = januaries && dd == 1 && m == 1;
        }
        unit = januaries ? "years" : firsts ? "months" : "days";
    }
    // The slot key: the year, year*12 plus the month, or the whole serial day.
    auto slot_of = [&](double d) -> double {
        int y, m, dd;
        civil_from_serial(d, y, m, dd);
        if (unit == "years") return y;
        if (unit == "months") return y * 12.0 + (m - 1);
        return std::floor(d);
    };
    double lo = 0, hi = 0;
    bool seen = false;
    for (double d : dates) {
        if (std::isnan(d)) continue;
        double k = slot_of(d);
        lo = seen ? std::min(lo, k) : k;
        hi = seen ? std::max(hi, k) : k;
        seen = true;
    }
    if (f.cat->min) lo = std::min(lo, slot_of(*f.cat->min));
    if (f.cat->max) hi = std::max(hi, slot_of(*f.cat->max));
    if (hi - lo >= 20000) return;  // more slots than a plot can show: one per category as before
    int n = static_cast<int>(hi - lo) + 1;
    // A label code is picked in this order: an unlinked axis format, the series' cache format, a
    // linked axis format, else month/day/year.
    std::string code = !f.cat->format.empty() && !f.cat->source_linked ? f.cat->format
                       : !first->cat_format.empty()                     ? first->cat_format
                       : !f.cat->format.empty()                         ? f.cat->format
                                                                        : "m/d/yyyy";
    bool shows_day = false, quoted = false;
    for (char ch : code) {
        if (ch == '"') quoted = !quoted;
        if (!quoted && (ch == 'd' || ch == 'D')) shows_day = true;
    }
    f.cats.assign(static_cast<std::size_t>(n), std::string());
    // A slot per day under a date code that shows no day: every day of a month has its label.
    bool by_month = unit == "days" && !shows_day && is_date_format(code);
    std::map<int, std::string> month_labels;
    for (int k = 0; k < n; ++k) {
        double key = lo + k, serial;
        if (unit == "years") serial = serial_from_civil(static_cast<int>(key), 1, 1);
        else if (unit == "months") serial = serial_from_civil(static_cast<int>(std::floor(key / 12)), static_cast<int>(std::fmod(key, 12)) + 1, 1);
        else serial = key;
        std::string& label = f.cats[static_cast<std::size_t>(k)];
        if (by_month) {
            int y, m, dd;
            civil_from_serial(serial, y, m, dd);
            auto [month, fresh] = month_labels.try_emplace(y * 12 + m - 1);
            if (fresh) month->second = format_number(serial, code);
            label = month->second;
        } else {
            label = format_number(serial, code);
        }
    }
    // month_of is filled only when no fixed major unit is set, so next_label steps by month only
    // then.
    if (unit == "days" && !shows_day && !f.cat->major) {
        f.month_of.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            int y, m, dd;
            civil_from_serial(lo + k, y, m, dd);
            f.month_of[static_cast<std::size_t>(k)] = y * 12 + m - 1;
        }
    }
    f.present.assign(static_cast<std::size_t>(n), false);
    std::vector<int> slot(dates.size(), -1);
    for (std::size_t i = 0; i < dates.size(); ++i)
        if (!std::isnan(dates[i])) {
            slot[i] = static_cast<int>(slot_of(dates[i]) - lo);
            f.present[static_cast<std::size_t>(slot[i])] = true;
        }
    for (Plot* p : f.plots)
        for (Series& ser : p->series) {
            std::vector<std::optional<double>> vals(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < ser.vals.size() && i < slot.size(); ++i)
                if (slot[i] >= 0 && !vals[static_cast<std::size_t>(slot[i])]) vals[static_cast<std::size_t>(slot[i])] = ser.vals[i];
            ser.vals = std::move(vals);
            ser.cats = f.cats;
            // per-point formats and labels follow their points to the slots
            std::map<int, Fill> pf;
            std::map<int, Line> pl;
            std::map<int, Labels> plb;
            for (auto& [i, v] : ser.pt_fill) if (i < static_cast<int>(slot.size()) && slot[static_cast<std::size_t>(i)] >= 0) pf[slot[static_cast<std::size_t>(i)]] = v;
            for (auto& [i, v] : ser.pt_line) if (i < static_cast<int>(slot.size()) && slot[static_cast<std::size_t>(i)] >= 0) pl[slot[static_cast<std::size_t>(i)]] = v;
            for (auto& [i, v] : ser.pt_labels) if (i < static_cast<int>(slot.size()) && slot[static_cast<std::size_t>(i)] >= 0) plb[slot[static_cast<std::size_t>(i)]] = v;
            ser.pt_fill = std::move(pf);
            ser.pt_line = std::move(pl);
            ser.pt_labels = std::move(plb);
        }
    f.n_cat = n;
    // A fixed major unit is converted into slots: base unit days with major 1 months gives
    // round(30.4375)=30 slots per label.
    if (f.cat->major && *f.cat->major >= 1) {
        std::string mu = f.cat->major_time_unit.empty() ? unit : f.cat->major_time_unit;
        double per = 1;  // base units in one major unit
        if (unit == "days") per = mu == "months" ? 30.4375 : mu == "years" ? 365.25 : 1;
        else if (unit == "months") per = mu == "years" ? 12 : mu == "days" ? 1 / 30.4375 : 1;
        else per = mu == "years" ? 1 : mu == "months" ? 1 / 12.0 : 1 / 365.25;
        f.major_slots = std::max(1, static_cast<int>(std::lround(*f.cat->major * per)));
    }
}

// Runs in two passes. The first sizes the scales for the whole area to measure axis labels and
// titles into margins. The second sizes them again for the final plot box. Then it draws the plot
// fill, gridlines, the plots (clipped), the plot outline, axis lines, labels and titles, in that
// order. A plot box under 4 px across draws nothing.
void Painter::cartesian(std::vector<Frame>& fs, Box area, bool manual) {
    double lh_base = cv.line_height(font_px(0));
    // Dates are placed first because they change the category count and values that the scales and
    // layout use.
    for (Frame& f : fs) place_by_date(f);
    // scales with a first guess of the plot's size
    for (Frame& f : fs) {
        double lo, hi, xlo, xhi;
        bool any, xany;
        ranges(f, lo, hi, any, xlo, xhi, xany);
        double len = f.horizontal ? area.w() : area.h();
        f.vs = auto_scale(lo, hi, f.val, len, font_px(f.val->size_pt), any, !percent_frame(f));
        f.vs.format = value_format(f, f.val);
        if (f.xy) {
            f.xs = auto_scale(xlo, xhi, f.cat, area.w() * 0.6, font_px(f.cat->size_pt), xany);
            f.xs.format = value_format(f, f.cat);
        }
        for (Plot* p : f.plots) {
            for (const Series& ser : p->series) {
                // The category count is the longest series, counting category lists as well except
                // for xy plots. At least one category is kept so band widths never divide by zero.
                f.n_cat = std::max(f.n_cat, static_cast<int>(std::max(ser.vals.size(), f.xy ? 0 : ser.cats.size())));
                if (f.cats.empty() && !ser.cats.empty()) f.cats = ser.cats;
            }
        }
        if (f.n_cat == 0) f.n_cat = 1;
        // Numeric categories are shown through an unlinked axis format, but never on a date axis,
        // whose labels place_by_date has already written.
        if (!f.xy && f.present.empty() && f.cat && !f.cat->format.empty() && !f.cat->source_linked) {
            for (Plot* p : f.plots)
                for (const Series& ser : p->series)
                    if (ser.cats_numeric && !ser.cat_numbers.empty()) {
                        f.cats.clear();
                        for (double d : ser.cat_numbers) f.cats.push_back(std::isnan(d) ? std::string() : format_number(d, f.cat->format));
                        goto formatted;
                    }
        formatted:;
        }
        std::string cb = f.val->cross_between;
        bool has_area_or_line_only = true;
        for (Plot* p : f.plots) if (p->kind == "barChart") has_area_or_line_only = false;
        // Bars always sit between marks. Line and area frames follow crossBetween, and an empty
        // value means between.
        f.between = cb.empty() ? true : cb == "between";
        if (!has_area_or_line_only) f.between = true;
        while (static_cast<int>(f.cats.size()) < f.n_cat) f.cats.emplace_back();
    }
    // An axis shows labels unless it is missing, deleted or has tick labels "none".
    auto shows = [](const Axis* ax) { return ax && !ax->deleted && ax->tick_pos != "none"; };
    auto tick_width = [&](const Scale& sc, const Axis* ax) {
        double w = 0;
        for (double t : sc.ticks()) w = std::max(w, cv.width(format_number(t, sc.format), font_px(ax->size_pt)));
        return w;
    };
    double ml = 0, mr = 0, mt = 0, mb = 0;
    double gap = font_px(0) * 0.5;
    auto add_side = [&](const std::string& side, double amount) {
        if (side == "l") ml += amount;
        else if (side == "r") mr += amount;
        else if (side == "t") mt += amount;
        else mb += amount;
    };
    CatLayout cl;
    // Records the label width each value axis was given, so the widths can be checked after the
    // final scales are made.
    std::vector<std::pair<Frame*, double>> reserved;  // value-axis label widths as first measured
    for (Frame& f : fs) {
        // the value axis
        if (shows(f.val)) {
            std::string side = f.horizontal ? (val_far(f) ? "t" : "b") : (val_far(f) ? "r" : "l");
            if (f.xy && (f.val->pos == "r" || f.val->pos == "l")) side = f.val->pos;
            double amount = (side == "l" || side == "r") ? tick_width(f.vs, f.val) + gap : cv.line_height(font_px(f.val->size_pt)) + gap;
            add_side(side, amount);
            if (side == "l" || side == "r") reserved.push_back({&f, amount - gap});
        }
        if (f.val && !f.val->deleted && !f.val->title.empty())
            add_side(f.horizontal ? "b" : (f.val->pos == "r" || f.secondary ? "r" : "l"), lh_base * 1.3);
        // the category (or x) axis
        if (shows(f.cat)) {
            // Category labels sit above when exactly one of "values reversed" and "tick labels
            // high" holds.
            bool up = f.val->reversed != (f.cat->tick_pos == "high");
            std::string side = f.horizontal ? "l" : (up ? "t" : "b");
            if (f.xy) add_side(side, cv.line_height(font_px(f.cat->size_pt)) + gap);
            else if (f.horizontal) {
                // long names wrap to at most half the chart's width
                double cap = area.w() * 0.5, widest = 0, cfs = font_px(f.cat->size_pt);
                for (auto& c : f.cats) {
                    if (cv.width(c, cfs) > cap) {
                        std::string joined;
                        for (const auto& line : wrap(cv, c, cfs, cap)) joined += (joined.empty() ? "" : "\n") + line;
                        c = joined;
                    }
                    widest = std::max(widest, cv.width(c, cfs));
                }
                add_side(side, std::min(widest, cap) + gap);
            } else {
                // A band estimate from the margins so far, used only to decide label turning and
                // height in this first pass.
                double band = (area.w() - ml - mr) / f.n_cat;
                cl = layout_categories(cv, f.cats, f.cat, band, font_px(f.cat->size_pt), false);
                add_side(side, cl.height + gap);
                if (cl.rot != 0 && !f.cats.empty()) {
                    double first = cv.width(f.cats[0], font_px(f.cat->size_pt)) * std::cos(std::fabs(cl.rot) * PI / 180);
                    // A turned first label reaches left past its band, so the left margin grows to
                    // fit it, up to 30% of the width.
                    ml = std::max(ml, std::min(first - band / 2, area.w() * 0.3));
                }
            }
        }
        if (f.cat && !f.cat->deleted && !f.cat->title.empty()) add_side(f.horizontal ? "l" : "b", lh_base * 1.3);
    }
    // Leaves a little room above for the top tick label, and to the right for the last category
    // label's overhang.
    Box pb{area.l + ml, area.t + mt + lh_base * 0.3, area.r - mr - font_px(0) * 0.3, area.b - mb};
    if (manual && chart.plot_layout) {
        auto [x, y, w, h] = *chart.plot_layout;
        Box m{box.l + x * box.w(), box.t + y * box.h(), box.l + (x + w) * box.w(), box.t + (y + h) * box.h()};
        // An inner layout gives the plot box itself. An outer layout includes the axis labels, so
        // the measured margins are taken off it.
        pb = chart.plot_layout_inner ? m : Box{m.l + ml, m.t + mt, m.r - mr, m.b - mb};
    }
    if (pb.w() < 4 || pb.h() < 4) {
        chart.warn("chart too small for its plot area");
        return;
    }
    // scales again for the final size
    for (Frame& f : fs) {
        double lo, hi, xlo, xhi;
        bool any, xany;
        ranges(f, lo, hi, any, xlo, xhi, xany);
        f.vs = auto_scale(lo, hi, f.val, f.horizontal ? pb.w() : pb.h(), font_px(f.val->size_pt), any,
                          !percent_frame(f));
        f.vs.format = value_format(f, f.val);
        if (f.xy) {
            // The 1.6 factor on x-axis labels gives fewer ticks, because x labels are laid side by
            // side.
            f.xs = auto_scale(xlo, xhi, f.cat, pb.w(), font_px(f.cat->size_pt) * 1.6, xany);
            f.xs.format = value_format(f, f.cat);
            f.val_cross = crossing(f.val, f.xs);
        }
        f.cross = crossing(f.cat, f.vs);
        f.cat_band = (f.horizontal ? pb.h() : pb.w()) / f.n_cat;
        CatLayout l = layout_categories(cv, f.cats, f.cat, f.cat_band, font_px(f.cat->size_pt), f.horizontal);
        f.rot = l.rot;
        f.skip = f.major_slots > 0 ? f.major_slots : l.skip;
    }
    // the final scales may have wider labels than the first guess: make room for them
    if (!(manual && chart.plot_layout && chart.plot_layout_inner)) {
        for (auto& [f, width] : reserved) {
            double more = tick_width(f->vs, f->val) - width;
            if (more <= 0) continue;
            if (val_far(*f)) pb.r -= more;
            else pb.l += more;
            f->cat_band = (f->horizontal ? pb.h() : pb.w()) / f->n_cat;
        }
    }
    fill_box(chart.plot_fill, pb);
    // gridlines, under everything
    for (Frame& f : fs) {
        // A deleted secondary value axis draws no gridlines, so they do not double those of the
        // primary.
        if (f.val->deleted && f.secondary) continue;
        RGBA gc = f.val->grid_line.has_color ? f.val->grid_line.color : grid;
        double gw = (f.val->grid_line.width_pt > 0 ? f.val->grid_line.width_pt : 0.75) * s;
        if (f.val->major_grid && !f.val->grid_line.none) {
            py::object pen = cv.stroke(gc, gw, f.val->grid_line.dashed);
            for (double t : f.vs.ticks()) {
                double fr = f.vs.frac(t);
                if (f.horizontal) cv.draw_line({pb.l + fr * pb.w(), pb.t}, {pb.l + fr * pb.w(), pb.b}, pen);
                else cv.draw_line({pb.l, pb.b - fr * pb.h()}, {pb.r, pb.b - fr * pb.h()}, pen);
            }
        }
        if (f.cat->major_grid && !f.cat->grid_line.none) {
            py::object pen = cv.stroke(f.cat->grid_line.has_color ? f.cat->grid_line.color : grid, gw);
            if (f.xy) {
                for (double t : f.xs.ticks()) {
                    double x = pb.l + f.xs.frac(t) * pb.w();
                    cv.draw_line({x, pb.t}, {x, pb.b}, pen);
                }
            } else {
                // Category gridlines mark band edges, n+1 lines for n categories.
                for (int i = 0; i <= f.n_cat; ++i) {
                    double fr = static_cast<double>(i) / f.n_cat;
                    if (f.horizontal) cv.draw_line({pb.l, pb.b - fr * pb.h()}, {pb.r, pb.b - fr * pb.h()}, pen);
                    else cv.draw_line({pb.l + fr * pb.w(), pb.t}, {pb.l + fr * pb.w(), pb.b}, pen);
                }
            }
        }
    }
    // the plots, clipped to the plot area (bars past a fixed maximum stop at its edge)
    cv.save();
    // The one-pixel slack keeps strokes on the box edges from being half clipped.
    cv.clip({pb.l - 1, pb.t - 1, pb.r + 1, pb.b + 1});
    for (int pass = 0; pass < 3; ++pass) {  // areas, then bars, then lines and points
        for (Frame& f : fs) {
            for (Plot* p : f.plots) {
                // Areas are drawn first, then bars, then lines and points, so areas never cover
                // bars and lines stay visible on top.
                int order = p->kind == "areaChart" ? 0 : p->kind == "barChart" ? 1 : 2;
                if (order != pass) continue;
                if (p->kind == "barChart") bars(f, *p, pb);
                else if (f.xy) xy(f, *p, pb);
                else lines(f, *p, pb);
            }
        }
    }
    cv.restore();
    outline_box(chart.plot_line, pb);
    // axis lines and labels
    for (Frame& f : fs) {
        double vfs = font_px(f.val->size_pt), cfs = font_px(f.cat->size_pt);
        RGBA vcol = f.val->text_color.value_or(text), ccol = f.cat->text_color.value_or(text);
        auto val_at = [&](double v) { return f.vs.frac(v); };
        // category axis line at the crossing value
        if (!f.cat->deleted && !f.cat->line.none) {
            py::object pen = cv.stroke(f.cat->line.has_color ? f.cat->line.color : axis_line,
                                       (f.cat->line.width_pt > 0 ? f.cat->line.width_pt : 0.75) * s);
            double fr = val_at(f.cross);
            if (f.horizontal) cv.draw_line({pb.l + fr * pb.w(), pb.t}, {pb.l + fr * pb.w(), pb.b}, pen);
            else if (!f.xy || true) cv.draw_line({pb.l, pb.b - fr * pb.h()}, {pb.r, pb.b - fr * pb.h()}, pen);
        }
        if (!f.val->deleted && f.val->line.set && !f.val->line.none) {
            py::object pen = cv.stroke(f.val->line.has_color ? f.val->line.color : axis_line,
                                       (f.val->line.width_pt > 0 ? f.val->line.width_pt : 0.75) * s);
            // An xy value axis line sits at its x crossing, and other frames draw it on their
            // value side.
            double x = f.xy ? pb.l + f.xs.frac(f.val_cross) * pb.w() : (val_far(f) ? pb.r : pb.l);
            if (f.horizontal) cv.draw_line({pb.l, val_far(f) ? pb.t : pb.b}, {pb.r, val_far(f) ? pb.t : pb.b}, pen);
            else cv.draw_line({x, pb.t}, {x, pb.b}, pen);
        }
        // value labels
        if (shows(f.val)) {
            for (double t : f.vs.ticks()) {
                std::string label = format_number(t, f.vs.format);
                double fr = val_at(t);
                if (f.horizontal) {
                    bool far = val_far(f);
                    double y = far ? pb.t - vfs * 0.3 : pb.b + vfs * 0.3;
                    cv.text(label, pb.l + fr * pb.w(), y, vfs, vcol, 'c', far ? 'b' : 't');
                } else {
                    bool right = f.xy ? f.val->pos == "r" : val_far(f);
                    double x = right ? pb.r + vfs * 0.4 : pb.l - vfs * 0.4;
                    cv.text(label, x, pb.b - fr * pb.h(), vfs, vcol, right ? 'l' : 'r', 'm');
                }
            }
        }
        // category (or x value) labels
        if (shows(f.cat)) {
            double fr_cross = val_at(f.cross);
            bool low = f.cat->tick_pos == "low", high = f.cat->tick_pos == "high";
            if (f.xy) {
                for (double t : f.xs.ticks()) {
                    double x = pb.l + f.xs.frac(t) * pb.w();
                    cv.text(format_number(t, f.xs.format), x, pb.b + cfs * 0.3, cfs, ccol, 'c', 't');
                }
            } else if (f.horizontal) {
                // Horizontal category labels sit at the crossing value unless tick labels are low
                // or high. The min with pb.l keeps "next to" labels outside the plot's left edge.
                double x = low ? pb.l : high ? pb.r : pb.l + fr_cross * pb.w();
                if (f.vs.reversed && !low && !high) x = pb.l + fr_cross * pb.w();
                for (int i = 0; i < f.n_cat; i = next_label(f, i)) {
                    // Categories between marks sit mid-band. Otherwise they are evenly spread edge
                    // to edge, and a single category is centred.
                    double fr = f.between ? (i + 0.5) / f.n_cat : (f.n_cat == 1 ? 0.5 : static_cast<double>(i) / (f.n_cat - 1));
                    if (f.cat->reversed) fr = 1 - fr;
                    double y = pb.b - fr * pb.h();
                    bool left_side = !high;
                    cv.text(f.cats[static_cast<std::size_t>(i)], left_side ? std::min(x, pb.l) - cfs * 0.4 : x + cfs * 0.4, y, cfs,
                            ccol, left_side ? 'r' : 'l', 'm');
                }
            } else {
                bool up = cat_up(f);
                double y = pb.b - fr_cross * pb.h();
                if (low) y = f.vs.reversed ? pb.t : pb.b;
                if (high) y = f.vs.reversed ? pb.b : pb.t;
                double ly = up ? y - cfs * 0.3 : y + cfs * 0.3;
                for (int i = 0; i < f.n_cat; i = next_label(f, i)) {
                    double fr = f.between ? (i + 0.5) / f.n_cat : (f.n_cat == 1 ? 0.5 : static_cast<double>(i) / (f.n_cat - 1));
                    if (f.cat->reversed) fr = 1 - fr;
                    double x = pb.l + fr * pb.w();
                    const std::string& label = f.cats[static_cast<std::size_t>(i)];
                    // Turned labels hang from their end at the axis: right-aligned when turned
                    // counterclockwise below the axis, and mirrored above it.
                    if (f.rot != 0) cv.text(label, x, ly, cfs, ccol, (f.rot < 0) != up ? 'r' : 'l', up ? 'b' : 't', f.rot);
                    else cv.text(label, x, ly, cfs, ccol, 'c', up ? 'b' : 't');
                }
            }
        }
        // axis titles
        double tfs = font_px(0);
        if (!f.val->deleted && !f.val->title.empty()) {
            if (f.horizontal) cv.text(f.val->title, (pb.l + pb.r) / 2, area.b, tfs, text, 'c', 'b', 0, true);
            else if (f.val->pos == "r" || f.secondary) cv.text(f.val->title, area.r, (pb.t + pb.b) / 2, tfs, text, 'c', 'b', 90, true);
            else cv.text(f.val->title, area.l, (pb.t + pb.b) / 2, tfs, text, 'c', 't', -90, true);
        }
        if (!f.cat->deleted && !f.cat->title.empty()) {
            if (f.horizontal) cv.text(f.cat->title, area.l, (pb.t + pb.b) / 2, tfs, text, 'c', 't', -90, true);
            else cv.text(f.cat->title, (pb.l + pb.r) / 2, area.b, tfs, text, 'c', 'b', 0, true);
        }
    }
}

// Clustered bar widths fill each band. For example a 100-px band with two series, gap 150% and
// overlap 0 gives 100/(2+1.5)=28.57-px bars one width apart, and the remaining 42.86 px is shared
// on either side. Stacked bars share one position, width band/(1+gap).
void Painter::bars(Frame& f, Plot& p, const Box& pb) {
    int n = f.n_cat;
    int nser = static_cast<int>(p.series.size());
    if (nser == 0) return;
    bool stacked = p.grouping == "stacked" || p.grouping == "percentStacked";
    bool percent = p.grouping == "percentStacked";
    double band = f.cat_band;
    double gap = std::clamp(p.gap, 0.0, 500.0) / 100, ov = std::clamp(p.overlap, -100.0, 100.0) / 100;
    double bw = stacked ? band / (1 + gap) : band / (nser - (nser - 1) * ov + gap);
    double step = stacked ? 0 : bw * (1 - ov);
    double cluster = bw + (nser - 1) * step;
    // per series, each bar's centre across the category axis and the value its end stands at
    std::vector<std::vector<std::optional<std::pair<double, double>>>> ends(
        static_cast<std::size_t>(nser), std::vector<std::optional<std::pair<double, double>>>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) {
        // Bars always sit mid-band, whatever crossBetween says.
        double fr = (i + 0.5) / n;
        if (f.cat->reversed) fr = 1 - fr;
        double total = 0;
        for (const Series& ser : p.series)
            if (i < static_cast<int>(ser.vals.size()) && ser.vals[static_cast<std::size_t>(i)]) total += std::fabs(*ser.vals[static_cast<std::size_t>(i)]);
        double pos_acc = 0, neg_acc = 0;
        for (int k = 0; k < nser; ++k) {
            const Series& ser = p.series[static_cast<std::size_t>(k)];
            // A reversed category axis also reverses the series order within each cluster, keeping
            // the first series nearest the axis start.
            int slot = f.cat->reversed ? nser - 1 - k : k;
            if (i >= static_cast<int>(ser.vals.size()) || !ser.vals[static_cast<std::size_t>(i)]) continue;
            double raw = *ser.vals[static_cast<std::size_t>(i)];
            double v = percent ? (total > 0 ? raw / total : 0) : raw;
            double from, to;
            if (stacked) {
                // Positive values stack upward from zero and negative values downward, each with
                // its own running total. Unstacked bars run from the crossing value to the value.
                double& acc = v >= 0 ? pos_acc : neg_acc;
                from = acc;
                acc += v;
                to = acc;
            } else {
                from = f.cross;
                to = v;
            }
            double a = f.vs.frac(from), b = f.vs.frac(to);
            Box r;
            if (f.horizontal) {
                double centre = pb.b - fr * pb.h();
                double bottom = centre + cluster / 2 - slot * step;
                r = {pb.l + std::min(a, b) * pb.w(), bottom - bw, pb.l + std::max(a, b) * pb.w(), bottom};
            } else {
                double centre = pb.l + fr * pb.w();
                double left = centre - cluster / 2 + slot * step;
                r = {left, pb.b - std::max(a, b) * pb.h(), left + bw, pb.b - std::min(a, b) * pb.h()};
            }
            // Records each bar's centre across the axis and the value at its end, for trendlines
            // and error bars.
            ends[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                std::pair{f.horizontal ? (r.t + r.b) / 2 : (r.l + r.r) / 2, to};
            Fill fl = fill_of(p, ser, i, n);
            fill_box(fl, r);
            auto lt = ser.pt_line.find(i);
            const Line& ln = lt != ser.pt_line.end() ? lt->second : ser.line;
            if (ln.set && !ln.none && ln.has_color) cv.draw_rect(r, cv.stroke(ln.color, (ln.width_pt > 0 ? ln.width_pt : 0.75) * s, ln.dashed));
            const Labels& lb = labels_at(ser, i);
            if (lb.any()) {
                std::string t = label_text(lb, ser, i, raw, total, f.cats[static_cast<std::size_t>(i)]);
                double lfs = font_px(lb.size_pt);
                RGBA lc = lb.color.value_or(text);
                // Default label positions: centred for stacked bars, past the end otherwise. up
                // says which end is the far end, flipped on a reversed value axis.
                std::string pos = lb.pos.empty() ? (stacked ? "ctr" : "outEnd") : lb.pos;
                bool up = to >= from;
                if (f.vs.reversed) up = !up;
                // Drawn later so that labels stay above bars of later series and later plots.
                late_.push_back([this, t, r, lfs, lc, pos, up, horizontal = f.horizontal]() {
                    double pad = lfs * 0.25;
                    if (horizontal) {
                        double cy = (r.t + r.b) / 2;
                        if (pos == "ctr") cv.text(t, (r.l + r.r) / 2, cy, lfs, lc, 'c', 'm');
                        else if (pos == "inEnd") cv.text(t, up ? r.r - pad : r.l + pad, cy, lfs, lc, up ? 'r' : 'l', 'm');
                        else if (pos == "inBase") cv.text(t, up ? r.l + pad : r.r - pad, cy, lfs, lc, up ? 'l' : 'r', 'm');
                        else cv.text(t, up ? r.r + pad : r.l - pad, cy, lfs, lc, up ? 'l' : 'r', 'm');
                    } else {
                        double cx = (r.l + r.r) / 2;
                        if (pos == "ctr") cv.text(t, cx, (r.t + r.b) / 2, lfs, lc, 'c', 'm');
                        else if (pos == "inEnd") cv.text(t, cx, up ? r.t + pad : r.b - pad, lfs, lc, 'c', up ? 't' : 'b');
                        else if (pos == "inBase") cv.text(t, cx, up ? r.b - pad : r.t + pad, lfs, lc, 'c', up ? 'b' : 't');
                        else cv.text(t, cx, up ? r.t - pad : r.b + pad, lfs, lc, 'c', up ? 'b' : 't');
                    }
                });
            }
        }
    }
    auto value_px = [&](double centre, double v) {
        double fr = f.vs.frac(v);
        return f.horizontal ? Pt{pb.l + fr * pb.w(), centre} : Pt{centre, pb.b - fr * pb.h()};
    };
    for (int k = 0; k < nser; ++k) {
        const Series& ser = p.series[static_cast<std::size_t>(k)];
        if (ser.trends.empty() && ser.err_bars.empty()) continue;
        const auto& se = ends[static_cast<std::size_t>(k)];
        std::vector<std::optional<double>> values(static_cast<std::size_t>(n));
        std::vector<double> tx, ty;
        for (int i = 0; i < n; ++i)
            if (se[static_cast<std::size_t>(i)]) {
                values[static_cast<std::size_t>(i)] = se[static_cast<std::size_t>(i)]->second;
                tx.push_back(i + 1);
                ty.push_back(se[static_cast<std::size_t>(i)]->second);
            }
        // Trendline x values count categories from 1, so category i sits at i+1. Subtracting 0.5
        // and dividing by n puts it at its band centre.
        trend_lines(ser, fill_of(p, ser, -1, 0).color, tx, ty, 1, n, [&](double x, double y) {
            double fr = (x - 0.5) / n;  // categories from 1, at their centres
            if (f.cat->reversed) fr = 1 - fr;
            return value_px(f.horizontal ? pb.b - fr * pb.h() : pb.l + fr * pb.w(), y);
        });
        error_bars(ser, values, {}, [&](int i, double lo, double hi, char dir) -> std::optional<std::pair<Pt, Pt>> {
            const auto& e = se[static_cast<std::size_t>(i)];
            if (!e || dir != 'y') return std::nullopt;
            return std::pair{value_px(e->first, lo), value_px(e->first, hi)};
        });
    }
}

// Stacked lines and areas take running totals per category, and percent stacking divides by each
// category's absolute total. A blank value breaks an unstacked line unless blanks are shown as
// zero. Stacked plots and areas treat a blank as 0. base holds each point's lower edge (the
// crossing, or the total below), which closes an area.
void Painter::lines(Frame& f, Plot& p, const Box& pb) {
    int n = f.n_cat;
    bool stacked = p.grouping == "stacked" || p.grouping == "percentStacked";
    bool percent = p.grouping == "percentStacked";
    bool area = p.kind == "areaChart";
    std::vector<double> total(static_cast<std::size_t>(n), 0.0), acc(static_cast<std::size_t>(n), 0.0);
    for (const Series& ser : p.series)
        for (int i = 0; i < n && i < static_cast<int>(ser.vals.size()); ++i)
            if (ser.vals[static_cast<std::size_t>(i)]) total[static_cast<std::size_t>(i)] += std::fabs(*ser.vals[static_cast<std::size_t>(i)]);
    auto xpos = [&](int i) {
        double fr = f.between ? (i + 0.5) / n : (n == 1 ? 0.5 : static_cast<double>(i) / (n - 1));
        if (f.cat->reversed) fr = 1 - fr;
        return pb.l + fr * pb.w();
    };
    auto ypos = [&](double v) { return pb.b - f.vs.frac(v) * pb.h(); };
    for (const Series& ser : p.series) {
        std::vector<std::optional<Pt>> pts;
        std::vector<Pt> base;
        std::vector<double> raw_vals;
        std::vector<std::optional<double>> plotted;  // the value drawn at each point, none at a gap
        for (int i = 0; i < n; ++i) {
            std::optional<double> v;
            if (i < static_cast<int>(ser.vals.size())) v = ser.vals[static_cast<std::size_t>(i)];
            double raw = v.value_or(0);
            raw_vals.push_back(raw);
            if (!v && !stacked && !area && chart.blanks != "zero") {
                pts.emplace_back();
                base.push_back({xpos(i), ypos(f.cross)});
                plotted.emplace_back();
                continue;
            }
            double val = percent ? (total[static_cast<std::size_t>(i)] > 0 ? raw / total[static_cast<std::size_t>(i)] : 0) : raw;
            double below = stacked ? acc[static_cast<std::size_t>(i)] : f.cross;
            double top = stacked ? acc[static_cast<std::size_t>(i)] + val : val;
            if (stacked) acc[static_cast<std::size_t>(i)] = top;
            pts.push_back(Pt{xpos(i), ypos(top)});
            base.push_back({xpos(i), ypos(below)});
            bool absent = !f.present.empty() && !f.present[static_cast<std::size_t>(i)];
            // plotted holds the drawn value of real points only. Blanks and empty date slots are
            // left out, so trendlines and error bars skip them.
            plotted.push_back(v && !absent ? std::optional<double>(top) : std::nullopt);
        }
        // on a date axis, slots without a date are passed over, not gaps
        std::vector<std::optional<Pt>> drawn_pts;
        std::vector<Pt> drawn_base;
        // Empty date slots are dropped before drawing, so lines join across them; a blank value is
        // still a gap.
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (!f.present.empty() && !f.present[i]) continue;
            drawn_pts.push_back(pts[i]);
            drawn_base.push_back(base[i]);
        }
        if (area) {
            Fill fl = fill_of(p, ser, -1, 0);
            py::object path = cv.path();
            bool started = false;
            for (const auto& pt : drawn_pts) {
                if (!pt) continue;
                if (!started) cv.move(path, *pt);
                else cv.line_to(path, *pt);
                started = true;
            }
            // The area's outline follows its top points forward, then its base backward, and
            // closes. Blank points are left out of the top edge.
            for (auto it = drawn_base.rbegin(); it != drawn_base.rend(); ++it) cv.line_to(path, *it);
            cv.close(path);
            if (started) {
                cv.draw_path(path, cv.fill_paint(fl, fl.color, pb));
                if (ser.line.set && !ser.line.none && ser.line.has_color)
                    cv.draw_path(path, cv.stroke(ser.line.color, (ser.line.width_pt > 0 ? ser.line.width_pt : 0.75) * s, ser.line.dashed));
            }
        } else {
            RGBA col = line_color(p, ser);
            // A line spans blanks only when blanks are displayed as "span".
            if (!ser.line.none) polyline(drawn_pts, ser.smooth, chart.blanks == "span", cv.stroke(col, line_width(ser), ser.line.dashed));
            if (p.markers && ser.marker.symbol != "none")
                for (const auto& pt : drawn_pts) if (pt) marker(*pt, p, ser, col);
        }
        if (!ser.trends.empty() || !ser.err_bars.empty()) {
            // Maps a 1-based category number and a value to pixels, with the same placement as
            // xpos.
            auto at = [&](double x, double y) {  // x counts categories from 1
                double fr = f.between ? (x - 0.5) / n : (n == 1 ? 0.5 : (x - 1) / (n - 1));
                if (f.cat->reversed) fr = 1 - fr;
                return Pt{pb.l + fr * pb.w(), ypos(y)};
            };
            std::vector<double> tx, ty;
            for (int i = 0; i < n; ++i)
                if (plotted[static_cast<std::size_t>(i)]) {
                    tx.push_back(i + 1);
                    ty.push_back(*plotted[static_cast<std::size_t>(i)]);
                }
            trend_lines(ser, area ? fill_of(p, ser, -1, 0).color : line_color(p, ser), tx, ty, 1, n, at);
            error_bars(ser, plotted, {}, [&](int i, double lo, double hi, char dir) -> std::optional<std::pair<Pt, Pt>> {
                if (dir != 'y') return std::nullopt;
                return std::pair{at(i + 1, lo), at(i + 1, hi)};
            });
        }
        for (int i = 0; i < n; ++i) {
            const Labels& lb = labels_at(ser, i);
            if (!lb.any() || !pts[static_cast<std::size_t>(i)] || (!f.present.empty() && !f.present[static_cast<std::size_t>(i)])) continue;
            std::string t = label_text(lb, ser, i, raw_vals[static_cast<std::size_t>(i)], total[static_cast<std::size_t>(i)],
                                       f.cats[static_cast<std::size_t>(i)]);
            Pt at = *pts[static_cast<std::size_t>(i)];
            if (area) at.y = (at.y + base[static_cast<std::size_t>(i)].y) / 2;
            double lfs = font_px(lb.size_pt);
            RGBA lc = lb.color.value_or(text);
            // Default label positions: centred for areas, to the right of the point for lines.
            std::string pos = lb.pos.empty() ? (area ? "ctr" : "r") : lb.pos;
            late_.push_back([this, t, at, lfs, lc, pos]() {
                double d = lfs * 0.5;
                if (pos == "t") cv.text(t, at.x, at.y - d, lfs, lc, 'c', 'b');
                else if (pos == "b") cv.text(t, at.x, at.y + d, lfs, lc, 'c', 't');
                else if (pos == "l") cv.text(t, at.x - d, at.y, lfs, lc, 'r', 'm');
                else if (pos == "ctr") cv.text(t, at.x, at.y, lfs, lc, 'c', 'm');
                else cv.text(t, at.x + d, at.y, lfs, lc, 'l', 'm');
            });
        }
    }
}

// Scatter and bubble points use the x scale and the value scale. Missing points and non-positive
// values on a log axis are left out. Bubble areas follow the size: radius = sqrt(|size|/largest)
// times rmax, where rmax is 12.5% of the shorter plot side times the bubble scale. With a 400x300
// plot at 100%, size 25 of a largest 100 gives 18.75 px.
void Painter::xy(Frame& f, Plot& p, const Box& pb) {
    bool bubble = p.kind == "bubbleChart";
    double max_size = 0;
    if (bubble)
        for (const Series& ser : p.series)
            for (const auto& z : ser.sizes) if (z) max_size = std::max(max_size, std::fabs(*z));
    double rmax = std::min(pb.w(), pb.h()) * 0.125 * std::clamp(p.bubble_scale, 0.0, 300.0) / 100;
    for (const Series& ser : p.series) {
        std::vector<std::optional<Pt>> pts;
        for (std::size_t i = 0; i < ser.vals.size(); ++i) {
            if (!ser.vals[i]) { pts.emplace_back(); continue; }
            double x = i < ser.xs.size() && ser.xs[i] ? *ser.xs[i] : static_cast<double>(i + 1);
            if (f.xs.log && x <= 0) { pts.emplace_back(); continue; }
            if (f.vs.log && *ser.vals[i] <= 0) { pts.emplace_back(); continue; }
            pts.push_back(Pt{pb.l + f.xs.frac(x) * pb.w(), pb.b - f.vs.frac(*ser.vals[i]) * pb.h()});
        }
        if (bubble) {
            for (std::size_t i = 0; i < pts.size(); ++i) {
                if (!pts[i] || i >= ser.sizes.size() || !ser.sizes[i] || max_size <= 0) continue;
                double r = std::sqrt(std::fabs(*ser.sizes[i]) / max_size) * rmax;
                Fill fl = fill_of(p, ser, static_cast<int>(i), static_cast<int>(pts.size()));
                Box b{pts[i]->x - r, pts[i]->y - r, pts[i]->x + r, pts[i]->y + r};
                py::object path = cv.path();
                cv.addCircle_(path, {real(pts[i]->x), real(pts[i]->y), real(r)});
                cv.draw_path(path, cv.fill_paint(fl, fl.color, b));
                if (ser.line.set && !ser.line.none && ser.line.has_color)
                    cv.draw_path(path, cv.stroke(ser.line.color, (ser.line.width_pt > 0 ? ser.line.width_pt : 0.75) * s));
            }
        } else {
            RGBA col = line_color(p, ser);
            // Lines are drawn unless the style is "marker" or "none". A style starting with
            // "smooth" smooths every series, and gaps are always spanned.
            bool lines_on = p.style != "marker" && p.style != "none";
            if (lines_on && !ser.line.none)
                polyline(pts, ser.smooth || p.style.rfind("smooth", 0) == 0, true, cv.stroke(col, line_width(ser), ser.line.dashed));
            bool markers_on = ser.marker.symbol != "none";
            if (markers_on) for (const auto& pt : pts) if (pt) marker(*pt, p, ser, col);
        }
        if (!ser.trends.empty() || !ser.err_bars.empty()) {
            auto at = [&](double x, double y) { return Pt{pb.l + f.xs.frac(x) * pb.w(), pb.b - f.vs.frac(y) * pb.h()}; };
            std::vector<double> tx, ty;
            std::vector<std::optional<double>> xv(pts.size()), yv(pts.size());
            for (std::size_t i = 0; i < pts.size(); ++i) {
                if (!pts[i]) continue;
                xv[i] = i < ser.xs.size() && ser.xs[i] ? *ser.xs[i] : static_cast<double>(i + 1);
                yv[i] = *ser.vals[i];
                tx.push_back(*xv[i]);
                ty.push_back(*yv[i]);
            }
            if (!tx.empty())
                trend_lines(ser, bubble ? fill_of(p, ser, -1, 0).color : line_color(p, ser), tx, ty,
                            *std::min_element(tx.begin(), tx.end()), *std::max_element(tx.begin(), tx.end()), at);
            error_bars(ser, yv, xv, [&](int i, double lo, double hi, char dir) -> std::optional<std::pair<Pt, Pt>> {
                auto k = static_cast<std::size_t>(i);
                if (!xv[k]) return std::nullopt;
                if (dir == 'x') return std::pair{at(lo, *yv[k]), at(hi, *yv[k])};
                return std::pair{at(*xv[k], lo), at(*xv[k], hi)};
            });
        }
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Labels& lb = labels_at(ser, static_cast<int>(i));
            if (!lb.any() || !pts[i]) continue;
            Labels shown = lb;
            // A total of 0 means scatter labels never show a percent.
            std::string t = label_text(shown, ser, static_cast<int>(i), *ser.vals[i], 0,
                                       i < ser.cats.size() ? ser.cats[i] : std::string());
            Pt at = *pts[i];
            double lfs = font_px(lb.size_pt);
            RGBA lc = lb.color.value_or(text);
            late_.push_back([this, t, at, lfs, lc]() { cv.text(t, at.x + lfs * 0.5, at.y, lfs, lc, 'l', 'm'); });
        }
    }
}

// --- trendlines and error bars ----------------------------------------------------------------------

// Least squares through (x, y): the coefficients of a polynomial of `order`, lowest first
// (with `intercept`, the constant is fixed and only the linear term is fitted).
std::optional<std::vector<double>> least_squares(const std::vector<double>& x, const std::vector<double>& y, int order,
                                                 std::optional<double> intercept) {
    std::size_t n = x.size();
    if (n < 2) return std::nullopt;
    // With a fixed intercept b only the slope is fitted, as sum(x*(y-b))/sum(x*x). Points (1,2)
    // and (2,4) with b=0 give a slope of 2.
    if (intercept && order == 1) {
        double sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < n; ++i) { sxx += x[i] * x[i]; sxy += x[i] * (y[i] - *intercept); }
        if (sxx == 0) return std::nullopt;
        return std::vector<double>{*intercept, sxy / sxx};
    }
    std::size_t k = static_cast<std::size_t>(order) + 1;
    if (n < k) return std::nullopt;
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> pw(2 * k, 1.0);
        for (std::size_t j = 1; j < 2 * k; ++j) pw[j] = pw[j - 1] * x[i];
        for (std::size_t r = 0; r < k; ++r) {
            for (std::size_t c = 0; c < k; ++c) a[r][c] += pw[r + c];
            a[r][k] += pw[r] * y[i];
        }
    }
    for (std::size_t col = 0; col < k; ++col) {  // Gaussian elimination with partial pivoting
        std::size_t best = col;
        for (std::size_t r = col + 1; r < k; ++r) if (std::fabs(a[r][col]) > std::fabs(a[best][col])) best = r;
        if (std::fabs(a[best][col]) < 1e-300) return std::nullopt;
        std::swap(a[col], a[best]);
        // Eliminates the column from every other row, not just those below, so each coefficient is
        // then its row's right side over its diagonal.
        for (std::size_t r = 0; r < k; ++r) {
            if (r == col) continue;
            double f = a[r][col] / a[col][col];
            for (std::size_t c = col; c <= k; ++c) a[r][c] -= f * a[col][c];
        }
    }
    std::vector<double> out(k);
    for (std::size_t r = 0; r < k; ++r) out[r] = a[r][k] / a[r][r];
    for (double v : out) if (!std::isfinite(v)) return std::nullopt;
    return out;
}

// Trendlines without a line colour take the series colour. They are dashed by default and 1.5 pt
// wide. Exponential fits ln y on x, logarithmic fits y on ln x, and power fits ln y on ln x;
// points a transform cannot take are dropped. The fit is drawn at 97 samples from lo minus
// backward to hi plus forward. Non-finite samples leave gaps.
void Painter::trend_lines(const Series& ser, RGBA color, const std::vector<double>& xs, const std::vector<double>& ys,
                          double lo, double hi, const std::function<Pt(double, double)>& to_px) {
    for (const Trend& t : ser.trends) {
        RGBA col = t.line.has_color ? t.line.color : color;
        if (t.line.none) continue;
        py::object pen = cv.stroke(col, (t.line.width_pt > 0 ? t.line.width_pt : 1.5) * s, t.line.set ? t.line.dashed : true);
        std::vector<std::optional<Pt>> pts;
        if (t.type == "movingAvg") {
            for (std::size_t i = 0; i < xs.size(); ++i) {
                // A moving average covers the last period points taken in order. With period 3 and
                // ys 1,2,3,4 it gives 2 at the third x and 3 at the fourth.
                if (i + 1 < static_cast<std::size_t>(t.period)) continue;
                double sum = 0;
                for (std::size_t k = i + 1 - static_cast<std::size_t>(t.period); k <= i; ++k) sum += ys[k];
                pts.push_back(to_px(xs[i], sum / t.period));
            }
            polyline(pts, false, true, pen);
            continue;
        }
        // the fit in transformed coordinates: y' = poly(x')
        bool log_x = t.type == "log" || t.type == "power", log_y = t.type == "exp" || t.type == "power";
        std::vector<double> fx, fy;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if ((log_x && xs[i] <= 0) || (log_y && ys[i] <= 0)) continue;
            fx.push_back(log_x ? std::log(xs[i]) : xs[i]);
            fy.push_back(log_y ? std::log(ys[i]) : ys[i]);
        }
        std::optional<double> fixed;
        // A fixed intercept applies only to linear fits and to exponential fits with a positive
        // intercept, whose logarithm becomes the fitted constant.
        if (t.intercept && (t.type == "linear" || (t.type == "exp" && *t.intercept > 0)))
            fixed = t.type == "exp" ? std::log(*t.intercept) : *t.intercept;
        auto coef = least_squares(fx, fy, t.type == "poly" ? t.order : 1, fixed);
        if (!coef) continue;
        double from = lo - t.backward, to = hi + t.forward;
        // Logarithmic and power fits cannot start at x<=0, so they start no lower than a millionth
        // of the end.
        if (log_x) from = std::max(from, to * 1e-6);
        if (!(to > from)) continue;
        for (int k = 0; k <= 96; ++k) {
            double x = from + (to - from) * k / 96.0;
            double xx = log_x ? std::log(x) : x, y = 0, p = 1;
            for (double c : *coef) { y += c * p; p *= xx; }
            if (log_y) y = std::exp(y);
            if (std::isfinite(y)) pts.push_back(to_px(x, y));
            else pts.emplace_back();
        }
        polyline(pts, false, false, pen);
    }
}

// `ends(i, low, high, dir)` gives the pixel ends of point i's bar from value low to high
// along `dir` ('x' or 'y'), or nothing where the point has none.
void Painter::error_bars(const Series& ser, const std::vector<std::optional<double>>& yvals,
                         const std::vector<std::optional<double>>& xvals,
                         const std::function<std::optional<std::pair<Pt, Pt>>(int, double, double, char)>& ends) {
    for (const ErrBars& eb : ser.err_bars) {
        if (eb.line.none) continue;
        auto spans = err_spans(eb, eb.dir == "x" ? xvals : yvals);
        RGBA col = eb.line.has_color ? eb.line.color : mix(rd.tx1, 0.35);
        py::object pen = cv.stroke(col, (eb.line.width_pt > 0 ? eb.line.width_pt : 0.75) * s, eb.line.dashed);
        double cap = 3.5 * s;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (!spans[i]) continue;
            auto [lo, hi] = *spans[i];
            auto e = ends(static_cast<int>(i), lo, hi, eb.dir == "x" ? 'x' : 'y');
            if (!e) continue;
            auto [a, b] = *e;
            cv.draw_line(a, b, pen);
            if (!eb.end_cap) continue;
            bool along_x = std::fabs(b.x - a.x) > std::fabs(b.y - a.y);
            bool ends_drawn[] = {eb.type != "plus", eb.type != "minus"};
            for (int k = 0; k < 2; ++k) {
                if (!ends_drawn[k]) continue;
                Pt end = k == 0 ? a : b;
                if (along_x) cv.draw_line({end.x, end.y - cap}, {end.x, end.y + cap}, pen);
                else cv.draw_line({end.x - cap, end.y}, {end.x + cap, end.y}, pen);
            }
        }
    }
}

// --- pies and doughnuts ------------------------------------------------------------------------

// Kinds whose trendlines and error bars are not drawn say so.
void warn_left_out(Chart& chart, const Plot& p) {
    for (const Series& ser : p.series) {
        if (!ser.trends.empty()) chart.warn("trendlines not drawn");
        if (!ser.err_bars.empty()) chart.warn("error bars not drawn");
    }
}

// A pie draws its first series, and a doughnut draws every series as a ring, first series
// innermost. Slices start at the top plus the first-slice angle and run clockwise, and only
// positive values get slices. The radius leaves room for the widest explosion: 100 px available
// with a largest explosion of 25% gives R=80.
void Painter::pie(Plot& p, const Box& area) {
    warn_left_out(chart, p);
    if (p.series.empty()) return;
    bool doughnut = p.kind == "doughnutChart";
    std::vector<Series*> rings;
    if (doughnut) for (Series& ser : p.series) rings.push_back(&ser);
    else rings.push_back(&p.series[0]);
    if (!doughnut && p.series.size() > 1) chart.warn("pie of its first series only");
    double max_ex = 0;
    const Series& s0 = *rings[0];
    if (!doughnut) {
        max_ex = s0.explosion;
        for (const auto& [i, e] : s0.pt_explosion) max_ex = std::max(max_ex, e);
        max_ex = std::clamp(max_ex, 0.0, 400.0) / 100;
    }
    // room for labels outside the pie
    double outside = 0;  // line heights kept free around the pie for labels outside it
    for (Series* ser : rings) {
        if (!ser->labels.any()) continue;
        if (ser->labels.pos == "outEnd") outside = std::max(outside, 1.6);

    }
    double lfs = font_px(0);
    // Any series with outside-end labels keeps 1.6 line heights free around the pie.
    double margin = outside > 0 ? cv.line_height(lfs) * outside : lfs * 0.3;
    double avail = std::min(area.w(), area.h()) / 2 - margin;
    if (avail <= 2) return;
    double R = avail / (1 + max_ex);
    Pt c{(area.l + area.r) / 2, (area.t + area.b) / 2};
    double hole = doughnut ? std::clamp(p.hole, 10.0, 90.0) / 100 : 0;
    int nr = static_cast<int>(rings.size());
    double ring_w = (R - R * hole) / nr;
    for (int k = 0; k < nr; ++k) {
        const Series& ser = *rings[static_cast<std::size_t>(k)];
        double total = 0;
        for (const auto& v : ser.vals) if (v && *v > 0) total += *v;
        if (total <= 0) continue;
        double r_in = doughnut ? R * hole + ring_w * k : 0;
        double r_out = doughnut ? r_in + ring_w : R;
        double ang = -90 + p.first_angle;
        int n = static_cast<int>(ser.vals.size());
        for (int i = 0; i < n; ++i) {
            const auto& v = ser.vals[static_cast<std::size_t>(i)];
            if (!v || *v <= 0) continue;
            double sweep = *v / total * 360;
            double mid = (ang + sweep / 2) * PI / 180;
            double ex = doughnut ? 0 : (ser.pt_explosion.count(i) ? ser.pt_explosion.at(i) : ser.explosion) / 100;
            Pt o{c.x + std::cos(mid) * ex * R, c.y + std::sin(mid) * ex * R};
            py::object path = cv.path();
            Box outer{o.x - r_out, o.y - r_out, o.x + r_out, o.y + r_out};
            // A value that is the whole total draws a circle; with a hole it adds the inner circle
            // and fills even-odd, so the middle stays empty.
            if (sweep >= 359.999) {
                cv.addCircle_(path, {real(o.x), real(o.y), real(r_out)});
                if (r_in > 0) {
                    cv.addCircle_(path, {real(o.x), real(o.y), real(r_in)});
                    call_method(path, "setFillType"_n, {attr(attr(cv.skia, "PathFillType"_n), "kEvenOdd"_n)});
                }
            } else if (r_in > 0) {
                // A ring slice runs along the outer arc forward and the inner arc back, so the
                // path closes as one band.
                cv.arcTo_(path, {cv.rect(outer), real(ang), real(sweep), Py_True});
                Box inner{o.x - r_in, o.y - r_in, o.x + r_in, o.y + r_in};
                cv.arcTo_(path, {cv.rect(inner), real(ang + sweep), real(-sweep), Py_False});
                cv.close(path);
            } else {
                cv.move(path, o);
                cv.arcTo_(path, {cv.rect(outer), real(ang), real(sweep), Py_False});
                cv.close(path);
            }
            Fill fl = fill_of(p, ser, i, n);
            cv.draw_path(path, cv.fill_paint(fl, fl.color, outer));
            auto lt = ser.pt_line.find(i);
            const Line& ln = lt != ser.pt_line.end() ? lt->second : ser.line;
            if (ln.set && !ln.none && ln.has_color)
                cv.draw_path(path, cv.stroke(ln.color, (ln.width_pt > 0 ? ln.width_pt : 0.75) * s, ln.dashed));
            const Labels& lb = labels_at(ser, i);
            if (lb.any()) {
                std::string t = label_text(lb, ser, i, *v, total,
                                           i < static_cast<int>(ser.cats.size()) ? ser.cats[static_cast<std::size_t>(i)] : "", "\n");
                double f = font_px(lb.size_pt);
                std::string pos = lb.pos.empty() ? "bestFit" : lb.pos;
                // best fit: inside a slice wide enough for the label, else outside
                if (pos == "bestFit" && !doughnut) {
                    // Best fit puts a pie label inside when three-quarters of a radius across the
                    // slice has room for it: a 60-degree slice of radius 100 gives a 75-px chord.
                    // The label must be narrower than that and two lines must fit; otherwise it
                    // goes outside.
                    double chord = 2 * r_out * 0.75 * std::sin(std::min(sweep, 180.0) * PI / 360);
                    pos = chord > std::max(cv.width(t, f), cv.line_height(f) * 2) ? "bestFitIn" : "outEnd";
                }
                bool out = pos == "outEnd";
                double rr = out ? r_out + f * 0.5 : pos == "inEnd" ? r_out * 0.8 : pos == "ctr" || doughnut ? (r_in + r_out) / 2 : r_out * 0.75;
                Pt at{o.x + std::cos(mid) * rr, o.y + std::sin(mid) * rr};
                RGBA lc = lb.color.value_or(text);
                // Outside labels are anchored away from the pie, by which way the slice's middle
                // points.
                char h = out ? (std::cos(mid) > 0.25 ? 'l' : std::cos(mid) < -0.25 ? 'r' : 'c') : 'c';
                char vv = out ? (std::sin(mid) > 0.5 ? 't' : std::sin(mid) < -0.5 ? 'b' : 'm') : 'm';
                late_.push_back([this, t, at, f, lc, h, vv]() { cv.text(t, at.x, at.y, f, lc, h, vv); });
            }
            ang += sweep;
        }
    }
}

// --- radar ----------------------------------------------------------------------------------------

void Painter::radar(Plot& p, const Box& area) {
    warn_left_out(chart, p);
    Axis* a0 = p.ax_ids.size() > 0 ? axis(p.ax_ids[0]) : nullptr;
    Axis* a1 = p.ax_ids.size() > 1 ? axis(p.ax_ids[1]) : nullptr;
    Axis* cat = a0 && a0->type != "valAx" ? a0 : a1;
    Axis* val = cat == a0 ? a1 : a0;
    if (!val) val = spare("valAx", "l");
    if (!cat) cat = spare("catAx", "b");
    int n = 0;
    std::vector<std::string> cats;
    double lo = 0, hi = 0;
    bool any = false;
    for (const Series& ser : p.series) {
        n = std::max(n, static_cast<int>(std::max(ser.vals.size(), ser.cats.size())));
        if (cats.empty()) cats = ser.cats;
        for (const auto& v : ser.vals)
            if (v) {
                lo = any ? std::min(lo, *v) : *v;
                hi = any ? std::max(hi, *v) : *v;
                any = true;
            }
    }
    if (n == 0) return;
    cats.resize(static_cast<std::size_t>(n));
    double cfs = font_px(cat->size_pt);
    double widest = 0;
    for (const auto& c : cats) widest = std::max(widest, cv.width(c, cfs));
    // The radius leaves room for the widest category label at each side and a label line above and
    // below.
    double R = std::min(area.w() / 2 - widest - cfs, area.h() / 2 - cv.line_height(cfs) * 1.4);
    if (R < 4) return;
    Pt c{(area.l + area.r) / 2, (area.t + area.b) / 2};
    Scale sc = auto_scale(lo, hi, val, R, font_px(val->size_pt), any, false);
    Frame tmp;
    tmp.plots.push_back(&p);
    tmp.val = val;
    sc.format = value_format(tmp, val);
    auto at = [&](int i, double v) {
        double a = (-90 + 360.0 * i / n) * PI / 180;
        double r = std::clamp(sc.frac(v), 0.0, 1.2) * R;
        return Pt{c.x + std::cos(a) * r, c.y + std::sin(a) * r};
    };
    // web: one polygon per tick, spokes
    py::object pen = cv.stroke(grid, 0.75 * s);
    if (val->major_grid || true) {
        for (double t : sc.ticks()) {
            py::object path = cv.path();
            for (int i = 0; i < n; ++i) (i ? cv.line_to(path, at(i, t)) : cv.move(path, at(i, t)));
            cv.close(path);
            cv.draw_path(path, pen);
        }
    }
    for (int i = 0; i < n; ++i) cv.draw_line(c, at(i, sc.max), cv.stroke(axis_line, 0.75 * s));
    for (const Series& ser : p.series) {
        RGBA col = line_color(p, ser);
        py::object path = cv.path();
        bool first = true;
        std::vector<Pt> pts;
        for (int i = 0; i < n; ++i) {
            double v = i < static_cast<int>(ser.vals.size()) && ser.vals[static_cast<std::size_t>(i)] ? *ser.vals[static_cast<std::size_t>(i)] : sc.min;
            Pt pt = at(i, v);
            pts.push_back(pt);
            if (first) cv.move(path, pt);
            else cv.line_to(path, pt);
            first = false;
        }
        cv.close(path);
        if (p.style == "filled") {
            Fill fl = fill_of(p, ser, -1, 0);
            cv.draw_path(path, cv.fill_paint(fl, fl.color, area));
            if (ser.line.set && !ser.line.none && ser.line.has_color) cv.draw_path(path, cv.stroke(ser.line.color, line_width(ser)));
        } else {
            if (!ser.line.none) cv.draw_path(path, cv.stroke(col, line_width(ser), ser.line.dashed));
            if (p.style == "marker" && ser.marker.symbol != "none") for (const Pt& pt : pts) marker(pt, p, ser, col);
        }
        for (int i = 0; i < n; ++i) {
            const Labels& lb = labels_at(ser, i);
            if (!lb.any() || i >= static_cast<int>(ser.vals.size()) || !ser.vals[static_cast<std::size_t>(i)]) continue;
            std::string t = label_text(lb, ser, i, *ser.vals[static_cast<std::size_t>(i)], 0, cats[static_cast<std::size_t>(i)]);
            Pt q = pts[static_cast<std::size_t>(i)];
            double lf = font_px(lb.size_pt);
            RGBA lc = lb.color.value_or(text);
            late_.push_back([this, t, q, lf, lc]() { cv.text(t, q.x, q.y - lf * 0.3, lf, lc, 'c', 'b'); });
        }
    }
    // value labels along the first spoke, category labels outside the web
    if (!val->deleted && val->tick_pos != "none")
        for (double t : sc.ticks()) {
            Pt q = at(0, t);
            cv.text(format_number(t, sc.format), q.x - font_px(val->size_pt) * 0.4, q.y, font_px(val->size_pt),
                    val->text_color.value_or(text), 'r', 'm');
        }
    if (!cat->deleted)
        for (int i = 0; i < n; ++i) {
            double a = (-90 + 360.0 * i / n) * PI / 180;
            Pt q{c.x + std::cos(a) * (R + cfs * 0.5), c.y + std::sin(a) * (R + cfs * 0.5)};
            char h = std::cos(a) > 0.2 ? 'l' : std::cos(a) < -0.2 ? 'r' : 'c';
            char v = std::sin(a) > 0.2 ? 't' : std::sin(a) < -0.2 ? 'b' : 'm';
            cv.text(cats[static_cast<std::size_t>(i)], q.x, q.y, cfs, cat->text_color.value_or(text), h, v);
        }
}

// --- the whole chart --------------------------------------------------------------------------------

void Painter::render() {
    cv.save();
    cv.clip(box);
    fill_box(chart.space_fill, box);
    outline_box(chart.space_line, box);
    // Padding is 3% of the shorter side, at least 2 px.
    double pad = std::max(2.0, std::min(box.w(), box.h()) * 0.03);
    Box area{box.l + pad, box.t + pad, box.r - pad, box.b - pad};
    // the title: its own text, or the one series' name a presentation program shows
    std::string title = chart.title;
    bool show_title = chart.has_title;
    // A title element with no text shows the only series' name, or "Chart Title" when there are
    // several series.
    if (chart.has_title && title.empty()) {
        if (series_total == 1) title = chart.plots[0].series[0].name;
        else title = "Chart Title";
    }
    // Without a title element or a deleted auto title, a chart with exactly one named series shows
    // that name as its title.
    if (!chart.has_title && !chart.auto_deleted && series_total == 1 && !chart.plots.empty() &&
        !chart.plots[0].series[0].name.empty()) {
        title = chart.plots[0].series[0].name;
        show_title = true;
    }
    if (show_title && !title.empty()) {
        double tfs = font_px(chart.title_pt > 0 ? chart.title_pt : chart.base_pt * 1.3);
        auto lines_ = wrap(cv, title, tfs, area.w() * 0.9, chart.title_bold);
        double lh = cv.line_height(tfs);
        double y = area.t;
        for (const auto& line : lines_) {
            cv.text(line, (area.l + area.r) / 2, y, tfs, chart.title_color.value_or(text), 'c', 't', 0, chart.title_bold);
            y += lh;
        }
        area.t = y + lh * 0.3;
    }
    area = legend(area);
    bool drew = false;
    std::vector<Frame> fs = frames();
    if (!fs.empty()) {
        cartesian(fs, area, chart.plot_layout.has_value());
        drew = true;
    }
    for (Plot& p : chart.plots) {
        if (p.kind == "pieChart" || p.kind == "doughnutChart") {
            Box pa = area;
            if (chart.plot_layout) {
                // A manual layout places a pie within the whole chart box, not within the area
                // left after the title and legend.
                auto [x, y, w, h] = *chart.plot_layout;
                pa = {box.l + x * box.w(), box.t + y * box.h(), box.l + (x + w) * box.w(), box.t + (y + h) * box.h()};
            }
            if (drew) { chart.warn("a pie beside other chart kinds not drawn"); continue; }
            pie(p, pa);
            drew = true;
        } else if (p.kind == "radarChart") {
            if (drew) { chart.warn("a radar beside other chart kinds not drawn"); continue; }
            radar(p, area);
            drew = true;
        }
    }
    for (auto& f : late_) f();
    if (legend_draw_) legend_draw_();
    cv.restore();
}

// --- the module's functions ----------------------------------------------------------------------

// python-pptx finds a frame's chart part and its height through several XPath
// searches each; for a graphic frame that holds its own p:xfrm and c:chart reference
// the same answers come from a few steps down its libxml2 nodes (or two ElementPath
// lookups where those cannot be reached). Anything else asks python-pptx.
py::object frame_element(py::handle shape) {
    py::object el = attr(shape, "_element"_n, py::none());
    if (is_none(el) || !PyObject_HasAttrString(el.ptr(), "find")) return py::none();
    return el;
}

constexpr const char* NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main";

// Follows a:graphic/a:graphicData/c:chart to its relationship id, then the slide part's related
// part. If any step is missing it uses shape.chart._chartSpace.
py::object chart_space(py::handle shape) {
    py::object el = frame_element(shape);
    if (!is_none(el)) {
        std::optional<std::string> rid;
        if (const xmlNode* frame = lxml_node(el)) {
            const xmlNode* ref = lxml_child(lxml_child(lxml_child(frame, NS_A, "graphic"), NS_A, "graphicData"), NS_C, "chart");
            if (auto id = lxml_attribute(ref, "id", NS_R)) rid = std::string(*id);
        } else {
            py::object ref = call_method(el, "find"_n, {str_from(std::string("{") + NS_A + "}graphic/{" + NS_A +
                                                                 "}graphicData/{" + NS_C + "}chart")});
            if (!is_none(ref)) rid = get(ref, (std::string("{") + NS_R + "}id").c_str());
        }
        py::object part = rid ? attr(shape, "part"_n, py::none()) : py::none();
        if (!is_none(part)) {
            py::object related = call_method(part, "related_part"_n, {str_from(*rid)});
            py::object space = attr(related, "_element"_n, py::none());
            if (!is_none(space)) return space;
        }
    }
    return attr(attr(shape, "chart"_n), "_chartSpace"_n);
}

// Accepts only a complete non-negative decimal integer, as the ext cy attribute holds.
std::optional<long> emu_of(std::string_view text) {
    long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size() && v >= 0) return v;
    return std::nullopt;
}

// The frame's height in EMU from p:xfrm/a:ext cy, or python-pptx's height when that cannot be
// read.
py::object frame_height(py::handle shape) {
    py::object el = frame_element(shape);
    if (!is_none(el)) {
        std::optional<long> cy;
        if (const xmlNode* frame = lxml_node(el)) {
            if (auto text = lxml_attribute(lxml_child(lxml_child(frame, NS_P, "xfrm"), NS_A, "ext"), "cy")) cy = emu_of(*text);
        } else {
            py::object ext = call_method(el, "find"_n, {str_from(std::string("{") + NS_P + "}xfrm/{" + NS_A + "}ext")});
            if (auto text = get(ext, "cy")) cy = emu_of(*text);
        }
        if (cy) return integer(*cy);
    }
    return attr(shape, "height"_n, py::none());
}

// Reads the chart and draws it, returning the warnings. Reading tries the libxml2 nodes in place,
// then a serialise-and-scan of the part, then lxml with a child index. The box must be finite,
// with a positive width and height.
std::vector<std::string> paint(const Call& c, py::handle canvas, py::handle shape, py::handle box, py::handle ctx) {
    py::object skia = import_module("skia"_n);
    py::object space = chart_space(shape);
    auto b = unpack<4>(box);
    double x = number_value(b[0], "box x"), y = number_value(b[1], "box y");
    double w = number_value(b[2], "box width"), h = number_value(b[3], "box height");
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(x) || !std::isfinite(y))
        raise(PyExc_ValueError, str_from("box must be (x, y, width, height) with a positive, finite width and height"));
    Reader rd(c, ctx);
    rd.space = space;
    Chart chart = [&] {
        // Unreadable from an attribute throws the half-built chart away, and the whole part is
        // read again by the next route.
        if (const xmlNode* root = lxml_node(space)) {
            try {
                return read_chart(rd, root);
            } catch (const Unreadable&) {
            }
        }
        Doc doc;
        py::object xml = call(attr(import_module("lxml.etree"_n), "tostring"_n), {space, {"encoding"_n, "unicode"_n}});
        if (doc.read(utf8_string(xml))) return read_chart(rd, doc.root());
        Indexing indexing;
        return read_chart(rd, space);
    }();
    // points to pixels: the box holds the shape's frame
    double emu_h = 0;
    py::object height = frame_height(shape);
    if (!is_none(height)) emu_h = number_value(height, "shape height");
    // The scale is the box height over the frame height in points: a frame of 2743200 EMU (216 pt)
    // in a 432-px box gives 2 px per point. Without a frame height it is the context's dpi over
    // 72.
    double scale = emu_h > 0 ? h / (emu_h / 12700.0) : number_value(attr(ctx, "dpi"_n, integer(96))) / 72.0;
    Canvas cv;
    cv.skia = skia;
    cv.canvas = borrow(canvas);
    cv.Paint = attr(skia, "Paint"_n);
    cv.Rect = attr(skia, "Rect"_n);
    cv.Path = attr(skia, "Path"_n);
    cv.Font = attr(skia, "Font"_n);
    cv.stroke_style = attr(attr(skia, "Paint"_n), "kStroke_Style"_n);
    // Typefaces by font file, kept in the module's _typefaces: loading one costs more than
    // drawing a simple chart.
    py::object cache = c.global("_typefaces"_n);
    py::object typeface_cls = attr(skia, "Typeface"_n);
    // Looks up the theme's minor font through find_font. Each face is keyed by its file path and
    // face index in the module's _typefaces, so later charts reuse loaded faces. A font with no
    // path gives None.
    auto typeface = [&](bool bold) -> py::object {
        py::object found = item(c.load("find_font"_n)({attr(attr(ctx, "theme"_n), "minor_font"_n), integer(12),
                                                       bold ? Py_True : Py_False}), 0);
        py::object path = attr(found, "path"_n, py::none());
        if (is_none(path)) return py::none();
        py::object key = tuple({path, attr(found, "index"_n, integer(0))});
        py::object hit = call_method(cache, "get"_n, {key});
        if (!is_none(hit)) return hit;
        py::object face = call_method(typeface_cls, "MakeFromFile"_n, {c.str()(path), item(key, 1)});
        if (!is_none(face)) set_item(cache, key, face);
        return face;
    };
    cv.typeface = typeface(false);
    // Falls back to skia's default face, so text is always drawn.
    if (!cv.typeface || is_none(cv.typeface)) cv.typeface = call_method(typeface_cls, "MakeDefault"_n);
    // The copy still refers to paint's locals by reference. That is fine only because the Canvas
    // and its lazy bold lookup do not outlive this call.
    cv.find_bold = [typeface] { return typeface(true); };
    Painter painter(chart, cv, rd, Box{x, y, x + w, y + h}, scale);
    // A chart with no drawable plot still gets its background, title and legend drawn.
    if (chart.plots.empty()) chart.warn("no chart kind drawn");
    painter.render();
    return chart.warnings;
}

py::object to_list(const std::vector<std::string>& items) {
    py::list out;
    for (const auto& s : items) out.append(str_from(s));
    return out;
}

// def paint_chart(canvas, shape, box, ctx) -> "list[str]"
py::object paint_chart(const Call& c) {
    return to_list(paint(c, c["canvas"_n], c["shape"_n], c["box"_n], c["ctx"_n]));
}

// Rejects bools, even though Python bools are ints. A size must be finite and between 1 and 32767
// px.
double pixels(py::handle value, const char* what) {
    if (PyBool_Check(value.ptr())) raise(PyExc_TypeError, str_from(std::string(what) + " must be a number of pixels"));
    double v = number_value(value, what);
    if (!(v >= 1) || !std::isfinite(v) || v > 32767)
        raise(PyExc_ValueError, str_from(std::string(what) + " must be between 1 and 32767 pixels"));
    return v;
}

// def render_chart(shape, *, width=None, height=None, dpi=96, ctx=None) -> "Image.Image"
py::object render_chart(const Call& c) {
    py::handle shape = c["shape"_n];
    py::object ctx = borrow(c["ctx"_n]);
    double dpi = number_value(c["dpi"_n], "dpi");
    if (!(dpi > 0) || !std::isfinite(dpi)) raise(PyExc_ValueError, "dpi must be a positive number"_n);
    if (!truthy(attr(shape, "has_chart"_n, Py_False))) raise(PyExc_ValueError, "shape holds no chart"_n);
    double ew = number_value(attr(shape, "width"_n), "shape width"), eh = number_value(attr(shape, "height"_n), "shape height");
    double w, h;
    if (!is_none(c["width"_n]) && !is_none(c["height"_n])) {
        w = pixels(c["width"_n], "width");
        h = pixels(c["height"_n], "height");
    } else if (!is_none(c["width"_n])) {
        w = pixels(c["width"_n], "width");
        h = ew > 0 ? w * eh / ew : w;
    } else if (!is_none(c["height"_n])) {
        h = pixels(c["height"_n], "height");
        w = eh > 0 ? h * ew / eh : h;
    } else {
        w = ew * dpi / 914400.0;
        h = eh * dpi / 914400.0;
    }
    // Sizes are rounded and kept within 1 to 32767 px for the surface.
    long iw = std::clamp(std::lround(w), 1L, 32767L), ih = std::clamp(std::lround(h), 1L, 32767L);
    if (is_none(ctx)) {
        py::object part = attr(shape, "part"_n);
        // a chart on a layout or master has no slide to take a theme from
        if (is_none(attr(part, "slide"_n, py::none())))
            raise(PyExc_ValueError, "a chart outside a slide needs ctx (a tessaly.render.RenderContext)"_n);
        py::object prs = attr(attr(attr(part, "package"_n), "presentation_part"_n), "presentation"_n);
        py::object cls = attr(import_module("tessaly.render"_n), "RenderContext"_n);
        // A context made here uses the shape's slide and the requested dpi.
        ctx = call(cls, {prs, attr(part, "slide"_n), {"dpi"_n, real(dpi)}});
    }
    py::object skia = import_module("skia"_n);
    py::object surface = call(attr(skia, "Surface"_n), {integer(iw), integer(ih)});
    py::object canvas = call_method(surface, "getCanvas"_n);
    call_method(canvas, "clear"_n, {integer(0)});
    auto warnings = paint(c, canvas, shape, tuple({integer(0), integer(0), integer(iw), integer(ih)}), ctx);
    for (const auto& wmsg : warnings) call_method(ctx, "warn"_n, {str_from(wmsg)});
    py::object pixels_ = call_method(call_method(surface, "makeImageSnapshot"_n), "toarray"_n,
                                     {{"colorType"_n, attr(skia, "kRGBA_8888_ColorType"_n)},
                                      {"alphaType"_n, attr(skia, "kUnpremul_AlphaType"_n)}});
    py::object image = call_method(c.global("Image"_n), "fromarray"_n, {pixels_, "RGBA"_n});
    set_item(attr(image, "info"_n), "warnings"_n, to_list(warnings));
    return image;
}

// def _format_number(value: "float", code: "str") -> "str"
py::object format_number_fn(const Call& c) {
    return str_from(format_number(number_value(c["value"_n], "value"), utf8_string(c["code"_n], "code")));
}

}  // namespace

// RENDERED_KINDS lists every kind KINDS reads, including the 3-D and of-pie kinds drawn flat.
// _typefaces starts empty and is shared by every later call, which fill it.
void add_renderer(ModuleBuilder& m) {
    py::list kinds;
    for (const auto& k : KINDS) kinds.append(str_from(k));
    m.set("RENDERED_KINDS", steal(PyFrozenSet_New(kinds.ptr())));
    m.set("_typefaces", py::dict());
    m.def({.name = "render_chart",
           .params = {arg("shape"), kwonly("width", none), kwonly("height", none), kwonly("dpi", int_value(96)),
                      kwonly("ctx", none)},
           .returns = "Image.Image",
           .doc = "The chart of a graphic frame drawn as a presentation program draws it, as an RGBA\n"
                  "    image: `width` and `height` in pixels (one given keeps the frame's proportions),\n"
                  "    else the frame's size at `dpi`. `ctx` is a tessaly.render.RenderContext (made\n"
                  "    from the shape's slide when None); what the drawing left out is in\n"
                  "    image.info[\"warnings\"] and given to ctx.warn.",
           .body = render_chart});
    m.def({.name = "paint_chart", .params = {arg("canvas"), arg("shape"), arg("box"), arg("ctx")},
           .returns = "list[str]",
           .doc = "Draw the chart of a graphic frame onto a skia canvas inside box = (x, y, width,\n"
                  "    height) in canvas pixels, with the theme of the render context `ctx`. Returns the\n"
                  "    warnings: short phrases naming what the drawing left out.",
           .body = paint_chart});
    m.def({.name = "_format_number", .params = {arg("value", "float"), arg("code", "str")}, .returns = "str",
           .doc = "value as a spreadsheet number format code shows it (General, decimals, thousands,\n"
                  "    percent, literals, currency tags, sections, exponents, dates).",
           .body = format_number_fn});
}

}  // namespace tessaly_chart
