// XML parts: the plain scanner first, the expat CPython ships for whatever
// it declines, and namespaces resolved here for both.
#include "xml.hpp"

#include "expat.hpp"
#include "fallback.hpp"
#include "plain.hpp"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace fastread {

namespace {

// The table use_expat() was given; it outlives every parse.
std::atomic<const ExpatApi*> expat_table{nullptr};

const ExpatApi& expat() {
    const ExpatApi* api = expat_table.load(std::memory_order_acquire);
    if (api == nullptr) fall_back("expat not available");
    return *api;
}

// lxml (libxml2) refuses nesting deeper than 256 without huge_tree, and
// very long names; stay well inside both.
constexpr int max_depth = 200;
constexpr std::size_t max_name = 10000;

constexpr const char* xml_uri = "http://www.w3.org/XML/1998/namespace";
constexpr const char* xmlns_uri = "http://www.w3.org/2000/xmlns/";

// Whether `s` begins with the literal `prefix` (compared inline: these run
// for every attribute of every element).
template <std::size_t N>
bool starts_with(const char* s, const char (&prefix)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (s[i] != prefix[i]) return false;
    return true;
}

Ns known_ns(const char* uri) {
    static const std::pair<const char*, Ns> known[] = {
        {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::A},
        {"http://schemas.openxmlformats.org/presentationml/2006/main", Ns::P},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
        {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::PR},
        {"http://schemas.openxmlformats.org/package/2006/content-types", Ns::CT},
        {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", Ns::CP},
        {"http://purl.org/dc/elements/1.1/", Ns::DC},
        {"http://purl.org/dc/terms/", Ns::DCTERMS},
        {"http://schemas.openxmlformats.org/drawingml/2006/chart", Ns::C},
    };
    for (const auto& [text, ns] : known)
        if (std::strcmp(uri, text) == 0) return ns;
    return Ns::Other;
}

}  // namespace

// One parse: the handler, the namespace bindings in scope, the first failure.
struct XmlRun {
    struct Binding {
        std::string prefix;  // "" for the default namespace
        std::string uri;     // "" undeclares the default namespace
        Ns ns;
        int depth;
    };
    XmlHandler* handler = nullptr;
    bool strict = false;
    int depth = 0;
    const char* failure = nullptr;
    std::vector<Binding> bindings;

    // The binding of `prefix` (length n) in scope, or null.
    const Binding* lookup(const char* prefix, std::size_t n) const {
        // Prefixes are mostly one letter ("a", "p", "r"): the first one decides.
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (it->prefix.size() == n && (n == 0 || it->prefix[0] == prefix[0]) &&
                std::memcmp(it->prefix.data(), prefix, n) == 0)
                return &*it;
        return nullptr;
    }
    // Splits a qualified name in one pass, measuring it; false for a name
    // namespace processing refuses (empty prefix or local part, two colons).
    static bool split(const char* qname, const char*& colon, std::size_t& length) {
        colon = nullptr;
        const char* p = qname;
        for (; *p; ++p) {
            if (*p != ':') continue;
            if (colon != nullptr) return false;
            colon = p;
        }
        length = static_cast<std::size_t>(p - qname);
        return colon == nullptr || (colon != qname && colon[1] != '\0');
    }
    static bool split(const char* qname, const char*& colon) {
        std::size_t length;
        return split(qname, colon, length);
    }
    // The binding of a prefixed attribute or element name; fails when unbound.
    const Binding* resolve(const char* qname, const char* colon) {
        const Binding* b = lookup(qname, static_cast<std::size_t>(colon - qname));
        if (b == nullptr || b->uri.empty()) failure = "unbound XML namespace prefix";
        return b;
    }

