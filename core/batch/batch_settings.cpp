/*
 * Builds TBatchSettings from the settings fields, letting each value set in TBatchOptions override
 * its field. Index fields are turned into the cipher's enums. The named rule is read once, the
 * option's method is applied to it, and the result is checked before the settings are returned, so
 * a failed check leaves nothing to undo.
 */
#include "core/batch/batch_settings.h"

#include <algorithm>
#include <thread>

#include "core/rules/rule_check.h"

namespace larkvault {

namespace {

// An index outside its range takes the first choice, except the key encoding,
// where anything but ASCII is UTF-8.
TKeySize KeySizeOf(int KeyBitIdx) {
    switch (KeyBitIdx) {
        case 1:
            return TKeySize::AES192;
        case 2:
            return TKeySize::AES256;
        default:
            return TKeySize::AES128;
    }
}

}  // namespace

int ResolveJobs(int Jobs) {
    // hardware_concurrency may return 0, which the clamp then raises to 1. With 16 cores, Jobs 0
    // gives 16 and is clamped to 8; a negative value is treated like 0.
    if (Jobs <= 0) {
        Jobs = static_cast<int>(std::thread::hardware_concurrency());
    }
    return std::clamp(Jobs, 1, kMaxJobs);
}

TBatchSettings MakeBatchSettings(const TBatchFields& Fields, const std::string& RuleSection,
                                 const TRuleReader& ReadRule, const TBatchOptions& Options) {
    TBatchSettings settings;
    settings.KeySize = KeySizeOf(Options.KeyBitIdx.value_or(Fields.KeyBitIdx));
    settings.Mode = Options.ModeIdx.value_or(Fields.ModeIdx) == 1 ? TChainingMode::CBC : TChainingMode::ECB;
    settings.KeyEncoding = Options.KeyEncodingIdx.value_or(Fields.KeyEncodingIdx) == 0 ? TKeyEncoding::ASCII
                                                                                       : TKeyEncoding::UTF8;
    settings.Padding = Options.PaddingModeIdx.value_or(Fields.PaddingModeIdx) == 1
                           ? TPaddingMode::PKCS7Padding
                           : TPaddingMode::ZeroPadding;
    settings.EncSuffix = Fields.EncSuffix;
    settings.DecSuffix = Fields.DecSuffix;
    settings.KeepExistingOnRestore = Options.KeepExistingOnRestore;
    settings.KeepFileTime = Fields.KeepFileTime;
    settings.Jobs = ResolveJobs(Options.Jobs.value_or(Fields.Jobs));
    settings.RuleSection = RuleSection;
    // With no rule name, the rule keeps its defaults.
    if (!RuleSection.empty()) {
        settings.Rule = ReadRule(RuleSection);
    }
    // The method option is applied after the rule is read so that it wins, and before the check so
    // that the override is checked too.
    if (Options.EncryptMethod) {
        settings.Rule.EncryptMethod = *Options.EncryptMethod;
    }
    if (auto problem = CheckRule(RuleSection, settings.Rule.EncryptMethod, settings.Rule.EncryptFileSW,
                                 settings.Rule.EncryptFileType)) {
        throw ERuleError(*problem);
    }
    return settings;
}

std::vector<std::string> TFileStat::Texts() const {
    return {std::to_string(Ignored), std::to_string(Done), std::to_string(NotDone)};
}

}  // namespace larkvault
