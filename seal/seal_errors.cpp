/*
 * Turns a TSealFailure into the two texts a caller needs: a stable hyphenated name for
 * machine-read output and a phrase for the user. ESealError stores the phrase and passes it, with
 * the file's name in front, to std::runtime_error.
 */
#include "seal/seal_errors.h"

namespace larkvault {

namespace {

std::string SealFailureText(TSealFailure failure, std::uint64_t damagedAt) {
    switch (failure) {
        case TSealFailure::CutShort:
            return "cut short";
        case TSealFailure::Unsupported:
            return "made by a newer version, or damaged";
        case TSealFailure::WrongPassword:
            return "wrong password, or a damaged header";
        case TSealFailure::DamagedHeader:
            return "damaged (header)";
        case TSealFailure::DamagedFacts:
            return "damaged (file facts)";
        case TSealFailure::TrailingBytes:
            return "bytes after its end";
        case TSealFailure::DamagedChunk:
            // Only this failure carries an offset; the others ignore damagedAt.
            return "damaged at byte " + std::to_string(damagedAt);
    }
    // Reached only for a value outside the enumerators, since the switch returns for each of them.
    return "damaged";
}

std::string WithFileName(const std::string& fileName, const std::string& text) {
    // With an empty name the text stands alone, with no leading colon.
    return fileName.empty() ? text : fileName + ": " + text;
}

}  // namespace

std::string_view SealFailureName(TSealFailure failure) {
    switch (failure) {
        case TSealFailure::CutShort:
            return "cut-short";
        case TSealFailure::Unsupported:
            return "unsupported";
        case TSealFailure::WrongPassword:
            return "wrong-password";
        case TSealFailure::DamagedHeader:
            return "damaged-header";
        case TSealFailure::DamagedFacts:
            return "damaged-facts";
        case TSealFailure::TrailingBytes:
            return "trailing-bytes";
        case TSealFailure::DamagedChunk:
            return "damaged-chunk";
    }
    return "damaged";
}

// Builds the phrase twice: once for what() with the name, and once for Text() without it. For
// example, a damaged chunk at 4096 of "a.lvs" gives "a.lvs: damaged at byte 4096" and "damaged at
// byte 4096".
ESealError::ESealError(TSealFailure failure, const std::string& fileName, std::uint64_t damagedAt)
    : std::runtime_error(WithFileName(fileName, SealFailureText(failure, damagedAt))),
      m_failure(failure),
      m_text(SealFailureText(failure, damagedAt)),
      m_damagedAt(damagedAt) {}

ENotSealedError::ENotSealedError(const std::string& fileName)
    : std::runtime_error(WithFileName(fileName, "not a sealed file")) {}

ESealOutOfMemory::ESealOutOfMemory() : std::runtime_error("not enough memory for the key derivation") {}

}  // namespace larkvault
