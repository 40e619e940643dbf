#pragma once

#include <cstdint>
#include <string>

namespace larkvault {

// What a sealed file's record says of its source: the name (the last component of
// its path, raw bytes), its modification time and the plaintext's length.
struct TSealedFacts {
    std::string name;
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::uint64_t length = 0;

    bool operator==(const TSealedFacts&) const = default;
};

}  // namespace larkvault
