// tessaly.collator: split, delete, reorder and merge decks through python-pptx.
//
// Split, delete and reorder edit one package in place.  Merge deep-copies slide
// XML onto the first deck and relates the new slides to the parts the source
// slides refer to (pictures, media, charts), so python-pptx writes those parts
// into the target package when it is saved.  Parts whose names are already
// taken in the target are copied under free names first (TargetParts below).
//
// Each function body is written as the Python it stands for (given in its
// comment), in the bridge's vocabulary: module globals (open_presentation, qn,
// RT, Path, ...) and builtins are looked up at call time, where and as often
// as that Python looks them up.
#include "bridge.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace bridge;

namespace {

// ---------------------------------------------------------------------------
// The parts of the target package, while one slide is added to it.
//
// A part keeps its name when python-pptx relates it from another package, so a
// picture, chart or workbook named like one of the target's own parts (two
// decks both hold /ppt/media/image1.png; a deck merged with itself) would be
// written twice under one name and lost on reopening.  Names are compared
// case-blind, as package part names are.
//
// settle(part): a part that is already in the target (or was just made there)
//   gets a free name if another part holds its name.  python-pptx numbers the
//   listed slides 1..n when it first lists them and names a new slide by the
//   slide count, whatever other slide parts (unlisted ones reached through a
//   jump link) are called.
// adopt(part): the part a new slide relates to for a part of the source, or
//   None for none.  A part of the target is itself.  A foreign part copied
//   into the target before is that copy: each foreign part is copied once, and
//   every slide appended later (the rest of a merge) shares the copy.  A
//   foreign part whose name, and the names of all foreign parts reachable from
//   it, are free is related as it is; else all those foreign parts are copied
//   into the target, under free names where their names are taken, each copy
//   keeping the relationship ids its XML names.  The source package is never
//   changed.
//   The package's own items ([Content_Types].xml, the .rels files) are written
//   by python-pptx itself; a relationship that names one as its target is not
//   carried over, else the saved file would hold two members of that name.
//
// A copy remembers its source (weakly, so sources can go) in `copy_of`; the
// map from source to copy is rebuilt from the target's parts at each call, so
// it holds exactly the copies the target still reaches.
class TargetParts {
public:
    TargetParts(const Call& c, py::handle base) : c_(c), package_(attr(attr(base, "part"_n), "package"_n)) {
        // Listed before any is renamed: iter_parts walks the relationships lazily.
        std::vector<py::object> parts;
        for (py::object& part : each(call_method(package_, "iter_parts"_n))) parts.push_back(part);
        for (const py::object& part : parts) {
            settle(part);
            remember_copy(part);
        }
    }

    void settle(py::handle part) {
        py::object name = lowered(attr(part, "partname"_n));
        if (taken_.contains(name)) {
            set_attr(part, "partname"_n, free_name(attr(part, "partname"_n)));
            name = lowered(attr(part, "partname"_n));
        }
        taken_.add(name);
        own_.add(part);
    }

    // force: copy even where the names are free (the copy is then ours to edit).
    py::object adopt(py::handle part, bool force = false) {
        if (packaging_item(part)) return py::none();
        if (own_.contains(part)) return borrow(part);
        if (copies_.contains(part)) return copies_[part];
        auto [members, must_copy] = foreign_closure(part);
        must_copy = must_copy || force;
        for (const py::object& member : members)
            if (taken_.contains(lowered(attr(member, "partname"_n)))) must_copy = true;
        if (!must_copy) {
            for (const py::object& member : members) {
                taken_.add(lowered(attr(member, "partname"_n)));
                own_.add(member);
            }
            return borrow(part);
        }
        py::dict made = copy_all(members, false);
        return made[members.front()];
    }

    // A new copy of `part` and of every part reachable from it, none shared
    // with earlier copies: a master with its layouts and theme, to be fitted
    // to the target's slide size.  Not remembered as the copy of its source.
    // Returns the map from each source part to its copy.
    py::dict copy_fresh(py::handle part) {
        std::vector<py::object> members;
        py::set seen;
        std::vector<py::object> todo{borrow(part)};
        while (!todo.empty()) {
            py::object p = std::move(todo.back());
            todo.pop_back();
            if (seen.contains(p)) continue;
            seen.add(p);
            members.push_back(p);
            std::vector<py::object> targets;
            for (py::object& rel : each(call_method(attr(p, "rels"_n), "values"_n))) {
                if (truthy(attr(rel, "is_external"_n))) continue;
                py::object target = attr(rel, "target_part"_n);
                if (!packaging_item(target)) targets.push_back(std::move(target));
            }
            for (auto it = targets.rbegin(); it != targets.rend(); ++it) todo.push_back(std::move(*it));
        }
        return copy_all(members, true);
    }

    py::handle package() const { return package_; }

private:
    static py::object lowered(py::handle partname) { return call_method(str_of(partname), "lower"_n); }

    static bool packaging_item(py::handle part) {
        py::object name = lowered(attr(part, "partname"_n));
        return eq(name, "/[content_types].xml"_n) || truthy(call_method(name, "endswith"_n, {".rels"_n}));
    }

    void remember_copy(py::handle part) {
        py::object source_ref = attr(part, "_tessaly_copy_of"_n, Py_None);
        if (is_none(source_ref)) return;
        // A copy made for another package (and related from it as it is) is not ours.
        if (attr(part, "package"_n).ptr() != package_.ptr()) return;
        py::object source = call(source_ref);
        if (!is_none(source) && !copies_.contains(source)) copies_[source] = borrow(part);
    }

    // The foreign parts reachable from `part` (itself first), depth first in
    // relationship order, each once; reaching a part copied before, or a
    // package item, means the set cannot be related as it is.
    std::pair<std::vector<py::object>, bool> foreign_closure(py::handle part) {
        std::vector<py::object> members;
        bool must_copy = false;
        py::set seen;
        std::vector<py::object> todo{borrow(part)};
        while (!todo.empty()) {
            py::object p = std::move(todo.back());
            todo.pop_back();
            if (own_.contains(p) || seen.contains(p)) continue;
            seen.add(p);
            members.push_back(p);
            std::vector<py::object> targets;
            for (py::object& rel : each(call_method(attr(p, "rels"_n), "values"_n))) {
                if (truthy(attr(rel, "is_external"_n))) continue;
                py::object target = attr(rel, "target_part"_n);
                if (packaging_item(target) || copies_.contains(target))
                    must_copy = true;
                else
                    targets.push_back(std::move(target));
            }
            for (auto it = targets.rbegin(); it != targets.rend(); ++it) todo.push_back(std::move(*it));
        }
        return {std::move(members), must_copy};
    }

