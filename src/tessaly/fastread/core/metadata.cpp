// extract_metadata's record: docProps/core.xml read as python-pptx's
// CT_CoreProperties reads it, with its W3CDTF date parsing, and the slide
// count and size from the presentation part.
#include "fallback.hpp"
#include "rules.hpp"
#include "text.hpp"
#include "xml.hpp"

#include <cstring>
#include <string>

namespace fastread {

namespace {

// The core-properties elements the record uses; the first child of each name counts.
const std::pair<Ns, const char*> core_names[] = {
    {Ns::DC, "title"}, {Ns::DC, "creator"}, {Ns::DC, "subject"}, {Ns::CP, "keywords"}, {Ns::DC, "description"},
    {Ns::DCTERMS, "created"}, {Ns::DCTERMS, "modified"}, {Ns::CP, "lastModifiedBy"}, {Ns::CP, "revision"},
};
constexpr std::size_t core_count = sizeof(core_names) / sizeof(core_names[0]);

// cp:coreProperties and the element text (lxml's .text) of its children.
struct CoreReader : XmlHandler {
    bool root_ok = false;
    int depth = 0;
    int current = -1;  // index into core_names of the element being read
    std::optional<std::string> values[core_count];
    void start(Name name, const Attrs&) override {
        ++depth;
        if (depth == 1) root_ok = name.is(Ns::CP, "coreProperties");
        if (depth == 2) {
            for (std::size_t i = 0; i < core_count; ++i)
                if (name.is(core_names[i].first, core_names[i].second) && !values[i]) {
                    current = static_cast<int>(i);
                    values[i] = std::string();
                }
        } else if (depth == 3 && current >= 0) {
            fall_back("markup inside a core property");
        }
    }
    void end() override {
        if (depth == 2) current = -1;
        --depth;
    }
    void text(const char* data, int len) override {
        if (current >= 0) values[current]->append(data, static_cast<std::size_t>(len));
    }
};

// `cp.<text property> or None`: the element's text, None when absent or empty.
std::optional<std::string> text_or_none(const std::optional<std::string>& value) {
    if (value && !value->empty()) return value;
    return std::nullopt;
}

bool digits(const std::string& s, std::size_t at, std::size_t n) {
    for (std::size_t i = at; i < at + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}
int number(const std::string& s, std::size_t at, std::size_t n) { return std::stoi(s.substr(at, n)); }

// CT_CoreProperties._parse_W3CDTF_to_datetime(...).isoformat(), for the
// forms whose strptime result is certain: yyyy, yyyy-mm, yyyy-mm-dd and
// yyyy-mm-ddThh:mm:ss, the last with an ignored tail ("Z") or a +hh:mm /
// -hh:mm offset that python-pptx folds into a naive time.  None for an
// absent or empty element.
std::optional<Date> date_or_none(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    const std::string& s = *value;
    for (unsigned char ch : s)
        if (ch >= 0x80) fall_back("date not plain ASCII");
    const std::string head = s.substr(0, 19), tail = s.size() > 19 ? s.substr(19) : "";
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    const std::size_t n = head.size();
    const bool full = n == 19 && digits(head, 0, 4) && head[4] == '-' && digits(head, 5, 2) && head[7] == '-' &&
                      digits(head, 8, 2) && head[10] == 'T' && digits(head, 11, 2) && head[13] == ':' &&
                      digits(head, 14, 2) && head[16] == ':' && digits(head, 17, 2);
    if (full) {
        year = number(head, 0, 4), month = number(head, 5, 2), day = number(head, 8, 2);
        hour = number(head, 11, 2), minute = number(head, 14, 2), second = number(head, 17, 2);
    } else if (n == 10 && digits(head, 0, 4) && head[4] == '-' && digits(head, 5, 2) && head[7] == '-' &&
               digits(head, 8, 2)) {
        year = number(head, 0, 4), month = number(head, 5, 2), day = number(head, 8, 2);
    } else if (n == 7 && digits(head, 0, 4) && head[4] == '-' && digits(head, 5, 2)) {
        year = number(head, 0, 4), month = number(head, 5, 2);
    } else if (n == 4 && digits(head, 0, 4)) {
        year = number(head, 0, 4);
    } else {
        fall_back("date in a form python-pptx may parse differently");
    }
    static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 2 || year > 9998 || month < 1 || month > 12 || day < 1 || day > month_days[month - 1] ||
        hour > 23 || minute > 59 || second > 59)
        fall_back("date out of the plain range");
    if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        fall_back("date out of the plain range");

    Date stamp{year, month, day, hour, minute, second, std::nullopt};
    if (tail.size() == 6) {
        // _offset_dt: "+05:00" moves the time back by five hours, "-05:00" forward.
        if ((tail[0] != '+' && tail[0] != '-') || !digits(tail, 1, 2) || tail[3] != ':' || !digits(tail, 4, 2))
            fall_back("date offset python-pptx refuses");
        const int sign = tail[0] == '+' ? -1 : 1;
        stamp.shift = Date::Shift{sign * number(tail, 1, 2), sign * number(tail, 4, 2)};
    }
    return stamp;
}

// revision_number: a plain non-negative integer, 0 for anything else python-pptx
// would turn into 0; then `or None`.
std::optional<long long> revision_or_none(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    if (value->size() > 1 && (*value)[0] == '-' && digits(*value, 1, value->size() - 1)) return std::nullopt;
    const long long n = strict_int(*value, "revision python-pptx may read differently");
    if (n > 0) return n;
    return std::nullopt;
}

// Slide size: p:sldSz/@cx and @cy in EMU, None without p:sldSz.
std::optional<long long> slide_size(const Deck::Presentation& prs, const std::optional<std::string>& value) {
    if (!prs.sld_sz) return std::nullopt;
    if (!value) fall_back("p:sldSz without its size");
    return strict_int(*value, "slide size not a plain integer");
}

}  // namespace

MetadataRecord metadata_record(const Deck& deck) {
    // Package.core_properties: the one core-properties part.  Without one
    // (python-pptx would make up a part stamped with the current time) the
    // record is that of empty core properties, as tessaly.extract gives it.
    const Part* core = deck.package().related_by(deck.package().root(), RT_CORE_PROPERTIES);
    CoreReader reader;
    if (core != nullptr) {
        if (core->content_type != CT_CORE) fall_back("core properties relationship to another kind of part");
        parse_xml(*core->blob, &reader, true);
        if (!reader.root_ok) fall_back("core properties part with another root");
    }
    const Deck::Presentation& prs = deck.presentation_xml();
    const std::size_t slide_count = deck.slides().size();

    MetadataRecord record;
    record.title = text_or_none(reader.values[0]);
    record.author = text_or_none(reader.values[1]);
    record.subject = text_or_none(reader.values[2]);
    record.keywords = text_or_none(reader.values[3]);
    record.comments = text_or_none(reader.values[4]);
    record.created = date_or_none(reader.values[5]);
    record.modified = date_or_none(reader.values[6]);
    record.last_modified_by = text_or_none(reader.values[7]);
    record.revision = revision_or_none(reader.values[8]);
    record.slide_count = slide_count;
    record.slide_width_emu = slide_size(prs, prs.cx);
    record.slide_height_emu = slide_size(prs, prs.cy);
    return record;
}

}  // namespace fastread
