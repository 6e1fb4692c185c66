// tessaly.fonts: font discovery, family substitution and loading.
//
// The index is built from the names stored in the font files themselves, read
// through Pillow, so no platform font service and no font parser of our own
// is needed.  Every module name is looked up at call time, as Python code
// would, so tests and callers may rebind os, sys, ImageFont or the helpers.
#include "bridge.hpp"

using namespace bridge;

namespace {

// At most this many faces are probed in one collection file.
constexpr long max_faces_per_file = 8;

// _font_dirs ---------------------------------------------------------------

// os.path.join, looked up before its arguments are evaluated, as Python does.
py::object path_join(const Call& c) { return attr(attr(c.global("os"_n), "path"_n), "join"_n); }

py::object join(py::handle joiner, std::initializer_list<py::handle> parts) {
    std::vector<PyObject*> argv{nullptr};
    for (py::handle part : parts) argv.push_back(part.ptr());
    return vectorcall(joiner, argv.data() + 1, parts.size());
}

py::object font_dirs(const Call& c) {
    py::object home = call(attr(attr(c.global("os"_n), "path"_n), "expanduser"_n), "~"_n);
    py::list dirs;
    if (compare(attr(c.global("sys"_n), "platform"_n), "win32"_n, Py_EQ)) {
        py::object joiner = path_join(c);
        py::object windir = call_method(attr(c.global("os"_n), "environ"_n), "get"_n, "WINDIR"_n, py::str("C:\\Windows"));
        dirs.append(join(joiner, {windir, "Fonts"_n}));
        py::object local = call_method(attr(c.global("os"_n), "environ"_n), "get"_n, "LOCALAPPDATA"_n);
        if (truthy(local)) dirs.append(join(path_join(c), {local, "Microsoft"_n, "Windows"_n, "Fonts"_n}));
    } else if (compare(attr(c.global("sys"_n), "platform"_n), "darwin"_n, Py_EQ)) {
        dirs.append(py::str("/System/Library/Fonts"));
        dirs.append(py::str("/Library/Fonts"));
        dirs.append(join(path_join(c), {home, "Library"_n, "Fonts"_n}));
    } else {
        dirs.append(py::str("/usr/share/fonts"));
        dirs.append(py::str("/usr/local/share/fonts"));
        dirs.append(join(path_join(c), {home, ".fonts"_n}));
        dirs.append(join(path_join(c), {home, ".local"_n, "share"_n, "fonts"_n}));
    }
    // The package's own fonts come last, after everything the system offers.
    dirs.append(steal(PyObject_Str(call(c.global("_bundled_font_dir"_n)).ptr())));

    py::list existing;
    for (py::handle dir : dirs)
        if (truthy(call(attr(attr(c.global("os"_n), "path"_n), "isdir"_n), dir))) existing.append(dir);
    return existing;
}

py::object bundled_font_dir(const Call& c) {
    // Imported at every call, as the function-level import it stands for.
    py::object files = import_from("importlib.resources"_n, "files"_n, c.globals());
    return call_method(call(files, "tessaly.data"_n), "joinpath"_n, "fonts"_n);
}

// _index -------------------------------------------------------------------

// Constants of _index.
enum IndexConstant : std::size_t { font_suffixes };

// Faces are opened at this size only to read their names.
constexpr long probe_size = 10;

// Records every face of one font file, first face per (family, style) wins.
void probe_file(const Call& c, py::handle index, py::handle path, py::handle filename) {
    py::object size = py::int_(probe_size);
    for (long face = 0; face < max_faces_per_file; ++face) {
        py::object face_number = py::int_(face);
        py::object font;
        try {
            py::object truetype = attr(c.global("ImageFont"_n), "truetype"_n);
            font = call_kw(truetype, {path, size}, {{"index"_n, face_number}});
        } catch (py::error_already_set& e) {
            // A damaged file, or the face number past the end of a collection.
            if (!matches(e, PyExc_Exception)) throw;
            return;
        }
        auto [family, style] = unpack<2>(call_method(font, "getname"_n));
        // Family first, then style: the order in which Python evaluates the key.
        py::object family_key = call_method(truthy(family) ? family : ""_n, "lower"_n);
        py::object style_key = call_method(truthy(style) ? style : ""_n, "lower"_n);
        py::object key = py::make_tuple(family_key, style_key);
        py::object entry = steal(PyUnicode_FromFormat("%U#%ld", format_field(path).ptr(), face));
        // The index is a dict of our own making: dict.setdefault, first face wins.
        PyObject* kept = nullptr;
        if (PyDict_SetDefaultRef(index.ptr(), key.ptr(), entry.ptr(), &kept) < 0) throw_error();
        Py_XDECREF(kept);
        // Only a collection (.ttc) holds more faces than the first.
        if (!truthy(call_method(call_method(filename, "lower"_n), "endswith"_n, ".ttc"_n))) return;
    }
}

py::object build_index(const Call& c) {
    py::dict index;
    for (py::object& dir : each(call(c.global("_font_dirs"_n)))) {
        for (py::object& step : each(call(attr(c.global("os"_n), "walk"_n), dir))) {
            auto [root, subdirs, filenames] = unpack<3>(step);
            for (py::object& filename : each(filenames)) {
                py::object lowered = call_method(filename, "lower"_n);
                if (!truthy(call_method(lowered, "endswith"_n, c.constant(font_suffixes)))) continue;
                py::object path = join(path_join(c), {root, filename});
                probe_file(c, index, path, filename);
            }
        }
    }
    return index;
}

// _styles ------------------------------------------------------------------

// Constants of _styles: the four candidate tuples, made once at import so
// every call returns the same objects.
enum StyleConstant : std::size_t { bold_italic_names, bold_names, italic_names, regular_names };

py::object styles(const Call& c) {
    py::handle bold = c[0];
    py::handle italic = c[1];
    if (truthy(bold) && truthy(italic)) return py::reinterpret_borrow<py::object>(c.constant(bold_italic_names));
    if (truthy(bold)) return py::reinterpret_borrow<py::object>(c.constant(bold_names));
    if (truthy(italic)) return py::reinterpret_borrow<py::object>(c.constant(italic_names));
    return py::reinterpret_borrow<py::object>(c.constant(regular_names));
}

// _lookup ------------------------------------------------------------------

py::object borrow(PyObject* object) { return py::reinterpret_borrow<py::object>(object); }

// index.get(key); a plain dict is asked directly, with the same result.
py::object index_get(py::handle index, py::handle key) {
    if (!PyDict_CheckExact(index.ptr())) return call_method(index, "get"_n, key);
    PyObject* value = nullptr;
    if (PyDict_GetItemRef(index.ptr(), key.ptr(), &value) < 0) throw_error();
    return value != nullptr ? steal(value) : py::object(py::none());
}

bool same_family(py::handle indexed, py::handle fam) {
    if (PyUnicode_CheckExact(indexed.ptr()) && PyUnicode_CheckExact(fam.ptr())) {
        const int order = PyUnicode_Compare(indexed.ptr(), fam.ptr());
        if (order == -1 && PyErr_Occurred()) throw_error();
        return order == 0;
    }
    return compare(indexed, fam, Py_EQ);
}

// The entry of the first item, in index order, whose key's family is `fam`:
// `for (f, _s), p in index.items(): if f == fam: ...`.  Null when none is.
py::object first_of_family(py::handle index, py::handle fam) {
    if (!PyDict_CheckExact(index.ptr())) {
        for (py::object& item : each(call_method(index, "items"_n))) {
            auto [key, entry] = unpack<2>(item);
            auto [family, style] = unpack<2>(key);
            if (compare(family, fam, Py_EQ)) return entry;
        }
        return py::object();
    }
    // A plain dict is walked in place: this scan is the cost of every miss.
    const Py_ssize_t size = PyDict_GET_SIZE(index.ptr());
    Py_ssize_t position = 0;
    PyObject* raw_key = nullptr;
    PyObject* raw_entry = nullptr;
    while (PyDict_Next(index.ptr(), &position, &raw_key, &raw_entry)) {
        py::object key = borrow(raw_key);
        py::object entry = borrow(raw_entry);
        py::object family;
        if (PyTuple_CheckExact(raw_key) && PyTuple_GET_SIZE(raw_key) == 2) family = borrow(PyTuple_GET_ITEM(raw_key, 0));
        else family = std::move(unpack<2>(key)[0]);
        if (same_family(family, fam)) return entry;
        // Python code run by a comparison may have changed the dict.
        if (PyDict_GET_SIZE(index.ptr()) != size) {
            PyErr_SetString(PyExc_RuntimeError, "dictionary changed size during iteration");
            throw_error();
        }
    }
    return py::object();
}

py::object lookup(const Call& c) {
    py::handle family = c[0];
    py::handle bold = c[1];
    py::handle italic = c[2];
    py::object index = call(c.global("_index"_n));
    py::object fam = call_method(call_method(family, "lower"_n), "strip"_n);

    for (py::object& style : each(call(c.global("_styles"_n), bold, italic))) {
        py::object hit = index_get(index, py::make_tuple(fam, style));
        if (truthy(hit)) return py::make_tuple(hit, false);
    }
    // No face of the requested style: any face of the family, in index order.
    py::object entry = first_of_family(index, fam);
    if (entry) return py::make_tuple(entry, bold);
    return py::none();
}

// find_font ----------------------------------------------------------------

// container[i]
py::object subscript(py::handle container, long i) {
    return steal(PyObject_GetItem(container.ptr(), py::int_(i).ptr()));
}

py::object find_font(const Call& c) {
    py::handle family = c[0];
    py::handle bold = c[2];
    py::handle italic = c[3];
    py::object one = py::int_(1);
    // max(1, size_px): the caller's object itself when it is larger.
    py::object size = compare(c[1], one, Py_GT) ? py::reinterpret_borrow<py::object>(c[1]) : one;

    std::vector<py::object> names;
    py::object requested = truthy(family) ? py::reinterpret_borrow<py::object>(family) : py::str("Calibri");
    py::object fam = call_method(call_method(requested, "lower"_n), "strip"_n);
    names.push_back(fam);
    py::object substitute = call_method(c.global("SUBSTITUTIONS"_n), "get"_n, fam);
    if (truthy(substitute)) names.push_back(substitute);
    for (py::object& name : each(c.global("_FALLBACK_CHAIN"_n))) names.push_back(name);

    for (const py::object& name : names) {
        py::object found = call(c.global("_lookup"_n), name, bold, italic);
        if (!truthy(found)) continue;
        py::object entry = subscript(found, 0);
        // The path itself may contain "#"; the face number follows the last one.
        auto [path, number] = unpack<2>(call_method(entry, "rsplit"_n, "#"_n, one));
        py::object truetype = attr(c.global("ImageFont"_n), "truetype"_n);
        py::object face = truthy(number) ? steal(PyNumber_Long(number.ptr())) : py::int_(0);  // int(num or 0)
        py::object font = call_kw(truetype, {path, size}, {{"index"_n, face}});
        return py::make_tuple(font, subscript(found, 1));
    }
    py::object font = call(attr(c.global("ImageFont"_n), "load_default"_n), size);
    return py::make_tuple(font, false);
}

// was_substituted ------------------------------------------------------------

py::object was_substituted(const Call& c) {
    py::handle family = c[0];
    if (!truthy(family)) return py::none();
    py::object fam = call_method(call_method(family, "lower"_n), "strip"_n);
    if (truthy(call(c.global("_lookup"_n), fam, Py_False, Py_False))) return py::none();
    py::object substitute = call_method(c.global("SUBSTITUTIONS"_n), "get"_n, fam);
    if (truthy(substitute)) return substitute;
    return subscript(c.global("_FALLBACK_CHAIN"_n), 0);
}

// The namespace -------------------------------------------------------------

const FunctionSpec font_dirs_spec{
    .name = "_font_dirs",
    .params = {},
    .returns = nullptr,
    .doc = "System + per-user font directories for the current OS, plus the fonts\n"
           "    bundled with this package (so a bare container still renders real glyphs).",
    .body = font_dirs,
};

const FunctionSpec bundled_font_dir_spec{
    .name = "_bundled_font_dir",
    .params = {},
    .returns = nullptr,
    .doc = nullptr,
    .body = bundled_font_dir,
};

const FunctionSpec index_spec{
    .name = "_index",
    .params = {},
    .returns = "dict[tuple[str, str], str]",
    .doc = "{(family_lower, style_lower): path[#ttc_index]}. Walks each font dir\n"
           "    recursively (Linux nests families in subdirectories).",
    .body = build_index,
};

const FunctionSpec styles_spec{
    .name = "_styles",
    .params = {arg("bold", "bool"), arg("italic", "bool")},
    .returns = nullptr,
    .doc = nullptr,
    .body = styles,
};

const FunctionSpec lookup_spec{
    .name = "_lookup",
    .params = {arg("family", "str"), arg("bold", "bool"), arg("italic", "bool")},
    .returns = "tuple[str, bool] | None",
    .doc = "-> (path#num, faux_bold_needed) or None.",
    .body = lookup,
};

const FunctionSpec find_font_spec{
    .name = "find_font",
    .params = {arg("family", "str | None"), arg("size_px", "int"), arg("bold", false_, "bool"),
               arg("italic", false_, "bool")},
    .returns = "tuple[ImageFont.FreeTypeFont, bool]",
    .doc = "Best-effort font. Returns (font, faux_bold). Never fails.",
    .body = find_font,
};

const FunctionSpec was_substituted_spec{
    .name = "was_substituted",
    .params = {arg("family", "str | None")},
    .returns = "str | None",
    .doc = "Substitute family that will be used for *family*, or None if native.",
    .body = was_substituted,
};

py::object str_tuple(std::initializer_list<const char*> items) {
    py::tuple out(items.size());
    std::size_t i = 0;
    for (const char* item : items) out[i++] = py::str(item);
    return out;
}

void fill(ModuleBuilder& m) {
    m.import("os");
    m.import("sys");
    m.import_from("functools", "cache");
    m.import_from("functools", "lru_cache");
    m.import_from("PIL", "ImageFont");

    py::dict substitutions;
    const std::pair<const char*, const char*> table[] = {
        {"univers condensed light", "arial narrow"},
        {"univers condensed", "arial narrow"},
        {"univers", "arial"},
        {"arial nova cond light", "arial narrow"},
        {"arial nova cond", "arial narrow"},
        {"arial nova light", "arial"},
        {"arial nova", "arial"},
        {"calibri light", "calibri light"},
        {"calibri", "carlito"},
        {"arial", "liberation sans"},
    };
    for (const auto& [requested, substitute] : table) substitutions[py::str(requested)] = py::str(substitute);
    m.set("SUBSTITUTIONS", substitutions);
    m.set("_FALLBACK_CHAIN",
          str_tuple({"calibri", "arial", "segoe ui", "carlito", "liberation sans", "dejavu sans"}));

    m.def(font_dirs_spec);
    m.def(bundled_font_dir_spec);

    // Decorated at import through the module's own functools names.
    py::object index_constants = py::make_tuple(str_tuple({".ttf", ".otf", ".ttc"}));
    m.set("_index", call(m.get("cache"), m.function(index_spec, index_constants)));

    py::object style_names = py::make_tuple(str_tuple({"bold italic", "bolditalic", "bold oblique"}),
                                            str_tuple({"bold"}), str_tuple({"italic", "oblique"}),
                                            str_tuple({"regular", "normal", "book", "roman"}));
    m.def(styles_spec, style_names);
    m.def(lookup_spec);

    py::object decorator = call_kw(m.get("lru_cache"), {}, {{"maxsize"_n, py::int_(512)}});
    m.set("find_font", call(decorator, m.function(find_font_spec)));

    m.def(was_substituted_spec);
}

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "tessaly.fonts",
    "Windows font discovery + substitution + (family, bold, italic) -> FreeTypeFont.\n"
    "\n"
    "Scans the system and per-user font dirs once, indexes by family/style name read\n"
    "from the font files themselves (no fontTools dependency).\n",
    0, nullptr, module_slots<fill>(), nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_fonts() { return PyModuleDef_Init(&module_def); }