    // /ppt/media/image1.png -> the first free of /ppt/media/image1.png, image2.png, ...
    py::object free_name(py::handle partname) {
        std::string head = utf8_string(str_of(partname), "partname");
        std::string ext;
        const std::size_t dot = head.rfind('.');
        if (dot != std::string::npos && head.find('/', dot) == std::string::npos) {
            ext = head.substr(dot);
            head.erase(dot);
        }
        while (!head.empty() && head.back() >= '0' && head.back() <= '9') head.pop_back();
        for (long n = 1;; ++n) {
            std::string candidate = head + std::to_string(n) + ext;
            py::object name = str_from(candidate);
            if (!taken_.contains(call_method(name, "lower"_n)))
                return call(import_from("pptx.opc.packuri"_n, "PackURI"_n, c_.globals()), {name});
        }
    }

    // fresh: the copies are this call's own (copy_fresh), not the memory of
    // which foreign part was copied where.
    py::dict copy_all(const std::vector<py::object>& members, bool fresh) {
        py::object part_factory = import_from("pptx.opc.package"_n, "PartFactory"_n, c_.globals());
        py::object parse_xml = import_from("pptx.oxml"_n, "parse_xml"_n, c_.globals());
        py::dict made;  // source part -> its copy, for these members
        for (const py::object& part : members) {
            py::object name = attr(part, "partname"_n);
            if (taken_.contains(lowered(name))) name = free_name(name);
            taken_.add(lowered(name));
            py::object copy = call(part_factory, {name, attr(part, "content_type"_n), package_, attr(part, "blob"_n)});
            if (!fresh) {
                // copy._tessaly_copy_of = weakref.ref(part)
                set_attr(copy, "_tessaly_copy_of"_n, call(attr(import_module("weakref"_n), "ref"_n), {part}));
                copies_[part] = copy;
            }
            made[part] = copy;
        }
        for (const py::object& part : members) {
            // The copy's relationships: the same ids and types, to the copies of
            // the foreign targets and to the target's own parts.  Those left out
            // of by_name (package items) are dropped by load_from_xml.
            py::object rels = attr(part, "rels"_n);
            py::dict by_name;
            for (py::object& rel : each(call_method(rels, "values"_n))) {
                if (truthy(attr(rel, "is_external"_n))) continue;
                py::object target = attr(rel, "target_part"_n);
                if (packaging_item(target)) continue;
                by_name[attr(target, "partname"_n)] =
                    made.contains(target) ? made[target] : copies_.contains(target) ? copies_[target] : target;
            }
            py::object base_uri = attr(attr(part, "partname"_n), "baseURI"_n);
            py::object xml_rels = call(parse_xml, {attr(rels, "xml"_n)});
            call_method(attr(made[part], "rels"_n), "load_from_xml"_n, {base_uri, xml_rels, by_name});
        }
        for (const py::object& part : members) own_.add(made[part]);
        return made;
    }

    const Call& c_;
    py::object package_;
    py::set own_;
    py::set taken_;
    py::dict copies_;  // source part -> its copy in the target
};

// ---------------------------------------------------------------------------
// _blankest_layout

// lambda l: len(l.placeholders)
py::object placeholder_count(const Call& c) { return c.len()(attr(c["l"_n], "placeholders"_n)); }

const FunctionSpec placeholder_count_spec{
    .name = "<lambda>", .params = {arg("l")}, .returns = nullptr, .doc = nullptr, .body = placeholder_count,
};

// def _blankest_layout(prs):
//     layouts = [l for m in prs.slide_masters for l in m.slide_layouts]
//     return min(layouts, key=lambda l: len(l.placeholders))
py::object blankest_layout(const Call& c) {
    py::list layouts;
    for (py::object& master : each(attr(c["prs"_n], "slide_masters"_n)))
        for (py::object& layout : each(attr(master, "slide_layouts"_n))) layouts.append(layout);
    py::object key = make_local(c, placeholder_count_spec);
    return c.min()({layouts, {"key"_n, key}});
}

// ---------------------------------------------------------------------------
// Keeping each slide's look: the copied slide brings its layout, master and
// theme along (one copy per distinct master), is fitted to the target's slide
// size, and its charts keep the meaning their producer gave them.

constexpr std::string_view a_ns = "{http://schemas.openxmlformats.org/drawingml/2006/main}";
constexpr std::string_view p_ns = "{http://schemas.openxmlformats.org/presentationml/2006/main}";
constexpr std::string_view c_ns = "{http://schemas.openxmlformats.org/drawingml/2006/chart}";
constexpr std::string_view r_ns = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}";
constexpr std::string_view ep_ns = "{http://schemas.openxmlformats.org/officeDocument/2006/extended-properties}";

py::object clark(std::string_view ns, std::string_view local) {
    std::string name(ns);
    name += local;
    return str_from(name);
}

// element.tag, or "" for comments and processing instructions (their tag is a function).
std::string tag_of(py::handle element) {
    py::object tag = attr(element, "tag"_n);
    if (!PyUnicode_Check(tag.ptr())) return {};
    return utf8_string(tag, "tag");
}

std::string_view local_in(std::string_view tag, std::string_view ns) {
    return tag.starts_with(ns) ? tag.substr(ns.size()) : std::string_view{};
}

