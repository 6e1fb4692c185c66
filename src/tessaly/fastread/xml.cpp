// XML through the expat that CPython ships, reached through pyexpat's C API
// capsule ("pyexpat.expat_CAPI"), so the build needs no expat headers: the
// few declarations below mirror CPython's Include/pyexpat.h.
#include "fastread.hpp"

#include <cstring>

namespace fastread {

using namespace bridge;

namespace {

// expat's types, as pyexpat.h uses them (XML_Char is char in pyexpat).
struct XML_ParserStruct;
using XML_Parser = XML_ParserStruct*;
using XML_Char = char;
using XML_LChar = char;
using XML_Size = unsigned long;
using XML_Bool = unsigned char;
// Parse returns one of these values, and parse_xml takes anything other than XML_STATUS_OK as a
// malformed part.
enum XML_Status { XML_STATUS_ERROR = 0, XML_STATUS_OK = 1, XML_STATUS_SUSPENDED = 2 };
enum XML_Error { XML_ERROR_NONE = 0 };
struct XML_Memory_Handling_Suite;
struct XML_Encoding;
using XML_StartElementHandler = void (*)(void*, const XML_Char*, const XML_Char**);
using XML_EndElementHandler = void (*)(void*, const XML_Char*);
using XML_CharacterDataHandler = void (*)(void*, const XML_Char*, int);
using XML_CommentHandler = void (*)(void*, const XML_Char*);
using XML_DefaultHandler = void (*)(void*, const XML_Char*, int);
using XML_StartNamespaceDeclHandler = void (*)(void*, const XML_Char*, const XML_Char*);
using XML_EndNamespaceDeclHandler = void (*)(void*, const XML_Char*);
using XML_ProcessingInstructionHandler = void (*)(void*, const XML_Char*, const XML_Char*);
using XML_UnknownEncodingHandler = int (*)(void*, const XML_Char*, XML_Encoding*);
using XML_StartDoctypeDeclHandler = void (*)(void*, const XML_Char*, const XML_Char*, const XML_Char*, int);

// The fields are read at fixed offsets from the table the capsule hands back, so their order and
// types must match the capsule's struct exactly. expat() refuses a table smaller than this struct.
struct ExpatCAPI {
    char* magic;
    int size;
    int MAJOR_VERSION, MINOR_VERSION, MICRO_VERSION;
    const XML_LChar* (*ErrorString)(enum XML_Error code);
    enum XML_Error (*GetErrorCode)(XML_Parser parser);
    XML_Size (*GetErrorColumnNumber)(XML_Parser parser);
    XML_Size (*GetErrorLineNumber)(XML_Parser parser);
    enum XML_Status (*Parse)(XML_Parser parser, const char* s, int len, int isFinal);
    XML_Parser (*ParserCreate_MM)(const XML_Char* encoding, const XML_Memory_Handling_Suite* memsuite,
                                  const XML_Char* namespaceSeparator);
    void (*ParserFree)(XML_Parser parser);
    void (*SetCharacterDataHandler)(XML_Parser parser, XML_CharacterDataHandler handler);
    void (*SetCommentHandler)(XML_Parser parser, XML_CommentHandler handler);
    void (*SetDefaultHandlerExpand)(XML_Parser parser, XML_DefaultHandler handler);
    void (*SetElementHandler)(XML_Parser parser, XML_StartElementHandler start, XML_EndElementHandler end);
    void (*SetNamespaceDeclHandler)(XML_Parser parser, XML_StartNamespaceDeclHandler start,
                                    XML_EndNamespaceDeclHandler end);
    void (*SetProcessingInstructionHandler)(XML_Parser parser, XML_ProcessingInstructionHandler handler);
    void (*SetUnknownEncodingHandler)(XML_Parser parser, XML_UnknownEncodingHandler handler, void* data);
    void (*SetUserData)(XML_Parser parser, void* userData);
    void (*SetStartDoctypeDeclHandler)(XML_Parser parser, XML_StartDoctypeDeclHandler start);
};

// The capsule's table; it lives as long as pyexpat, which is never unloaded.
const ExpatCAPI& expat() {
    // The table is cached only after it passes the checks, so a failed import leaves it null and
    // the next call tries again.
    static const ExpatCAPI* api = nullptr;
    if (api == nullptr) {
        auto* found = static_cast<const ExpatCAPI*>(PyCapsule_Import("pyexpat.expat_CAPI", 0));
        if (found == nullptr) throw_error();
        // The 21-character magic prefix accepts any 1.x table. The size test makes sure every
        // field declared here is present in the table.
        if (std::strncmp(found->magic, "pyexpat.expat_CAPI 1.", 21) != 0 ||
            found->size < static_cast<int>(sizeof(ExpatCAPI))) {
            PyErr_SetString(PyExc_ImportError, "pyexpat.expat_CAPI is not the expected version");
            throw_error();
        }
        api = found;
    }
    return *api;
}

// lxml (libxml2) refuses nesting deeper than 256 without huge_tree, and
// very long names; stay well inside both.
constexpr int max_depth = 200;
// Element names longer than this are refused in on_start, before the handler sees them.
constexpr std::size_t max_name = 10000;

// Per-parse state reaches every callback through expat's user data. failure keeps only the first
// reason it is given; after that, the element and text callbacks return at once, so the handler
// sees nothing more. depth counts the elements that are open.
struct Run {
    XmlHandler* handler;
    bool strict;
    int depth = 0;
    const char* failure = nullptr;
};

void on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* run = static_cast<Run*>(data);
    if (run->failure) return;
    // depth is raised before the test, so a document nested 201 levels deep fails at its 201st
    // start tag.
    if (++run->depth > max_depth) run->failure = "XML nested too deeply";
    else if (std::strlen(name) > max_name) run->failure = "XML name too long";
    if (run->failure) return;
    // Every exception from the handler becomes a failure string, and parse_xml raises it only
    // after Parse has returned.
    try {
        run->handler->start(name, attrs);
    } catch (const Fallback& f) {  // nothing may unwind through expat's C frames
        run->failure = f.reason;
    } catch (...) {
        run->failure = "reader error";
    }
}
void on_end(void* data, const XML_Char* name) {
    auto* run = static_cast<Run*>(data);
    if (run->failure) return;
    // depth drops before end() runs, so a start/end pair leaves it where it was.
    --run->depth;
    try {
        run->handler->end(name);
    } catch (...) {
        run->failure = "reader error";
    }
}
void on_text(void* data, const XML_Char* s, int len) {
    auto* run = static_cast<Run*>(data);
    if (run->failure) return;
    try {
        run->handler->text(s, len);
    } catch (...) {
        run->failure = "reader error";
    }
}
// Comments and processing instructions are refused only when strict is set. on_doctype refuses a
// DOCTYPE in every mode.
void on_comment(void* data, const XML_Char*) {
    auto* run = static_cast<Run*>(data);
    if (run->strict && !run->failure) run->failure = "XML comment in a part read for text";
}
void on_pi(void* data, const XML_Char*, const XML_Char*) {
    auto* run = static_cast<Run*>(data);
    if (run->strict && !run->failure) run->failure = "XML processing instruction in a part read for text";
}
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* run = static_cast<Run*>(data);
    if (!run->failure) run->failure = "XML with a DOCTYPE";
}

