// Raw deflate (RFC 1951) for members whose size the zip's directory gives:
// the whole stream is in memory and the output's size is known, so the
// decoder needs no streaming state and copies matches a word at a time.
// It is strict: anything zlib might read differently (an incomplete code,
// a truncated stream, a distance before the start, more or less output than
// the directory says) makes it give up, and zlib reads that member instead.
// A mistake here could only show as a CRC mismatch, which is checked after.
#include "fastread.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace fastread {

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u64 = std::uint64_t;

constexpr u16 length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr u8 length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr u16 dist_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr u8 dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr unsigned max_code_length = 15;

// A decoding table entry, one 32-bit word (filling a table is mostly
// storing them): a symbol and its code's whole length, or (sub > 0) the
// offset of a subtable indexed by the next `sub` bits.
struct Entry {
    std::uint32_t word;
    static Entry symbol(unsigned value, unsigned length) { return {value | length << 16}; }
    static Entry subtable(unsigned offset, unsigned sub) { return {offset | sub << 24}; }
    unsigned value() const { return word & 0xFFFF; }
    unsigned length() const { return word >> 16 & 0xFF; }
    unsigned sub() const { return word >> 24; }
};

constexpr std::array<u8, 256> reversed_bytes = [] {
    std::array<u8, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (unsigned i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
        t[b] = static_cast<u8>(r);
    }
    return t;
}();

// `code`'s low `len` bits in reverse order: deflate sends Huffman codes from
// their most significant bit, into a stream read from the least.
unsigned reversed(unsigned code, unsigned len) {
    return (static_cast<unsigned>(reversed_bytes[code & 0xFF]) << 8 | reversed_bytes[code >> 8 & 0xFF]) >> (16 - len);
}

// A canonical Huffman code as a table indexed by the next Primary bits of
// the stream; the codes longer than that go to subtables, one per prefix,
// each just large enough for the codes under it.  Entries are left unset
// until built.
template <unsigned Primary, unsigned Symbols, std::size_t Capacity, unsigned MaxLength = max_code_length>
struct Table {
    std::array<Entry, Capacity> entries;

    // From the code lengths of `n` symbols.  Only complete codes are taken:
    // zlib also accepts some incomplete ones, and those are left to it.
    bool build(const u8* lengths, unsigned n) {
        // Four histograms: one would make each count wait for the last.
        unsigned counts[4][max_code_length + 1] = {};
        unsigned s = 0;
        for (; s + 4 <= n; s += 4) {
            ++counts[0][lengths[s]];
            ++counts[1][lengths[s + 1]];
            ++counts[2][lengths[s + 2]];
            ++counts[3][lengths[s + 3]];
        }
        for (; s < n; ++s) ++counts[0][lengths[s]];
        unsigned count[max_code_length + 1];
        unsigned longest = 0;
        int left = 1;
        for (unsigned len = 1; len <= max_code_length; ++len) {
            count[len] = counts[0][len] + counts[1][len] + counts[2][len] + counts[3][len];
            if (count[len]) longest = len;
            left = 2 * left - static_cast<int>(count[len]);
            if (left < 0) return false;  // over-subscribed
        }
        if (left != 0 || longest > MaxLength) return false;  // incomplete (or empty)

        // Canonical codes: within a length, codes count up in symbol order.
        unsigned next[max_code_length + 1];
        next[0] = 0;
        for (unsigned len = 1, code = 0; len <= max_code_length; ++len) {
            code = (code + (len > 1 ? count[len - 1] : 0)) << 1;
            next[len] = code;
        }
        // Short codes straight into the primary table; long ones kept, by
        // length, for their subtables.
        u16 long_symbols[Symbols];
        u16 long_codes[Symbols];
        unsigned long_at[max_code_length + 2] = {};
        for (unsigned len = Primary + 1; len <= max_code_length; ++len) long_at[len + 1] = long_at[len] + count[len];
        for (s = 0; s < n; ++s) {
            const unsigned len = lengths[s];
            if (len == 0) continue;
            const unsigned code = next[len]++;
            if (len <= Primary) {
                const Entry entry = Entry::symbol(s, len);
                for (unsigned i = reversed(code, len); i < (1u << Primary); i += 1u << len) entries[i] = entry;
            } else {
                const unsigned k = long_at[len]++;
                long_symbols[k] = static_cast<u16>(s);
                long_codes[k] = static_cast<u16>(code);
            }
        }
        if (longest <= Primary) return true;

        // The long codes in canonical order share prefixes in runs; each
        // prefix's subtable grows until the codes left (count holds those
        // not placed yet) fill it, as zlib sizes them.
        unsigned prefix = ~0u, sub_at = 0, sub_size = 0, free_at = 1u << Primary;
        const unsigned coded = long_at[max_code_length];
        for (unsigned k = 0; k < coded; ++k) {
            const unsigned symbol = long_symbols[k], len = lengths[symbol];
            const unsigned bits = reversed(long_codes[k], len);
            if ((bits & ((1u << Primary) - 1)) != prefix) {
                prefix = bits & ((1u << Primary) - 1);
                unsigned size = len - Primary;
                int room = 1 << size;
                while (size + Primary < longest) {
                    room -= static_cast<int>(count[size + Primary]);
                    if (room <= 0) break;
                    ++size;
                    room <<= 1;
                }
                if (free_at + (1u << size) > Capacity) return false;
                entries[prefix] = Entry::subtable(free_at, size);
                sub_at = free_at, sub_size = size;
                free_at += 1u << size;
            }
            const Entry entry = Entry::symbol(symbol, len);
            for (unsigned i = bits >> Primary; i < (1u << sub_size); i += 1u << (len - Primary)) entries[sub_at + i] = entry;
            --count[len];
        }
        return true;
    }
};

