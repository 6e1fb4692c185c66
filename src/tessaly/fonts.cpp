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

py::object font_dirs(const Call& c) {
    py::object home = call(attr(attr(c.global("os"_n), "path"_n), "expanduser"_n), {"~"_n});
    py::list dirs;
    if (eq(attr(c.global("sys"_n), "platform"_n), "win32"_n)) {
        py::object join = path_join(c);
        py::object windir = call_method(attr(c.global("os"_n), "environ"_n), "get"_n, {"WINDIR"_n, "C:\\Windows"_n});
        dirs.append(call(join, {windir, "Fonts"_n}));
        py::object local = call_method(attr(c.global("os"_n), "environ"_n), "get"_n, {"LOCALAPPDATA"_n});
        if (truthy(local)) dirs.append(call(path_join(c), {local, "Microsoft"_n, "Windows"_n, "Fonts"_n}));
    } else if (eq(attr(c.global("sys"_n), "platform"_n), "darwin"_n)) {
        dirs.append(str_from("/System/Library/Fonts"));
        dirs.append(str_from("/Library/Fonts"));
        dirs.append(call(path_join(c), {home, "Library"_n, "Fonts"_n}));
    } else {
        dirs.append(str_from("/usr/share/fonts"));
        dirs.append(str_from("/usr/local/share/fonts"));
        dirs.append(call(path_join(c), {home, ".fonts"_n}));
        dirs.append(call(path_join(c), {home, ".local"_n, "share"_n, "fonts"_n}));
    }
    // The package's own fonts come last, after everything the system offers.
    dirs.append(c.str()(c.load("_bundled_font_dir"_n)()));

    py::list existing;  // [d for d in dirs if os.path.isdir(d)]
    for (py::object& dir : each(dirs))
        if (truthy(call(attr(attr(c.global("os"_n), "path"_n), "isdir"_n), {dir}))) existing.append(dir);
    return existing;
}

py::object bundled_font_dir(const Call& c) {
    // Imported at every call, as the function-level import it stands for.
    py::object files = import_from("importlib.resources"_n, "files"_n, c.globals());
    return call_method(call(files, {"tessaly.data"_n}), "joinpath"_n, {"fonts"_n});
}

// _index -------------------------------------------------------------------

// Constants of _index.
enum IndexConstant : std::size_t { font_suffixes };

// Faces are opened at this size only to read their names.
constexpr long probe_size = 10;

// Records every face of one font file, first face per (family, style) wins.
void probe_file(const Call& c, py::handle index, py::handle path, py::handle filename) {
    for (long face = 0; face < max_faces_per_file; ++face) {
        py::object font = try_except(
            [&] {
                py::object truetype = attr(c.global("ImageFont"_n), "truetype"_n);
                return call(truetype, {path, integer(probe_size), {"index"_n, integer(face)}});
            },
            // A damaged file, or the face number past the end of a collection.
            PyExc_Exception, [](py::handle) { return py::object(); });
        if (!font) return;
        auto [family, style] = unpack<2>(call_method(font, "getname"_n));
        py::object key = tuple({call_method(or_else(family, ""_n), "lower"_n), call_method(or_else(style, ""_n), "lower"_n)});
        py::object entry = fstring({field(path), "#"_n, field(integer(face))});
        call_method(index, "setdefault"_n, {key, entry});
        // Only a collection (.ttc) holds more faces than the first.
        if (!truthy(call_method(call_method(filename, "lower"_n), "endswith"_n, {".ttc"_n}))) return;
    }
}

