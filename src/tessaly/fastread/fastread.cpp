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

// The deck's bytes as tessaly.opener would open them: the file itself (or the
// contents given), or the package decrypted in memory from an OLE compound
// file, with opener's errors.
py::object deck_bytes(const Call& c, const Given& g, py::handle password) {
    if (!is_none(g.raw)) {
        if (ne(slice(g.raw, py::none(), integer(4)), c.global("_OLE_MAGIC"_n))) return g.raw;
        return call_method(decrypted_contents(c, g.raw, g.name, password), "getvalue"_n);
    }
    std::optional<py::object> data =
        with_context(c.open()({g.name, "rb"_n}), [](py::handle f) { return call_method(f, "read"_n); });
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
// immutable and held, so other threads run meanwhile).  Throws Fallback.
template <class Records, Records (*Read)(const Deck&), unsigned Trees>
std::unique_ptr<const Records> read_records(const Call& c, const Given& g) {
    py::object data = deck_bytes(c, g, c["password"_n]);
    if (!PyBytes_Check(data.ptr())) fall_back("deck file read as something else than bytes");
    const std::string_view bytes = bytes_view(data, "deck file");
    const std::size_t max_depth = max_walk_depth();
    py::gil_scoped_release release;
    return std::make_unique<const Records>(Read(Deck(bytes, Trees, max_depth)));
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

// All three jobs' records from one parse of the package (every shape tree).
struct AllRecords {
    std::vector<TextRecord> text;
    std::vector<TableRecord> tables;
    MetadataRecord metadata;
};

AllRecords all_records(const Deck& deck) { return {text_records(deck), table_records(deck), metadata_record(deck)}; }

// read(): a Reading of the three records, read in one pass; or, when the
// reader falls back, counted once and made by tessaly.extract's three
// functions (in the order text, tables, metadata; the first exception ends it).
py::object read(const Call& c) {
    const Given g = given_deck(c["pptx_path"_n]);
    py::object reading_class = c.global("Reading"_n);
    const char* reason = nullptr;
    try {
        const auto records = read_records<AllRecords, all_records, Deck::AllTrees>(c, g);
        py::object text = make_text(records->text, c);
        py::object tables = make_tables(records->tables, c);
        py::object metadata = make_metadata(records->metadata, c);
        return call(reading_class, {text, tables, metadata});
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    count_fallback(c, g, reason);
    py::handle password = c["password"_n];
    return with_extract_path(c, g, [&](py::handle path) {
        py::object text = call(import_from("tessaly.extract"_n, "extract_text"_n, c.globals()), {path, {"password"_n, password}});
        py::object tables = call(import_from("tessaly.extract"_n, "extract_tables"_n, c.globals()), {path, {"password"_n, password}});
        py::object metadata =
            call(import_from("tessaly.extract"_n, "extract_metadata"_n, c.globals()), {path, {"password"_n, password}});
        return call(reading_class, {text, tables, metadata});
    });
}

const FunctionSpec read_spec{
    .name = "read",
    .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
    .returns = "Reading",
    .doc = "Read a deck once: its text, table and metadata records together.\n\n"
           "    The deck is a path, its contents (bytes, bytearray, memoryview) or a binary\n"
           "    file object (read from where it stands).  The records equal extract_text,\n"
           "    extract_tables and extract_metadata's; a fallback is counted once.\n    ",
    .body = read,
};

py::object reading_init(const Call& c) {
    py::handle self = c["self"_n];
    set_attr(self, "text"_n, c["text"_n]);
    set_attr(self, "tables"_n, c["tables"_n]);
    set_attr(self, "metadata"_n, c["metadata"_n]);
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
                   arg("metadata", required, "dict")},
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
    return py::make_tuple(kind_name(s.kind), str_or_none(s.name), int_or_none(s.id), int_or_none(s.top),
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

const FunctionSpec slides_spec{
    .name = "_slides",
    .params = {arg("pptx_path"), kwonly("password", none, "str | None")},
    .returns = "list[tuple] | None",
    .doc = "The slide model tessaly.cli.markdown writes Markdown from, read natively: per slide\n"
           "    (number, title, hidden, notes, shapes); None when the reader cannot read the deck\n"
           "    with certainty (counted in fallbacks()), for the caller to read it with python-pptx.\n    ",
    .body = slides,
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
    m.def(records::extract_text(extract_text));
    m.def(records::extract_tables(extract_tables));
    m.def(records::extract_metadata(extract_metadata));
    py::object reading = m.cls("Reading", reading_methods,
                               "One deck's records, read in one pass: .text (extract_text's), .tables\n"
                               "    (extract_tables's) and .metadata (extract_metadata's).\n    ");
    // What a type checker (and the stub) should know of an instance.
    py::dict attributes;
    attributes["text"_n] = "list[dict]"_n;
    attributes["tables"_n] = "list[dict]"_n;
    attributes["metadata"_n] = "dict"_n;
    set_attr(reading, "__annotations__"_n, attributes);
    m.def(read_spec);
    m.def(slides_spec);
    m.def(fallbacks_spec);
    m.def(xml_events_spec);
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
               "logged at DEBUG on the \"tessaly\" logger.\n",
               fastread::fill)