// zlib's table sizes: with these primary sizes, 852 and 592 entries hold
// any code deflate allows (zlib's examples/enough.c); build() checks anyway.
constexpr unsigned litlen_bits = 9, dist_bits = 6;
using LitLenTable = Table<litlen_bits, 288, 852>;
using DistTable = Table<dist_bits, 32, 592>;
using CodeLengthTable = Table<7, 19, 128, 7>;

// The stream, least significant bit first, through a 64-bit buffer.  Past
// the end it reads zero bytes and counts them; consuming one of them means
// the stream was cut short.
struct Bits {
    const u8* p;
    const u8* end;
    u64 buffer = 0;
    unsigned count = 0;
    unsigned padding = 0;  // zero bytes loaded past the end

    void refill() {
        if constexpr (std::endian::native == std::endian::little) {
            if (end - p >= 8) {
                u64 word;
                std::memcpy(&word, p, 8);
                buffer |= word << count;
                p += (63 - count) >> 3;
                count |= 56;
                return;
            }
        }
        while (count <= 56) {
            if (p < end) buffer |= static_cast<u64>(*p++) << count;
            else ++padding;
            count += 8;
        }
    }
    unsigned peek(unsigned n) const { return static_cast<unsigned>(buffer & ((u64{1} << n) - 1)); }
    void drop(unsigned n) {
        buffer >>= n;
        count -= n;
    }
    unsigned take(unsigned n) {  // n <= 32, with n bits in the buffer
        const unsigned v = peek(n);
        drop(n);
        return v;
    }
    bool cut_short() const { return count < padding * 8; }

    template <class T>
    unsigned decode(const T& table, unsigned primary) {
        Entry e = table.entries[peek(primary)];
        if (e.sub()) e = table.entries[e.value() + (static_cast<unsigned>(buffer >> primary) & ((1u << e.sub()) - 1))];
        drop(e.length());
        return e.value();
    }

    // Byte alignment for a stored block: the whole bytes still buffered go
    // back to the input, which is then read directly.
    bool align() {
        drop(count & 7);
        const unsigned buffered = count >> 3;
        if (buffered < padding) return false;
        p -= buffered - padding;
        buffer = 0;
        count = padding = 0;
        return true;
    }
};

const LitLenTable& fixed_litlen() {
    static const LitLenTable table = [] {
        LitLenTable t;
        u8 lengths[288];
        for (unsigned s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        t.build(lengths, 288);
        return t;
    }();
    return table;
}

const DistTable& fixed_dist() {
    static const DistTable table = [] {
        DistTable t;
        u8 lengths[32];
        std::memset(lengths, 5, sizeof lengths);
        t.build(lengths, 32);
        return t;
    }();
    return table;
}

}  // namespace

struct Inflater::State {
    State() {}  // user-provided: the tables are not zeroed, each is built before use
    Bits in{nullptr, nullptr};
    char* out = nullptr;
    char* w = nullptr;
    char* out_end = nullptr;
    LitLenTable litlen;
    DistTable dist;
    CodeLengthTable code_lengths;