// int(element.get(name)), or nothing when absent or not an integer.
std::optional<long long> int_attribute(py::handle element, const char* name) {
    py::object value = call_method(element, "get"_n, {str_from(name)});
    if (!PyUnicode_Check(value.ptr())) return std::nullopt;
    std::string_view text = utf8_view(value, name);
    long long out = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

void set_int_attribute(py::handle element, const char* name, long long value) {
    call_method(element, "set"_n, {str_from(name), str_from(std::to_string(value))});
}

// len(x), for the elements and collections walked here.
Py_ssize_t child_count(py::handle x) {
    const Py_ssize_t n = PyObject_Length(x.ptr());
    if (n < 0) throw py::error_already_set();
    return n;
}

// Uniform scale and centring offset (EMU) from the source's slide size to the target's.
struct Fit {
    double scale = 1.0;
    long long dx = 0;
    long long dy = 0;
    bool identity() const { return scale == 1.0 && dx == 0 && dy == 0; }
    py::object key() const { return tuple({real(scale), integer(static_cast<long>(dx)), integer(static_cast<long>(dy))}); }
    long long length(long long v) const { return std::llround(static_cast<double>(v) * scale); }
};

void scale_attribute(py::handle element, const char* name, const Fit& fit, long long lo, long long hi) {
    if (auto value = int_attribute(element, name)) set_int_attribute(element, name, std::clamp(fit.length(*value), lo, hi));
}

// Every length and font size of a slide, layout or master tree scaled, and
// the boxes of the shapes on it placed in the fitted frame.  A group's members
// sit in the group's own child frame, so only top-level boxes move; sizes of
// text and lines scale at every depth.  Crops are fractions and stay.
void fit_tree(py::handle root, const Fit& fit) {
    if (fit.identity()) return;
    constexpr long long coordinate = 51206400LL * 100;  // far beyond any slide
    for (py::object& element : each(call_method(root, "iter"_n))) {
        const std::string tag = tag_of(element);
        const std::string_view local = local_in(tag, a_ns);
        if (local.empty()) continue;
        if (local == "rPr" || local == "defRPr" || local == "endParaRPr") {
            scale_attribute(element, "sz", fit, 100, 400000);
            scale_attribute(element, "spc", fit, -400000, 400000);
            scale_attribute(element, "kern", fit, 0, 400000);
        } else if (local == "ln") {
            scale_attribute(element, "w", fit, 0, 20116800);
        } else if (local == "bodyPr") {
            for (const char* name : {"lIns", "tIns", "rIns", "bIns"}) scale_attribute(element, name, fit, -coordinate, coordinate);
        } else if (local == "pPr" || local == "defPPr" ||
                   (local.size() == 7 && local.starts_with("lvl") && local.ends_with("pPr"))) {
            for (const char* name : {"marL", "indent", "defTabSz"}) scale_attribute(element, name, fit, -coordinate, coordinate);
        } else if (local == "spcPts" || local == "buSzPts") {
            scale_attribute(element, "val", fit, 0, 158400);
        } else if (local == "tab") {
            scale_attribute(element, "pos", fit, -coordinate, coordinate);
        } else if (local == "gridCol") {
            scale_attribute(element, "w", fit, 0, coordinate);
        } else if (local == "tr") {
            scale_attribute(element, "h", fit, 0, coordinate);
        } else if (local == "outerShdw" || local == "innerShdw" || local == "prstShdw") {
            scale_attribute(element, "dist", fit, 0, coordinate);
            scale_attribute(element, "blurRad", fit, 0, coordinate);
        }
    }
    std::string tree_path(p_ns);
    tree_path += "cSld/";
    tree_path += p_ns;
    tree_path += "spTree";
    py::object tree = call_method(root, "find"_n, {str_from(tree_path)});
    if (is_none(tree)) return;
    const std::string box_paths[] = {std::string(p_ns) + "spPr/" + std::string(a_ns) + "xfrm",
                                     std::string(p_ns) + "grpSpPr/" + std::string(a_ns) + "xfrm",
                                     std::string(p_ns) + "xfrm"};
    for (py::object& shape : each(tree)) {
        py::object box = py::none();
        for (const std::string& path : box_paths) {
            box = call_method(shape, "find"_n, {str_from(path)});
            if (!is_none(box)) break;
        }
        if (is_none(box)) continue;  // a placeholder placed by its (fitted) layout
        py::object off = call_method(box, "find"_n, {clark(a_ns, "off")});
        if (!is_none(off)) {
            if (auto x = int_attribute(off, "x")) set_int_attribute(off, "x", fit.length(*x) + fit.dx);
            if (auto y = int_attribute(off, "y")) set_int_attribute(off, "y", fit.length(*y) + fit.dy);
        }
        py::object ext = call_method(box, "find"_n, {clark(a_ns, "ext")});
        if (!is_none(ext)) {
            scale_attribute(ext, "cx", fit, 0, coordinate);
            scale_attribute(ext, "cy", fit, 0, coordinate);
        }
    }
}

// Text outside placeholders takes its size from the presentation's default
// text style, which is the target's after the copy: each such run gets the
// size it had in the source written out (hundredths of a point, per level).
void pin_text_sizes(py::handle root, py::handle src_presentation_element) {
    std::array<long long, 9> defaults;
    defaults.fill(1800);
    py::object style = call_method(src_presentation_element, "find"_n, {clark(p_ns, "defaultTextStyle")});
    if (!is_none(style)) {
        auto size_in = [&](const std::string& local) -> std::optional<long long> {
            py::object props = call_method(style, "find"_n, {str_from(std::string(a_ns) + local + "/" + std::string(a_ns) + "defRPr")});
            return is_none(props) ? std::nullopt : int_attribute(props, "sz");
        };
        if (auto all = size_in("defPPr")) defaults.fill(*all);
        for (int level = 0; level < 9; ++level)
            if (auto size = size_in("lvl" + std::to_string(level + 1) + "pPr")) defaults[static_cast<std::size_t>(level)] = *size;
    }
    for (py::object& body : each(call_method(root, "iter"_n, {clark(p_ns, "txBody"), clark(a_ns, "txBody")}))) {
        // A shape's body under a placeholder inherits from its layout: left alone.
        py::object owner = call_method(body, "getparent"_n);
        if (!is_none(owner) && !is_none(call_method(owner, "find"_n, {str_from(std::string(p_ns) + "nvSpPr/" + std::string(p_ns) + "nvPr/" + std::string(p_ns) + "ph")})))
            continue;
        std::array<long long, 9> sizes = defaults;
        py::object list_style = call_method(body, "find"_n, {clark(a_ns, "lstStyle")});
        if (!is_none(list_style)) {
            for (int level = 0; level < 9; ++level) {
                std::string path(a_ns);
                path.append("lvl").append(std::to_string(level + 1)).append("pPr/").append(a_ns).append("defRPr");
                py::object props = call_method(list_style, "find"_n, {str_from(path)});
                if (!is_none(props))
                    if (auto size = int_attribute(props, "sz")) sizes[static_cast<std::size_t>(level)] = *size;
            }
        }
        for (py::object& paragraph : each(call_method(body, "iterchildren"_n, {clark(a_ns, "p")}))) {
            long long level = 0;
            py::object ppr = call_method(paragraph, "find"_n, {clark(a_ns, "pPr")});
            if (!is_none(ppr)) level = std::clamp(int_attribute(ppr, "lvl").value_or(0), 0LL, 8LL);
            const long long size = sizes[static_cast<std::size_t>(level)];
            for (py::object& child : each(paragraph)) {
                const std::string tag = tag_of(child);
                const std::string_view local = local_in(tag, a_ns);
                py::object props;
                if (local == "endParaRPr") {
                    props = child;
                } else if (local == "r" || local == "fld" || local == "br") {
                    props = call_method(child, "find"_n, {clark(a_ns, "rPr")});
                    if (is_none(props)) {
                        props = call_method(child, "makeelement"_n, {clark(a_ns, "rPr")});
                        call_method(child, "insert"_n, {integer(0), props});
                    }
                } else {
                    continue;
                }
                if (is_none(call_method(props, "get"_n, {"sz"_n}))) set_int_attribute(props, "sz", size);
            }
        }
    }
}

Fit fit_for(py::handle src_presentation, py::handle base) {
    py::object sw = attr(src_presentation, "slide_width"_n);
    py::object sh = attr(src_presentation, "slide_height"_n);
    py::object tw = attr(base, "slide_width"_n);
    py::object th = attr(base, "slide_height"_n);
    Fit fit;
    if (is_none(sw) || is_none(sh) || is_none(tw) || is_none(th)) return fit;
    const auto [w0, h0, w1, h1] = std::array{py::cast<long long>(sw), py::cast<long long>(sh), py::cast<long long>(tw), py::cast<long long>(th)};
    if ((w0 == w1 && h0 == h1) || w0 <= 0 || h0 <= 0 || w1 <= 0 || h1 <= 0) return fit;
    fit.scale = std::min(static_cast<double>(w1) / static_cast<double>(w0), static_cast<double>(h1) / static_cast<double>(h0));
    fit.dx = (w1 - fit.length(w0)) / 2;
    fit.dy = (h1 - fit.length(h0)) / 2;
    return fit;
}

// What a master looks like: its XML without the list of its layouts' ids
// (renumbered in every copy), and every part it relates to, the layouts with
// the parts they relate to, by relationship id.  Two masters with one
// content key show slides alike.
void hash_relations(const Call& c, py::handle hash, py::handle part, bool with_layouts) {
    py::object rels = attr(part, "rels"_n);
    for (py::object& r_id : each(c.sorted()({call_method(rels, "keys"_n)}))) {
        py::object rel = item(rels, r_id);
        py::object reltype = attr(rel, "reltype"_n);
        call_method(hash, "update"_n, {call_method(fstring({field(r_id), " "_n, field(reltype), "\n"_n}), "encode"_n)});
        if (truthy(attr(rel, "is_external"_n))) {
            call_method(hash, "update"_n, {call_method(str_of(attr(rel, "target_ref"_n)), "encode"_n)});
            continue;
        }
        const std::string type = utf8_string(reltype, "reltype");
        if (type.ends_with("/slideMaster")) continue;  // a layout's way back
        py::object target = attr(rel, "target_part"_n);
        call_method(hash, "update"_n, {attr(target, "blob"_n)});
        if (with_layouts && type.ends_with("/slideLayout")) hash_relations(c, hash, target, false);
    }
}

py::object master_content(const Call& c, py::handle master_part) {
    py::object hash = call(attr(import_module("hashlib"_n), "sha256"_n));
    py::object element = call(attr(c.global("copy"_n), "deepcopy"_n), {attr(master_part, "_element"_n)});
    py::object ids = call_method(element, "find"_n, {clark(p_ns, "sldLayoutIdLst")});
    if (!is_none(ids)) call_method(element, "remove"_n, {ids});
    py::object tostring = import_from("lxml.etree"_n, "tostring"_n, c.globals());
    call_method(hash, "update"_n, {call(tostring, {element})});
    hash_relations(c, hash, master_part, true);
    return call_method(hash, "digest"_n);
}

// The master's key: (content, fit).  A master copied to keep a look carries
// its source's key; the target's own masters have their content, unfitted.
py::object look_key(const Call& c, py::handle master_part) {
    py::object key = attr(master_part, "_tessaly_look_of"_n, Py_None);
    if (!is_none(key)) return key;
    return tuple({master_content(c, master_part), Fit{}.key()});
}

// A new master of `base`: related from the presentation and listed, its id
// and its layouts' ids above every id in use.
void register_master(const Call& c, py::handle base, py::handle master_part) {
    py::object prs_part = attr(base, "part"_n);
    py::object prs_element = attr(prs_part, "_element"_n);
    long long next = 2147483648LL;  // the smallest master or layout id
    for (py::object& entry : each(call_method(prs_element, "iter"_n, {clark(p_ns, "sldMasterId")})))
        next = std::max(next, int_attribute(entry, "id").value_or(0) + 1);
    for (py::object& master : each(attr(base, "slide_masters"_n)))
        for (py::object& entry : each(call_method(attr(master, "_element"_n), "iter"_n, {clark(p_ns, "sldLayoutId")})))
            next = std::max(next, int_attribute(entry, "id").value_or(0) + 1);
    py::object list = call_method(prs_element, "find"_n, {clark(p_ns, "sldMasterIdLst")});
    if (is_none(list)) {
        list = call_method(prs_element, "makeelement"_n, {clark(p_ns, "sldMasterIdLst")});
        call_method(prs_element, "insert"_n, {integer(0), list});
    }
    py::object r_id = call_method(prs_part, "relate_to"_n, {master_part, attr(c.global("RT"_n), "SLIDE_MASTER"_n)});
    py::object entry = call_method(list, "makeelement"_n, {clark(p_ns, "sldMasterId")});
    set_int_attribute(entry, "id", next++);
    call_method(entry, "set"_n, {clark(r_ns, "id"), r_id});
    call_method(list, "append"_n, {entry});
    for (py::object& layout_entry : each(call_method(attr(master_part, "_element"_n), "iter"_n, {clark(p_ns, "sldLayoutId")})))
        set_int_attribute(layout_entry, "id", next++);
}

// The layout of `base` that shows a slide as `src_layout` shows it in its own
// deck under `fit`: in a master of `base` with the same key, else in a copy of
// the source master (with all its layouts and its theme) added to `base`.
py::object look_layout(const Call& c, py::handle base, py::handle src_layout, const Fit& fit, TargetParts& target) {
    py::object src_layout_part = attr(src_layout, "part"_n);
    py::object src_master_part = call_method(src_layout_part, "part_related_by"_n, {attr(c.global("RT"_n), "SLIDE_MASTER"_n)});
    py::object key = tuple({master_content(c, src_master_part), fit.key()});
    std::optional<Py_ssize_t> position;
    Py_ssize_t k = 0;
    for (py::object& layout : each(attr(attr(src_master_part, "slide_master"_n), "slide_layouts"_n))) {
        if (attr(layout, "part"_n).ptr() == src_layout_part.ptr()) position = k;
        ++k;
    }
    for (py::object& master : each(attr(base, "slide_masters"_n))) {
        if (!eq(look_key(c, attr(master, "part"_n)), key)) continue;
        py::object layouts = attr(master, "slide_layouts"_n);
        if (position && *position < child_count(layouts)) return item(layouts, *position);
    }
    py::dict copies = target.copy_fresh(src_master_part);
    py::object master_copy = copies[src_master_part];
    set_attr(master_copy, "_tessaly_look_of"_n, key);
    fit_tree(attr(master_copy, "_element"_n), fit);
    for (auto [source, copy] : copies)
        if (utf8_string(attr(copy, "content_type"_n), "content_type").ends_with("slideLayout+xml"))
            fit_tree(attr(copy, "_element"_n), fit);
    register_master(c, base, master_copy);
    if (copies.contains(src_layout_part)) return attr(copies[src_layout_part], "slide_layout"_n);
    // A layout its master does not list (nor reach): the copied master's first.
    return item(attr(attr(master_copy, "slide_master"_n), "slide_layouts"_n), 0);
}

// The major AppVersion that docProps/app.xml declares (12 for Office 2007), or 0.
long app_major(const Call& c, py::handle package) {
    py::object part = try_except(
        [&] { return call_method(package, "part_related_by"_n, {attr(c.global("RT"_n), "EXTENDED_PROPERTIES"_n)}); },
        PyExc_KeyError, [](py::handle) { return py::none(); });
    if (is_none(part)) return 0;
    py::object fromstring = import_from("lxml.etree"_n, "fromstring"_n, c.globals());
    py::object root = try_except([&] { return call(fromstring, {attr(part, "blob"_n)}); },
                                 import_from("lxml.etree"_n, "XMLSyntaxError"_n, c.globals()),
                                 [](py::handle) { return py::none(); });
    if (is_none(root)) return 0;
    py::object version = call_method(root, "findtext"_n, {clark(ep_ns, "AppVersion")});
    if (!PyUnicode_Check(version.ptr())) return 0;
    std::string_view text = utf8_view(version, "AppVersion");
    long major = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), major);
    return error == std::errc() ? major : 0;
}