    void start(const char* qname, const char** attrs) {
        ++depth;
        if (depth > max_depth) { failure = "XML nested too deeply"; return; }
        // Declarations first: they are in scope for the element's own name.
        for (const char** a = attrs; *a; a += 2) {
            const char* name = a[0];
            if (!starts_with(name, "xmlns") || (name[5] != '\0' && name[5] != ':')) continue;
            const char* prefix = name[5] ? name + 6 : "";
            const char* uri = a[1];
            if ((name[5] && (*prefix == '\0' || *uri == '\0' || std::strchr(prefix, ':'))) ||
                std::strncmp(prefix, "xml", 3) == 0 || std::strcmp(uri, xml_uri) == 0 || std::strcmp(uri, xmlns_uri) == 0) {
                failure = "XML namespace declaration namespace processing refuses";
                return;
            }
            bindings.push_back({prefix, uri, *uri ? known_ns(uri) : Ns::None, depth});
        }
        // Attribute names: bound prefixes, and no two of one expanded name.
        const Binding* prefixed[64];
        const char* locals[64];
        std::size_t count = 0;
        for (const char** a = attrs; *a; a += 2) {
            const char* colon;
            if (!split(a[0], colon)) { failure = "XML name with misplaced colons"; return; }
            if (colon == nullptr || starts_with(a[0], "xmlns:")) continue;
            const Binding* b = starts_with(a[0], "xml:") ? nullptr : resolve(a[0], colon);
            if (failure) return;
            if (count == 64) { failure = "too many prefixed XML attributes"; return; }
            for (std::size_t k = 0; k < count; ++k)
                if (std::strcmp(locals[k], colon + 1) == 0 &&
                    (prefixed[k] == b || (prefixed[k] && b && prefixed[k]->uri == b->uri))) {
                    failure = "duplicate XML attribute after namespace processing";
                    return;
                }
            prefixed[count] = b, locals[count++] = colon + 1;
        }
        const char* colon;
        std::size_t length;
        if (!split(qname, colon, length)) { failure = "XML name with misplaced colons"; return; }
        if (length > max_name) { failure = "XML name too long"; return; }
        Name name{Ns::None, qname};
        if (colon != nullptr) {
            if (starts_with(qname, "xml:") || starts_with(qname, "xmlns:")) {
                failure = "XML element in a reserved namespace";
                return;
            }
            const Binding* b = resolve(qname, colon);
            if (failure) return;
            name = Name{b->ns, colon + 1};
        } else if (const Binding* b = lookup("", 0)) {
            name.ns = b->ns;
        }
        handler->start(name, Attrs(attrs, this));
    }

    void end() {
        while (!bindings.empty() && bindings.back().depth == depth) bindings.pop_back();
        --depth;
        handler->end();
    }
};

namespace {

// Runs one event on the run, unless an earlier one failed.  Nothing may
// unwind through expat's C frames, so a fallback or any other error becomes
// the run's failure (the scanner's replay keeps the same rule).
template <class Event>
void guarded(XmlRun* run, Event&& event) {
    if (run->failure) return;
    try {
        event();
    } catch (const Fallback& f) {
        run->failure = f.reason;
    } catch (...) {
        run->failure = "reader error";
    }
}

void on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* run = static_cast<XmlRun*>(data);
    guarded(run, [&] { run->start(name, attrs); });
}
void on_end(void* data, const XML_Char*) {
    auto* run = static_cast<XmlRun*>(data);
    guarded(run, [&] { run->end(); });
}
void on_text(void* data, const XML_Char* s, int len) {
    auto* run = static_cast<XmlRun*>(data);
    guarded(run, [&] { run->handler->text(s, len); });
}
void on_comment(void* data, const XML_Char*) {
    auto* run = static_cast<XmlRun*>(data);
    if (run->strict && !run->failure) run->failure = "XML comment in a part read for text";
}
void on_pi(void* data, const XML_Char*, const XML_Char*) {
    auto* run = static_cast<XmlRun*>(data);
    if (run->strict && !run->failure) run->failure = "XML processing instruction in a part read for text";
}
// The value of pseudo-attribute `name` in an XML declaration, or "" when absent.
std::string_view declared(std::string_view decl, std::string_view name) {
    std::size_t at = decl.find(name);
    if (at == std::string_view::npos) return {};
    at = decl.find_first_of("\"'", at + name.size());
    if (at == std::string_view::npos) return {};
    const std::size_t end = decl.find(decl[at], at + 1);
    return end == std::string_view::npos ? std::string_view() : decl.substr(at + 1, end - at - 1);
}

bool same_ascii(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// What expat reports without a handler of its own: the XML declaration (version
// 1.0 and UTF-8/UTF-16 only, where expat and libxml2 surely agree) and the
// CDATA delimiters (libxml2, dropping blank text, may drop the blanks before
// one: text-bearing parts with CDATA fall back).
void on_default(void* data, const XML_Char* s, int len) {
    auto* run = static_cast<XmlRun*>(data);
    if (run->failure) return;
    const std::string_view text(s, static_cast<std::size_t>(len));
    if (text.rfind("<![CDATA[", 0) == 0) {
        if (run->strict) run->failure = "CDATA in a part read for text";
    } else if (text.rfind("<?xml", 0) == 0 && run->depth == 0) {
        const std::string_view encoding = declared(text, "encoding");
        if (declared(text, "version") != "1.0" ||
            !(encoding.empty() || same_ascii(encoding, "utf-8") || same_ascii(encoding, "utf-16")))
            run->failure = "XML declaration other than version 1.0 in UTF-8 or UTF-16";
    }
}

void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* run = static_cast<XmlRun*>(data);
    if (!run->failure) run->failure = "XML with a DOCTYPE";
}

struct ParserOwner {
    const ExpatApi& api;
    XML_Parser parser;
    ~ParserOwner() {
        if (parser) api.ParserFree(parser);
    }
};

// One random hash salt per process, so expat does not ask the system for
// fresh randomness for every part (and its tables stay hard to flood).
unsigned long process_salt() {
    static const unsigned long salt = [] {
        try {
            std::random_device device;
            return (static_cast<unsigned long>(device()) << 32 ^ device()) | 1;
        } catch (...) {  // no entropy source: the clock, still not predictable from the input
            return static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
        }
    }();
    return salt;
}

// The scanner's events, given to the run as expat would give them.
void replay(PlainXml& plain, XmlRun& run) {
    for (const PlainXml::Event& e : plain.events) {
        if (run.failure) break;
        switch (e.kind) {
        case PlainXml::Start:
            guarded(&run, [&] { run.start(plain.name(e), plain.attributes(e)); });
            break;
        case PlainXml::End:
            guarded(&run, [&] { run.end(); });
            break;
        case PlainXml::Text:
            guarded(&run, [&] { run.handler->text(plain.name(e), static_cast<int>(e.size)); });
            break;
        }
    }
}

// Whether `doc` may hold a DOCTYPE, in the 8-bit or the 16-bit spelling
// (either byte order) of the encodings expat reads.
bool may_have_doctype(std::string_view doc) {
    static constexpr char wide[] = "<\0!\0D\0O\0C\0T\0Y\0P\0E";
    return doc.find("<!DOCTYPE") != std::string_view::npos ||
           doc.find(std::string_view(wide, sizeof(wide) - 1)) != std::string_view::npos;
}

void parse_with_expat(std::string_view doc, XmlRun& run) {
    // A DOCTYPE falls back in any case, and expat would read it first: it
    // expands nested entities by recursion, so a long chain of them (a few
    // kilobytes) overflows the stack before any handler can stop the parse.
    if (may_have_doctype(doc)) fall_back("XML with a DOCTYPE");
    const ExpatApi& api = expat();
    ParserOwner owner{api, api.ParserCreate_MM(nullptr, nullptr, nullptr)};
    if (owner.parser == nullptr) throw std::bad_alloc();
    if (api.SetHashSalt != nullptr) api.SetHashSalt(owner.parser, process_salt());
    api.SetUserData(owner.parser, &run);
    api.SetElementHandler(owner.parser, on_start, on_end);
    api.SetCharacterDataHandler(owner.parser, on_text);
    api.SetCommentHandler(owner.parser, on_comment);
    api.SetProcessingInstructionHandler(owner.parser, on_pi);
    api.SetStartDoctypeDeclHandler(owner.parser, on_doctype);
    api.SetDefaultHandlerExpand(owner.parser, on_default);
    const XML_Status status = api.Parse(owner.parser, doc.data(), static_cast<int>(doc.size()), 1);
    if (status != XML_STATUS_OK) fall_back("malformed XML part");
}

}  // namespace