    bool stored() {
        if (!in.align() || in.end - in.p < 4) return false;
        const unsigned len = in.p[0] | in.p[1] << 8, nlen = in.p[2] | in.p[3] << 8;
        in.p += 4;
        if ((len ^ 0xFFFF) != nlen) return false;
        if (static_cast<std::size_t>(in.end - in.p) < len || static_cast<std::size_t>(out_end - w) < len) return false;
        std::memcpy(w, in.p, len);
        w += len, in.p += len;
        return true;
    }

    // The code lengths of a dynamic block, and its two tables.  As in
    // block(), the reader is a local while the lengths are written.
    bool dynamic_tables() {
        Bits bits = in;
        bits.refill();
        const unsigned nlit = bits.take(5) + 257, ndist = bits.take(5) + 1, ncode = bits.take(4) + 4;
        if (nlit > 286 || ndist > 30) return false;
        static constexpr u8 order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        u8 lengths[286 + 30] = {};
        for (unsigned i = 0; i < ncode; ++i) {
            if (bits.count < 3) bits.refill();
            lengths[order[i]] = static_cast<u8>(bits.take(3));
        }
        if (!code_lengths.build(lengths, 19)) return false;
        std::memset(lengths, 0, 19);
        for (unsigned i = 0; i < nlit + ndist;) {
            if (bits.count < 16) bits.refill();
            const unsigned sym = bits.decode(code_lengths, 7);
            if (sym < 16) {
                lengths[i++] = static_cast<u8>(sym);
                continue;
            }
            u8 value = 0;
            unsigned repeat;
            if (sym == 16) {
                if (i == 0) return false;
                value = lengths[i - 1];
                repeat = 3 + bits.take(2);
            } else if (sym == 17) {
                repeat = 3 + bits.take(3);
            } else {
                repeat = 11 + bits.take(7);
            }
            if (i + repeat > nlit + ndist) return false;
            std::memset(lengths + i, value, repeat);
            i += repeat;
        }
        if (lengths[256] == 0) return false;  // no end-of-block code
        in = bits;
        return litlen.build(lengths, nlit) && dist.build(lengths + nlit, ndist);
    }

    // One block of Huffman codes.  The bit reader and the write position
    // live in locals while it runs: stores through char* may alias anything
    // in memory, and would send state kept there back to memory per byte.
    bool block(const LitLenTable& lt, const DistTable& dt) {
        Bits bits = in;
        char* at = w;
        char* const start = out;
        char* const end = out_end;
        bool ok = false;
        for (;;) {
            if (bits.count < 32) bits.refill();
            unsigned sym = bits.decode(lt, litlen_bits);
            if (sym < 256) {
                if (at == end) break;
                *at++ = static_cast<char>(sym);
                continue;
            }
            if (sym == 256) {
                ok = true;
                break;
            }
            sym -= 257;
            if (sym >= 29) break;
            const unsigned length = length_base[sym] + bits.take(length_extra[sym]);
            if (bits.count < 32) bits.refill();
            const unsigned dsym = bits.decode(dt, dist_bits);
            if (dsym >= 30) break;
            const unsigned distance = dist_base[dsym] + bits.take(dist_extra[dsym]);
            if (distance > static_cast<std::size_t>(at - start) || length > static_cast<std::size_t>(end - at)) break;
            const char* from = at - distance;
            char* const stop = at + length;
            if (distance >= 8) {
                // Whole words: each reads bytes already written; the last may
                // run up to 7 bytes past `stop`, into the caller's slack.
                do {
                    std::memcpy(at, from, 8);
                    at += 8, from += 8;
                } while (at < stop);
                at = stop;
            } else {
                while (at < stop) *at++ = *from++;
            }
        }
        in = bits;
        w = at;
        return ok;
    }

    bool run() {
        for (bool last = false; !last;) {
            in.refill();
            last = in.take(1) != 0;
            const unsigned type = in.take(2);
            bool ok = false;
            if (type == 0) ok = stored();
            else if (type == 1) ok = block(fixed_litlen(), fixed_dist());
            else if (type == 2) ok = dynamic_tables() && block(litlen, dist);
            if (!ok || in.cut_short()) return false;
        }
        return w == out_end;
    }
};

Inflater::Inflater() : state_(std::make_unique<State>()) {}
Inflater::~Inflater() = default;

bool Inflater::operator()(std::string_view packed, char* out, std::size_t size) {
    State& s = *state_;
    const auto* data = reinterpret_cast<const u8*>(packed.data());
    s.in = Bits{data, data + packed.size()};
    s.out = s.w = out;
    s.out_end = out + size;
    return s.run();
}

}  // namespace fastread
