// How much an untrusted deck may inflate to, checked from the sizes its zip
// central directory declares before anything is inflated.  Both readers
// (this core, and tessaly.opener in front of python-pptx) apply these rules,
// so a deck is refused with the same words whichever reads it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace fastread {

struct Limits {
    // Every member inflated, together: room for decks that carry video.
    std::uint64_t deck = std::uint64_t{2} << 30;
    // One XML part (.xml, .rels): a parser holds all of it, and much more, at once.
    std::uint64_t xml_part = std::uint64_t{256} << 20;
    // Inflated size over compressed size, for a member of at least
    // `ratio_floor` bytes.  Real decks stay far below (producers' parts near
    // 40:1, a generated table of empty cells near 260:1); deflate tops out
    // near 1032:1, where runs of one byte sit.
    std::uint64_t ratio = 500;
};
inline constexpr std::uint64_t ratio_floor = std::uint64_t{1} << 20;

// A deck refused by a limit.  what() names the part, the size and the limit;
// the caller puts the deck's name before it.
class TooLarge : public std::exception {
public:
    explicit TooLarge(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// The members of one archive, given one by one as its central directory
// lists them (name, compressed size, declared size, whether compressed);
// throws TooLarge at the first one over a limit, and at finish() when
// their total is.  A compressed member holding more data than any
// compressor makes of its declared size is refused as well: its declared
// size is a lie, and zipfile inflates what the data holds (in reads of up
// to 2 GiB) before it cuts the result to the declared size.
class SizeCheck {
public:
    explicit SizeCheck(const Limits& limits) : limits_(limits) {}
    void member(std::string_view name, std::uint64_t packed, std::uint64_t size, bool compressed);
    void finish() const;

private:
    Limits limits_;
    std::uint64_t total_ = 0;
};

// A deflated member's data may inflate past the size its directory declares:
// zipfile inflates what one read of it gives (up to 2 GiB) before cutting the
// result to that size and failing its CRC, so a lie there costs memory the
// size checks cannot see.  Worth inflating beforehand (and discarding) where
// such a lie could cost more than `lie_budget` bytes beyond the declared size.
inline constexpr std::uint64_t lie_budget = std::uint64_t{64} << 20;
inline constexpr std::uint64_t deflate_max_ratio = 1032;
bool may_inflate_past(std::uint64_t packed, std::uint64_t size);

// Inflates a member's raw deflate data as it comes, keeping none of it;
// throws TooLarge as soon as it passes the declared size.  Data that is no
// deflate stream is left to the reader's own error.
class InflateCheck {
public:
    InflateCheck(std::string_view name, std::uint64_t size);
    ~InflateCheck();
    InflateCheck(const InflateCheck&) = delete;
    InflateCheck& operator=(const InflateCheck&) = delete;
    void feed(std::string_view packed);

private:
    std::string name_;
    std::uint64_t size_, out_ = 0;
    void* stream_;  // z_stream, kept out of the header
    bool done_ = false;
};

// Refusal of a member found to inflate past its declared size.
[[noreturn]] void inflates_past(std::string_view name, std::uint64_t size);

// A deck file (or an encrypted package) of `size` bytes: refused over the
// deck limit before it is read or decrypted.
void check_file_size(std::uint64_t size, const Limits& limits);

}  // namespace fastread
