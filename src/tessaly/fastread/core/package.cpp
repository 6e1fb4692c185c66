// The OPC package as python-pptx's _PackageLoader builds it: content types,
// relationships walked depth first from /_rels/.rels, one part per reached
// partname.  Where python-pptx would skip or raise (a missing part, a part
// without a content type, duplicate rIds, an odd TargetMode, a path of parts
// longer than its recursion can follow) we fall back.
#include "package.hpp"

#include "fallback.hpp"
#include "xml.hpp"

#include <cstring>
#include <unordered_set>

namespace fastread {

namespace {

bool ascii(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// PackURI.baseURI: posixpath.split(partname)[0] ("/ppt/slides"; "/" for "/x.xml").
std::string base_uri(const std::string& partname) {
    std::size_t cut = partname.rfind('/');
    std::string head = partname.substr(0, cut + 1);
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    return head;
}

// PackURI.rels_uri as a zip member name: <base>/_rels/<filename>.rels without the leading "/".
std::string rels_member(const std::string& partname) {
    std::string base = base_uri(partname);
    std::string filename = partname.substr(partname.rfind('/') + 1);
    std::string uri = (base == "/" ? "" : base) + "/_rels/" + filename + ".rels";
    return uri.substr(1);
}

// PackURI.ext: posixpath.splitext's extension without its dot.
std::string extension(const std::string& partname) {
    const std::size_t sep = partname.rfind('/');
    const std::size_t dot = partname.rfind('.');
    if (dot == std::string::npos || dot < sep) return "";
    for (std::size_t i = sep + 1; i < dot; ++i)
        if (partname[i] != '.') return partname.substr(dot + 1);
    return "";
}

// PackURI.from_rel_ref: posixpath.abspath(posixpath.join(base, ref)).
std::string resolve(const std::string& base, const std::string& ref) {
    std::string joined = !ref.empty() && ref[0] == '/' ? ref : base + (base.back() == '/' ? "" : "/") + ref;
    if (joined.rfind("//", 0) == 0 && joined.rfind("///", 0) != 0) fall_back("relationship target starting with //");
    std::vector<std::string> segments;
    std::size_t at = 0;
    while (at <= joined.size()) {
        std::size_t next = joined.find('/', at);
        if (next == std::string::npos) next = joined.size();
        std::string seg = joined.substr(at, next - at);
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        at = next + 1;
    }
    std::string out;
    for (const std::string& seg : segments) out += "/" + seg;
    return out.empty() ? "/" : out;
}

// [Content_Types].xml: ct:Types with ct:Default (Extension) and ct:Override (PartName) children.
struct ContentTypes : XmlHandler {
    int depth = 0;
    bool root_ok = false;
    std::unordered_map<std::string, std::string> defaults, overrides;  // lower-cased keys
    void start(Name name, const Attrs& attrs) override {
        ++depth;
        if (depth == 1) root_ok = name.is(Ns::CT, "Types");
        if (depth != 2) return;
        const bool is_default = name.is(Ns::CT, "Default");
        const bool is_override = name.is(Ns::CT, "Override");
        if (!is_default && !is_override) return;
        const char* key = attrs.get(is_default ? "Extension" : "PartName");
        const char* type = attrs.get("ContentType");
        if (key == nullptr || type == nullptr) fall_back("content type entry without its attributes");
        if (!ascii(key)) fall_back("content type key not plain ASCII");
        (is_default ? defaults : overrides)[lower(key)] = type;
    }
    void end() override { --depth; }
    void text(const char*, int) override {}
};

// A .rels part: pr:Relationships with pr:Relationship children (Id, Type, Target, TargetMode).
struct RelsReader : XmlHandler {
    std::string base;
    Part* part;
    int depth = 0;
    void start(Name name, const Attrs& attrs) override {
        ++depth;
        if (depth == 1 && !name.is(Ns::PR, "Relationships")) fall_back("rels part with another root");
        if (depth != 2 || !name.is(Ns::PR, "Relationship")) return;
        const char* id = attrs.get("Id");
        const char* type = attrs.get("Type");
        const char* target = attrs.get("Target");
        const char* mode = attrs.get("TargetMode");
        if (id == nullptr || type == nullptr || target == nullptr) fall_back("relationship without its attributes");
        if (mode != nullptr && std::strcmp(mode, "External") != 0 && std::strcmp(mode, "Internal") != 0)
            fall_back("relationship with an unknown TargetMode");
        Relationship rel;
        rel.type = type;
        rel.external = mode != nullptr && std::strcmp(mode, "External") == 0;
        rel.target = rel.external ? std::string(target) : resolve(base, target);
        auto [slot, fresh] = part->rels.emplace(id, std::move(rel));
        if (!fresh) fall_back("duplicate relationship id");
        part->rel_order.push_back(&slot->second);
    }
    void end() override { --depth; }
    void text(const char*, int) override {}
};

}  // namespace

bool parsed_as_xml(const std::string& ct) {
    // python-pptx's PartFactory registers an XmlPart class for exactly these.
    static const std::unordered_set<std::string> xml_types = {
        CT_PRESENTATION,
        CT_PRESENTATION_MACRO,
        "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml",
        "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
        CT_CORE,
        "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml",
        CT_NOTES,
        CT_SLIDE,
        CT_LAYOUT,
        CT_MASTER,
        "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
    };
    return xml_types.count(ct) != 0;
}

Package::Package(std::string_view data, std::size_t max_walk_depth, const Limits& limits)
    : archive_(data, limits) {
    const std::string* types_xml = archive_.member("[Content_Types].xml");
    if (types_xml == nullptr) fall_back("no [Content_Types].xml");
    ContentTypes types;
    parse_xml(*types_xml, &types, false);
    if (!types.root_ok) fall_back("[Content_Types].xml with another root");

    // Relationships, depth first from the package, each part's .rels read
    // once.  python-pptx recurses, one frame per part on the path; the walk
    // here keeps that path on an explicit stack, so a long chain of parts
    // needs no native stack, and a path longer than `max_walk_depth` (where
    // python-pptx's recursion could run out) is left to it.
    struct Step {
        Part* part;
        std::size_t next;  // the index in part->rel_order to follow next
    };
    std::vector<Step> path;
    std::vector<std::string> order;
    std::unordered_set<std::string> visited;
    auto enter = [&](Part& part) {
        if (path.size() >= max_walk_depth) fall_back("relationships nested too deeply");
        visited.insert(part.name);
        if (const std::string* rels = archive_.member(rels_member(part.name))) {
            RelsReader reader;
            reader.base = base_uri(part.name);
            reader.part = &part;
            parse_xml(*rels, &reader, false);
        }
        path.push_back({&part, 0});
    };
    root_.name.assign(1, '/');  // (GCC 12 warns falsely of overlap for = "/" here)
    enter(root_);
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.part->rel_order.size()) {
            path.pop_back();
            continue;
        }
        const Relationship* rel = step.part->rel_order[step.next++];
        if (rel->external || visited.count(rel->target)) continue;
        if (path.size() >= max_walk_depth) fall_back("relationships nested too deeply");
        const std::string* blob = archive_.member(rel->target.substr(1));
        if (blob == nullptr) {
            // A part the package lacks (a "voided" target such as /ppt/slides/NULL):
            // python-pptx loads no part and drops the relationships to it.
            if (archive_.member(rels_member(rel->target))) fall_back("relationships of a missing part");
            visited.insert(rel->target);
            continue;
        }
        Part& target = parts_[rel->target];  // map nodes stay put: `path` may point at them
        target.name = rel->target;
        target.blob = blob;
        order.push_back(rel->target);
        enter(target);  // `step` is not used past here: the push may move it
    }
    drop_dangling(root_);
    for (auto& [name, part] : parts_) drop_dangling(part);

