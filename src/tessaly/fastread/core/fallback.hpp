// The reader's one way out: wherever it is not certain to give python-pptx's
// result it throws `Fallback`, and the caller hands the whole deck to
// tessaly.extract.
#pragma once

namespace fastread {

// `reason` is a short constant text, the key of the fallback counter.
struct Fallback {
    const char* reason;
};
[[noreturn]] inline void fall_back(const char* reason) { throw Fallback{reason}; }

}  // namespace fastread
