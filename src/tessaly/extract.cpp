// tessaly.extract: deck content as plain, JSON-ready Python data.
#include "bridge.hpp"
#include "records.hpp"

using namespace bridge;

namespace {

py::object open_deck(const Call& c, py::handle pptx_path, py::handle password) {
    // Imported at every call, so a rebound tessaly.opener.open_presentation is honoured.
    py::object open_presentation = import_from("tessaly.opener"_n, "open_presentation"_n, c.globals());
    return call(open_presentation, {pptx_path, password});
}

py::object stripped(py::handle text) { return call_method(text, "strip"_n); }

// shape.text_frame.text.strip() when the shape has a text frame, else null.
py::object frame_text(py::handle shape) {
    if (!truthy(attr(shape, "has_text_frame"_n, Py_False))) return py::object();
    return stripped(attr(attr(shape, "text_frame"_n), "text"_n));
}

py::object slide_title(const Call& c) {
    py::handle slide = c["slide"_n];
    // A title placeholder that a picture, table or chart fills has no text
    // frame; it gives no title here and the size rule below goes on:
    //   if (slide.shapes.title and getattr(slide.shapes.title, "has_text_frame", False)
    //           and slide.shapes.title.text.strip()):
    //       return slide.shapes.title.text.strip()
    auto title_shape = [&] { return attr(attr(slide, "shapes"_n), "title"_n); };
    if (truthy(title_shape()) && truthy(attr(title_shape(), "has_text_frame"_n, Py_False)) &&
        truthy(stripped(attr(title_shape(), "text"_n))))
        return stripped(attr(title_shape(), "text"_n));

    py::object qn = import_from("pptx.oxml.ns"_n, "qn"_n, c.globals());
    py::object best_size, best_top, best_text;  // best = (sz, top, t) once set
    for (py::object& shape : each(attr(slide, "shapes"_n))) {
        py::object text = frame_text(shape);
        if (!text || !truthy(text)) continue;
        if (attr(shape, "top"_n).is_none()) continue;
        if (!any_alpha(c.global("any"_n), text)) continue;  // any(ch.isalpha() for ch in text)

        // shape._element.find(".//" + qn("a:rPr"))
        py::object find = attr(attr(shape, "_element"_n), "find"_n);
        py::object run_props = call(find, {add(".//"_n, call(qn, {"a:rPr"_n}))});
        py::object size = integer(1800);
        if (!run_props.is_none() && truthy(call_method(run_props, "get"_n, {"sz"_n})))
            size = c.int_()(call_method(run_props, "get"_n, {"sz"_n}));

        // if best is None or (sz, -shape.top) > (best[0], -best[1])
        bool better = !best_size;
        if (!better) {
            py::object minus_top = neg(attr(shape, "top"_n));
            better = gt(tuple({size, minus_top}), tuple({best_size, neg(best_top)}));
        }
        if (better) {
            best_size = size;
            best_top = attr(shape, "top"_n);
            best_text = text;
        }
    }
    if (best_size && ge(best_size, integer(2000))) return call_method(best_text, "replace"_n, {"\n"_n, " "_n});
    return py::none();
}

// shape.shape_type == MSO_SHAPE_TYPE.<kind>, both read afresh as the module's code reads them.
bool is_shape_type(const Call& c, py::handle shape, py::handle kind) {
    py::object shape_type = attr(shape, "shape_type"_n);  // the left side is evaluated first
    return eq(shape_type, attr(c.global("MSO_SHAPE_TYPE"_n), kind));
}

py::object walk_text(const Call& c) {
    py::handle acc = c["acc"_n];
    for (py::object& shape : each(c["shapes"_n])) {
        if (is_shape_type(c, shape, "GROUP"_n)) {
            py::object walk = c.global("_walk_text"_n);
            call(walk, {attr(shape, "shapes"_n), acc});
            continue;
        }
        py::object text = frame_text(shape);
        if (text && truthy(text)) call_method(acc, "append"_n, {text});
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
    py::object prs = open_deck(c, c["pptx_path"_n], c["password"_n]);
    py::list out;
    for (py::object& pair : each(c.enumerate()({attr(prs, "slides"_n), {"start"_n, integer(1)}}))) {
        auto [idx, slide] = unpack<2>(pair);
        py::object title = c.load("slide_title"_n)({slide});
        py::list texts;
        py::object walk = c.global("_walk_text"_n);
        call(walk, {attr(slide, "shapes"_n), texts});
        py::object notes = notes_of(slide);

        py::object title_or_none = truthy(title) ? title : py::none();
        py::list kept;  // [t for t in texts if t and t != title], over the live list
        for (py::object& t : each(texts))
            if (truthy(t) && ne(t, title)) kept.append(t);
        out.append(records::text_record(idx, title_or_none, kept, notes));
    }
    return out;
}

py::object extract_tables(const Call& c) {
    py::object prs = open_deck(c, c["pptx_path"_n], c["password"_n]);
    py::list out;
    for (py::object& pair : each(c.enumerate()({attr(prs, "slides"_n), {"start"_n, integer(1)}}))) {
        auto [idx, slide] = unpack<2>(pair);
        for (py::object& shape : each(attr(slide, "shapes"_n))) {
            // Top-level shapes only: a table inside a group is not reported.
            if (!is_shape_type(c, shape, "TABLE"_n)) continue;
            py::list rows;
            for (py::object& row : each(attr(attr(shape, "table"_n), "rows"_n))) {
                py::list cells;
                for (py::object& cell : each(attr(row, "cells"_n))) cells.append(stripped(attr(cell, "text"_n)));
                rows.append(cells);
            }
            out.append(records::table_record(idx, rows));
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
    py::object skip = tuple({PyExc_AttributeError, PyExc_KeyError, PyExc_ValueError});
    return try_except([&] { return attr(shape, "image"_n); }, skip, [&](py::handle e) -> py::object {
        if (is_instance(e, PyExc_ValueError) && !is_linked_picture(shape))
            raise_exception(borrow(e));  // a bare `raise`: the error goes on unchanged
        return py::object();
    });
}

// A placeholder that a picture fills is python-pptx's PlaceholderPicture,
// typed PLACEHOLDER rather than PICTURE; it is written like a picture.  A
// video in a placeholder is one too, and stays out like a Movie (MEDIA):
//   shape.shape_type == MSO_SHAPE_TYPE.PLACEHOLDER and isinstance(shape, PlaceholderPicture)
//   and not shape._element.xpath("./p:nvPicPr/p:nvPr/a:videoFile")
bool is_placeholder_picture(const Call& c, py::handle shape) {
    if (!is_shape_type(c, shape, "PLACEHOLDER"_n)) return false;
    py::object picture_class = import_from("pptx.shapes.placeholder"_n, "PlaceholderPicture"_n, c.globals());
    if (!truthy(c.load("isinstance"_n)({shape, picture_class}))) return false;
    py::object xpath = attr(attr(shape, "_element"_n), "xpath"_n);
    return !truthy(call(xpath, {"./p:nvPicPr/p:nvPr/a:videoFile"_n}));
}

// The file extension of an image: python-pptx's, except that Pillow calls
// both metafile kinds WMF, so an EMF (an EMR_HEADER record first) says "wmf":
//   ext = img.ext
//   if ext == "wmf" and img.blob[:4] == b"\x01\x00\x00\x00" and img.blob[40:44] == b" EMF":
//       ext = "emf"
py::object image_ext(py::handle img) {
    py::object ext = attr(img, "ext"_n);
    if (!eq(ext, "wmf"_n)) return ext;
    static constexpr char record_type[] = {1, 0, 0, 0};
    if (!eq(slice(attr(img, "blob"_n), py::none(), integer(4)), bytes_from({record_type, 4}))) return ext;
    if (!eq(slice(attr(img, "blob"_n), integer(40), integer(44)), bytes_from(" EMF"))) return ext;
    return borrow("emf"_n);
}

// def _is_picture(shape) -> "bool":
//     """Whether extract_images writes the shape's image: a picture, or a placeholder
//     that a picture fills (a video in a placeholder stays out, as a movie does)."""
//     return shape.shape_type == MSO_SHAPE_TYPE.PICTURE or <a placeholder picture>
py::object is_picture(const Call& c) {
    py::handle shape = c["shape"_n];
    return py::bool_(is_shape_type(c, shape, "PICTURE"_n) || is_placeholder_picture(c, shape));
}

// def _image_name(slide_idx: "int", shape, img) -> "str":
//     """File name of a picture's image: slide<N>_<shape id>.<ext>, ..."""
//     return f"slide{slide_idx}_{shape.shape_id}.{<image_ext(img)>}"
py::object image_name(const Call& c) {
    return fstring({"slide"_n, field(c["slide_idx"_n]), "_"_n, field(attr(c["shape"_n], "shape_id"_n)), "."_n,
                    field(image_ext(c["img"_n]))});
}

py::object walk_images(const Call& c) {
    py::handle out_dir = c["out_dir"_n], slide_idx = c["slide_idx"_n], written = c["written"_n], seen = c["seen"_n];
    for (py::object& shape : each(c["shapes"_n])) {
        if (is_shape_type(c, shape, "GROUP"_n)) {
            py::object walk = c.global("_walk_images"_n);
            call(walk, {attr(shape, "shapes"_n), out_dir, slide_idx, written, seen});
            continue;
        }
        if (!truthy(c.load("_is_picture"_n)(shape))) continue;
        py::object img = picture_image(shape);
        if (!img) continue;
        // Same content already written under its first name.  The digest is read
        // twice, as `if img.sha1 in seen: continue` and `seen.add(img.sha1)` do.
        if (contains(seen, attr(img, "sha1"_n))) continue;
        call_method(seen, "add"_n, {attr(img, "sha1"_n)});

        py::object path = truediv(out_dir, c.load("_image_name"_n)({slide_idx, shape, img}));
        py::object write_bytes = attr(path, "write_bytes"_n);
        call(write_bytes, {attr(img, "blob"_n)});
        call_method(written, "append"_n, {path});
    }
    return py::none();
}

py::object extract_images(const Call& c) {
    // The deck is opened first, so a deck that cannot be opened creates no directory.
    py::object prs = open_deck(c, c["pptx_path"_n], c["password"_n]);
    py::object out_dir = c.load("Path"_n)({c["out_dir"_n]});
    call_method(out_dir, "mkdir"_n, {{"parents"_n, Py_True}, {"exist_ok"_n, Py_True}});
    py::list written;
    py::object seen = c.set()();
    for (py::object& pair : each(c.enumerate()({attr(prs, "slides"_n), {"start"_n, integer(1)}}))) {
        auto [idx, slide] = unpack<2>(pair);
        py::object walk = c.global("_walk_images"_n);
        call(walk, {attr(slide, "shapes"_n), out_dir, idx, written, seen});
    }
    return written;
}

// `cp.<name>.isoformat() if cp.<name> else None`, the property read twice as written.
py::object iso_date(py::handle cp, py::handle name) {
    if (!truthy(attr(cp, name))) return py::none();
    return call_method(attr(cp, name), "isoformat"_n);
}

// Whether the package relates a core-properties part that python-pptx finds.
// Without one, `prs.core_properties` would make one up (title "PowerPoint
// Presentation", modified now), so it is looked for first, as python-pptx does:
//   from pptx.opc.constants import RELATIONSHIP_TYPE as RT
//   try:
//       prs.part.package.part_related_by(RT.CORE_PROPERTIES)
//   except KeyError:
//       return False
//   return True
bool has_core_properties(const Call& c, py::handle prs) {
    py::object rt = import_from("pptx.opc.constants"_n, "RELATIONSHIP_TYPE"_n, c.globals());
    py::object related_by = attr(attr(attr(prs, "part"_n), "package"_n), "part_related_by"_n);
    py::object found = try_except([&] { return call(related_by, {attr(rt, "CORE_PROPERTIES"_n)}); },
                                  PyExc_KeyError, [](py::handle) { return py::object(); });
    return static_cast<bool>(found);
}

py::object extract_metadata(const Call& c) {
    py::object prs = open_deck(c, c["pptx_path"_n], c["password"_n]);
    records::CoreProperties core;
    const auto keys = records::core_property_keys();
    if (has_core_properties(c, prs)) {
        // Each key names the attribute of python-pptx's CoreProperties that holds it:
        // "created": cp.created.isoformat() if cp.created else None (so "modified"),
        // every other key as cp.<key> or None.
        py::object cp = attr(prs, "core_properties"_n);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool date = keys[i].is("created"_n) || keys[i].is("modified"_n);
            core[i] = date ? iso_date(cp, keys[i]) : or_else(attr(cp, keys[i]), Py_None);
        }
    } else {
        // Reported like empty core properties: every core key None.
        core.fill(py::none());
    }
    py::object count = c.len()(c.list()(attr(prs, "slides"_n)));
    py::object width = attr(prs, "slide_width"_n);
    py::object height = attr(prs, "slide_height"_n);
    return records::metadata_record(core, count, width, height);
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

const FunctionSpec walk_text_spec{
    .name = "_walk_text",
    .params = {arg("shapes"), arg("acc", "list[str]")},
    .returns = "None",
    .doc = nullptr,
    .body = walk_text,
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

const FunctionSpec is_picture_spec{
    .name = "_is_picture",
    .params = {arg("shape")},
    .returns = "bool",
    .doc = "Whether extract_images writes the shape's image: a picture, or a placeholder\n"
           "    that a picture fills (a video in a placeholder stays out, as a movie does).",
    .body = is_picture,
};

const FunctionSpec image_name_spec{
    .name = "_image_name",
    .params = {arg("slide_idx", "int"), arg("shape"), arg("img")},
    .returns = "str",
    .doc = "File name of a picture's image: slide<N>_<shape id>.<ext>, the extension\n"
           "    python-pptx's, but emf for an EMF, which Pillow (so python-pptx) calls wmf.",
    .body = image_name,
};

void fill(ModuleBuilder& m) {
    m.import_from("pathlib", "Path");
    m.import_from("pptx.enum.shapes", "MSO_SHAPE_TYPE");
    m.def(slide_title_spec);
    m.def(records::extract_text(extract_text));
    m.def(walk_text_spec);
    m.def(records::extract_tables(extract_tables));
    m.def(extract_images_spec);
    m.def(walk_images_spec);
    m.def(records::extract_metadata(extract_metadata));
    m.def(is_picture_spec);
    m.def(image_name_spec);
}

}  // namespace

TESSALY_MODULE(extract,
               "Content extraction: text, tables, images, speaker notes, metadata.\n\n"
               "Everything returns plain Python data (dicts/lists/strings) - JSON-ready.\n",
               fill)