// Office 2007 reads a chart's yes/no element that has no `val` as "no"; the
// standard, and every reader of a later producer's file, as "yes".  Moved into
// a later producer's package, such an element gets the val="0" it meant.
// `marker` is a yes/no only as a line chart's child (a series' marker is not).
void pin_chart_booleans(py::handle chart_element) {
    static constexpr std::string_view yes_no[] = {
        "applyToEnd", "applyToFront", "applyToSides", "auto", "autoTitleDeleted", "autoUpdate", "bubble3D",
        "chartObject", "data", "date1904", "delete", "dispEq", "dispRSqr", "formatting", "invertIfNegative",
        "marker", "noEndCap", "noMultiLvlLbl", "overlay", "plotVisOnly", "rAngAx", "roundedCorners", "selection",
        "showBubbleSize", "showCatName", "showDLblsOverMax", "showHorzBorder", "showKeys", "showLeaderLines",
        "showLegendKey", "showNegBubbles", "showOutline", "showPercent", "showSerName", "showVal",
        "showVertBorder", "smooth", "userInterface", "varyColors", "wireframe"};
    for (py::object& element : each(call_method(chart_element, "iter"_n))) {
        const std::string tag = tag_of(element);
        const std::string_view local = local_in(tag, c_ns);
        if (local.empty() || std::find(std::begin(yes_no), std::end(yes_no), local) == std::end(yes_no)) continue;
        if (!is_none(call_method(element, "get"_n, {"val"_n}))) continue;
        if (child_count(element) != 0) continue;  // an element with content is not a yes/no
        if (local == "marker") {
            const std::string parent = tag_of(call_method(element, "getparent"_n));
            const std::string_view kind = local_in(parent, c_ns);
            if (kind != "lineChart" && kind != "line3DChart" && kind != "stockChart") continue;
        }
        call_method(element, "set"_n, {"val"_n, "0"_n});
    }
}

