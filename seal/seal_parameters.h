#pragma once

#include <compare>
#include <cstdint>
#include <span>

namespace larkvault {

// Argon2id's cost: memory in KiB, passes, lanes. The defaults are the ones a writer
// writes; a reader takes them from each file's header.
struct TSealParameters {
    std::uint32_t memoryKiB = 65536;
    std::uint32_t passes = 3;
    std::uint32_t lanes = 4;

    auto operator<=>(const TSealParameters&) const = default;
};

// Where a writer takes its salts from. Salts must never repeat (a repeated one would
// repeat GCM nonces), so outside the tests this is the system's random source.
class TSealSaltSource {
public:
    virtual ~TSealSaltSource() = default;
    // Fills `salt` with fresh bytes; raises std::runtime_error when it cannot.
    virtual void Fill(std::span<std::uint8_t> salt) = 0;
};

// The system's random source.
TSealSaltSource& SystemSaltSource();

}  // namespace larkvault