    for (const std::string& name : order) {
        Part& part = parts_.at(name);
        auto over = types.overrides.find(lower(name));
        if (over != types.overrides.end()) {
            part.content_type = over->second;
        } else {
            auto def = types.defaults.find(lower(extension(name)));
            if (def == types.defaults.end()) fall_back("part without a content type");
            part.content_type = def->second;
        }
        if (parsed_as_xml(part.content_type)) xml_parts_.push_back(name);
    }
}

// _Relationships.load_from_xml: internal relationships to partnames that are
// not loaded parts are skipped.
void Package::drop_dangling(Part& part) {
    std::vector<const Relationship*> kept;
    for (const Relationship* rel : part.rel_order) {
        if (rel->external || parts_.count(rel->target)) {
            kept.push_back(rel);
            continue;
        }
        for (auto it = part.rels.begin(); it != part.rels.end(); ++it)
            if (&it->second == rel) {
                part.rels.erase(it);
                break;
            }
    }
    part.rel_order = std::move(kept);
}

const Part& Package::part(const std::string& name) const {
    auto found = parts_.find(name);
    if (found == parts_.end()) fall_back("relationship to a missing part");
    return found->second;
}

const Part* Package::related_by(const Part& source, const char* reltype) const {
    const Relationship* only = nullptr;
    for (const Relationship* rel : source.rel_order) {
        if (rel->type != reltype) continue;
        if (only != nullptr) fall_back("several relationships of one type");
        only = rel;
    }
    if (only == nullptr) return nullptr;
    if (only->external) fall_back("external relationship where a part is needed");
    return &part(only->target);
}

const Part& Package::related(const Part& source, const std::string& rid) const {
    auto found = source.rels.find(rid);
    if (found == source.rels.end()) fall_back("unknown relationship id");
    if (found->second.external) fall_back("external relationship where a part is needed");
    return part(found->second.target);
}

}  // namespace fastread
