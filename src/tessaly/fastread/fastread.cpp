// tessaly.fastread: the text, table and metadata records of tessaly.extract,
// read straight from the package.  Whatever the reader cannot reproduce with
// certainty goes, for the whole deck, to tessaly.extract, and is counted.
//
// The reader itself (core/) knows nothing of Python: it is built without
// the interpreter's headers and runs without the GIL.  This file is the one
// place that meets both: it reads the deck's bytes, hands the core what it
// needs from the interpreter (expat's table), and turns the core's C++
// records into Python ones.
#include "bridge.hpp"
#include "../records.hpp"

#include "core/deck.hpp"
#include "core/expat.hpp"
#include "core/fallback.hpp"
#include "core/imagetype.hpp"
#include "core/limits.hpp"
#include "core/pictures.hpp"
#include "core/rules.hpp"
#include "core/slides.hpp"
#include "core/xml.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace fastread {
namespace {

using namespace bridge;

// The deck as the caller gave it: a path (`raw` is None), or its contents
// (`raw` holds them as bytes), from bytes, a bytearray, a memoryview or a
// binary file object's read().  `name` stands for it in messages.
struct Given {
    py::object raw;
    py::object name;
};

Given given_deck(py::handle deck) {
    PyObject* p = deck.ptr();
    if (PyBytes_Check(p)) return {py::reinterpret_borrow<py::object>(deck), borrow("<bytes>"_n)};
    if (PyByteArray_Check(p) || PyMemoryView_Check(p)) {
        // A copy: the reader runs without the GIL and needs bytes nobody can change meanwhile.
        py::object raw = steal(PyBytes_FromObject(p));
        return {raw, borrow(PyByteArray_Check(p) ? "<bytearray>"_n : "<memoryview>"_n)};
    }
    const int has_read = PyObject_HasAttrWithError(p, "read"_n.ptr());
    if (has_read < 0) throw_error();
    if (has_read == 0) return {py::none(), py::reinterpret_borrow<py::object>(deck)};
    py::object name = steal(PyObject_Repr(p));
    py::object data = call_method(deck, "read"_n);
    PyObject* d = data.ptr();
    if (PyBytes_Check(d)) return {data, name};
    if (PyByteArray_Check(d) || PyMemoryView_Check(d)) return {steal(PyBytes_FromObject(d)), name};
    raise(PyExc_TypeError, fstring({"the deck's file object "_n, field(name), " read something else than bytes: "_n,
                                    field(attr(attr(data, "__class__"_n), "__name__"_n))}));
}

// The limits a reader's call gives (max_size=, max_part_size=).
Limits call_limits(const Call& c) {
    Limits limits;
    limits.deck = size_limit(c["max_size"_n], "max_size");
    limits.xml_part = size_limit(c["max_part_size"_n], "max_part_size");
    return limits;
}

// A deck file (or contents) of `size` bytes, refused over the deck limit
// before it is read into memory or decrypted.
void check_deck_file(const Call& c, const Given& g, py::handle size, const Limits& limits) {
    const unsigned long long n = PyLong_AsUnsignedLongLong(size.ptr());
    if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw_error();
    try {
        fastread::check_file_size(n, limits);
    } catch (const TooLarge& refused) {
        raise_too_large(c, g.name, refused.what());
    }
}

// The deck's bytes as tessaly.opener would open them: the file itself (or the
// contents given), or the package decrypted in memory from an OLE compound
// file, with opener's errors.
py::object deck_bytes(const Call& c, const Given& g, py::handle password, const Limits& limits) {
    if (!is_none(g.raw)) {
        check_deck_file(c, g, c.len()(g.raw), limits);
        if (ne(slice(g.raw, py::none(), integer(4)), c.global("_OLE_MAGIC"_n))) return g.raw;
        return call_method(decrypted_contents(c, g.raw, g.name, password), "getvalue"_n);
    }
    std::optional<py::object> data = with_context(c.open()({g.name, "rb"_n}), [&](py::handle f) {
        check_deck_file(c, g, attr(call(attr(c.global("os"_n), "fstat"_n), {call_method(f, "fileno"_n)}), "st_size"_n),
                        limits);
        return call_method(f, "read"_n);
    });
    if (!data) fall_back("deck file could not be read");
    if (ne(slice(*data, py::none(), integer(4)), c.global("_OLE_MAGIC"_n))) return *data;

    return call_method(decrypted_package(c, g.name, password), "getvalue"_n);
}

// Runs `body` with a path tessaly.extract can open for the deck: the caller's
// path, or for contents given in memory, a file holding them (as given, so an
// encrypted deck stays encrypted) in a temporary directory removed afterwards.
// tessaly.extract opens paths only.
py::object with_extract_path(const Call& c, const Given& g, const std::function<py::object(py::handle)>& body) {
    if (is_none(g.raw)) return body(g.name);
    py::object tempfile = c.global("tempfile"_n);
    std::optional<py::object> out =
        with_context(call(attr(tempfile, "TemporaryDirectory"_n), {{"prefix"_n, "tessaly-"_n}}), [&](py::handle dir) {
            py::object path = call(attr(attr(c.global("os"_n), "path"_n), "join"_n), {dir, "deck.pptx"_n});
            (void)with_context(c.open()({path, "wb"_n}), [&](py::handle f) { return call_method(f, "write"_n, {g.raw}); });
            return body(path);
        });
    if (!out) return py::none();  // only when an __exit__ swallowed an error
    return *out;
}

// Counts the fallback in _FALLBACKS and logs it at DEBUG on "tessaly".
void count_fallback(const Call& c, const Given& g, const char* reason) {
    py::object key = str_from(reason);
    py::object counts = c.global("_FALLBACKS"_n);
    set_item(counts, key, add(call_method(counts, "get"_n, {key, integer(0)}), integer(1)));
    py::object log = c.global("_log"_n);
    call_method(log, "debug"_n, {"fastread: %s falls back to tessaly.extract: %s"_n, g.name, key});
}

// Counts the fallback and gives the deck to tessaly.extract's function of the same name.
py::object fall_back_to_extract(const Call& c, const Given& g, const char* job, const char* reason) {
    count_fallback(c, g, reason);
    py::object extract = import_from("tessaly.extract"_n, str_from(job), c.globals());
    py::handle password = c["password"_n];
    return with_extract_path(c, g, [&](py::handle path) { return call(extract, {path, {"password"_n, password}}); });
}

// How long a path of parts from the package a deck read here may have.
// python-pptx loads a package by recursion, one Python frame per part on the
// path and some fifteen of its own around them, so a longer path ends in its
// RecursionError, the sooner the deeper its caller is: such decks go to
// tessaly.extract.  The bound keeps a wide margin below the frames left, and
// a cap far above real decks (package, presentation, slide, layout, master,
// theme: a handful of levels).
std::size_t max_walk_depth() {
    constexpr int loader_frames = 64;
    constexpr int cap = 100;
    return static_cast<std::size_t>(std::clamp(python_frames_left() - loader_frames, 0, cap));
}

// Reads the deck and builds its C++ records without the GIL (`data` is
// immutable and held, so other threads run meanwhile).  Throws Fallback;
// raises DeckTooLarge for a deck over the call's limits.
// `keep`, when given, receives the bytes read (the pictures read theirs from them later).
template <class Records, Records (*Read)(const Deck&), unsigned Trees>
std::unique_ptr<const Records> read_records(const Call& c, const Given& g, py::object* keep = nullptr) {
    const Limits limits = call_limits(c);
    py::object data = deck_bytes(c, g, c["password"_n], limits);
    if (keep != nullptr) *keep = data;
    if (!PyBytes_Check(data.ptr())) fall_back("deck file read as something else than bytes");
    const std::string_view bytes = bytes_view(data, "deck file");
    const std::size_t max_depth = max_walk_depth();
    std::string refused;
    {
        py::gil_scoped_release release;
        try {
            return std::make_unique<const Records>(Read(Deck(bytes, Trees, max_depth, limits)));
        } catch (const TooLarge& too_large) {
            refused = too_large.what();
        }
    }
    raise_too_large(c, g.name, refused);
}

// One job: the Python records made from the C++ ones, or the whole deck
// handed to tessaly.extract.
template <class Records, Records (*Read)(const Deck&), py::object (*Make)(const Records&, const Call&), unsigned Trees>
py::object run(const Call& c, const char* job) {
    const Given g = given_deck(c["pptx_path"_n]);
    const char* reason = nullptr;
    try {
        return Make(*read_records<Records, Read, Trees>(c, g), c);
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    return fall_back_to_extract(c, g, job, reason);
}

py::object str_or_none(const std::optional<std::string>& text) { return text ? str_from(*text) : py::none(); }
py::object int_of(long long value) { return steal(PyLong_FromLongLong(value)); }

py::object make_text(const std::vector<TextRecord>& records, const Call&) {
    py::list out;
    for (const TextRecord& r : records) {
        py::list texts;
        for (const std::string& t : r.texts) texts.append(str_from(t));
        out.append(records::text_record(int_of(r.slide), str_or_none(r.title), texts, str_or_none(r.notes)));
    }
    return out;
}

py::object make_tables(const std::vector<TableRecord>& records, const Call&) {
    py::list out;
    for (const TableRecord& r : records) {
        py::list rows;
        for (const auto& row : r.rows) {
            py::list cells;
            for (const std::string& cell : row) cells.append(str_from(cell));
            rows.append(cells);
        }
        out.append(records::table_record(int_of(r.slide), rows));
    }
    return out;
}

// CT_CoreProperties' datetime (moved by the offset it folds in), as isoformat() gives it.
py::object date_or_none(const std::optional<Date>& date) {
    if (!date) return py::none();
    py::object datetime = import_module("datetime"_n);
    py::object stamp = call(attr(datetime, "datetime"_n), {integer(date->year), integer(date->month), integer(date->day),
                                                           integer(date->hour), integer(date->minute), integer(date->second)});
    if (date->shift) {
        py::object delta = call(attr(datetime, "timedelta"_n),
                                {{"hours"_n, integer(date->shift->hours)}, {"minutes"_n, integer(date->shift->minutes)}});
        stamp = add(stamp, delta);
    }
    return call_method(stamp, "isoformat"_n);
}

py::object make_metadata(const MetadataRecord& r, const Call& c) {
    // python-pptx's slide size is made of pptx.util.Emu.
    py::object emu = import_from("pptx.util"_n, "Emu"_n, c.globals());
    const auto size = [&](const std::optional<long long>& v) { return v ? call(emu, {int_of(*v)}) : py::none(); };
    const records::CoreProperties core = {
        str_or_none(r.title),    str_or_none(r.author),   str_or_none(r.subject),
        str_or_none(r.keywords), str_or_none(r.comments), date_or_none(r.created),
        date_or_none(r.modified), str_or_none(r.last_modified_by),
        r.revision ? int_of(*r.revision) : py::none(),
    };
    return records::metadata_record(core, integer(static_cast<long>(r.slide_count)), size(r.slide_width_emu),
                                    size(r.slide_height_emu));
}

// Why Pillow might identify images otherwise than the reader does: its
// module settings, when it is imported, are not the defaults.  Null when they are.
const char* pillow_changed() {
    py::object modules = attr(import_module("sys"_n), "modules"_n);
    py::object image = call_method(modules, "get"_n, {"PIL.Image"_n});
    if (!is_none(image)) {
        py::object limit = attr(image, "MAX_IMAGE_PIXELS"_n, py::none());
        if (!PyLong_CheckExact(limit.ptr()) || ne(limit, integer(static_cast<long>(pillow_max_image_pixels))))
            return "Pillow's MAX_IMAGE_PIXELS changed";
    }
    py::object image_file = call_method(modules, "get"_n, {"PIL.ImageFile"_n});
    if (!is_none(image_file) && truthy(attr(image_file, "LOAD_TRUNCATED_IMAGES"_n, Py_False)))
        return "Pillow's LOAD_TRUNCATED_IMAGES set";
    return nullptr;
}

py::object size_of(std::size_t value) { return steal(PyLong_FromSize_t(value)); }

// Picture(slide, shape_id, name, sha1, ext, filename, skipped, source) for each record; the
// source of a picture's bytes is the deck's `data` and where the member lies in it.
py::object make_pictures(const std::vector<PictureRecord>& records, py::handle data, const Call& c) {
    py::object picture = c.global("Picture"_n);
    py::list out;
    for (const PictureRecord& r : records) {
        if (r.skipped) {
            out.append(call(picture, {int_of(r.slide), int_of(r.shape_id), str_from(r.name), py::none(), py::none(),
                                      py::none(), str_from(*r.skipped), py::none()}));
            continue;
        }
        py::object source = tuple({data, size_of(r.span.start), size_of(r.span.packed), size_of(r.span.size),
                                   py::bool_(r.span.deflated), steal(PyLong_FromUnsignedLong(r.span.crc))});
        out.append(call(picture, {int_of(r.slide), int_of(r.shape_id), str_from(r.name), str_from(r.sha1),
                                  str_from(r.ext), str_from(r.filename), py::none(), source}));
    }
    return out;
}

// Every shape of every slide of the deck at `path` as python-pptx gives it,
// groups (told by `is_group`) entered where they stand, each visited with its
// slide's number.
void walk_pptx_shapes(const Call& c, py::handle path, py::handle password,
                      const std::function<bool(py::handle)>& is_group,
                      const std::function<void(long, py::handle)>& visit) {
    py::object open_presentation = import_from("tessaly.opener"_n, "open_presentation"_n, c.globals());
    py::object prs = call(open_presentation, {path, password});
    long number = 0;
    std::function<void(py::handle)> walk = [&](py::handle shapes) {
        RecursionGuard guard;
        for (py::object& shape : each(shapes)) {
            if (is_group(shape)) walk(attr(shape, "shapes"_n));
            else visit(number, shape);
        }
    };
    for (py::object& slide : each(attr(prs, "slides"_n))) {
        ++number;
        walk(attr(slide, "shapes"_n));
    }
}

// The pictures through python-pptx, as the images command's pptx engine walks
// them: a picture whose image cannot be read is kept with the exception's text.
struct PptxPictures {
    const Call& c;
    py::object is_picture, image_name, picture;
    py::list out;

    PptxPictures(const Call& call_, py::handle path, py::handle password) : c(call_) {
        std::vector<py::object> names = import_from("tessaly.extract"_n, {"_is_picture"_n, "_image_name"_n}, c.globals());
        is_picture = names[0], image_name = names[1];
        py::object group = attr(import_from("pptx.enum.shapes"_n, "MSO_SHAPE_TYPE"_n, c.globals()), "GROUP"_n);
        picture = c.global("Picture"_n);
        walk_pptx_shapes(
            c, path, password, [&](py::handle shape) { return eq(attr(shape, "shape_type"_n), group); },
            [&](long number, py::handle shape) {
                if (truthy(call(is_picture, {shape}))) one(number, shape);
            });
    }

    void one(long number, py::handle shape) {
        py::object sha1, filename, blob;
        // f"{type(exc).__name__}: {exc}" if str(exc) else type(exc).__name__
        py::object skipped = try_except(
            [&]() -> py::object {
                py::object img = attr(shape, "image"_n);
                sha1 = attr(img, "sha1"_n);
                filename = call(image_name, {integer(number), shape, img});
                blob = attr(img, "blob"_n);
                return py::none();
            },
            PyExc_Exception,
            [&](py::handle exc) -> py::object {
                py::object name = attr(type_of(exc), "__name__"_n);
                if (!truthy(str_of(exc))) return name;
                return fstring({field(name), ": "_n, field(exc)});
            });
        py::object shape_id = attr(shape, "shape_id"_n);
        py::object name = attr(shape, "name"_n);
        if (!is_none(skipped)) {
            out.append(call(picture, {integer(number), shape_id, name, py::none(), py::none(), py::none(), skipped, py::none()}));
            return;
        }
        py::object ext = item(call_method(filename, "rpartition"_n, {"."_n}), 2);
        out.append(call(picture, {integer(number), shape_id, name, sha1, ext, filename, py::none(), blob}));
    }
};

py::object pptx_pictures(const Call& c, py::handle path, py::handle password) {
    return std::move(PptxPictures(c, path, password).out);
}

// A reader's signature: the deck, the password, and the limits the deck is
// held to before anything is inflated (keyword-only, in bytes).
FunctionSpec with_limits(FunctionSpec reader) {
    const Limits defaults;
    reader.params.push_back(kwonly("max_size", int_value(static_cast<long>(defaults.deck)), "int"));
    reader.params.push_back(kwonly("max_part_size", int_value(static_cast<long>(defaults.xml_part)), "int"));
    return reader;
}

// Titles inherit positions from layouts and masters, notes come from notes
// slides; tables are read from the slides alone; metadata reads no tree.
py::object extract_text(const Call& c) {
    return run<std::vector<TextRecord>, text_records, make_text, Deck::AllTrees>(c, "extract_text");
}
py::object extract_tables(const Call& c) {
    return run<std::vector<TableRecord>, table_records, make_tables, Deck::SlideTrees>(c, "extract_tables");
}
py::object extract_metadata(const Call& c) {
    return run<MetadataRecord, metadata_record, make_metadata, 0>(c, "extract_metadata");
}

// All four jobs' records from one parse of the package (every shape tree).
// The pictures fall back on their own (`pictures_fallback`), the other
// records staying the reader's.
struct AllRecords {
    std::vector<TextRecord> text;
    std::vector<TableRecord> tables;
    MetadataRecord metadata;
    std::vector<PictureRecord> pictures;
    const char* pictures_fallback = nullptr;
};

AllRecords all_records(const Deck& deck) {
    AllRecords out{text_records(deck), table_records(deck), metadata_record(deck), {}, nullptr};
    try {
        out.pictures = picture_records(deck);
    } catch (const Fallback& f) {
        out.pictures_fallback = f.reason;
    }
    return out;
}

// read(): a Reading of the four records, read in one pass; or, when the
// reader falls back, counted once and made by tessaly.extract's three
// functions and python-pptx's pictures (in the order text, tables, metadata,
// pictures; the first exception ends it).  When only the pictures fall back,
// they alone are made through python-pptx, counted once as well.
py::object read(const Call& c) {
    const Given g = given_deck(c["pptx_path"_n]);
    py::object reading_class = c.global("Reading"_n);
    py::handle password = c["password"_n];
    const char* reason = nullptr;
    try {
        const char* pillow = pillow_changed();
        py::object data;
        const auto records = read_records<AllRecords, all_records, Deck::AllTrees>(c, g, &data);
        py::object text = make_text(records->text, c);
        py::object tables = make_tables(records->tables, c);
        py::object metadata = make_metadata(records->metadata, c);
        const char* pictures_reason = pillow ? pillow : records->pictures_fallback;
        py::object pictures;
        if (pictures_reason == nullptr) {
            pictures = make_pictures(records->pictures, data, c);
        } else {
            count_fallback(c, g, pictures_reason);
            pictures = with_extract_path(c, g, [&](py::handle path) { return pptx_pictures(c, path, password); });
        }
        return call(reading_class, {text, tables, metadata, pictures});
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    count_fallback(c, g, reason);
    return with_extract_path(c, g, [&](py::handle path) {
        py::object text = call(import_from("tessaly.extract"_n, "extract_text"_n, c.globals()), {path, {"password"_n, password}});
        py::object tables = call(import_from("tessaly.extract"_n, "extract_tables"_n, c.globals()), {path, {"password"_n, password}});
        py::object metadata =
            call(import_from("tessaly.extract"_n, "extract_metadata"_n, c.globals()), {path, {"password"_n, password}});
        py::object pictures = pptx_pictures(c, path, password);
        return call(reading_class, {text, tables, metadata, pictures});
    });
}

// read_pictures(): the pictures alone, from the slides' shape trees; or,
// when the reader falls back, counted and read through python-pptx.
py::object read_pictures(const Call& c) {
    const Given g = given_deck(c["pptx_path"_n]);
    const char* reason = nullptr;
    try {
        if (const char* pillow = pillow_changed()) fall_back(pillow);
        py::object data;
        const auto records = read_records<std::vector<PictureRecord>, picture_records, Deck::SlideTrees>(c, g, &data);
        return make_pictures(*records, data, c);
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    count_fallback(c, g, reason);
    return with_extract_path(c, g, [&](py::handle path) { return pptx_pictures(c, path, c["password"_n]); });
}

const FunctionSpec read_pictures_spec = with_limits(records::record_function("read_pictures", "list[Picture]",
    "Read a deck's pictures alone: Reading.pictures, without the other records.\n\n"
    "    The deck is given as to read(); a fallback to python-pptx is counted.\n    ",
    read_pictures));

const FunctionSpec read_spec = with_limits(records::record_function("read", "Reading",
    "Read a deck once: its text, table and metadata records and its pictures together.\n\n"
    "    The deck is a path, its contents (bytes, bytearray, memoryview) or a binary\n"
    "    file object (read from where it stands).  The records equal extract_text,\n"
    "    extract_tables and extract_metadata's, the pictures those the images\n"
    "    command writes; a fallback is counted once.\n    ",
    read));

py::object reading_init(const Call& c) {
    py::handle self = c["self"_n];
    set_attr(self, "text"_n, c["text"_n]);
    set_attr(self, "tables"_n, c["tables"_n]);
    set_attr(self, "metadata"_n, c["metadata"_n]);
    set_attr(self, "pictures"_n, c["pictures"_n]);
    return py::none();
}

py::object reading_repr(const Call& c) {
    py::handle self = c["self"_n];
    return fstring({"<Reading: "_n, field(c.len()(attr(self, "text"_n))), " slides, "_n,
                    field(c.len()(attr(self, "tables"_n))), " tables>"_n});
}

const std::vector<FunctionSpec> reading_methods{
    {
        .name = "__init__",
        .params = {arg("self"), arg("text", required, "list[dict]"), arg("tables", required, "list[dict]"),
                   arg("metadata", required, "dict"), arg("pictures", required, "list[Picture]")},
        .returns = "None",
        .doc = nullptr,
        .body = reading_init,
    },
    {
        .name = "__repr__",
        .params = {arg("self")},
        .returns = "str",
        .doc = nullptr,
        .body = reading_repr,
    },
};

// --- the slide model of the md command --------------------------------------------

// float(text) as _placed_points reads a cached number: None when it is no number.
py::object cached_number(const std::string& text) {
    if (text.empty()) return py::none();
    py::object str = str_from(text);
    PyObject* value = PyFloat_FromString(str.ptr());
    if (value == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_ValueError)) throw_error();
        PyErr_Clear();
        return py::none();
    }
    return steal(value);
}

py::object make_points(const PlacedPoints& placed) {
    py::list out(static_cast<Py_ssize_t>(placed.count));  // None everywhere the cache leaves a point out
    for (Py_ssize_t i = 0; i < static_cast<Py_ssize_t>(placed.count); ++i) out[i] = py::none();
    for (const auto& [at, text] : placed.points)
        out[static_cast<Py_ssize_t>(at)] = placed.numeric ? cached_number(text) : str_from(text);
    return out;
}

// _chart_points's list: [(kind, [(name, {reference: points})])].
py::object make_chart(const ChartSpace& chart) {
    py::list out;
    for (const ChartType& type : chart) {
        py::list series;
        for (const ChartSeries& ser : type.series) {
            py::dict refs;
            for (std::size_t i = 0; i < chart_refs.size(); ++i)
                if (ser.refs[i]) set_item(refs, str_from(chart_refs[i]), make_points(*ser.refs[i]));
            series.append(py::make_tuple(str_or_none(ser.name), refs));
        }
        out.append(py::make_tuple(str_from(type.kind), series));
    }
    return out;
}

py::object int_or_none(const std::optional<long long>& value) { return value ? int_of(*value) : py::none(); }

py::object kind_name(ShapeKind kind) {
    switch (kind) {
    case ShapeKind::Group: return borrow("group"_n);
    case ShapeKind::Table: return borrow("table"_n);
    case ShapeKind::Chart: return borrow("chart"_n);
    case ShapeKind::Picture: return borrow("picture"_n);
    case ShapeKind::Text: return borrow("text"_n);
    case ShapeKind::Other: break;
    }
    return borrow("other"_n);
}

// One shape as tessaly.cli.markdown's model has it:
// (kind, name, shape_id, top, left, width, height, placeholder type, content).
py::object make_shape(const ShapeFacts& s) {
    py::object content = py::none();
    switch (s.kind) {
    case ShapeKind::Group: {
        py::list children;
        for (const ShapeFacts& child : s.children) children.append(make_shape(child));
        content = children;
        break;
    }
    case ShapeKind::Table: {
        py::list rows;
        for (const auto& row : s.rows) {
            py::list cells;
            for (const std::string& cell : row) cells.append(str_from(cell));
            rows.append(cells);
        }
        content = rows;
        break;
    }
    case ShapeKind::Chart:
        content = make_chart(s.chart);
        break;
    case ShapeKind::Text: {
        py::list paragraphs;
        for (const auto& [level, text] : s.paragraphs) paragraphs.append(py::make_tuple(int_of(level), str_from(text)));
        content = py::make_tuple(str_from(s.text), paragraphs);
        break;
    }
    case ShapeKind::Picture:
    case ShapeKind::Other:
        break;
    }
    // md's model names a chart by its name alone (its id is read_charts's).
    py::object shape_id = s.kind == ShapeKind::Chart ? py::none() : int_or_none(s.id);
    return py::make_tuple(kind_name(s.kind), str_or_none(s.name), shape_id, int_or_none(s.top),
                          int_or_none(s.left), int_or_none(s.width), int_or_none(s.height), str_or_none(s.ph_type),
                          content);
}

py::object make_slides(const std::vector<SlideFacts>& slides, const Call&) {
    py::list out;
    for (const SlideFacts& slide : slides) {
        py::list shapes;
        for (const ShapeFacts& shape : slide.shapes) shapes.append(make_shape(shape));
        out.append(py::make_tuple(int_of(slide.number), str_or_none(slide.title), py::bool_(slide.hidden),
                                  str_or_none(slide.notes), shapes));
    }
    return out;
}

// _slides(): the slide model, or None when the reader falls back (counted and
// logged); the caller then builds it from python-pptx's objects.
py::object slides(const Call& c) {
    const Given g = given_deck(c["pptx_path"_n]);
    const char* reason = nullptr;
    try {
        return make_slides(*read_records<std::vector<SlideFacts>, slide_facts, Deck::AllTrees | Deck::Charts>(c, g), c);
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    count_fallback(c, g, reason);
    return py::none();
}

const FunctionSpec slides_spec = with_limits(records::record_function("_slides", "list[tuple] | None",
    "The slide model tessaly.cli.markdown writes Markdown from, read natively: per slide\n"
    "    (number, title, hidden, notes, shapes); None when the reader cannot read the deck\n"
    "    with certainty (counted in fallbacks()), for the caller to read it with python-pptx.\n    ",
    slides));

// --- the charts' caches -----------------------------------------------------------------

// {"slide": n, "shape_id": id, "name": name, "charts": _chart_points's list}
py::object chart_record(py::handle slide, py::handle shape_id, py::handle name, py::handle charts) {
    py::dict record;
    record["slide"_n] = slide;
    record["shape_id"_n] = shape_id;
    record["name"_n] = name;
    record["charts"_n] = charts;
    return record;
}

void add_charts(const std::vector<ShapeFacts>& shapes, long long slide, py::list& out) {
    for (const ShapeFacts& s : shapes) {
        if (s.kind == ShapeKind::Group) add_charts(s.children, slide, out);
        else if (s.kind == ShapeKind::Chart)
            out.append(chart_record(int_of(slide), int_or_none(s.id), str_or_none(s.name), make_chart(s.chart)));
    }
}

// The same through python-pptx: every chart frame, its caches as
// tessaly.chart._chart_points reads them.
py::object pptx_charts(const Call& c, py::handle path, py::handle password) {
    py::object chart_points = import_from("tessaly.chart"_n, "_chart_points"_n, c.globals());
    py::list out;
    walk_pptx_shapes(
        c, path, password,
        // A group is told by its element (shape_type raises for some shapes a group may hold).
        [](py::handle shape) {
            return eq(attr(attr(shape, "_element"_n), "tag"_n),
                      "{http://schemas.openxmlformats.org/presentationml/2006/main}grpSp"_n);
        },
        [&](long number, py::handle shape) {
            if (!truthy(attr(shape, "has_chart"_n, py::bool_(false)))) return;
            py::object space = attr(attr(shape, "chart"_n), "_chartSpace"_n);
            out.append(chart_record(integer(number), attr(shape, "shape_id"_n), attr(shape, "name"_n),
                                    call(chart_points, {space})));
        });
    return out;
}

// read_charts(): every chart's cached series, natively; through python-pptx
// (counted) when the reader cannot read the deck with certainty.
py::object read_charts(const Call& c) {
    const Given g = given_deck(c["pptx_path"_n]);
    const char* reason = nullptr;
    try {
        auto slides = read_records<std::vector<SlideFacts>, slide_facts, Deck::AllTrees | Deck::Charts>(c, g);
        py::list out;
        for (const SlideFacts& slide : *slides) add_charts(slide.shapes, slide.number, out);
        return out;
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    count_fallback(c, g, reason);
    py::handle password = c["password"_n];
    return with_extract_path(c, g, [&](py::handle path) { return pptx_charts(c, path, password); });
}

const FunctionSpec read_charts_spec = with_limits(records::record_function("read_charts", "list[dict]",
    "Read a deck's charts: [{'slide': 1, 'shape_id': int, 'name': str, 'charts': [(kind,\n"
    "    [(series name, {'cat'|'val'|'xVal'|'yVal'|'bubbleSize': points})])]}] for every\n"
    "    chart frame (groups entered), each reference's points placed by their idx (None\n"
    "    where the cache leaves a point out), as tessaly.chart._chart_points reads them.\n    ",
    read_charts));

py::object picture_init(const Call& c) {
    py::handle self = c["self"_n];
    for (py::handle name : {"slide"_n, "shape_id"_n, "name"_n, "sha1"_n, "ext"_n, "filename"_n, "skipped"_n})
        set_attr(self, name, c[name]);
    set_attr(self, "_source"_n, c["source"_n]);
    return py::none();
}

// The image's bytes: read again from the deck's bytes the Reading keeps,
// or held as python-pptx gave them.
py::object picture_data(const Call& c) {
    py::object source = attr(c["self"_n], "_source"_n);
    if (is_none(source) || PyBytes_Check(source.ptr())) return source;
    auto [data, start, packed, size, deflated, crc] = unpack<6>(source);
    Archive::Span span;
    span.start = PyLong_AsSize_t(start.ptr());
    span.packed = PyLong_AsSize_t(packed.ptr());
    span.size = PyLong_AsSize_t(size.ptr());
    span.crc = static_cast<std::uint32_t>(PyLong_AsUnsignedLong(crc.ptr()));
    if (PyErr_Occurred()) throw_error();
    span.deflated = truthy(deflated);
    const std::string_view deck = bytes_view(data, "picture source");
    std::string bytes;
    try {
        py::gil_scoped_release release;
        bytes = Archive::read(deck, span);
    } catch (const Fallback&) {
        raise(PyExc_ValueError, "the picture's source does not hold its image"_n);
    }
    return bytes_from(bytes);
}

py::object picture_repr(const Call& c) {
    py::handle self = c["self"_n];
    py::object what = is_none(attr(self, "skipped"_n)) ? attr(self, "filename"_n) : attr(self, "skipped"_n);
    return fstring({"<Picture: slide "_n, field(attr(self, "slide"_n)), ", shape "_n, field(attr(self, "shape_id"_n)),
                    ", "_n, field(what), ">"_n});
}

const std::vector<FunctionSpec> picture_methods{
    {
        .name = "__init__",
        .params = {arg("self"), arg("slide", required, "int"), arg("shape_id", required, "int"),
                   arg("name", required, "str"), arg("sha1", required, "str | None"), arg("ext", required, "str | None"),
                   arg("filename", required, "str | None"), arg("skipped", required, "str | None"), arg("source")},
        .returns = "None",
        .doc = nullptr,
        .body = picture_init,
    },
    {
        .name = "data",
        .params = {arg("self")},
        .returns = "bytes | None",
        .doc = "The image's bytes (None for a skipped picture), read when asked.",
        .body = picture_data,
    },
    {
        .name = "__repr__",
        .params = {arg("self")},
        .returns = "str",
        .doc = nullptr,
        .body = picture_repr,
    },
};

// For the tests that compare Pillow's identification with the reader's.
py::object image_ext_of(const Call& c) {
    const std::optional<std::string_view> ext = image_ext(bytes_view(c["blob"_n], "blob"));
    return ext ? str_from(*ext) : py::none();
}

const FunctionSpec image_ext_spec{
    .name = "_image_ext",
    .params = {arg("blob", required, "bytes")},
    .returns = "str | None",
    .doc = "The extension python-pptx gives these image bytes, or None where the reader is not certain (for tests).",
    .body = image_ext_of,
};

// For the tests that compare the scanner with expat: the events a handler
// sees for `xml`, read by `engine` ("any", "plain", "expat"), as
// (events, fallback reason or None).  Adjacent texts are joined, as every
// handler joins them.
struct EventRecorder : XmlHandler {
    py::list events;
    std::string pending;
    bool in_text = false;
    void flush() {
        if (in_text) events.append(py::make_tuple("text"_n, str_from(pending)));
        pending.clear();
        in_text = false;
    }
    void start(Name name, const Attrs& attrs) override {
        flush();
        py::list pairs;
        for (const char* const* a = attrs.raw(); *a; a += 2) pairs.append(py::make_tuple(str_from(a[0]), str_from(a[1])));
        events.append(py::make_tuple("start"_n, integer(static_cast<long>(name.ns)), str_from(name.local), pairs));
    }
    void end() override {
        flush();
        events.append(py::make_tuple("end"_n));
    }
    void text(const char* data, int len) override {
        pending.append(data, static_cast<std::size_t>(len));
        in_text = true;
    }
};

py::object xml_events(const Call& c) {
    const std::string_view xml = bytes_view(c["xml"_n], "xml");
    const std::string_view engine = utf8_view(c["engine"_n], "engine");
    if (engine != "plain" && engine != "expat" && engine != "any")
        raise(PyExc_ValueError, "engine must be 'any', 'plain' or 'expat'"_n);
    const XmlEngine which = engine == "plain" ? XmlEngine::Plain : engine == "expat" ? XmlEngine::Expat : XmlEngine::Any;
    EventRecorder recorder;
    try {
        parse_xml(xml, &recorder, truthy(c["strict"_n]), which);
    } catch (const Fallback& f) {
        return py::make_tuple(recorder.events, str_from(f.reason));
    }
    recorder.flush();
    return py::make_tuple(recorder.events, py::none());
}

py::object fallbacks(const Call& c) {
    py::object counts = c.global("_FALLBACKS"_n);
    py::object copy = c.load("dict"_n)({counts});
    if (truthy(c["clear"_n])) call_method(counts, "clear"_n);
    return copy;
}

const FunctionSpec fallbacks_spec{
    .name = "fallbacks",
    .params = {kwonly("clear", false_, "bool")},
    .returns = "dict[str, int]",
    .doc = "How often each reason made the reader hand a deck to tessaly.extract.\n\n"
           "    Returns a new dict {reason: count} of the fallbacks in this process;\n"
           "    clear=True also sets the counts back to zero.\n    ",
    .body = fallbacks,
};

const FunctionSpec xml_events_spec{
    .name = "_xml_events",
    .params = {arg("xml", required, "bytes"), kwonly("engine", str_value("any"), "str"), kwonly("strict", false_, "bool")},
    .returns = "tuple[list[tuple], str | None]",
    .doc = "The parse events the reader's rules see for one XML part (for tests).",
    .body = xml_events,
};

// pyexpat's C API capsule, checked for the layout the core knows.  Its table
// lives as long as pyexpat, which is never unloaded.
const ExpatApi* expat_table() {
    auto* api = static_cast<const ExpatApi*>(PyCapsule_Import("pyexpat.expat_CAPI", 0));
    if (api == nullptr) throw_error();
    if (std::strncmp(api->magic, expat_api_magic, sizeof(expat_api_magic) - 1) != 0 ||
        api->size < static_cast<int>(sizeof(ExpatApi)))
        raise(PyExc_ImportError, "pyexpat.expat_CAPI is not the expected version"_n);
    return api;
}

void fill(ModuleBuilder& m) {
    use_expat(expat_table());
    m.import("io");
    m.import("logging");
    m.import("os");
    m.import("tempfile");
    m.set("_OLE_MAGIC", py::bytes(ole_magic, 4));
    m.set("_FALLBACKS", py::dict());
    m.set("_log", call_method(m.get("logging"), "getLogger"_n, {"tessaly"_n}));
    m.import_from("tessaly.limits", "DeckTooLarge");
    m.def(with_limits(records::extract_text(extract_text)));
    m.def(with_limits(records::extract_tables(extract_tables)));
    m.def(with_limits(records::extract_metadata(extract_metadata)));
    py::object reading = m.cls("Reading", reading_methods,
                               "One deck's records, read in one pass: .text (extract_text's), .tables\n"
                               "    (extract_tables's), .metadata (extract_metadata's) and .pictures (Picture).\n    ");
    // What a type checker (and the stub) should know of an instance.
    py::dict attributes;
    attributes["text"_n] = "list[dict]"_n;
    attributes["tables"_n] = "list[dict]"_n;
    attributes["metadata"_n] = "dict"_n;
    attributes["pictures"_n] = "list[Picture]"_n;
    set_attr(reading, "__annotations__"_n, attributes);
    py::object picture = m.cls("Picture", picture_methods,
                               "One picture of a deck as the images command takes it: .slide, .shape_id,\n"
                               "    .name (the shape's), and .sha1, .ext and .filename (slide<N>_<shape id>.<ext>)\n"
                               "    of its image, or .skipped (why python-pptx could not read it); .data() gives\n"
                               "    the image's bytes.\n    ");
    py::dict picture_attributes;
    picture_attributes["slide"_n] = "int"_n;
    picture_attributes["shape_id"_n] = "int"_n;
    picture_attributes["name"_n] = "str"_n;
    picture_attributes["sha1"_n] = "str | None"_n;
    picture_attributes["ext"_n] = "str | None"_n;
    picture_attributes["filename"_n] = "str | None"_n;
    picture_attributes["skipped"_n] = "str | None"_n;
    set_attr(picture, "__annotations__"_n, picture_attributes);
    m.def(read_spec);
    m.def(slides_spec);
    m.def(read_pictures_spec);
    m.def(read_charts_spec);
    m.def(fallbacks_spec);
    m.def(xml_events_spec);
    m.def(image_ext_spec);
}

}  // namespace
}  // namespace fastread

TESSALY_MODULE(fastread,
               "Fast package reader: the text, table and metadata records of tessaly.extract,\n"
               "read straight from the .pptx (zip, deflate and XML, with zlib and expat behind)\n"
               "without python-pptx objects.  read() gives all three records of a deck from one\n"
               "pass.  Every function takes the deck as a path, as its contents (bytes,\n"
               "bytearray, memoryview) or as a binary file object.\n\n"
               "Whatever the reader cannot reproduce with certainty (a malformed part, an\n"
               "element where a rule depends on it, anything python-pptx would refuse) is not\n"
               "guessed: the whole deck goes to the tessaly.extract function of the same name,\n"
               "with its results and exceptions (a deck given in memory is handed over as a\n"
               "temporary file).  fallbacks() tells how often, by reason, and each fallback is\n"
               "logged at DEBUG on the \"tessaly\" logger.\n\n"
               "An untrusted deck cannot take the machine down: before anything is inflated,\n"
               "every reader refuses with DeckTooLarge (a ValueError) a deck whose zip declares\n"
               "more than max_size bytes in all, more than max_part_size for one XML part, or\n"
               "a compression ratio no real deck has, and a part whose data inflates past the\n"
               "size it declares.  A deck handed to tessaly.extract is held to\n"
               "tessaly.opener's limits (MAX_DECK_SIZE, MAX_PART_SIZE) there as well.\n",
               fastread::fill)
