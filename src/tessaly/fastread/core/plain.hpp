// The plain-XML scanner: a quick reader for the documents decks are made of
// (UTF-8, elements, attributes, text and the predefined references), used
// in front of expat.  It takes a document only when expat would surely take
// it and report the same elements, attributes and text; anything else (a
// comment, a DOCTYPE, CDATA, a CR, a non-ASCII name, a malformed byte) it
// declines, and expat reads that document as before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fastread {

struct PlainXml {
    enum Kind : std::uint8_t { Start, End, Text };
    struct Event {
        Kind kind;
        std::uint32_t at;    // Start: offset of the element's name; Text: of the text
        std::uint32_t size;  // Start: index of its attributes in `attrs`; Text: length in bytes
    };
    // The document, decoded in place: names and attribute values end in a NUL,
    // references are replaced by their characters, tabs and line feeds in
    // attribute values by spaces (as expat normalizes them).
    std::string buffer;
    std::vector<Event> events;
    // Per element: name, value, name, value, ..., nullptr (expat's layout).
    std::vector<const char*> attrs;

    const char* name(const Event& e) const { return buffer.data() + e.at; }
    const char** attributes(const Event& e) { return attrs.data() + e.size; }
    std::string_view text(const Event& e) const { return {buffer.data() + e.at, e.size}; }
};

// Reads `doc` into `out` and says true when it is plain XML throughout;
// false (with `out` in no useful state) when expat must read it.
bool scan_plain_xml(std::string_view doc, PlainXml& out);

}  // namespace fastread