// The destructor frees the parser on every way out of parse_xml, including the fall_back throws
// after Parse. expat() has already been cached by then.
struct ParserOwner {
    XML_Parser parser;
    ~ParserOwner() {
        if (parser) expat().ParserFree(parser);
    }
};

}  // namespace

void parse_xml(std::string_view doc, XmlHandler* handler, bool strict) {
    const ExpatCAPI& api = expat();
    // The size is checked before any parser is made. The limit also keeps the cast in the Parse
    // call inside int range.
    if (doc.size() > 9'000'000) fall_back("XML part too large");  // lxml's text-node limit is 10 MB
    // With a separator set, expat gives the name of a namespaced element as its namespace URI and
    // local name joined by "}".
    static const XML_Char separator[] = "}";
    ParserOwner owner{api.ParserCreate_MM(nullptr, nullptr, separator)};
    // A null parser from ParserCreate_MM is treated as an allocation failure.
    if (owner.parser == nullptr) throw std::bad_alloc();
    Run run{handler, strict};
    api.SetUserData(owner.parser, &run);
    api.SetElementHandler(owner.parser, on_start, on_end);
    api.SetCharacterDataHandler(owner.parser, on_text);
    api.SetCommentHandler(owner.parser, on_comment);
    api.SetProcessingInstructionHandler(owner.parser, on_pi);
    api.SetStartDoctypeDeclHandler(owner.parser, on_doctype);
    // The whole document is passed in one call, with isFinal set to 1.
    const XML_Status status = api.Parse(owner.parser, doc.data(), static_cast<int>(doc.size()), 1);
    // A malformed document is reported before any callback failure. A callback failure on its own
    // does not stop Parse, because the callbacks simply return early for the rest of the document.
    if (status != XML_STATUS_OK) fall_back("malformed XML part");
    if (run.failure) fall_back(run.failure);
}

// attrs is expat's array of alternating names and values, ended by a null name. The loop returns
// the value of the first name that matches, or nullptr when no name matches.
const char* attribute(const char** attrs, const char* name) {
    for (; attrs[0] != nullptr; attrs += 2)
        if (std::strcmp(attrs[0], name) == 0) return attrs[1];
    return nullptr;
}

}  // namespace fastread
