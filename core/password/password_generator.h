#pragma once

#include <cstdint>

#include "io/secret_string.h"

namespace larkvault {

// A password as long as the key of keyBitIdx in bytes from the enabled classes;
// empty when keyBitIdx is outside 0 to 2 or no class is enabled.
TSecretString GeneratePassword(int keyBitIdx, bool lowEnabled, bool upperEnabled, bool numEnabled);
// count characters from the enabled classes, each equally likely; empty when
// count is below 1 or no class is enabled.
TSecretString MakeRandomPassword(std::int32_t count, bool lowEnabled, bool upperEnabled, bool numEnabled);

}  // namespace larkvault
