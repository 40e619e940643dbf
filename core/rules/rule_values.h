#pragma once

#include <cstdint>
#include <string>

namespace larkvault {

// The rule's method: Whole runs every byte through the cipher, Fast only the head.
inline constexpr std::int32_t kEncryptMethodWhole = 0;
inline constexpr std::int32_t kEncryptMethodFast = 1;

// The five keys of one rule as the rule file holds them (a missing rule or key
// gives these defaults); the type lists are raw text, split by each reader.
struct TRuleValues {
    std::int32_t EncryptMethod = kEncryptMethodWhole;
    bool IgnoreFileSW = false;
    bool EncryptFileSW = false;
    std::string IgnoreFileType;
    std::string EncryptFileType;

    bool operator==(const TRuleValues&) const = default;
};

}  // namespace larkvault
