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

// A deck file (or an encrypted package) of `size` bytes: refused over the
// deck limit before it is read or decrypted.
void check_file_size(std::uint64_t size, const Limits& limits);

}  // namespace fastread