// A chart's text and lines scaled with the slide.  Text without a size of its
// own takes the chart's default, 10 pt, written out first so it scales too.
// A chart is fitted once, however many slides show it.
void fit_chart(py::handle chart_part, const Fit& fit) {
    if (fit.identity() || truthy(attr(chart_part, "_tessaly_fitted"_n, Py_False))) return;
    set_attr(chart_part, "_tessaly_fitted"_n, Py_True);
    py::object space = attr(chart_part, "_element"_n);
    if (is_none(call_method(space, "find"_n, {clark(c_ns, "txPr")}))) {
        py::object anchor = call_method(space, "find"_n, {clark(c_ns, "spPr")});
        if (is_none(anchor)) anchor = call_method(space, "find"_n, {clark(c_ns, "chart")});
        if (!is_none(anchor)) {
            py::object fromstring = attr(import_module("lxml.etree"_n), "fromstring"_n);
            std::string xml = "<c:txPr xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:bodyPr/>"
                              "<a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1000\"/></a:pPr><a:endParaRPr lang=\"en-US\"/>"
                              "</a:p></c:txPr>";
            call_method(anchor, "addnext"_n, {call(fromstring, {str_from(xml)})});
        }
    }
    fit_tree(space, fit);
}

// What a slide's charts need on the way (charts are then copies of their own).
struct ChartEdits {
    bool pin_booleans = false;  // from an Office 2007 package into a later one
    Fit fit;
    bool any() const { return pin_booleans || !fit.identity(); }
};

// The loop of _append_slide, whose chart branch reads, for charts.any():
//         chart = rel.reltype == RT.CHART
//         related = target.adopt(rel.target_part, force=chart)
//         if chart and related is a copy made for a foreign chart:
//             pin_chart_booleans(related) if charts.pin_booleans; fit_chart(related, charts.fit)
void copy_relationships_and_notes(const Call& c, py::handle src_slide, py::handle new_slide, py::handle new_el,
                                  TargetParts& target, py::handle endings, const ChartEdits& charts) {
    // Relationships, old id -> new id; then every reference rewritten once.
    py::dict new_ids;
    for (py::object& rel : each(call_method(attr(attr(src_slide, "part"_n), "rels"_n), "values"_n))) {
        // Each operand in its own statement: C++ leaves the order of a call's
        // arguments open, Python evaluates left to right.
        py::object reltype = attr(rel, "reltype"_n);
        if (eq(reltype, attr(c.global("RT"_n), "SLIDE_LAYOUT"_n))) continue;
        reltype = attr(rel, "reltype"_n);
        if (eq(reltype, attr(c.global("RT"_n), "NOTES_SLIDE"_n))) continue;
        py::object new_id;
        if (truthy(attr(rel, "is_external"_n))) {
            py::object rels = attr(attr(new_slide, "part"_n), "rels"_n);
            new_id = call_method(rels, "get_or_add_ext_rel"_n, {attr(rel, "reltype"_n), attr(rel, "target_ref"_n)});
        } else {
            py::object part = attr(new_slide, "part"_n);
            const bool chart = charts.any() && eq(attr(rel, "reltype"_n), attr(c.global("RT"_n), "CHART"_n));
            py::object related = target.adopt(attr(rel, "target_part"_n), chart);
            if (is_none(related)) continue;  // a package item: nothing to relate to
            // Only a copy made here is edited; a part of the target stays as it is.
            if (chart && !is_none(attr(related, "_tessaly_copy_of"_n, Py_None))) {
                if (charts.pin_booleans) pin_chart_booleans(attr(related, "_element"_n));
                fit_chart(related, charts.fit);
            }
            new_id = call_method(part, "relate_to"_n, {related, attr(rel, "reltype"_n)});
        }
        set_item(new_ids, attr(rel, "rId"_n), new_id);
    }
    for (py::object& element : each(call_method(new_el, "iter"_n))) {
        for (py::object& pair : each(call_method(attr(element, "attrib"_n), "items"_n))) {
            auto [name, value] = unpack<2>(pair);
            if (truthy(call_method(name, "endswith"_n, {endings})) && contains(new_ids, value))
                call_method(element, "set"_n, {name, item(new_ids, value)});
        }
    }

    // The notes text; a notes page without a body placeholder has none to give.
    if (truthy(attr(src_slide, "has_notes_slide"_n))) {
        py::object frame = attr(attr(src_slide, "notes_slide"_n), "notes_text_frame"_n);
        if (!frame.is_none()) {
            py::object text = attr(frame, "text"_n);
            if (truthy(text)) set_attr(attr(attr(new_slide, "notes_slide"_n), "notes_text_frame"_n), "text"_n, text);
        }
    }
}

