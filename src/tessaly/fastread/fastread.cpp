// tessaly.fastread: the text, table and metadata records of tessaly.extract,
// read straight from the package.  Whatever the reader cannot reproduce with
// certainty goes, for the whole deck, to tessaly.extract, and is counted.
#include "fastread.hpp"
#include "../records.hpp"

#include <algorithm>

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
    py::object key = py::str(reason);
    py::object counts = c.global("_FALLBACKS"_n);
    set_item(counts, key, add(call_method(counts, "get"_n, {key, integer(0)}), integer(1)));
    py::object log = c.global("_log"_n);
    call_method(log, "debug"_n, {"fastread: %s falls back to tessaly.extract: %s"_n, pptx_path, key});
    py::object extract = import_from("tessaly.extract"_n, py::str(job), c.globals());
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

// One job: read the deck, build its records, or fall back for the whole deck.
template <py::object (*Build)(const Deck&, const Call&), unsigned Trees>
py::object run(const Call& c, const char* job) {
    const char* reason = nullptr;
    try {
        py::object data = deck_bytes(c, c["pptx_path"_n], c["password"_n]);
        if (!PyBytes_Check(data.ptr())) fall_back("deck file read as something else than bytes");
        const std::string_view bytes(PyBytes_AS_STRING(data.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr())));
        // Reading the package needs no Python object (`data` is immutable and
        // held), so other threads run meanwhile; the records need the GIL again.
        const std::size_t max_depth = max_walk_depth();
        std::unique_ptr<const Deck> deck;
        {
            py::gil_scoped_release release;
            deck = std::make_unique<const Deck>(bytes, Trees, max_depth);
        }
        return Build(*deck, c);
    } catch (const Fallback& f) {
        reason = f.reason;
    }
    return fall_back_to_extract(c, job, reason);
}

py::object build_text(const Deck& deck, const Call&) { return text_records(deck); }
py::object build_tables(const Deck& deck, const Call&) { return table_records(deck); }
py::object build_metadata(const Deck& deck, const Call& c) {
    py::object emu = import_from("pptx.util"_n, "Emu"_n, c.globals());
    return metadata_record(deck, emu);
}

// Titles inherit positions from layouts and masters, notes come from notes
// slides; tables are read from the slides alone; metadata reads no tree.
py::object extract_text(const Call& c) { return run<build_text, Deck::AllTrees>(c, "extract_text"); }
py::object extract_tables(const Call& c) { return run<build_tables, Deck::SlideTrees>(c, "extract_tables"); }
py::object extract_metadata(const Call& c) { return run<build_metadata, 0>(c, "extract_metadata"); }

// For the tests that compare the scanner with expat: the events a handler
// sees for `xml`, read by `engine` ("any", "plain", "expat"), as
// (events, fallback reason or None).  Adjacent texts are joined, as every
// handler joins them.
struct EventRecorder : XmlHandler {
    py::list events;
    std::string pending;
    bool in_text = false;
    void flush() {
        if (in_text) events.append(py::make_tuple("text"_n, to_str(pending)));
        pending.clear();
        in_text = false;
    }
    void start(Name name, const Attrs& attrs) override {
        flush();
        py::list pairs;
        for (const char* const* a = attrs.raw(); *a; a += 2) pairs.append(py::make_tuple(to_str(a[0]), to_str(a[1])));
        events.append(py::make_tuple("start"_n, integer(static_cast<long>(name.ns)), to_str(name.local), pairs));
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
    py::handle xml = c["xml"_n];
    if (!PyBytes_Check(xml.ptr())) raise(PyExc_TypeError, "xml must be bytes"_n);
    const std::string engine = py::cast<std::string>(c["engine"_n]);
    if (engine != "plain" && engine != "expat" && engine != "any")
        raise(PyExc_ValueError, "engine must be 'any', 'plain' or 'expat'"_n);
    const XmlEngine which = engine == "plain" ? XmlEngine::Plain : engine == "expat" ? XmlEngine::Expat : XmlEngine::Any;
    EventRecorder recorder;
    try {
        parse_xml(std::string_view(PyBytes_AS_STRING(xml.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(xml.ptr()))),
                  &recorder, py::cast<bool>(c["strict"_n]), which);
    } catch (const Fallback& f) {
        return py::make_tuple(recorder.events, py::str(f.reason));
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

void fill(ModuleBuilder& m) {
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

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "tessaly.fastread",
    "Fast package reader: the text, table and metadata records of tessaly.extract,\n"
    "read straight from the .pptx (zip, deflate and XML, with zlib and expat behind)\n"
    "without python-pptx objects.\n\n"
    "Whatever the reader cannot reproduce with certainty (a malformed part, an\n"
    "element where a rule depends on it, anything python-pptx would refuse) is not\n"
    "guessed: the whole deck goes to the tessaly.extract function of the same name,\n"
    "with its results and exceptions.  fallbacks() tells how often, by reason, and\n"
    "each fallback is logged at DEBUG on the \"tessaly\" logger.\n",
    0, nullptr, module_slots<fill>(), nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace fastread

PyMODINIT_FUNC PyInit_fastread() { return PyModuleDef_Init(&fastread::module_def); }
