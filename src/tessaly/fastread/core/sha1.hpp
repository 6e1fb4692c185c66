// SHA-1, for the digest python-pptx gives an image (hashlib.sha1(blob).hexdigest()).
#pragma once

#include <string>
#include <string_view>

namespace fastread {

// The SHA-1 digest of `data` as 40 lowercase hex digits.
std::string sha1_hex(std::string_view data);

}  // namespace fastread
