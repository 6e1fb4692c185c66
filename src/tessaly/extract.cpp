// tessaly.extract: deck content as plain, JSON-ready Python data.
#include "bridge.hpp"

using namespace bridge;

namespace {

py::object open_deck(const Call& c, py::handle pptx_path, py::handle password) {
    // Imported at every call, so a rebound tessaly.opener.open_presentation is honoured.
    py::object open_presentation = import_from("tessaly.opener"_n, "open_presentation"_n, c.globals());
    return call(open_presentation, pptx_path, password);
}

py::object stripped(py::handle text) { return call_method(text, "strip"_n); }

// shape.text_frame.text.strip() when the shape has a text frame, else null.
py::object frame_text(py::handle shape) {
    if (!truthy(attr(shape, "has_text_frame"_n, Py_False))) return py::object();
    return stripped(attr(attr(shape, "text_frame"_n), "text"_n));
}

// any(c.isalpha() for c in text)
bool has_letter(py::handle text) {
    if (!PyUnicode_CheckExact(text.ptr())) {
        for (py::object& item : each(text))
            if (truthy(call_method(item, "isalpha"_n))) return true;
        return false;
    }
    const Py_ssize_t n = PyUnicode_GET_LENGTH(text.ptr());
    const int kind = PyUnicode_KIND(text.ptr());
    const void* data = PyUnicode_DATA(text.ptr());
    for (Py_ssize_t i = 0; i < n; ++i)
        if (Py_UNICODE_ISALPHA(PyUnicode_READ(kind, data, i))) return true;
    return false;
}

py::object slide_title(const Call& c) {
    py::handle slide = c[0];
    auto title_shape = [&] { return attr(attr(slide, "shapes"_n), "title"_n); };
    if (truthy(title_shape()) && truthy(stripped(attr(title_shape(), "text"_n))))
        return stripped(attr(title_shape(), "text"_n));

    py::object qn = import_from("pptx.oxml.ns"_n, "qn"_n, c.globals());
    py::object best_size, best_top, best_text;  // best = (sz, top, t) once set
    py::object default_size = py::int_(1800);
    for (py::object& shape : each(attr(slide, "shapes"_n))) {
        py::object text = frame_text(shape);
        if (!text || !truthy(text)) continue;
        if (attr(shape, "top"_n).is_none()) continue;
        if (!has_letter(text)) continue;

        // shape._element.find(".//" + qn("a:rPr")), evaluated in that order
        py::object find = attr(attr(shape, "_element"_n), "find"_n);
        py::object path = steal(PyNumber_Add(".//"_n.ptr(), call(qn, "a:rPr"_n).ptr()));
        py::object run_props = call(find, path);
        py::object size = default_size;
        if (!run_props.is_none() && truthy(call_method(run_props, "get"_n, "sz"_n)))
            size = steal(PyNumber_Long(call_method(run_props, "get"_n, "sz"_n).ptr()));

        bool better = !best_size;
        if (!better) {
            py::object minus_top = steal(PyNumber_Negative(attr(shape, "top"_n).ptr()));
            py::object minus_best = steal(PyNumber_Negative(best_top.ptr()));
            better = compare(py::make_tuple(size, minus_top), py::make_tuple(best_size, minus_best), Py_GT);
        }
        if (better) {
            best_size = size;
            best_top = attr(shape, "top"_n);
            best_text = text;
        }
    }
    if (best_size && compare(best_size, py::int_(2000), Py_GE))
        return call_method(best_text, "replace"_n, "\n"_n, " "_n);
    return py::none();
}

// shape.shape_type == MSO_SHAPE_TYPE.<kind>, both read afresh as the module's code reads them.
bool is_shape_type(const Call& c, py::handle shape, py::handle kind) {
    py::object shape_type = attr(shape, "shape_type"_n);  // the left side is evaluated first
    return compare(shape_type, attr(c.global("MSO_SHAPE_TYPE"_n), kind), Py_EQ);
}

py::object walk_text(const Call& c) {
    py::handle acc = c[1];
    for (py::object& shape : each(c[0])) {
        if (is_shape_type(c, shape, "GROUP"_n)) {
            py::object walk = c.global("_walk_text"_n);
            call(walk, attr(shape, "shapes"_n), acc);
            continue;
        }
        py::object text = frame_text(shape);
        if (text && truthy(text)) call_method(acc, "append"_n, text);
    }
    return py::none();
}

// Notes text, or None when the slide has no notes, blank notes, or a notes
// page without a body placeholder (python-pptx then gives no text frame).
py::object notes_of(py::handle slide) {
    if (!truthy(attr(slide, "has_notes_slide"_n))) return py::none();
    py::object frame = attr(attr(slide, "notes_slide"_n), "notes_text_frame"_n);
    if (frame.is_none()) return py::none();
    py::object text = stripped(attr(frame, "text"_n));
    return truthy(text) ? text : py::none();
}

py::object extract_text(const Call& c) {
    py::object prs = open_deck(c, c[0], c[1]);
    py::list out;
    long idx = 0;
    for (py::object& slide : each(attr(prs, "slides"_n))) {
        ++idx;
        py::object title = call(c.global("slide_title"_n), slide);
        py::list texts;
        py::object walk = c.global("_walk_text"_n);
        call(walk, attr(slide, "shapes"_n), texts);
        py::object notes = notes_of(slide);

        py::dict record;
        record["slide"_n] = py::int_(idx);
        record["title"_n] = truthy(title) ? title : py::none();
        py::list kept;  // [t for t in texts if t and t != title], over the live list
        for (py::object& t : each(texts))
            if (truthy(t) && compare(t, title, Py_NE)) kept.append(t);
        record["texts"_n] = kept;
        record["notes"_n] = notes;
        out.append(record);
    }
    return out;
}

py::object extract_tables(const Call& c) {
    py::object prs = open_deck(c, c[0], c[1]);
    py::list out;
    long idx = 0;
    for (py::object& slide : each(attr(prs, "slides"_n))) {
        ++idx;
        for (py::object& shape : each(attr(slide, "shapes"_n))) {
            // Top-level shapes only: a table inside a group is not reported.
            if (!is_shape_type(c, shape, "TABLE"_n)) continue;
            py::list rows;
            for (py::object& row : each(attr(attr(shape, "table"_n), "rows"_n))) {
                py::list cells;
                for (py::object& cell : each(attr(row, "cells"_n))) cells.append(stripped(attr(cell, "text"_n)));
                rows.append(cells);
            }
            py::dict record;
            record["slide"_n] = py::int_(idx);
            record["rows"_n] = rows;
            out.append(record);
        }
    }
    return out;
}

// After `shape.image` raised ValueError: true only for python-pptx's "no
// embedded image" case, a picture whose blip has no embed relationship (a
// linked picture).  The check is python-pptx's own (`blip_rId is None`), read
// only after the failure so ordinary pictures are read exactly as before; a
// shape that does not expose it is not this case.
bool is_linked_picture(py::handle shape) {
    py::object element = attr(shape, "_element"_n, py::handle());  // null when absent
    if (!element) return false;
    py::object embed_rid = attr(element, "blip_rId"_n, py::handle());
    return embed_rid && embed_rid.is_none();
}

// img = shape.image, or a null object for a picture to skip silently: one
// without a readable image part (AttributeError, KeyError) or a linked one.
py::object picture_image(py::handle shape) {
    try {
        return attr(shape, "image"_n);
    } catch (py::error_already_set& e) {
        if (matches(e, PyExc_AttributeError) || matches(e, PyExc_KeyError)) return py::object();
        if (matches(e, PyExc_ValueError) && is_linked_picture(shape)) return py::object();
        throw;
    }
}

bool contains(py::handle container, py::handle item) {  // item in container
    const int found = PySequence_Contains(container.ptr(), item.ptr());
    if (found < 0) throw_error();
    return found != 0;
}

py::object walk_images(const Call& c) {
    py::handle out_dir = c[1], slide_idx = c[2], written = c[3], seen = c[4];
    for (py::object& shape : each(c[0])) {
        if (is_shape_type(c, shape, "GROUP"_n)) {
            py::object walk = c.global("_walk_images"_n);
            call(walk, attr(shape, "shapes"_n), out_dir, slide_idx, written, seen);
            continue;
        }
        if (!is_shape_type(c, shape, "PICTURE"_n)) continue;
        py::object img = picture_image(shape);
        if (!img) continue;
        // Same content already written under its first name.  The digest is read
        // twice, as `if img.sha1 in seen: continue` and `seen.add(img.sha1)` do.
        if (contains(seen, attr(img, "sha1"_n))) continue;
        call_method(seen, "add"_n, attr(img, "sha1"_n));

        // f"slide{slide_idx}_{shape.shape_id}.{img.ext}"
        py::object idx_text = format_field(slide_idx);
        py::object id_text = format_field(attr(shape, "shape_id"_n));
        py::object ext_text = format_field(attr(img, "ext"_n));
        py::object name = steal(PyUnicode_FromFormat("slide%U_%U.%U", idx_text.ptr(), id_text.ptr(), ext_text.ptr()));
        py::object path = steal(PyNumber_TrueDivide(out_dir.ptr(), name.ptr()));
        py::object write_bytes = attr(path, "write_bytes"_n);
        call(write_bytes, attr(img, "blob"_n));
        call_method(written, "append"_n, path);
    }
    return py::none();
}

py::object extract_images(const Call& c) {
    // The deck is opened first, so a deck that cannot be opened creates no directory.
    py::object prs = open_deck(c, c[0], c[2]);
    py::object out_dir = call(c.global("Path"_n), c[1]);
    call_kw(attr(out_dir, "mkdir"_n), {}, {{"parents"_n, Py_True}, {"exist_ok"_n, Py_True}});
    py::list written;
    py::object seen = steal(PySet_New(nullptr));
    long idx = 0;
    for (py::object& slide : each(attr(prs, "slides"_n))) {
        ++idx;
        py::object walk = c.global("_walk_images"_n);
        call(walk, attr(slide, "shapes"_n), out_dir, py::int_(idx), written, seen);
    }
    return written;
}

// `value or None`
py::object or_none(py::object value) { return truthy(value) ? value : py::none(); }

// `cp.<name>.isoformat() if cp.<name> else None`, the property read twice as written.
py::object iso_date(py::handle cp, py::handle name) {
    if (!truthy(attr(cp, name))) return py::none();
    return call_method(attr(cp, name), "isoformat"_n);
}

py::object extract_metadata(const Call& c) {
    py::object prs = open_deck(c, c[0], c[1]);
    py::object cp = attr(prs, "core_properties"_n);
    py::dict record;
    record["title"_n] = or_none(attr(cp, "title"_n));
    record["author"_n] = or_none(attr(cp, "author"_n));
    record["subject"_n] = or_none(attr(cp, "subject"_n));
    record["keywords"_n] = or_none(attr(cp, "keywords"_n));
    record["comments"_n] = or_none(attr(cp, "comments"_n));
    record["created"_n] = iso_date(cp, "created"_n);
    record["modified"_n] = iso_date(cp, "modified"_n);
    record["last_modified_by"_n] = or_none(attr(cp, "last_modified_by"_n));
    record["revision"_n] = or_none(attr(cp, "revision"_n));
    py::object slides = steal(PySequence_List(attr(prs, "slides"_n).ptr()));
    record["slide_count"_n] = py::int_(PyList_GET_SIZE(slides.ptr()));
    record["slide_width_emu"_n] = attr(prs, "slide_width"_n);
    record["slide_height_emu"_n] = attr(prs, "slide_height"_n);
    return record;
}

const FunctionSpec slide_title_spec{
    .name = "slide_title",
    .params = {arg("slide")},
    .returns = "str | None",
    .doc = "Best-effort slide title: the title placeholder if the deck uses one,\n"
           "    else the largest-font text shape in the top part of the slide (template\n"
           "    decks routinely use plain text boxes as titles).",
    .body = slide_title,
};

const FunctionSpec extract_text_spec{
    .name = "extract_text",
    .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
    .returns = "list[dict]",
    .doc = "[{'slide': 1, 'title': str|None, 'texts': [str], 'notes': str|None}]",
    .body = extract_text,
};

const FunctionSpec walk_text_spec{
    .name = "_walk_text",
    .params = {arg("shapes"), arg("acc", "list[str]")},
    .returns = "None",
    .doc = nullptr,
    .body = walk_text,
};

const FunctionSpec extract_tables_spec{
    .name = "extract_tables",
    .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
    .returns = "list[dict]",
    .doc = "[{'slide': 1, 'rows': [[str]]}] for every table in the deck.",
    .body = extract_tables,
};

const FunctionSpec extract_images_spec{
    .name = "extract_images",
    .params = {arg("pptx_path"), arg("out_dir"), kwonly("password", none, "str | None")},
    .returns = "list[Path]",
    .doc = "Save every embedded picture; returns written paths (deduped by content).",
    .body = extract_images,
};

const FunctionSpec walk_images_spec{
    .name = "_walk_images",
    .params = {arg("shapes"), arg("out_dir", "Path"), arg("slide_idx", "int"), arg("written"), arg("seen")},
    .returns = "None",
    .doc = nullptr,
    .body = walk_images,
};

const FunctionSpec extract_metadata_spec{
    .name = "extract_metadata",
    .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
    .returns = "dict",
    .doc = "Core document properties + slide count/size.",
    .body = extract_metadata,
};

void fill(ModuleBuilder& m) {
    m.import_from("pathlib", "Path");
    m.import_from("pptx.enum.shapes", "MSO_SHAPE_TYPE");
    m.def(slide_title_spec);
    m.def(extract_text_spec);
    m.def(walk_text_spec);
    m.def(extract_tables_spec);
    m.def(extract_images_spec);
    m.def(walk_images_spec);
    m.def(extract_metadata_spec);
}

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "tessaly.extract",
    "Content extraction: text, tables, images, speaker notes, metadata.\n\n"
    "Everything returns plain Python data (dicts/lists/strings) - JSON-ready.\n",
    0, nullptr, module_slots<fill>(), nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_extract() { return PyModuleDef_Init(&module_def); }
