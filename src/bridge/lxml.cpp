/*
 * Reads the libxml2 nodes behind lxml elements directly. lxml_node first confirms, once per
 * process, that a freshly parsed probe element reads back with the node layout these headers
 * describe, and after that returns the node pointer of any element of that type, or nullptr.
 * lxml_is, lxml_child and lxml_attribute match by namespace URI and local name through named,
 * which treats a missing namespace or href as the empty URI.
 */
#include "lxml.hpp"

#include <cstring>

#include <libxml/tree.h>
#include <lxml.etree.h>

namespace bridge {

namespace {

// A null name is never equal to anything, so a nameless node matches nothing.
bool same(const xmlChar* a, const char* b) {
    return a != nullptr && std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
}

// z == s for a NUL-terminated z, without measuring z first: most names differ
// from the one looked for in their first letters
bool same_text(const xmlChar* z, std::string_view s) {
    // Returns at the first mismatch: for z "shape" and s "sp", 's' matches, then 'h' differs from
    // 'p', so false after two reads.
    if (z == nullptr) return false;
    const auto* p = reinterpret_cast<const char*>(z);
    for (char ch : s) {
        if (*p != ch) return false;
        ++p;
    }
    // All of s matched, so z must end here: "spa" against s "sp" is false.
    return *p == '\0';
}

// an element's or attribute's name and namespace
bool named(const xmlChar* name, const xmlNs* ns, std::string_view uri, std::string_view local) {
    if (!same_text(name, local)) return false;
    // A node with no namespace matches only an empty uri; the href comparison below compares text,
    // not pointers.
    if (ns == nullptr || ns->href == nullptr) return uri.empty();
    return reinterpret_cast<const char*>(ns->href) == uri;
}

// lxml.etree._Element once an element parsed here reads back through the
// headers as lxml says it is; None when it does not.
py::object checked_element_type() {
    py::object etree = import_module("lxml.etree"_n);
    py::object type = attr(etree, "_Element"_n);
    py::object probe = call(attr(etree, "fromstring"_n),
                            {bytes_from("<p:probe xmlns:p=\"urn:tessaly:probe\" k=\"v\">t<q/></p:probe>")});
    // If the probe is not an _Element, the layout cannot be checked, so the direct path is turned
    // off.
    if (!PyType_Check(type.ptr()) || !PyObject_TypeCheck(probe.ptr(), reinterpret_cast<PyTypeObject*>(type.ptr())))
        return py::none();
    // Every field of the probe's known shape must read back as it was parsed; otherwise None is
    // returned.
    const xmlNode* node = reinterpret_cast<LxmlElement*>(probe.ptr())->_c_node;
    const xmlNode* text = node == nullptr ? nullptr : node->children;
    bool fits = node != nullptr && node->type == XML_ELEMENT_NODE && same(node->name, "probe") &&
                node->ns != nullptr && same(node->ns->href, "urn:tessaly:probe") &&
                node->properties != nullptr && same(node->properties->name, "k") &&
                node->properties->children != nullptr && same(node->properties->children->content, "v") &&
                text != nullptr && text->type == XML_TEXT_NODE && same(text->content, "t") &&
                text->next != nullptr && text->next->type == XML_ELEMENT_NODE && same(text->next->name, "q") &&
                text->next->parent == node;
    return fits ? type : py::none();
}

}  // namespace

const _xmlNode* lxml_node(py::handle element) {
    // Checked on first use and kept for the process (a type object, one reference).
    static PyObject* element_type = checked_element_type().release().ptr();
    // A None from the check sends every element back to lxml's Python API.
    if (element_type == Py_None || !PyObject_TypeCheck(element.ptr(), reinterpret_cast<PyTypeObject*>(element_type)))
        return nullptr;
    return reinterpret_cast<LxmlElement*>(element.ptr())->_c_node;
}

bool lxml_is(const _xmlNode* node, std::string_view uri, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && named(node->name, node->ns, uri, name);
}

const _xmlNode* lxml_child(const _xmlNode* parent, std::string_view uri, std::string_view name) {
    if (parent == nullptr) return nullptr;
    for (const xmlNode* k = parent->children; k != nullptr; k = k->next)
        if (lxml_is(k, uri, name)) return k;
    return nullptr;
}

std::optional<std::string_view> lxml_attribute(const _xmlNode* element, std::string_view name, std::string_view uri) {
    if (element == nullptr) return std::nullopt;
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        if (!named(a->name, a->ns, uri, name)) continue;
        const xmlNode* text = a->children;
        // An attribute with no child nodes has the empty value "".
        if (text == nullptr) return std::string_view();
        // A value made of several nodes, or not text, is reported as absent.
        if (text->type != XML_TEXT_NODE || text->next != nullptr || text->content == nullptr) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(text->content));
    }
    return std::nullopt;
}

}  // namespace bridge
