// The check of a rule before a run, and the batch's reading of a rule it lets pass.
// The input: four bytes of EncryptMethod (little-endian), a byte of switches
// (bit 0 EncryptFileSW, bit 1 IgnoreFileSW), then lines: the rule's name,
// EncryptFileType, IgnoreFileType and a file name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_rule.h"
#include "core/rules/rule_check.h"
#include "core/rules/rule_values.h"
#include "fuzz_check.h"

namespace larkvault::fuzz {
namespace {

constexpr std::size_t kHeaderBytes = 5;

std::vector<std::string> Lines(std::string_view text, std::size_t count) {
    std::vector<std::string> lines;
    while (lines.size() + 1 < count) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    lines.emplace_back(text);
    lines.resize(count);
    return lines;
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    if (size < kHeaderBytes) {
        return 0;
    }
    std::uint32_t method = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        method |= std::uint32_t{data[i]} << (8 * i);
    }
    TRuleValues values;
    values.EncryptMethod = static_cast<std::int32_t>(method);
    values.EncryptFileSW = (data[4] & 1) != 0;
    values.IgnoreFileSW = (data[4] & 2) != 0;
    const std::vector<std::string> lines =
        Lines(std::string_view(reinterpret_cast<const char*>(data) + kHeaderBytes, size - kHeaderBytes), 4);
    const std::string& ruleName = lines[0];
    values.EncryptFileType = lines[1];
    values.IgnoreFileType = lines[2];
    const std::string& fileName = lines[3];

    const auto problem =
        CheckRule(ruleName, values.EncryptMethod, values.EncryptFileSW, values.EncryptFileType);
    const bool methodKnown =
        values.EncryptMethod == kEncryptMethodWhole || values.EncryptMethod == kEncryptMethodFast;
    Check(methodKnown || problem.has_value(), "a rule with an unknown method is refused");
    if (problem) {
        Check(problem->find(ruleName) != std::string::npos, "the refusal names the rule");
        return 0;
    }
    // A rule the check lets pass must be one the batch can build and run.
    TBatchRule rule;
    try {
        rule = RuleFromValues(values);
    } catch (const std::exception&) {
        Check(false, "a rule the check lets pass can be built");
    }
    for (const TBatchDirection direction : {TBatchDirection::Encrypt, TBatchDirection::Decrypt}) {
        const TRowDecision decision = DecideRow(direction, rule, fileName);
        if (decision.Action == TPlanAction::Encrypt) {
            Check(rule.Variant == TBatchVariant::EncList || decision.NewExt.empty(),
                  "only the encrypt list renames an encrypted file");
        }
    }
    return 0;
}
