#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fault_sweep.h"

namespace larkvault::test {

// A tree for batches run beside each other under a fault that strikes the files
// below bad/: those longer than kBadFileBytes fail there, whichever thread runs
// them and whenever, so that every number of jobs gives the results of one row
// after another. Files of a cipher chunk or more let the rows after them run on
// the pool's threads.
inline constexpr std::uint64_t kBadFileBytes = (std::uint64_t{64} << 10) + 1;

struct TTreeFile {
    std::string Name;
    std::uint64_t Size;
};

// In the order of the rows.
inline const std::vector<TTreeFile> kFaultTree{
    {"good/g0.txt", 50},
    {"bad/b0.txt", 100},
    {"bad/b1.txt", kBadFileBytes + 100},
    {"good/g1.txt", kCipherChunk + 50},
    {"bad/c0.bin", kBadFileBytes + 300},
    {"bad/b2.txt", 5000},
    {"bad/b3.txt", kCipherChunk + 100},
    {"good/g2.txt", 3000},
    {"bad/c1.bin", 200},
    {"bad/b4.txt", 17},
    {"bad/b5.txt", 3 * kBadFileBytes},
    {"good/g3.txt", kCipherChunk + 7},
};

// One batch of the tree under one fault.
struct TParallelFault {
    const char* Name;
    bool Decrypt;
    bool Fast;
    // Only .txt files encrypted, the rest copied: a failed encryption stops the batch.
    bool TypeList;
    bool OnWrite;
};

inline const std::vector<TParallelFault> kParallelFaults{
    {"EncryptWholeReading", false, false, false, false}, {"EncryptWholeWriting", false, false, false, true},
    {"EncryptFastReading", false, true, false, false},   {"EncryptFastWriting", false, true, false, true},
    {"DecryptWholeReading", true, false, false, false},  {"DecryptWholeWriting", true, false, false, true},
    {"DecryptFastReading", true, true, false, false},    {"DecryptFastWriting", true, true, false, true},
    {"TypeListWriting", false, false, true, true},
};

inline int ParallelFaultError(const TParallelFault& fault) {
    return fault.OnWrite ? ENOSPC : EIO;
}

}  // namespace larkvault::test
