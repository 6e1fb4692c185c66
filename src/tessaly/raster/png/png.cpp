/*
 * Encodes an RGBX pixel buffer as a PNG file, using its own deflate compressor; zlib is used only
 * for the chunk CRC. encode_rgbx filters each row and hands the filtered bytes to deflate. It
 * wraps the result in a zlib header and Adler-32 trailer, inside IHDR, IDAT and IEND chunks.
 * deflate runs tokenize, a greedy LZ77 pass, over the whole input, then write_block emits the
 * tokens as blocks of dynamic Huffman codes, each block building its own codes with code_lengths
 * and codes_of and sending their lengths through run_length. All bits go through one BitWriter,
 * which must be flushed after the last block.
 */
#include "png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <queue>
#include <utility>
#include <vector>

namespace png {

namespace {

// --- deflate (RFC 1951) ---------------------------------------------------------

constexpr int max_match = 258, min_match = 3, window = 32768;
// Each dynamic block holds at most this many tokens, so a long input gets several blocks, each
// with Huffman codes fitted to its own part.
constexpr std::size_t tokens_per_block = 1 << 16;

// Base lengths of literal/length symbols 257..285; a length is sent as its symbol, then length
// minus base in the extra bits. For example, 20 is symbol 269 (base 19) with extra value 1 in 2
// bits.
constexpr std::array<int, 29> length_base{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbols 0..29 work the same way: distance 100 is symbol 13 (base 97) plus 3 in 5 extra
// bits.
constexpr std::array<int, 30> distance_base{1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                            33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distance_extra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code-length code's lengths are sent.
constexpr std::array<int, 19> length_order{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Lookups from a match length or distance to its symbol index, filled once from the base and extra
// tables above.
struct Tables {
    std::array<std::uint8_t, max_match + 1> length_code{};  // length -> index into length_base
    std::array<std::uint8_t, 512> distance_code{};          // see distance_index
    Tables() {
        for (int code = 0; code < 29; ++code) {
            // Code 28 stands for length 258 alone, with no extra bits.
            const int last = code == 28 ? 258 : length_base[code] + (1 << length_extra[code]) - 1;
            for (int len = length_base[code]; len <= last && len <= max_match; ++len)
                length_code[len] = static_cast<std::uint8_t>(code);
        }
        // 258 also falls in code 27's range 227..258; this keeps it at 28.
        length_code[258] = 28;
        for (int code = 0; code < 30; ++code) {
            const int first = distance_base[code], last = first + (1 << distance_extra[code]) - 1;
            for (int d = first; d <= last; ++d) {
                // Distances up to 256 get one entry each. Above that, every code's range is a
                // multiple of 128 wide and starts just after one, so (d-1)>>7 buckets them:
                // 257..384 all land at entry 258, and 32768 at entry 511.
                if (d <= 256)
                    distance_code[d - 1] = static_cast<std::uint8_t>(code);
                else
                    distance_code[256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(code);
            }
        }
    }
    // Precondition: 1 <= d <= 32768.
    int distance_index(int d) const { return d <= 256 ? distance_code[d - 1] : distance_code[256 + ((d - 1) >> 7)]; }
};

// Built on the first call; C++11 makes this static's initialisation thread-safe.
const Tables& tables() {
    static const Tables t;
    return t;
}

// A literal (length 0) or a match of `length` bytes `value` bytes back.
struct Token {
    // 0 for a literal, else 3..258.
    std::uint16_t length;
    // The byte for a literal, else the distance 1..32768.
    std::uint16_t value;
};

// Packs bits least-significant first into a 64-bit buffer and appends each full 32-bit word as
// four bytes, low byte first, the order in which deflate reads bits.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // Precondition: count <= 32 and `bits` has nothing set above `count`. Fewer than 32 bits are
    // held on entry, so the buffer never passes 64.
    void put(std::uint64_t bits, int count) {
        buffer_ |= bits << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const auto word = static_cast<std::uint32_t>(buffer_);
            char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
                             static_cast<char>(word >> 24)};
            out_.append(bytes, 4);
            buffer_ >>= 32;
            filled_ -= 32;
        }
    }
    // Writes the leftover bits a byte at a time, the last byte padded with zero bits. It is needed
    // once after the final block, or up to 31 bits are lost.
    void flush() {
        while (filled_ > 0) {
            out_.push_back(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ = std::max(0, filled_ - 8);
        }
        buffer_ = 0;
    }

private:
    std::string& out_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

// Code lengths of a Huffman code over `freq`, none longer than `limit`.  Every
// alphabet gets at least two codes, so that decoders that refuse an
// incomplete code accept it.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> freq, int limit) {
    const std::size_t n = freq.size();
    std::vector<std::uint8_t> lengths(n, 0);
    int used = 0;
    for (std::uint32_t f : freq) used += f > 0;
    // A code needs two symbols, so zero-count symbols from the start get a count of 1 until two
    // are in use. An empty alphabet thus gets symbols 0 and 1, each one bit long.
    for (std::size_t s = 0; used < 2 && s < n; ++s)
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }
    for (;;) {
        // Nodes 0..n-1 are symbols; parents follow.  Ties broken by index keep it deterministic.
        using Item = std::pair<std::uint64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
        // Indexed by node: 2n covers the n leaves and at most n-1 internal nodes.
        std::vector<int> parent(2 * n, -1);
        for (std::size_t s = 0; s < n; ++s)
            if (freq[s] > 0) heap.emplace(freq[s], static_cast<int>(s));
        int next = static_cast<int>(n);
        // Merges the two lightest nodes until one root is left; each leaf's depth is its code
        // length.
        while (heap.size() > 1) {
            auto [fa, a] = heap.top();
            heap.pop();
            auto [fb, b] = heap.top();
            heap.pop();
            parent[a] = parent[b] = next;
            heap.emplace(fa + fb, next++);
        }
        int longest = 0;
        for (std::size_t s = 0; s < n; ++s) {
            if (freq[s] == 0) continue;
            int depth = 0;
            for (int node = static_cast<int>(s); parent[node] >= 0; node = parent[node]) ++depth;
            lengths[s] = static_cast<std::uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        // Halving keeps every used count at least 1, so repeated passes push the tree toward
        // balance until the depth fits.
        if (longest <= limit) return lengths;
        // Too deep: flatten the distribution and build again.
        for (auto& f : freq)
            if (f > 0) f = std::max<std::uint32_t>(1, f >> 1);
    }
}

// Canonical codes for `lengths`, bit-reversed for an LSB-first stream.
std::vector<std::uint16_t> codes_of(const std::vector<std::uint8_t>& lengths) {
    // count[l] is how many symbols have length l; zero lengths are cleared so unused symbols take
    // no code space.
    std::array<int, 16> count{};
    for (auto l : lengths) ++count[l];
    count[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    // First code of each length, per RFC 1951: lengths {2,1,3,3} give codes 10, 0, 110, 111.
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int len = lengths[s];
        if (len == 0) continue;
        int c = next[len]++, reversed = 0;
        // BitWriter sends low bits first while a Huffman code is read from its high bit, so the
        // code is reversed: 110 is put as 011.
        for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1) << (len - 1 - b);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

// The lengths of both alphabets as the header sends them: (symbol, extra bits value).
std::vector<std::pair<int, int>> run_length(const std::vector<std::uint8_t>& lengths) {
    // Runs may cross from the literal lengths into the distance lengths, since the header sends
    // both as one sequence.
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < lengths.size();) {
        const int len = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == len) ++run;
        // Symbol 17 codes 3..10 zeros (extra take-3 in 3 bits) and 18 codes 11..138 (extra take-11
        // in 7 bits): a run of 20 zeros becomes (18, 9).
        if (len == 0 && run >= 3) {
            const std::size_t take = std::min<std::size_t>(run, 138);
            out.emplace_back(take >= 11 ? 18 : 17, static_cast<int>(take >= 11 ? take - 11 : take - 3));
            i += take;
        } else if (len != 0 && run >= 4) {
            out.emplace_back(len, 0);
            const std::size_t take = std::min<std::size_t>(run - 1, 6);
            out.emplace_back(16, static_cast<int>(take - 3));
            i += 1 + take;
        } else {
            out.emplace_back(len, 0);
            ++i;
        }
    }
    return out;
}

// Emits one block: counts the symbols, builds the three codes, sends the header, then the tokens
// and end-of-block. `tokens` may be null when count is 0.
void write_block(BitWriter& bits, const Token* tokens, std::size_t count, bool last) {
    const Tables& t = tables();
    std::vector<std::uint32_t> lit_freq(286, 0), dist_freq(30, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const Token& tok = tokens[k];
        if (tok.length == 0) {
            ++lit_freq[tok.value];
        } else {
            ++lit_freq[257 + t.length_code[tok.length]];
            ++dist_freq[t.distance_index(tok.value)];
        }
    }
    // End-of-block (256) is sent once per block, so it must have a code.
    lit_freq[256] = 1;
    const auto lit_len = code_lengths(lit_freq, 15), dist_len = code_lengths(dist_freq, 15);
    // Trailing unused symbols are left out of the header, down to the format's minimum of 257
    // literal/length codes and 1 distance code.
    int hlit = 286, hdist = 30;
    while (hlit > 257 && lit_len[hlit - 1] == 0) --hlit;
    while (hdist > 1 && dist_len[hdist - 1] == 0) --hdist;
    std::vector<std::uint8_t> all(lit_len.begin(), lit_len.begin() + hlit);
    all.insert(all.end(), dist_len.begin(), dist_len.begin() + hdist);
    const auto runs = run_length(all);
    std::vector<std::uint32_t> cl_freq(19, 0);
    for (auto [sym, extra] : runs) ++cl_freq[sym];
    // Limited to 7 bits, since these lengths go out in 3-bit fields.
    const auto cl_len = code_lengths(cl_freq, 7);
    const auto cl_code = codes_of(cl_len);
    // Code-length lengths are sent in length_order, so only the tail of that order can be cut,
    // down to four.
    int hclen = 19;
    while (hclen > 4 && cl_len[length_order[hclen - 1]] == 0) --hclen;

    bits.put(last ? 1 : 0, 1);
    bits.put(2, 2);  // dynamic Huffman codes
    bits.put(static_cast<unsigned>(hlit - 257), 5);
    bits.put(static_cast<unsigned>(hdist - 1), 5);
    bits.put(static_cast<unsigned>(hclen - 4), 4);
    for (int k = 0; k < hclen; ++k) bits.put(cl_len[length_order[k]], 3);
    // Extra bits for 16, 17 and 18 follow their symbol in 2, 3 and 7 bits.
    for (auto [sym, extra] : runs) {
        bits.put(cl_code[sym], cl_len[sym]);
        if (sym == 16) bits.put(static_cast<unsigned>(extra), 2);
        if (sym == 17) bits.put(static_cast<unsigned>(extra), 3);
        if (sym == 18) bits.put(static_cast<unsigned>(extra), 7);
    }

    const auto lit_code = codes_of(lit_len), dist_code = codes_of(dist_len);
    for (std::size_t k = 0; k < count; ++k) {
        const Token& tok = tokens[k];
        if (tok.length == 0) {
            bits.put(lit_code[tok.value], lit_len[tok.value]);
            continue;
        }
        // A match goes out as its length symbol and extra bits, then its distance symbol and extra
        // bits.
        const int lc = t.length_code[tok.length];
        bits.put(lit_code[257 + lc], lit_len[257 + lc]);
        if (length_extra[lc]) bits.put(static_cast<unsigned>(tok.length - length_base[lc]), length_extra[lc]);
        const int dc = t.distance_index(tok.value);
        bits.put(dist_code[dc], dist_len[dc]);
        if (distance_extra[dc]) bits.put(static_cast<unsigned>(tok.value - distance_base[dc]), distance_extra[dc]);
    }
    bits.put(lit_code[256], lit_len[256]);
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Counts equal leading bytes of a and b up to limit, eight at a time. The XOR's lowest set bit
// divided by 8 is the first differing byte when the words load little-endian. a and b may overlap
// (b one byte behind for a run), as both are only read.
std::size_t match_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t k = 0;
    while (k + 8 <= limit) {
        const std::uint64_t diff = load64(a + k) ^ load64(b + k);
        if (diff != 0) return k + (static_cast<std::size_t>(std::countr_zero(diff)) >> 3);
        k += 8;
    }
    while (k < limit && a[k] == b[k]) ++k;
    return k;
}

// Greedy LZ77: a run of the previous byte (distance 1, most of a filtered
// page), else the last place the next four bytes were seen.
std::vector<Token> tokenize(const std::uint8_t* data, std::size_t size) {
    // seen maps a hash of four bytes to the last position looked up with that hash; all-ones marks
    // an empty slot.
    constexpr int hash_bits = 15;
    std::vector<std::uint32_t> seen(1u << hash_bits, 0xFFFFFFFFu);
    std::vector<Token> tokens;
    tokens.reserve(size / 8 + 16);
    std::size_t i = 0;
    while (i < size) {
        // Keeps matches within deflate's 258 bytes and within the input.
        const std::size_t limit = std::min<std::size_t>(max_match, size - i);
        std::size_t best = 0, distance = 0;
        // Comparing with the input one byte back finds how long the previous byte repeats: after a
        // 00, the bytes 00 00 00 00 give length 4 at distance 1.
        if (limit >= min_match && i > 0) {
            best = match_length(data + i, data + i - 1, limit);
            distance = 1;
        }
        // Needs four readable bytes and is skipped once the run reaches limit. Only positions
        // looked up here are recorded, so bytes inside a match never enter seen.
        if (best < limit && limit >= 4) {
            const std::uint32_t h = (load32(data + i) * 2654435761u) >> (32 - hash_bits);
            const std::uint32_t candidate = seen[h];
            seen[h] = static_cast<std::uint32_t>(i);
            // Distance 1 is the run's case, and beyond 32768 is out of deflate's window; a hash
            // collision only yields a short or failed match.
            if (candidate != 0xFFFFFFFFu && i - candidate <= window && i - candidate > 1) {
                const std::size_t len = match_length(data + i, data + candidate, limit);
                // A hash match must be at least 4 bytes and beat the run, so a 3-byte run is kept
                // but a 3-byte hash match is not.
                if (len >= 4 && len > best) {
                    best = len;
                    distance = i - candidate;
                }
            }
        }
        // Matches of 3..258 become one token; otherwise one literal and one byte forward.
        if (best >= min_match) {
            tokens.push_back({static_cast<std::uint16_t>(best), static_cast<std::uint16_t>(distance)});
            i += best;
        } else {
            tokens.push_back({0, data[i]});
            ++i;
        }
    }
    return tokens;
}

// --- PNG -------------------------------------------------------------------------

void put_u32(std::string& out, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out.append(bytes, 4);
}

// Appends a PNG chunk: the body's length, the four-letter type, the body, then a CRC-32 over type
// and body, all big-endian.
void chunk(std::string& out, const char* type, const std::string& body) {
    put_u32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out += body;
    const auto* p = reinterpret_cast<const Bytef*>(out.data() + start);
    // zlib's crc32 takes a uInt length: the body is fed in pieces.
    uLong crc = crc32(0L, Z_NULL, 0);
    // Pieces of at most 2^30 bytes fit zlib's uInt.
    for (std::size_t done = 0, total = out.size() - start; done < total;) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(total - done, 1u << 30));
        crc = crc32(crc, p + done, piece);
        done += piece;
    }
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// zlib's Adler-32 of `size` bytes, continuing from `adler`: sums over blocks
// of 32 bytes that the compiler turns into vector code.
std::uint32_t adler32_of(std::uint32_t adler, const std::uint8_t* p, std::size_t size) {
    constexpr std::uint32_t mod = 65521;
    constexpr std::size_t most = 5536;  // 173 blocks of 32: s2 stays below 2^32 between reductions
    std::uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    while (size > 0) {
        std::size_t n = std::min(size, most);
        size -= n;
        // One block of 32 bytes at a time. s1 from before the block is added to s2 once per byte,
        // and byte k reaches s2 32-k times once added to s1: byte 0 weighs 32, byte 31 weighs 1.
        while (n >= 32) {
            std::uint32_t sum = 0, weighted = 0;
            for (int k = 0; k < 32; ++k) {
                sum += p[k];
                weighted += static_cast<std::uint32_t>(32 - k) * p[k];
            }
            s2 += 32 * s1 + weighted;
            s1 += sum;
            p += 32;
            n -= 32;
        }
        while (n-- > 0) {
            s1 += *p++;
            s2 += s1;
        }
        // Reduced after each chunk of `most` bytes, which keeps both sums from overflowing.
        s1 %= mod;
        s2 %= mod;
    }
    return (s2 << 16) | s1;
}

}  // namespace

// A raw deflate stream (no zlib header). Empty input still gets one final block holding only
// end-of-block. Matches may reach back into earlier blocks, as the window spans the whole stream.
std::string deflate(const std::uint8_t* data, std::size_t size) {
    std::string out;
    BitWriter bits(out);
    const std::vector<Token> tokens = tokenize(data, size);
    if (tokens.empty()) {
        write_block(bits, nullptr, 0, true);
    } else {
        for (std::size_t start = 0; start < tokens.size(); start += tokens_per_block) {
            const std::size_t count = std::min(tokens_per_block, tokens.size() - start);
            write_block(bits, tokens.data() + start, count, start + count == tokens.size());
        }
    }
    bits.flush();
    return out;
}

// Precondition: `pixels` holds `height` rows `stride` bytes apart, each of `width` four-byte
// pixels of which the first three are kept, with stride >= 4 * width.
std::string encode_rgbx(const std::uint8_t* pixels, int width, int height, std::size_t stride) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    // Each row: its filter type, then the row less the row above (Up); the first row less
    // its left neighbours (Sub).  Choosing per row between the two saved 3 % of the size
    // on rendered pages at a fifth more time.
    std::vector<std::uint8_t> filtered((row_bytes + 1) * static_cast<std::size_t>(height));
    // `previous` holds the last unfiltered row, since Up subtracts raw bytes; both buffers carry
    // one spare byte for the four-byte copies.
    std::vector<std::uint8_t> previous(row_bytes + 1, 0), current(row_bytes + 1);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * stride;
        // Four bytes copied a pixel, three kept: the last store runs into the row's spare byte.
        std::uint8_t* row = current.data();
        for (int x = 0; x < width; ++x) std::memcpy(row + 3 * x, src + 4 * x, 4);
        std::uint8_t* dst = filtered.data() + static_cast<std::size_t>(y) * (row_bytes + 1);
        if (y == 0) {
            // Sub: each byte less the byte one pixel to its left, the first pixel as it is;
            // differences wrap modulo 256.
            dst[0] = 1;
            for (std::size_t k = 0; k < row_bytes; ++k)
                dst[1 + k] = static_cast<std::uint8_t>(row[k] - (k >= 3 ? row[k - 3] : 0));
        } else {
            dst[0] = 2;
            for (std::size_t k = 0; k < row_bytes; ++k) dst[1 + k] = static_cast<std::uint8_t>(row[k] - previous[k]);
        }
        // The row just read becomes `previous` without a copy.
        std::swap(previous, current);
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk(png, "IHDR", header);
    std::string idat("\x78\x01", 2);  // zlib stream, 32K window, fastest-level flag
    idat += deflate(filtered.data(), filtered.size());
    // Adler-32 of the uncompressed filtered bytes, starting at 1, ends the zlib stream.
    const std::uint32_t adler = adler32_of(1, filtered.data(), filtered.size());
    put_u32(idat, adler);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", std::string());
    return png;
}

}  // namespace png
