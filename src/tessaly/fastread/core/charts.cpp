// One parse of a chart part into the placed caches (see charts.hpp).  Every
// "first" is ElementTree's find(): the first matching child in document order.
#include "charts.hpp"

#include "fallback.hpp"
#include "text.hpp"
#include "xml.hpp"

#include <cstring>
#include <map>

namespace fastread {

namespace {

// No sheet column, so no series, holds more points than Excel's rows: a
// forged ptCount or idx must not size a list past that.
constexpr long long max_points = 1048576;

bool is_c(Name name, const char* local) { return name.ns == Ns::C && std::strcmp(name.local, local) == 0; }

// Checks only the local name, in any namespace: a plot-area child such as c:barChart or
// c:pie3DChart qualifies, and a five-letter "Chart" alone qualifies too.
bool ends_with_chart(const char* local) {
    const std::size_t n = std::strlen(local);
    return n >= 5 && std::strcmp(local + n - 5, "Chart") == 0;
}

// The cache candidates of a reference, in the order _placed_points tries them.
enum Slot { NumCache, NumLit, StrCache, StrLit, MultiLvl, Slots };

// Points read from one cache candidate, keyed by position so that a repeated idx keeps the later
// value. position is the last placed point, so a pt without idx after none lands at 0; count stays
// 0 until a ptCount with a val is read.
struct Cache {
    std::map<long long, std::string> points;
    long long position = -1;
    long long count = 0;
    bool count_taken = false, level_taken = false;
};

// Bit roles of an open element. Each start() picks a role from its parent's role, so an element
// outside this chain gets NONE, and nothing below it is read.
enum Role : std::uint16_t {
    NONE = 0, PLOT = 1, TYPE = 2, SER = 4, TX = 8, NAME_V = 16, REF = 32, WRAP = 64, CACHE = 128, LEVEL = 256,
    PT = 512, PT_V = 1024, SKIP = 2048,
};

struct Frame {
    std::uint16_t role = NONE;
    int slot = -1;           // REF's wrapper (numRef, ...), CACHE's slot
    bool flag = false;       // PT: its c:v taken; TX: its c:v taken; NAME_V/PT_V: a child seen
};

// Parse state that resets at each c:ser (tx, name, taken refs) and at each reference (caches,
// taken slots). name and value are reused buffers, each cleared when its c:v opens.
struct ChartReader : XmlHandler {
    ChartSpace out;
    std::vector<Frame> stack;
    bool plot_taken = false;
    // The reference being read: its first cache per slot, and which slots were taken.
    std::array<Cache, Slots> caches;
    std::array<bool, Slots> taken{};
    int ref_index = -1;
    std::array<bool, chart_refs.size()> refs_taken{};
    bool tx_taken = false;
    std::string name, value;
    bool name_found = false;
    long long pt_position = 0;

    // Only reached below a SER frame, which always follows the push of a chart type and a series,
    // so both back() calls have an element.
    ChartSeries& series() { return out.back().series.back(); }

