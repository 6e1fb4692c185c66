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

bool has_letter(py::handle text) {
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
        if (!PyUnicode_Check(text.ptr())) throw py::type_error("text of a text frame is not a str");
        if (!has_letter(text)) continue;

        py::object path = steal(PyNumber_Add(py::str(".//").ptr(), call(qn, "a:rPr"_n).ptr()));
        py::object run_props = call_method(attr(shape, "_element"_n), "find"_n, path);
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
        return call_method(best_text, "replace"_n, py::str("\n"), py::str(" "));
    return py::none();
}

py::object walk_text(const Call& c) {
    py::handle acc = c[1];
    for (py::object& shape : each(c[0])) {
        py::object group = attr(c.global("MSO_SHAPE_TYPE"_n), "GROUP"_n);
        if (compare(attr(shape, "shape_type"_n), group, Py_EQ)) {
            call(c.global("_walk_text"_n), attr(shape, "shapes"_n), acc);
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
        call(c.global("_walk_text"_n), attr(slide, "shapes"_n), texts);
        py::object notes = notes_of(slide);

        py::list kept;
        for (py::handle t : texts)
            if (truthy(t) && compare(t, title, Py_NE)) kept.append(t);
        py::dict record;
        record["slide"_n] = py::int_(idx);
        record["title"_n] = truthy(title) ? title : py::none();
        record["texts"_n] = kept;
        record["notes"_n] = notes;
        out.append(record);
    }
    return out;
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

void fill(ModuleBuilder& m) {
    m.import_from("pathlib", "Path");
    m.import_from("pptx.enum.shapes", "MSO_SHAPE_TYPE");
    m.def(slide_title_spec);
    m.def(extract_text_spec);
    m.def(walk_text_spec);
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