py::object build_index(const Call& c) {
    py::dict index;
    for (py::object& dir : each(c.load("_font_dirs"_n)())) {
        for (py::object& step : each(call(attr(c.global("os"_n), "walk"_n), {dir}))) {
            auto [root, subdirs, filenames] = unpack<3>(step);
            for (py::object& filename : each(filenames)) {
                py::object lowered = call_method(filename, "lower"_n);
                if (!truthy(call_method(lowered, "endswith"_n, {c.constant(font_suffixes)}))) continue;
                py::object path = call(path_join(c), {root, filename});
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
    py::handle bold = c["bold"_n];
    py::handle italic = c["italic"_n];
    if (truthy(bold) && truthy(italic)) return borrow(c.constant(bold_italic_names));
    if (truthy(bold)) return borrow(c.constant(bold_names));
    if (truthy(italic)) return borrow(c.constant(italic_names));
    return borrow(c.constant(regular_names));
}

// _lookup ------------------------------------------------------------------

py::object lookup(const Call& c) {
    py::handle bold = c["bold"_n];
    py::object index = c.load("_index"_n)();
    py::object fam = call_method(call_method(c["family"_n], "lower"_n), "strip"_n);

    for (py::object& style : each(c.load("_styles"_n)({bold, c["italic"_n]}))) {
        py::object hit = call_method(index, "get"_n, {tuple({fam, style})});
        if (truthy(hit)) return tuple({hit, Py_False});
    }
    // No face of the requested style: any face of the family, in index order.
    for (py::object& pair : each(call_method(index, "items"_n))) {
        auto [key, entry] = unpack<2>(pair);
        auto [family, style] = unpack<2>(key);
        if (eq(family, fam)) return tuple({entry, bold});
    }
    return py::none();
}

// _resolve -------------------------------------------------------------------

// def _resolve(family, bold, italic):
//     fam = (family or "Calibri").lower().strip()
//     tries = [(fam, "found")]
//     substitute = SUBSTITUTIONS.get(fam)
//     if substitute:
//         tries.append((substitute, "substituted"))
//     tries += [(name, "fallback") for name in _FALLBACK_CHAIN]
//     for name, how in tries:
//         found = _lookup(name, bold, italic)
//         if found:
//             return how, name, found
//     return None
// The list is built in full before the first lookup and not deduplicated.
py::object resolve(const Call& c) {
    py::handle bold = c["bold"_n];
    py::handle italic = c["italic"_n];
    std::vector<std::pair<py::object, py::handle>> tries;
    py::object fam = call_method(call_method(or_else(borrow(c["family"_n]), "Calibri"_n), "lower"_n), "strip"_n);
    tries.emplace_back(fam, "found"_n);
    py::object substitute = call_method(c.global("SUBSTITUTIONS"_n), "get"_n, {fam});
    if (truthy(substitute)) tries.emplace_back(substitute, "substituted"_n);
    for (py::object& name : each(c.global("_FALLBACK_CHAIN"_n))) tries.emplace_back(name, "fallback"_n);

    for (const auto& [name, how] : tries) {
        py::object found = c.load("_lookup"_n)({name, bold, italic});
        if (truthy(found)) return tuple({how, name, found});
    }
    return py::none();
}

// find_font ----------------------------------------------------------------

// def find_font(family, size_px, bold=False, italic=False):
//     size = max(1, size_px)
//     chosen = _resolve(family, bold, italic)
//     if chosen:
//         found = chosen[2]
//         path, num = found[0].rsplit("#", 1)
//         return ImageFont.truetype(path, size, index=int(num or 0)), found[1]
//     return ImageFont.load_default(size), False
py::object find_font(const Call& c) {
    py::object size = c.max()({integer(1), c["size_px"_n]});
    py::object chosen = c.load("_resolve"_n)({c["family"_n], c["bold"_n], c["italic"_n]});
    if (truthy(chosen)) {
        py::object found = item(chosen, 2);
        // The path itself may contain "#"; the face number follows the last one.
        auto [path, number] = unpack<2>(call_method(item(found, 0), "rsplit"_n, {"#"_n, integer(1)}));
        py::object truetype = attr(c.global("ImageFont"_n), "truetype"_n);
        py::object font = call(truetype, {path, size, {"index"_n, c.int_()(or_else(number, integer(0)))}});
        return tuple({font, item(found, 1)});
    }
    py::object font = call(attr(c.global("ImageFont"_n), "load_default"_n), {size});
    return tuple({font, Py_False});
}

// was_substituted ------------------------------------------------------------

py::object was_substituted(const Call& c) {
    py::handle family = c["family"_n];
    if (!truthy(family)) return py::none();
    py::object fam = call_method(call_method(family, "lower"_n), "strip"_n);
    if (truthy(c.load("_lookup"_n)({fam, Py_False, Py_False}))) return py::none();
    py::object substitute = call_method(c.global("SUBSTITUTIONS"_n), "get"_n, {fam});
    if (truthy(substitute)) return substitute;
    return item(c.global("_FALLBACK_CHAIN"_n), 0);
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

const FunctionSpec resolve_spec{
    .name = "_resolve",
    .params = {arg("family", "str | None"), arg("bold", "bool"), arg("italic", "bool")},
    .returns = "tuple[str, str, tuple[str, bool]] | None",
    .doc = "-> (how, family, (path#num, faux_bold)) for the first of find_font's candidate\n"
           "    families that is indexed, how being \"found\" (the family asked for), \"substituted\"\n"
           "    (its table substitute) or \"fallback\" (the fallback chain); None when none is.",
    .body = resolve,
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
    for (const auto& [requested, substitute] : table) substitutions[str_from(requested)] = str_from(substitute);
    m.set("SUBSTITUTIONS", substitutions);
    m.set("_FALLBACK_CHAIN",
          strings({"calibri", "arial", "segoe ui", "carlito", "liberation sans", "dejavu sans"}));

    m.def(font_dirs_spec);
    m.def(bundled_font_dir_spec);

    // Decorated at import through the module's own functools names.
    py::object index_constants = tuple({strings({".ttf", ".otf", ".ttc"})});
    m.set("_index", call(m.get("cache"), {m.function(index_spec, index_constants)}));

    py::object style_names = tuple({strings({"bold italic", "bolditalic", "bold oblique"}), strings({"bold"}),
                                    strings({"italic", "oblique"}), strings({"regular", "normal", "book", "roman"})});
    m.def(styles_spec, style_names);
    m.def(lookup_spec);

    py::object decorator = call(m.get("lru_cache"), {{"maxsize"_n, integer(512)}});
    m.set("find_font", call(decorator, {m.function(find_font_spec)}));

    m.def(was_substituted_spec);
    m.def(resolve_spec);
}

}  // namespace

TESSALY_MODULE(fonts,
               "Windows font discovery + substitution + (family, bold, italic) -> FreeTypeFont.\n"
               "\n"
               "Scans the system and per-user font dirs once, indexes by family/style name read\n"
               "from the font files themselves (no fontTools dependency).\n",
               fill)
