// The zip container: every member inflated with zlib and checked as Python's
// zipfile reads it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace fastread {

class Archive {
public:
    // Reads the central directory of `data` and inflates every member (python-pptx
    // reads them all, so a member zipfile would refuse fails the deck).
    explicit Archive(std::string_view data);
    // The bytes of member `name` ("ppt/slides/slide1.xml"), or null.
    const std::string* member(const std::string& name) const;

private:
    std::unordered_map<std::string, std::string> members_;
};

}  // namespace fastread
