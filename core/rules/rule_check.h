#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace larkvault {

// Why a rule cannot be run, as a message naming the rule, or nothing when it
// can: an EncryptMethod other than 0 (Whole) or 1 (Fast), or, when the run
// works from the encrypt list (EncryptFileSW), an empty entry in
// EncryptFileType or a replacement extension that would take the output out of
// its folder ("/", "..", NUL). Only the first problem is reported. EncryptMethod is the
// method the run will use.
std::optional<std::string> CheckRule(const std::string& ruleName, std::int32_t EncryptMethod,
                                     bool EncryptFileSW, const std::string& EncryptFileType);

}  // namespace larkvault
