#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cipher/aes_stream.h"
#include "core/batch/batch_options.h"
#include "core/rules/rule_values.h"

namespace larkvault {

// The most rows a batch runs at once: past it a disk, not a core, sets the pace,
// and memory stays bounded.
inline constexpr int kMaxJobs = 8;

// The rows a batch runs at once for the settings' Jobs: 0 means one per core,
// values outside 0..kMaxJobs are taken as the nearest end.
int ResolveJobs(int Jobs);

// Everything a batch reads, taken from the data module when the run is asked for.
// The batch reads nothing else while it runs, so the front end may change its
// settings, rule file or list meanwhile (or run the batch on another thread).
struct TBatchSettings {
    TKeySize KeySize = TKeySize::AES128;
    TChainingMode Mode = TChainingMode::ECB;
    TKeyEncoding KeyEncoding = TKeyEncoding::ASCII;
    TPaddingMode Padding = TPaddingMode::ZeroPadding;
    std::string EncSuffix;
    std::string DecSuffix;
    // TBatchOptions::KeepExistingOnRestore.
    bool KeepExistingOnRestore = false;
    // Outputs take their sources' modification times (the KeepFileTime setting).
    bool KeepFileTime = true;
    // How many rows run at once, 1..kMaxJobs (the settings' Jobs, 0 resolved).
    int Jobs = 1;
    // The rule's name as chosen (empty: no rule, every file whole) and its values,
    // read once and checked, with the options applied.
    std::string RuleSection;
    TRuleValues Rule;
};

// The settings fields a batch reads, as the settings file gives them (indexes of
// the settings dialog's choices).
struct TBatchFields {
    int KeyBitIdx = 0;
    int ModeIdx = 0;
    int KeyEncodingIdx = 0;
    int PaddingModeIdx = 0;
    std::string EncSuffix;
    std::string DecSuffix;
    bool KeepFileTime = false;
    // Rows at once as set: 0 one per core.
    int Jobs = 0;
};

// Reads the values of the rule of a name from the rule file; may raise.
using TRuleReader = std::function<TRuleValues(const std::string& RuleSection)>;

// The fields and the rule RuleSection (read through ReadRule, unless empty) as
// they are now, with Options in place of the fields and the rule's method they
// name. Raises ERuleError (naming the rule) when the rule cannot be run, or when
// ReadRule finds it no longer where it was chosen; nothing has been touched then.
TBatchSettings MakeBatchSettings(const TBatchFields& Fields, const std::string& RuleSection,
                                 const TRuleReader& ReadRule, const TBatchOptions& Options = {});

// The three counts of a finished batch, in the order of the run's summary.
struct TFileStat {
    std::int64_t Ignored = 0;
    // Files encrypted (decrypted).
    std::int64_t Done = 0;
    // Files not encrypted (not decrypted).
    std::int64_t NotDone = 0;

    // As decimal texts, in the order above: what the status bar panels show.
    std::vector<std::string> Texts() const;

    bool operator==(const TFileStat&) const = default;
};

}  // namespace larkvault