// ---------------------------------------------------------------------------
// _append_slide

enum AppendConstant : std::size_t { reference_endings };

// def _append_slide(base, src_slide):
//     blank = _blankest_layout(base)
//     slides = base.slides
//     target = TargetParts(base)            # native: see above
//     new_slide = slides.add_slide(blank)
//     target.settle(new_slide.part)
//     new_el = new_slide._element
//     src_el = copy.deepcopy(src_slide._element)
//     old = new_el.find(qn("p:cSld"))
//     old.getparent().replace(old, src_el.find(qn("p:cSld")))
//     new_ids = {}
//     for rel in src_slide.part.rels.values():
//         if rel.reltype == RT.SLIDE_LAYOUT:
//             continue
//         if rel.reltype == RT.NOTES_SLIDE:
//             continue
//         if rel.is_external:
//             new_id = new_slide.part.rels.get_or_add_ext_rel(rel.reltype, rel.target_ref)
//         else:
//             related = target.adopt(rel.target_part)
//             if related is None:
//                 continue
//             new_id = new_slide.part.relate_to(related, rel.reltype)
//         new_ids[rel.rId] = new_id
//     for element in new_el.iter():
//         for name, value in element.attrib.items():
//             if name.endswith(("}embed", "}id", "}link")) and value in new_ids:
//                 element.set(name, new_ids[value])
//     if src_slide.has_notes_slide:
//         frame = src_slide.notes_slide.notes_text_frame
//         if frame is not None:
//             text = frame.text
//             if text:
//                 new_slide.notes_slide.notes_text_frame.text = text
py::object append_slide(const Call& c) {
    py::handle base = c["base"_n];
    py::handle src_slide = c["src_slide"_n];

    py::object blank = c.load("_blankest_layout"_n)({base});
    py::object slides = attr(base, "slides"_n);  // python-pptx renumbers the listed slides here
    TargetParts target(c, base);
    py::object new_slide = call_method(slides, "add_slide"_n, {blank});
    target.settle(attr(new_slide, "part"_n));

    // The source's background and shape tree replace the new slide's.
    py::object new_el = attr(new_slide, "_element"_n);
    py::object deepcopy = attr(c.global("copy"_n), "deepcopy"_n);
    py::object src_el = call(deepcopy, {attr(src_slide, "_element"_n)});
    py::object old = call_method(new_el, "find"_n, {c.load("qn"_n)({"p:cSld"_n})});
    py::object parent = call_method(old, "getparent"_n);
    call_method(parent, "replace"_n, {old, call_method(src_el, "find"_n, {c.load("qn"_n)({"p:cSld"_n})})});

    copy_relationships_and_notes(c, src_slide, new_slide, new_el, target, c.constant(reference_endings), ChartEdits{});
    return py::none();
}

// ---------------------------------------------------------------------------
// delete_slide, reorder_slides

// def delete_slide(prs, index):
//     sld_id_lst = prs.slides._sldIdLst
//     ids = list(sld_id_lst)
//     if not (-len(ids) <= index < len(ids)):
//         raise ValueError(f"slide index {index} out of range (0..{len(ids) - 1})")
//     sld_id = ids[index]
//     prs.part.drop_rel(sld_id.get(qn("r:id")))
//     sld_id_lst.remove(sld_id)
py::object delete_slide(const Call& c) {
    py::handle prs = c["prs"_n];
    py::handle index = c["index"_n];
    py::object sld_id_lst = attr(attr(prs, "slides"_n), "_sldIdLst"_n);
    py::object ids = c.list()(sld_id_lst);
    if (!(le(neg(c.len()(ids)), index) && lt(index, c.len()(ids)))) {
        py::object last = sub(c.len()(ids), integer(1));
        raise(PyExc_ValueError, fstring({"slide index "_n, field(index), " out of range (0.."_n, field(last), ")"_n}));
    }
    py::object sld_id = item(ids, index);
    py::object r_id = call_method(sld_id, "get"_n, {c.load("qn"_n)({"r:id"_n})});
    call_method(attr(prs, "part"_n), "drop_rel"_n, {r_id});
    call_method(sld_id_lst, "remove"_n, {sld_id});
    return py::none();
}

// def reorder_slides(prs, new_order):
//     sld_id_lst = prs.slides._sldIdLst
//     ids = list(sld_id_lst)
//     order = list(new_order)
//     if not all(isinstance(i, int) for i in order) or sorted(order) != list(range(len(ids))):
//         raise ValueError("new_order must be a permutation of all slide indices")
//     for sld_id in ids:
//         sld_id_lst.remove(sld_id)
//     for i in order:
//         sld_id_lst.append(ids[i])
py::object reorder_slides(const Call& c) {
    py::handle prs = c["prs"_n];
    py::object sld_id_lst = attr(attr(prs, "slides"_n), "_sldIdLst"_n);
    py::object ids = c.list()(sld_id_lst);
    // Read once, and only ints: a float or a spent iterator must not empty the deck.
    py::object order = c.list()(c["new_order"_n]);
    bool valid = true;
    for (py::object& i : each(order)) {
        if (!truthy(c.load("isinstance"_n)({i, c.global("int"_n)}))) {  // isinstance is loaded before int
            valid = false;
            break;
        }
    }
    if (valid) {
        py::object ordered = c.sorted()({order});
        valid = !ne(ordered, c.list()(c.range()({c.len()(ids)})));
    }
    if (!valid) raise(PyExc_ValueError, "new_order must be a permutation of all slide indices"_n);
    for (py::object& sld_id : each(ids)) call_method(sld_id_lst, "remove"_n, {sld_id});
    for (py::object& i : each(order)) call_method(sld_id_lst, "append"_n, {item(ids, i)});
    return py::none();
}

