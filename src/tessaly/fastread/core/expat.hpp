// The expat CPython ships, as pyexpat's C API capsule ("pyexpat.expat_CAPI")
// lays out its table, so the build needs no expat headers: the declarations
// below mirror CPython's Include/pyexpat.h.  The capsule is imported where
// the interpreter is at hand; the reader only calls through the table.
#pragma once

namespace fastread {

// expat's types, as pyexpat.h uses them (XML_Char is char in pyexpat).
struct XML_ParserStruct;
using XML_Parser = XML_ParserStruct*;
using XML_Char = char;
using XML_LChar = char;
using XML_Size = unsigned long;
using XML_Bool = unsigned char;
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

struct ExpatApi {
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
    enum XML_Status (*SetEncoding)(XML_Parser parser, const XML_Char* encoding);
    int (*DefaultUnknownEncodingHandler)(void* data, const XML_Char* name, XML_Encoding* info);
    int (*SetHashSalt)(XML_Parser parser, unsigned long hash_salt);  // may be null (expat < 2.1)
};

// The capsule's magic this layout belongs to (the minor version may grow the
// table at its end, which `size` then tells).
inline constexpr char expat_api_magic[] = "pyexpat.expat_CAPI 1.";

}  // namespace fastread