    void start(Name name_, const Attrs& attrs) override {
        Frame f;
        // The root element gets a plain frame, so the plot area is looked for from its children
        // down.
        if (stack.empty()) {
            stack.push_back(f);
            return;
        }
        Frame& parent = stack.back();
        // Once a c:v has a child element, later text no longer counts, matching ElementTree's
        // .text, which holds only the text before the first child.
        if ((parent.role & (NAME_V | PT_V)) != 0) parent.flag = true;  // .text stops at a child
        // Only the first c:plotArea in document order is read, at whatever depth it sits.
        if (!plot_taken && is_c(name_, "plotArea")) {
            plot_taken = true;
            f.role = PLOT;
        } else if (parent.role & PLOT) {
            if (ends_with_chart(name_.local)) {
                out.push_back({name_.local, {}});
                f.role = TYPE;
            }
        } else if (parent.role & TYPE) {
            if (is_c(name_, "ser")) {
                out.back().series.emplace_back();
                // Each series starts with no name and with every reference kind untaken, so only
                // the first c:tx and the first of each reference kind are read.
                tx_taken = false, name_found = false, refs_taken = {};
                f.role = SER;
            }
        } else if (parent.role & SER) {
            if (is_c(name_, "tx") && !tx_taken) {
                tx_taken = true;
                f.role = TX;
            } else if (name_.ns == Ns::C) {
                for (std::size_t i = 0; i < chart_refs.size(); ++i) {
                    if (std::strcmp(name_.local, chart_refs[i]) != 0 || refs_taken[i]) continue;
                    refs_taken[i] = true;
                    ref_index = static_cast<int>(i);
                    // A new reference forgets the previous reference's caches.
                    caches = {}, taken = {};
                    f.role = REF;
                }
            }
        } else if (parent.role & TX) {
            if (is_c(name_, "v") && !name_found) {
                name_found = true, name.clear();
                f.role = NAME_V;
            } else {
                // Passing TX down lets the first c:v at any depth under c:tx become the name.
                f.role = TX;  // .//c:v: any depth below c:tx
            }
        } else if (parent.role & REF) {
            if (is_c(name_, "numRef")) f.role = WRAP, f.slot = NumCache;
            else if (is_c(name_, "strRef")) f.role = WRAP, f.slot = StrCache;
            else if (is_c(name_, "multiLvlStrRef")) f.role = WRAP, f.slot = MultiLvl;
            else if (is_c(name_, "numLit")) open_cache(f, NumLit);
            else if (is_c(name_, "strLit")) open_cache(f, StrLit);
        } else if (parent.role & WRAP) {
            // Literal slots have no wrapper, so their entry is null and the matching wrapper never
            // indexes it.
            static const char* const inner[Slots] = {"numCache", nullptr, "strCache", nullptr, "multiLvlStrCache"};
            if (is_c(name_, inner[parent.slot])) open_cache(f, parent.slot);
        } else if (parent.role & (CACHE | LEVEL)) {
            Cache& cache = caches[static_cast<std::size_t>(parent.slot)];
            const bool multi = parent.slot == MultiLvl;
            if ((parent.role & CACHE) && is_c(name_, "ptCount") && !cache.count_taken) {
                cache.count_taken = true;
                // int(count.get("val")): a missing value counts 0
                if (const char* val = attrs.get("val")) cache.count = strict_int(val, "chart ptCount not a plain integer");
            }
            if ((parent.role & CACHE) && multi && is_c(name_, "lvl") && !cache.level_taken) {
                cache.level_taken = true;
                // In a multi-level cache, only points inside its first c:lvl are read; points
                // directly under the cache are not.
                f.role = LEVEL, f.slot = parent.slot;
            } else if (is_c(name_, "pt") && ((parent.role & LEVEL) || !multi)) {
                // int(pt.get("idx")), else the place after the one before
                const char* idx = attrs.get("idx");
                cache.position = idx ? strict_int(idx, "chart point idx not a plain integer") : cache.position + 1;
                f.role = PT, f.slot = parent.slot;
            }
        } else if (parent.role & PT) {
            // Only the first c:v of a point is read; the PT frame's flag records that one was
            // seen.
            if (is_c(name_, "v") && !parent.flag) {
                parent.flag = true;
                value.clear();
                f.role = PT_V, f.slot = parent.slot;
            }
        }
        stack.push_back(f);
    }

    void open_cache(Frame& f, int slot) {
        // An element whose slot is already taken keeps role NONE, so a second numCache in one
        // reference is ignored.
        if (taken[static_cast<std::size_t>(slot)]) return;
        taken[static_cast<std::size_t>(slot)] = true;
        f.role = CACHE, f.slot = slot;
    }

    void end() override {
        const Frame f = stack.back();
        stack.pop_back();
        if (f.role & NAME_V) {
            if (!name.empty()) series().name = name;
        } else if (f.role & PT) {
            Cache& cache = caches[static_cast<std::size_t>(f.slot)];
            // Out-of-range positions are dropped. A negative idx is never stored, and an idx of
            // max_points or more is never stored either.
            if (0 <= cache.position && cache.position < max_points) {
                // a point without c:v, or whose c:v is empty, holds "" (None once made a float)
                cache.points[cache.position] = f.flag ? value : std::string();
            }
        } else if (f.role & REF) {
            close_ref();
        }
    }

    void close_ref() {
        // The first slot taken, in enum order, wins. Example: a reference holding both strCache
        // and numCache yields the numCache points as numeric.
        for (int slot = 0; slot < Slots; ++slot) {
            if (!taken[static_cast<std::size_t>(slot)]) continue;
            Cache& cache = caches[static_cast<std::size_t>(slot)];
            PlacedPoints placed;
            placed.numeric = slot == NumCache || slot == NumLit;
            const long long after_last = cache.points.empty() ? 0 : cache.points.rbegin()->first + 1;
            // The count is the larger of ptCount and the last position plus one. Example: ptCount
            // 2 with a point at idx 3 gives count 4.
            long long n = cache.count > after_last ? cache.count : after_last;
            if (n > max_points) n = max_points;
            // A negative ptCount with no points gives a count of 0.
            placed.count = static_cast<std::size_t>(n < 0 ? 0 : n);
            for (auto& [at, text] : cache.points)
                if (at < n) placed.points.emplace_back(static_cast<std::size_t>(at), std::move(text));
            series().refs[static_cast<std::size_t>(ref_index)] = std::move(placed);
            return;
        }
        // A reference with no usable cache still gets an entry, an empty PlacedPoints.
        series().refs[static_cast<std::size_t>(ref_index)] = PlacedPoints{};
    }

    void text(const char* data, int len) override {
        if (stack.empty()) return;
        const Frame& f = stack.back();
        // Text may arrive in several pieces, so it is appended rather than assigned.
        if ((f.role & NAME_V) && !f.flag) name.append(data, static_cast<std::size_t>(len));
        if ((f.role & PT_V) && !f.flag) value.append(data, static_cast<std::size_t>(len));
    }
};

}  // namespace

ChartSpace read_chart(std::string_view xml) {
    ChartReader reader;
    parse_xml(xml, &reader, true);
    // The reader is local, so its charts are moved out instead of copied.
    return std::move(reader.out);
}

}  // namespace fastread
