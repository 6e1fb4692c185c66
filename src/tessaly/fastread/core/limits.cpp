/*
 * Checks a package's parts against the size limits and throws TooLarge at the first breach.
 * SizeCheck::member takes each member's packed and declared sizes in turn and adds each size to a
 * running total, which finish() then tests against the deck limit. InflateCheck streams one
 * member's raw deflate data through zlib, discards the output and counts its bytes, so a part that
 * inflates past its declared size is stopped partway.
 */
#include "limits.hpp"

#include <limits>
#include <memory>

#include <zlib.h>

namespace fastread {

namespace {

// Folds only ASCII capitals and expects `tail` in lower case, so "Slide1.XML" matches ".xml".
bool ends_with_ci(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char ch = s[s.size() - tail.size() + i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != tail[i]) return false;
    }
    return true;
}

std::string part_text(std::string_view name, std::uint64_t size) {
    return "part " + std::string(name) + " inflates to " + std::to_string(size) + " bytes";
}

}  // namespace

void SizeCheck::member(std::string_view name, std::uint64_t packed, std::uint64_t size, bool compressed) {
    // Deflate grows what it cannot compress by a few bytes a block, a coder
    // with fixed Huffman codes by an eighth at most.
    if (compressed && packed > size + size / 8 + 1024)
        throw TooLarge("part " + std::string(name) + " declares " + std::to_string(size) + " bytes but packs " +
                       std::to_string(packed) + ", more than compression makes of " + std::to_string(size) +
                       " bytes: its size cannot be trusted");
    if ((ends_with_ci(name, ".xml") || ends_with_ci(name, ".rels")) && size > limits_.xml_part)
        throw TooLarge(part_text(name, size) + ", over the " + std::to_string(limits_.xml_part) +
                       "-byte limit for an XML part");
    // size / packed > ratio, without overflow (a packed size of 0 is an infinite ratio)
    const bool too_packed = packed == 0 || size / packed > limits_.ratio ||
                            (size / packed == limits_.ratio && size % packed != 0);
    // The ratio test applies only to parts of at least ratio_floor bytes. With ratio 100, size
    // 1000 from 10 packed gives 100 with no remainder and passes, while size 1001 leaves a
    // remainder and throws.
    if (size >= ratio_floor && too_packed)
        throw TooLarge(part_text(name, size) + " from " + std::to_string(packed) + ", over the " +
                       std::to_string(limits_.ratio) + ":1 limit for compression");
    // A saturating add: the total stays at the maximum instead of wrapping, so finish() still sees
    // it as over the limit.
    total_ = size > std::numeric_limits<std::uint64_t>::max() - total_ ? std::numeric_limits<std::uint64_t>::max()
                                                                         : total_ + size;
}

void SizeCheck::finish() const {
    if (total_ > limits_.deck)
        throw TooLarge("the deck inflates to " + std::to_string(total_) + " bytes, over the " +
                       std::to_string(limits_.deck) + "-byte limit for a deck");
}

// Integer division floors, so a packed size exactly at the quotient counts as unable to exceed
// size plus lie_budget.
bool may_inflate_past(std::uint64_t packed, std::uint64_t size) {
    return packed > (size + lie_budget) / deflate_max_ratio;
}

void inflates_past(std::string_view name, std::uint64_t size) {
    throw TooLarge("part " + std::string(name) + " inflates to more than the " + std::to_string(size) +
                   " bytes it declares");
}

InflateCheck::InflateCheck(std::string_view name, std::uint64_t size) : name_(name), size_(size) {
    auto* z = new z_stream{};
    // Negative window bits select raw deflate with no zlib header.
    if (inflateInit2(z, -MAX_WBITS) != Z_OK) {
        delete z;
        throw std::bad_alloc();
    }
    stream_ = z;
}

InflateCheck::~InflateCheck() {
    auto* z = static_cast<z_stream*>(stream_);
    inflateEnd(z);
    delete z;
}

void InflateCheck::feed(std::string_view packed) {
    auto* z = static_cast<z_stream*>(stream_);
    // Output is thrown away; only its byte count in out_ matters.
    unsigned char scratch[1 << 16];
    while (!done_ && !packed.empty()) {
        // avail_in is a uInt, so input goes in chunks of at most 1 GiB.
        const std::size_t take = std::min<std::size_t>(packed.size(), 1u << 30);
        z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z->avail_in = static_cast<uInt>(take);
        do {
            z->next_out = scratch;
            z->avail_out = sizeof scratch;
            const int rc = inflate(z, Z_NO_FLUSH);
            out_ += sizeof scratch - z->avail_out;
            // Tested after every inflate call, so at most one scratch buffer is inflated past the
            // declared size before the throw.
            if (out_ > size_) inflates_past(name_, size_);
            if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) {
                done_ = true;  // ended, or no deflate: the reader says what it finds
                break;
            }
        } while (z->avail_out == 0 || z->avail_in > 0);
        packed.remove_prefix(take);
    }
}

void check_file_size(std::uint64_t size, const Limits& limits) {
    if (size > limits.deck)
        throw TooLarge("the file is " + std::to_string(size) + " bytes, over the " + std::to_string(limits.deck) +
                       "-byte limit for a deck");
}

}  // namespace fastread
