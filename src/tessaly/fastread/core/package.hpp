// The OPC package as python-pptx loads it: its parts, their content types
// and relationships.
#pragma once

#include "zip.hpp"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fastread {

struct Relationship {
    std::string type;
    bool external = false;
    std::string target;  // the target partname ("/ppt/slides/slide1.xml") when internal
};

struct Part {
    std::string name;          // "/ppt/slides/slide1.xml"
    std::string content_type;
    const std::string* blob = nullptr;
    std::map<std::string, Relationship> rels;  // by rId
    std::vector<const Relationship*> rel_order;
};

class Package {
public:
    // `max_walk_depth`: the longest path of parts from the package (itself
    // included) python-pptx's recursive loader is sure to follow; a deeper
    // one falls back.
    Package(std::string_view data, std::size_t max_walk_depth, const Limits& limits);
    const Part& part(const std::string& name) const;
    const Part& root() const { return root_; }
    // part_related_by(reltype): the one internal part of that type, or null
    // when there is none.  Several, or an external one, fall back.
    const Part* related_by(const Part& source, const char* reltype) const;
    // related_part(rId)
    const Part& related(const Part& source, const std::string& rid) const;
    const std::vector<std::string>& xml_parts() const { return xml_parts_; }
    const Archive& archive() const { return archive_; }

private:
    void drop_dangling(Part& part);
    Archive archive_;
    Part root_;
    std::unordered_map<std::string, Part> parts_;
    std::vector<std::string> xml_parts_;  // parts python-pptx parses, in load order
};

// Content types, and which of them python-pptx parses as XML.
inline constexpr const char* CT_PRESENTATION = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
inline constexpr const char* CT_PRESENTATION_MACRO = "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
inline constexpr const char* CT_SLIDE = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
inline constexpr const char* CT_LAYOUT = "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
inline constexpr const char* CT_MASTER = "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
inline constexpr const char* CT_NOTES = "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml";
inline constexpr const char* CT_CHART = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr const char* CT_CORE = "application/vnd.openxmlformats-package.core-properties+xml";
bool parsed_as_xml(const std::string& content_type);

#define RT_BASE "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
inline constexpr const char* RT_OFFICE_DOCUMENT = RT_BASE "officeDocument";
inline constexpr const char* RT_SLIDE_LAYOUT = RT_BASE "slideLayout";
inline constexpr const char* RT_SLIDE_MASTER = RT_BASE "slideMaster";
inline constexpr const char* RT_NOTES_SLIDE = RT_BASE "notesSlide";
inline constexpr const char* RT_CORE_PROPERTIES =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

}  // namespace fastread