// ---------------------------------------------------------------------------
// split, merge

// def split(pptx_path, out_dir, *, per_file=1, password=None):
//     if per_file < 1:
//         raise ValueError(f"per_file must be >= 1, got {per_file}")
//     total = len(list(open_presentation(pptx_path, password).slides))
//     out_dir = Path(out_dir)
//     out_dir.mkdir(parents=True, exist_ok=True)
//     stem = Path(pptx_path).stem
//     written = []
//     for start in range(0, total, per_file):
//         keep = set(range(start, min(start + per_file, total)))
//         prs = open_presentation(pptx_path, password)
//         for i in sorted(range(total), reverse=True):
//             if i in keep:
//                 continue
//             delete_slide(prs, i)
//         path = out_dir / f"{stem}_{start + 1:03d}.pptx"
//         prs.save(str(path))
//         written.append(path)
//     return written
py::object split(const Call& c) {
    py::handle pptx_path = c["pptx_path"_n];
    py::handle per_file = c["per_file"_n];
    py::handle password = c["password"_n];
    if (lt(per_file, integer(1)))
        raise(PyExc_ValueError, fstring({"per_file must be >= 1, got "_n, field(per_file)}));

    // len(list(open_presentation(pptx_path, password).slides)): len and list
    // are loaded before open_presentation.
    py::object total = c.len()(c.list()(attr(c.load("open_presentation"_n)({pptx_path, password}), "slides"_n)));
    py::object out_dir = c.load("Path"_n)({c["out_dir"_n]});
    call_method(out_dir, "mkdir"_n, {{"parents"_n, Py_True}, {"exist_ok"_n, Py_True}});
    py::object stem = attr(c.load("Path"_n)({pptx_path}), "stem"_n);

    py::list written;
    for (py::object& start : each(c.range()({integer(0), total, per_file}))) {
        py::object keep = c.set()({c.range()({start, c.min()({add(start, per_file), total})})});
        py::object prs = c.load("open_presentation"_n)({pptx_path, password});
        for (py::object& i : each(c.sorted()({c.range()({total}), {"reverse"_n, Py_True}}))) {
            if (contains(keep, i)) continue;
            c.load("delete_slide"_n)({prs, i});
        }
        py::object name = fstring({field(stem), "_"_n, field(add(start, integer(1)), "03d"_n), ".pptx"_n});
        py::object path = truediv(out_dir, name);
        call_method(prs, "save"_n, {c.str()(path)});
        written.append(path);
    }
    return written;
}

// def merge(pptx_paths, out_path, *, password=None):
//     paths = list(pptx_paths)
//     if not paths:
//         raise ValueError("no input decks")
//     base = open_presentation(paths[0], password)
//     for path in paths[1:]:
//         src = open_presentation(path, password)
//         for slide in src.slides:
//             _append_slide(base, slide)
//     out_path = Path(out_path)
//     out_path.parent.mkdir(parents=True, exist_ok=True)
//     base.save(str(out_path))
//     return out_path
// The body both merges share; `append(base, slide)` stands for the line that
// appends one slide.
py::object merge_decks(const Call& c, const std::function<void(py::handle, py::handle)>& append) {
    py::handle password = c["password"_n];
    py::object paths = c.list()(c["pptx_paths"_n]);
    if (!truthy(paths)) raise(PyExc_ValueError, "no input decks"_n);
    py::object base = c.load("open_presentation"_n)({item(paths, 0), password});
    for (py::object& path : each(slice(paths, integer(1), Py_None))) {
        py::object src = c.load("open_presentation"_n)({path, password});
        for (py::object& slide : each(attr(src, "slides"_n))) append(base, slide);
    }
    py::object out_path = c.load("Path"_n)({c["out_path"_n]});
    call_method(attr(out_path, "parent"_n), "mkdir"_n, {{"parents"_n, Py_True}, {"exist_ok"_n, Py_True}});
    call_method(base, "save"_n, {c.str()(out_path)});
    return out_path;
}

py::object merge(const Call& c) {
    return merge_decks(c, [&](py::handle base, py::handle slide) { c.load("_append_slide"_n)({base, slide}); });
}

// ---------------------------------------------------------------------------
// append_keeping_look, merge_keeping_look

// def append_keeping_look(base, src_slide, *, scale=True):
//     if src_slide._element.find(qn("p:cSld")) is None:
//         raise ValueError("the slide has no shape tree (p:cSld) to copy")
//     src_package = src_slide.part.package
//     src_prs_part = src_package.presentation_part
//     # The helpers below are native (this section), not module globals:
//     # fit_for, look_layout, app_major, copy_relationships_and_notes,
//     # pin_text_sizes, fit_tree.
//     fit = fit_for(src_prs_part.presentation, base) if scale else Fit()
//     slides = base.slides
//     target = TargetParts(base)
//     layout = look_layout(base, src_slide.slide_layout, fit, target)
//     new_slide = slides.add_slide(layout)
//     target.settle(new_slide.part)
//     new_el = new_slide._element
//     src_el = copy.deepcopy(src_slide._element)
//     for child in list(new_el):
//         new_el.remove(child)
//     for name, value in src_el.attrib.items():
//         new_el.set(name, value)
//     for child in list(src_el):          # background, shapes, colour map, transition, timing
//         new_el.append(child)
//     old_charts = app_major(src_package) == 12 and app_major(target.package) != 12
//     copy_relationships_and_notes(src_slide, new_slide, new_el, target,
//                                  ChartEdits(pin_booleans=old_charts, fit=fit))
//     pin_text_sizes(new_el, src_prs_part._element)
//     fit_tree(new_el, fit)
py::object append_keeping_look(const Call& c) {
    py::handle base = c["base"_n];
    py::handle src_slide = c["src_slide"_n];
    // Checked before base changes: a slide without it is no slide a client can show.
    if (is_none(call_method(attr(src_slide, "_element"_n), "find"_n, {c.load("qn"_n)({"p:cSld"_n})})))
        raise(PyExc_ValueError, "the slide has no shape tree (p:cSld) to copy"_n);
    py::object src_package = attr(attr(src_slide, "part"_n), "package"_n);
    py::object src_prs_part = attr(src_package, "presentation_part"_n);
    const Fit fit = truthy(c["scale"_n]) ? fit_for(attr(src_prs_part, "presentation"_n), base) : Fit{};

    py::object slides = attr(base, "slides"_n);  // python-pptx renumbers the listed slides here
    TargetParts target(c, base);
    py::object layout = look_layout(c, base, attr(src_slide, "slide_layout"_n), fit, target);
    py::object new_slide = call_method(slides, "add_slide"_n, {layout});
    target.settle(attr(new_slide, "part"_n));

    // The whole source slide: its colour mapping and animations belong to its look.
    py::object new_el = attr(new_slide, "_element"_n);
    py::object src_el = call(attr(c.global("copy"_n), "deepcopy"_n), {attr(src_slide, "_element"_n)});
    for (py::object& child : each(c.list()(new_el))) call_method(new_el, "remove"_n, {child});
    for (py::object& pair : each(call_method(attr(src_el, "attrib"_n), "items"_n))) {
        auto [name, value] = unpack<2>(pair);
        call_method(new_el, "set"_n, {name, value});
    }
    for (py::object& child : each(c.list()(src_el))) call_method(new_el, "append"_n, {child});

    const long src_major = app_major(c, src_package);
    const bool old_charts = src_major == 12 && app_major(c, target.package()) != 12;
    copy_relationships_and_notes(c, src_slide, new_slide, new_el, target, c.constant(reference_endings),
                                 ChartEdits{old_charts, fit});
    pin_text_sizes(new_el, attr(src_prs_part, "_element"_n));
    fit_tree(new_el, fit);
    return py::none();
}

