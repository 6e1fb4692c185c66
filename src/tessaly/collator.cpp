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

#include <string>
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

    py::object adopt(py::handle part) {
        if (packaging_item(part)) return py::none();
        if (own_.contains(part)) return borrow(part);
        if (copies_.contains(part)) return copies_[part];
        auto [members, must_copy] = foreign_closure(part);
        for (const py::object& member : members)
            if (taken_.contains(lowered(attr(member, "partname"_n)))) must_copy = true;
        if (!must_copy) {
            for (const py::object& member : members) {
                taken_.add(lowered(attr(member, "partname"_n)));
                own_.add(member);
            }
            return borrow(part);
        }
        return copy_all(members);
    }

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

    py::object copy_all(const std::vector<py::object>& members) {
        py::object part_factory = import_from("pptx.opc.package"_n, "PartFactory"_n, c_.globals());
        py::object parse_xml = import_from("pptx.oxml"_n, "parse_xml"_n, c_.globals());
        for (const py::object& part : members) {
            py::object name = attr(part, "partname"_n);
            if (taken_.contains(lowered(name))) name = free_name(name);
            taken_.add(lowered(name));
            py::object copy = call(part_factory, {name, attr(part, "content_type"_n), package_, attr(part, "blob"_n)});
            // copy._tessaly_copy_of = weakref.ref(part)
            set_attr(copy, "_tessaly_copy_of"_n, call(attr(import_module("weakref"_n), "ref"_n), {part}));
            copies_[part] = copy;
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
                by_name[attr(target, "partname"_n)] = copies_.contains(target) ? copies_[target] : target;
            }
            py::object base_uri = attr(attr(part, "partname"_n), "baseURI"_n);
            py::object xml_rels = call(parse_xml, {attr(rels, "xml"_n)});
            call_method(attr(copies_[part], "rels"_n), "load_from_xml"_n, {base_uri, xml_rels, by_name});
        }
        for (const py::object& part : members) own_.add(copies_[part]);
        return copies_[members.front()];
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
            py::object related = target.adopt(attr(rel, "target_part"_n));
            if (is_none(related)) continue;  // a package item: nothing to relate to
            new_id = call_method(part, "relate_to"_n, {related, attr(rel, "reltype"_n)});
        }
        set_item(new_ids, attr(rel, "rId"_n), new_id);
    }
    py::handle endings = c.constant(reference_endings);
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
py::object merge(const Call& c) {
    py::handle password = c["password"_n];
    py::object paths = c.list()(c["pptx_paths"_n]);
    if (!truthy(paths)) raise(PyExc_ValueError, "no input decks"_n);
    py::object base = c.load("open_presentation"_n)({item(paths, 0), password});
    for (py::object& path : each(slice(paths, integer(1), Py_None))) {
        py::object src = c.load("open_presentation"_n)({path, password});
        for (py::object& slide : each(attr(src, "slides"_n))) c.load("_append_slide"_n)({base, slide});
    }
    py::object out_path = c.load("Path"_n)({c["out_path"_n]});
    call_method(attr(out_path, "parent"_n), "mkdir"_n, {{"parents"_n, Py_True}, {"exist_ok"_n, Py_True}});
    call_method(base, "save"_n, {c.str()(out_path)});
    return out_path;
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
}

}  // namespace

TESSALY_MODULE(collator,
               "Deck operations: split, delete, reorder, merge.\n"
               "\n"
               "Split/delete/reorder manipulate one package in place - fully safe.\n"
               "Merge copies slide parts across packages including their images/media and\n"
               "notes; layout/master references resolve against the target deck's template.\n"
               "Merge assumes reasonably similar templates: copied slides take the target's\n"
               "blankest layout, and theme colours and fonts follow the target deck.\n",
               fill)
