// Python's str semantics on UTF-8, without the interpreter: the text the
// rules compare and strip is what str.strip() and str.isalpha() would see.
#pragma once

#include <string>
#include <string_view>

namespace fastread {

std::string_view strip(std::string_view utf8);  // str.strip()
bool has_alpha(std::string_view utf8);          // any(c.isalpha() for c in s)
// int(s) for the strict form -?[0-9]{1,18}; anything else falls back.
long long strict_int(const std::string& text, const char* reason);

}  // namespace fastread
