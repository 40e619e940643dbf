#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace larkvault {

// Why a sealed file failed to open, in the order the reader checks.
enum class TSealFailure {
    CutShort,
    Unsupported,
    WrongPassword,
    DamagedHeader,
    DamagedFacts,
    TrailingBytes,
    DamagedChunk,
};

// The failure's stable name, for machine-read rows and reports ("cut-short").
std::string_view SealFailureName(TSealFailure failure);

// A sealed file that failed a check. Text() is what the user reads ("cut short",
// "damaged at byte 65690"); what() adds the file's name when the reader was given one.
class ESealError : public std::runtime_error {
public:
    // `damagedAt`: the failing chunk's offset in the file (damaged-chunk only).
    ESealError(TSealFailure failure, const std::string& fileName, std::uint64_t damagedAt = 0);

    TSealFailure Failure() const { return m_failure; }
    std::string_view Name() const { return SealFailureName(m_failure); }
    const std::string& Text() const { return m_text; }
    std::uint64_t DamagedAt() const { return m_damagedAt; }

private:
    TSealFailure m_failure;
    std::string m_text;
    std::uint64_t m_damagedAt;
};

// The bytes do not begin with the sealed magic. Not a failure of a sealed file: the
// caller asks IsSealedStart() first and routes other files elsewhere; this is raised
// only when a file is handed to the reader regardless.
class ENotSealedError : public std::runtime_error {
public:
    explicit ENotSealedError(const std::string& fileName);
};

// The key derivation could not get the memory its parameters ask for. It fails the
// file, not the run.
class ESealOutOfMemory : public std::runtime_error {
public:
    ESealOutOfMemory();
};

}  // namespace larkvault
