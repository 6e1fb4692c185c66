// The zip container: every member inflated with zlib and checked as Python's
// zipfile reads it.
#pragma once

#include "limits.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fastread {

class Archive {
public:
    // Reads the central directory of `data` and inflates every member (python-pptx
    // reads them all, so a member zipfile would refuse fails the deck).  The
    // sizes the directory declares are held to `limits` first: over one,
    // TooLarge, with nothing inflated.
    Archive(std::string_view data, const Limits& limits);
    // The bytes of member `name` ("ppt/slides/slide1.xml"), or null.
    const std::string* member(const std::string& name) const;

    // Where a member's data lies in the archive, to read it again later
    // from the same bytes without the rest (a picture's bytes on demand).
    struct Span {
        std::size_t start = 0, packed = 0, size = 0;
        bool deflated = false;
        std::uint32_t crc = 0;
    };
    const Span* span(const std::string& name) const;
    // The member's bytes from the archive `data` it was found in; throws
    // Fallback if they no longer inflate to what they did.  Given the
    // member's `name`, a stream that inflates far past its declared size
    // throws TooLarge.
    static std::string read(std::string_view data, const Span& span, const std::string* name = nullptr);

private:
    std::unordered_map<std::string, std::string> members_;
    std::unordered_map<std::string, Span> spans_;
};

}  // namespace fastread