// def merge_keeping_look(pptx_paths, out_path, *, password=None, scale=True):
//     paths = list(pptx_paths)
//     if not paths:
//         raise ValueError("no input decks")
//     base = open_presentation(paths[0], password)
//     for path in paths[1:]:
//         src = open_presentation(path, password)
//         for slide in src.slides:
//             append_keeping_look(base, slide, scale=scale)
//     out_path = Path(out_path)
//     out_path.parent.mkdir(parents=True, exist_ok=True)
//     base.save(str(out_path))
//     return out_path
py::object merge_keeping_look(const Call& c) {
    return merge_decks(c, [&](py::handle base, py::handle slide) {
        c.load("append_keeping_look"_n)({base, slide, {"scale"_n, c["scale"_n]}});
    });
}

// ---------------------------------------------------------------------------
// The module

const FunctionSpec split_spec{
    .name = "split",
    .params = {arg("pptx_path"), arg("out_dir"), kwonly("per_file", int_value(1), "int"),
               kwonly("password", none, "str | None")},
    .returns = "list[Path]",
    .doc = "Split a deck into files of *per_file* slides each. Returns paths.",
    .body = split,
};

const FunctionSpec delete_slide_spec{
    .name = "delete_slide",
    .params = {arg("prs", "_Prs"), arg("index", "int")},
    .returns = "None",
    .doc = "Remove slide *index* (0-based) from an open Presentation.",
    .body = delete_slide,
};

const FunctionSpec reorder_slides_spec{
    .name = "reorder_slides",
    .params = {arg("prs", "_Prs"), arg("new_order", "list[int]")},
    .returns = "None",
    .doc = "Reorder slides of an open Presentation. new_order is a permutation of\n"
           "    0-based current positions.",
    .body = reorder_slides,
};

const FunctionSpec merge_spec{
    .name = "merge",
    .params = {arg("pptx_paths"), arg("out_path"), kwonly("password", none, "str | None")},
    .returns = "Path",
    .doc = "Concatenate decks: first file is the base (its size/theme win), slides\n"
           "    of the rest are appended. Returns out_path. *password* opens any encrypted\n"
           "    inputs (one password applies to all).",
    .body = merge,
};

const FunctionSpec append_slide_spec{
    .name = "_append_slide",
    .params = {arg("base", "_Prs"), arg("src_slide")},
    .returns = "None",
    .doc = "Deep-copy one slide (XML + media/image rels + notes) into *base*.",
    .body = append_slide,
};

const FunctionSpec blankest_layout_spec{
    .name = "_blankest_layout",
    .params = {arg("prs", "_Prs")},
    .returns = nullptr,
    .doc = "Layout with the fewest placeholders (ideally 'Blank').",
    .body = blankest_layout,
};

const FunctionSpec append_keeping_look_spec{
    .name = "append_keeping_look",
    .params = {arg("base", "_Prs"), arg("src_slide"), kwonly("scale", true_, "bool")},
    .returns = "None",
    .doc = "Copy one slide to the end of *base* keeping its look: its layout, master and\n"
           "    theme come along (one copy per distinct master, found by content), with its\n"
           "    pictures, charts, media and notes.  When the decks' slide sizes differ the\n"
           "    slide is scaled to fit *base* and centred, unless *scale* is false.",
    .body = append_keeping_look,
};

const FunctionSpec merge_keeping_look_spec{
    .name = "merge_keeping_look",
    .params = {arg("pptx_paths"), arg("out_path"), kwonly("password", none, "str | None"),
               kwonly("scale", true_, "bool")},
    .returns = "Path",
    .doc = "Concatenate decks keeping each slide's look: the first file is the base (its\n"
           "    size wins), the slides of the rest are appended with append_keeping_look.\n"
           "    Returns out_path. *password* opens any encrypted inputs.",
    .body = merge_keeping_look,
};

void fill(ModuleBuilder& m) {
    m.import("copy");
    m.import_from("pathlib", "Path");
    m.import_from("pptx.opc.constants", "RELATIONSHIP_TYPE", "RT");
    m.import_from("pptx.oxml.ns", "qn");
    m.import_from("pptx.presentation", "Presentation", "_Prs");
    m.import_from("tessaly.opener", "open_presentation");
    m.def(split_spec);
    m.def(delete_slide_spec);
    m.def(reorder_slides_spec);
    m.def(merge_spec);
    m.def(append_slide_spec, tuple({strings({"}embed", "}id", "}link"})}));
    m.def(blankest_layout_spec);
    m.def(append_keeping_look_spec, tuple({strings({"}embed", "}id", "}link"})}));
    m.def(merge_keeping_look_spec);
}

}  // namespace

TESSALY_MODULE(collator,
               "Deck operations: split, delete, reorder, merge.\n"
               "\n"
               "Split/delete/reorder manipulate one package in place - fully safe.\n"
               "Merge copies slide parts across packages including their images/media and\n"
               "notes; layout/master references resolve against the target deck's template.\n"
               "Merge assumes reasonably similar templates: copied slides take the target's\n"
               "blankest layout, and theme colours and fonts follow the target deck.\n"
               "merge_keeping_look brings each slide's own layout, master and theme along\n"
               "and fits slides of another size to the target's.\n",
               fill)
