#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// What a fuzz target asserts about the program's answer: a broken promise aborts,
// which libFuzzer (and the replay test) report as a crash with this line.
namespace larkvault::fuzz {

inline void Check(bool holds, std::string_view promise) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(promise.size()), promise.data());
        std::abort();
    }
}

}  // namespace larkvault::fuzz
