#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/rules/rule_values.h"

namespace larkvault {

// What one run changes from the settings and the rule, without writing either
// (the command line's --method, --key-bits, --mode, --key-encoding, --padding).
struct TBatchOptions {
    // Replaces the rule's EncryptMethod.
    std::optional<std::int32_t> EncryptMethod;
    // Replace the settings fields of the same names, with the same values.
    std::optional<int> KeyBitIdx;
    std::optional<int> ModeIdx;
    std::optional<int> KeyEncodingIdx;
    std::optional<int> PaddingModeIdx;
    // An output whose name comes from its content's signature (restored after
    // decryption) takes a numbered name instead of replacing a file that exists.
    // Off by default: the command line replaces, as scripts expect; the window
    // keeps what the user has.
    bool KeepExistingOnRestore = false;
    // Replaces the settings' Jobs (the command line's --jobs), with the same values.
    std::optional<int> Jobs;
    // The rule is the one at this place among the rule file's sections (where the
    // window's rule box chose it), not the first of its name; the run is refused
    // when the name there changed.
    std::optional<std::size_t> RulePlace;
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
    std::int32_t EncryptMethod = kEncryptMethodWhole;
    // A file of Output's name exists now: the run would replace it.
    bool OutputExists = false;
};

const char* PlanActionName(TPlanAction Action);

}  // namespace larkvault
