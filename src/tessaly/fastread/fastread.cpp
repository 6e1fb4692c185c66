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
#include "core/xml.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace fastread {
namespace {

using namespace bridge;

// The deck's bytes as tessaly.opener would open them: the file itself, or the
// package decrypted in memory from an OLE compound file, with opener's errors.
py::object deck_bytes(const Call& c, py::handle pptx_path, py::handle password) {
    std::optional<py::object> data =
        with_context(c.open()({pptx_path, "rb"_n}), [](py::handle f) { return call_method(f, "read"_n); });
    if (!data) fall_back("deck file could not be read");
    if (ne(slice(*data, py::none(), integer(4)), c.global("_OLE_MAGIC"_n))) return *data;

    return call_method(decrypted_package(c, pptx_path, password), "getvalue"_n);
}

// Counts the fallback in _FALLBACKS, logs it at DEBUG on "tessaly", and gives
// the deck to tessaly.extract's function of the same name.
py::object fall_back_to_extract(const Call& c, const char* job, const char* reason) {
    py::handle pptx_path = c["pptx_path"_n], password = c["password"_n];
    py::object key = str_from(reason);
    py::object counts = c.global("_FALLBACKS"_n);
    set_item(counts, key, add(call_method(counts, "get"_n, {key, integer(0)}), integer(1)));
    py::object log = c.global("_log"_n);
    call_method(log, "debug"_n, {"fastread: %s falls back to tessaly.extract: %s"_n, pptx_path, key});
    py::object extract = import_from("tessaly.extract"_n, str_from(job), c.globals());
    return call(extract, {pptx_path, {"password"_n, password}});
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

// One job: read the deck and build its C++ records without the GIL (`data`
// is immutable and held, so other threads run meanwhile), then make the
// Python records; or fall back for the whole deck.
template <class Records, Records (*Read)(const Deck&), py::object (*Make)(const Records&, const Call&), unsigned Trees>
py::object run(const Call& c, const char* job) {
    const char* reason = nullptr;
    try {
        py::object data = deck_bytes(c, c["pptx_path"_n], c["password"_n]);
        if (!PyBytes_Check(data.ptr())) fall_back("deck file read as something else than bytes");
        const std::string_view bytes = bytes_view(data, "deck file");
        const std::size_t max_depth = max_walk_depth();
        std::unique_ptr<const Records> records;
        {
            py::gil_scoped_release release;
            records = std::make_unique<const Records>(Read(Deck(bytes, Trees, max_depth)));
        }
        return Make(*records, c);
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    return fall_back_to_extract(c, job, reason);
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
    m.set("_OLE_MAGIC", py::bytes(ole_magic, 4));
    m.set("_FALLBACKS", py::dict());
    m.set("_log", call_method(m.get("logging"), "getLogger"_n, {"tessaly"_n}));
    m.def(records::extract_text(extract_text));
    m.def(records::extract_tables(extract_tables));
    m.def(records::extract_metadata(extract_metadata));
    m.def(fallbacks_spec);
    m.def(xml_events_spec);
}

}  // namespace
}  // namespace fastread

TESSALY_MODULE(fastread,
               "Fast package reader: the text, table and metadata records of tessaly.extract,\n"
               "read straight from the .pptx (zip, deflate and XML, with zlib and expat behind)\n"
               "without python-pptx objects.\n\n"
               "Whatever the reader cannot reproduce with certainty (a malformed part, an\n"
               "element where a rule depends on it, anything python-pptx would refuse) is not\n"
               "guessed: the whole deck goes to the tessaly.extract function of the same name,\n"
               "with its results and exceptions.  fallbacks() tells how often, by reason, and\n"
               "each fallback is logged at DEBUG on the \"tessaly\" logger.\n",
               fastread::fill)
