#pragma once

#include <QString>
#include <string_view>

namespace larkvault {

enum class TStrengthLevel { Weak, Fair, Good, Strong };

struct TPasswordStrength {
    double Bits = 0;
    TStrengthLevel Level = TStrengthLevel::Weak;
};

// The level that an entropy estimate in bits earns: below 40 weak, below 65 fair,
// below 100 good, else strong.
TStrengthLevel StrengthLevel(double bits);

// The message key of a level's word.
std::string_view StrengthWord(TStrengthLevel level);

// zxcvbn's estimate of how many guesses the password takes, in bits, and its level.
// The password stays in this process: the copy handed to zxcvbn is wiped.
TPasswordStrength EstimateStrength(const QString& password);

}  // namespace larkvault
