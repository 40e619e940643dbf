#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "small_disk.h"

namespace larkvault::test {

// The disk a full-disk batch writes to, and its files: about twice what fits, large
// ones among small ones, so that the disk fills part way through and the small
// files after it may still fit where failed outputs were taken away.
inline constexpr std::uint64_t kSmallDiskBytes = std::uint64_t{4} << 20;
inline const std::vector<std::uint64_t> kFullDiskFileSizes{
    300000,  40000, 700000, 5000,   (1 << 20) + 3, 100,    200000,  16, 900000, 33,     450000, 70000,
    1200000, 17,    64000,  600000, 9000,          250000, 1500000, 48, 120000, 800000, 3000,   350000};

// Which files find an older output of their name on the disk, which must survive
// when theirs fails.
inline bool HasOlderOutput(std::size_t index) {
    return index % 5 == 2;
}

}  // namespace larkvault::test
