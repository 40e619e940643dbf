#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace larkvault {

// The rule's method: Whole runs every byte through the cipher, Fast only the head.
inline constexpr std::int32_t EncryptMethodWhole = 0;
inline constexpr std::int32_t EncryptMethodFast = 1;

struct TBatchOptions {
    // Replaces the rule's EncryptMethod for this batch (the command line's --method).
    std::optional<std::int32_t> EncryptMethod;
};

// A rule that cannot be run; the message names the rule. Raised before any file
// is touched.
class ERuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a batch ended when it raised nothing.
enum class TBatchOutcome { Completed, Cancelled };

// What a batch would do with one row.
enum class TPlanAction {
    Encrypt,
    Decrypt,
    Copy,
    // Decrypt, then take the extension from the decrypted content's signature; a
    // content of no listed type is copied still encrypted under Output instead.
    RestoreBySignature
};

struct TPlannedRow {
    std::string Source;
    std::string Output;
    TPlanAction Action = TPlanAction::Copy;
    std::int32_t EncryptMethod = EncryptMethodWhole;
};

const char* PlanActionName(TPlanAction Action);

}  // namespace larkvault
