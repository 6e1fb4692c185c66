// tessaly.fastread: the package reader's shared declarations.  The reader
// gives the records of tessaly.extract without python-pptx objects: the zip
// is read here, parts are parsed with expat, and each python-pptx rule it
// needs is one small function.  Whatever it cannot reproduce with certainty
// ends in `Fallback`, and the caller hands the whole deck to tessaly.extract.
#pragma once

#include "bridge.hpp"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fastread {

namespace py = pybind11;

// Thrown wherever the reader is not certain to give python-pptx's result.
// `reason` is a short constant text, the key of the fallback counter.
struct Fallback {
    const char* reason;
};
[[noreturn]] inline void fall_back(const char* reason) { throw Fallback{reason}; }

// ---------------------------------------------------------------------------
// zip.cpp: the archive, every member inflated and checked as zipfile reads it.

class Archive {
public:
    // Reads the central directory of `data` and inflates every member (python-pptx
    // reads them all, so a member zipfile would refuse fails the deck).
    explicit Archive(std::string_view data);
    // The bytes of member `name` ("ppt/slides/slide1.xml"), or null.
    const std::string* member(const std::string& name) const;

private:
    std::unordered_map<std::string, std::string> members_;
};

// ---------------------------------------------------------------------------
// xml.cpp: expat through pyexpat's C API capsule.

// Namespaces the reader knows; any other URI is Other, no namespace is None.
enum class Ns : std::uint8_t { None, A, P, R, PR, CT, CP, DC, DCTERMS, Other };

// An element's namespace and local name (valid during the callback).
struct Name {
    Ns ns;
    const char* local;
    bool is(Ns n, const char* l) const { return ns == n && std::strcmp(local, l) == 0; }
};

struct XmlRun;

// An element's attributes as expat gives them (qualified names, values).
class Attrs {
public:
    Attrs(const char** raw, const XmlRun* run) : raw_(raw), run_(run) {}
    const char* get(const char* local) const;         // an attribute without a prefix
    const char* get(Ns ns, const char* local) const;  // a prefixed one ("r:id" is get(Ns::R, "id"))
    const char* const* raw() const { return raw_; }  // qname, value, ..., nullptr
private:
    const char** raw_;
    const XmlRun* run_;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(Name name, const Attrs& attrs) = 0;
    virtual void end() = 0;
    virtual void text(const char* data, int len) = 0;
};

// Parses `doc` completely.  Namespaces are resolved here (expat's own
// namespace processing costs more than the rest of the parse); everything
// expat's would refuse (an unbound prefix, an undeclared one, two attributes
// of one expanded name) falls back, as do a DOCTYPE, comments and processing
// instructions in `strict` parts (where text is read), nesting deeper than
// lxml allows, very long names, and any parse error.
//
// Plain documents (plain.hpp) are read by the scanner, which gives the same
// events as expat; `engine` forces one reader, for tests that compare them
// (Plain falls back where the scanner declines).
enum class XmlEngine { Any, Plain, Expat };
void parse_xml(std::string_view doc, XmlHandler* handler, bool strict, XmlEngine engine = XmlEngine::Any);

// ---------------------------------------------------------------------------
// shapes.cpp: a slide-like part (slide, layout, master, notes slide) read
// into one record per shape element, with just the facts the rules use.

enum class ShapeTag { Sp, GrpSp, GraphicFrame, CxnSp, Pic, ContentPart };

struct TextFrame {
    std::string text;     // paragraphs joined by "\n", a:br as "\v" (UTF-8)
    bool broken = false;  // an a:r without a:t: python-pptx raises reading it
};