void use_expat(const ExpatApi* api) { expat_table.store(api, std::memory_order_release); }

void parse_xml(std::string_view doc, XmlHandler* handler, bool strict, XmlEngine engine) {
    if (doc.size() > 9'000'000) fall_back("XML part too large");  // lxml's text-node limit is 10 MB
    XmlRun run;
    run.handler = handler;
    run.strict = strict;
    // One scan buffer per thread, lent out for the parse: a parse started
    // while another one runs (from a handler) gets its own.
    thread_local std::unique_ptr<PlainXml> spare;
    std::unique_ptr<PlainXml> plain = spare ? std::move(spare) : std::make_unique<PlainXml>();
    struct GiveBack {
        std::unique_ptr<PlainXml>& slot;
        std::unique_ptr<PlainXml>& lent;
        ~GiveBack() {
            if (lent->buffer.capacity() <= (1u << 20)) slot = std::move(lent);  // keep no large buffer
        }
    } give_back{spare, plain};
    if (engine != XmlEngine::Expat && scan_plain_xml(doc, *plain)) {
        replay(*plain, run);
    } else if (engine == XmlEngine::Plain) {
        fall_back("not plain XML");
    } else {
        parse_with_expat(doc, run);
    }
    if (run.failure) fall_back(run.failure);
}

const char* Attrs::get(const char* local) const {
    for (const char** a = raw_; *a; a += 2)
        if (std::strcmp(a[0], local) == 0) return a[1];
    return nullptr;
}

const char* Attrs::get(Ns ns, const char* local) const {
    for (const char** a = raw_; *a; a += 2) {
        const char* colon = std::strchr(a[0], ':');
        if (colon == nullptr || std::strcmp(colon + 1, local) != 0 || std::strncmp(a[0], "xmlns:", 6) == 0) continue;
        const XmlRun::Binding* b = run_->lookup(a[0], static_cast<std::size_t>(colon - a[0]));
        if (b != nullptr && b->ns == ns) return a[1];
    }
    return nullptr;
}

}  // namespace fastread
