// XML parts as the rules see them: elements with resolved namespaces,
// attributes and text, read by the plain scanner (plain.hpp) or by the expat
// CPython ships (expat.hpp), whose table the caller supplies once.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fastread {

struct ExpatApi;

// The expat every parse that the scanner declines goes to.  Set once, before
// any parse (a parse without it falls back); the table must outlive them all.
void use_expat(const ExpatApi* api);

// Namespaces the reader knows; any other URI is Other, no namespace is None.
// C (charts) stands after Other so the numbers tests see stay as they were.
enum class Ns : std::uint8_t { None, A, P, R, PR, CT, CP, DC, DCTERMS, Other, C };

// An element's namespace and local name (valid during the callback).
struct Name {
    Ns ns;
    const char* local;
    bool is(Ns n, const char* l) const { return ns == n && std::strcmp(local, l) == 0; }
};

struct XmlRun;

// An element's attributes as expat gives them (qualified names, values).
class Attrs {
public:
    Attrs(const char** raw, const XmlRun* run) : raw_(raw), run_(run) {}
    const char* get(const char* local) const;         // an attribute without a prefix
    const char* get(Ns ns, const char* local) const;  // a prefixed one ("r:id" is get(Ns::R, "id"))
    const char* const* raw() const { return raw_; }  // qname, value, ..., nullptr
private:
    const char** raw_;
    const XmlRun* run_;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(Name name, const Attrs& attrs) = 0;
    virtual void end() = 0;
    virtual void text(const char* data, int len) = 0;
};

// Parses `doc` completely.  Namespaces are resolved here (expat's own
// namespace processing costs more than the rest of the parse); everything
// expat's would refuse (an unbound prefix, an undeclared one, two attributes
// of one expanded name) falls back, as do a DOCTYPE, comments and processing
// instructions in `strict` parts (where text is read), nesting deeper than
// lxml allows, very long names, and any parse error.
//
// Plain documents (plain.hpp) are read by the scanner, which gives the same
// events as expat; `engine` forces one reader, for tests that compare them
// (Plain falls back where the scanner declines).
enum class XmlEngine { Any, Plain, Expat };
void parse_xml(std::string_view doc, XmlHandler* handler, bool strict, XmlEngine engine = XmlEngine::Any);

}  // namespace fastread