struct ShapeRecord {
    ShapeTag tag = ShapeTag::Sp;
    std::vector<int> children;  // shape elements of a group, in order
    // ./*[1]/p:nvPr/p:ph, the first one
    bool ph = false;
    std::optional<std::string> ph_type, ph_idx;
    // p:nvSpPr/p:cNvSpPr/@txBox
    bool nvsppr = false, cnvsppr = false;
    std::optional<std::string> txbox;
    // p:spPr, its a:custGeom / a:prstGeom, a:xfrm/a:off/@y
    bool sppr = false, cust_geom = false, prst_geom = false, xfrm = false, off = false;
    std::optional<std::string> y;
    // p:txBody
    TextFrame frame;
    // the first a:rPr anywhere beneath the shape, and its @sz
    bool rpr = false;
    std::optional<std::string> rpr_sz;
    // a:graphic/a:graphicData/@uri and its a:tbl rows of cells
    bool graphic = false, graphic_data = false, table = false;
    std::optional<std::string> uri;
    std::vector<std::vector<TextFrame>> rows;
};

struct ShapeTree {
    Ns root_ns = Ns::None;
    std::string root;     // the root element's local name
    bool sp_tree = false;  // p:cSld/p:spTree found
    std::vector<int> top;  // the spTree's shape elements, in order
    std::vector<ShapeRecord> shapes;
};

ShapeTree read_shape_tree(std::string_view xml);

// ---------------------------------------------------------------------------
// package.cpp: the OPC package as python-pptx loads it.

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
    Package(std::string_view data, std::size_t max_walk_depth);
    const Part& part(const std::string& name) const;
    const Part& root() const { return root_; }
    // part_related_by(reltype): the one internal part of that type, or null
    // when there is none.  Several, or an external one, fall back.
    const Part* related_by(const Part& source, const char* reltype) const;
    // related_part(rId)
    const Part& related(const Part& source, const std::string& rid) const;
    const std::vector<std::string>& xml_parts() const { return xml_parts_; }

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
inline constexpr const char* CT_CORE = "application/vnd.openxmlformats-package.core-properties+xml";
bool parsed_as_xml(const std::string& content_type);

#define RT_BASE "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
inline constexpr const char* RT_OFFICE_DOCUMENT = RT_BASE "officeDocument";
inline constexpr const char* RT_SLIDE_LAYOUT = RT_BASE "slideLayout";
inline constexpr const char* RT_SLIDE_MASTER = RT_BASE "slideMaster";
inline constexpr const char* RT_NOTES_SLIDE = RT_BASE "notesSlide";
inline constexpr const char* RT_CORE_PROPERTIES =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// ---------------------------------------------------------------------------
// deck.cpp: the deck as the jobs see it.

class Deck {
public:
    // The kinds of part whose shape trees a job reads; every other XML part
    // is only parsed, as python-pptx parses it.
    enum Trees : unsigned { SlideTrees = 1, LayoutTrees = 2, MasterTrees = 4, NotesTrees = 8, AllTrees = 15 };
    Deck(std::string_view data, unsigned trees, std::size_t max_walk_depth);
    const Package& package() const { return package_; }
    const Part& presentation() const { return *presentation_; }
    // The presentation part's root facts.
    struct Presentation {
        std::vector<std::string> slide_rids;  // p:sldIdLst/p:sldId/@r:id
        bool sld_sz = false;
        std::optional<std::string> cx, cy;
    };
    const Presentation& presentation_xml() const { return presentation_xml_; }
    // The slide parts in deck order (prs.slides).
    std::vector<const Part*> slides() const;
    // A slide-like part's shape tree, read once.
    const ShapeTree& tree(const Part& part) const;

private:
    Package package_;
    const Part* presentation_ = nullptr;
    Presentation presentation_xml_;
    mutable std::unordered_map<std::string, ShapeTree> trees_;
};

// ---------------------------------------------------------------------------
// rules.cpp and core.cpp: the records, built by python-pptx's rules.

py::object text_records(const Deck& deck);
py::object table_records(const Deck& deck);
// `emu` is pptx.util.Emu, which python-pptx's slide size is made of.
py::object metadata_record(const Deck& deck, py::handle emu);

// ---------------------------------------------------------------------------
// text.cpp: Python's str semantics on UTF-8.

std::string_view strip(std::string_view utf8);     // str.strip()
bool has_alpha(std::string_view utf8);             // any(c.isalpha() for c in s)
py::object to_str(std::string_view utf8);          // a Python str
// int(s) for the strict form -?[0-9]{1,18}; anything else falls back.
long long strict_int(const std::string& text, const char* reason);

}  // namespace fastread
