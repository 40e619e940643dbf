/*
 * Rates a password by zxcvbn's estimate in bits and sorts it into four levels with matching words.
 * EstimateStrength converts the text into a secret UTF-8 string, asks zxcvbn for the bits, and
 * maps them through StrengthLevel.
 */
#include "ui/secrets/password_strength.h"

#include <zxcvbn.h>

#include <string>

#include "core/text/messages.h"
#include "ui/secrets/secret_text.h"

namespace larkvault {

TStrengthLevel StrengthLevel(double bits) {
    // Thresholds: Weak below 40 bits, Fair from 40 to below 65, Good from 65 to below 100, Strong
    // from 100 up. So 64.9 bits is Fair and 65 is Good.
    if (bits < 40) {
        return TStrengthLevel::Weak;
    }
    if (bits < 65) {
        return TStrengthLevel::Fair;
    }
    if (bits < 100) {
        return TStrengthLevel::Good;
    }
    return TStrengthLevel::Strong;
}

std::string_view StrengthWord(TStrengthLevel level) {
    switch (level) {
        case TStrengthLevel::Weak:
            return SCnLangStrengthWeak;
        case TStrengthLevel::Fair:
            return SCnLangStrengthFair;
        case TStrengthLevel::Good:
            return SCnLangStrengthGood;
        case TStrengthLevel::Strong:
            return SCnLangStrengthStrong;
    }
    // Reached only for a value outside the four enumerators, which falls back to the weakest word.
    return SCnLangStrengthWeak;
}

TPasswordStrength EstimateStrength(const QString& password) {
    const TSecretString utf8 = ToSecretString(password);
    TPasswordStrength strength;
    // zxcvbn reads a C string: a NUL typed into the box ends what it sees.
    strength.Bits = utf8.empty() ? 0.0 : ZxcvbnMatch(utf8.c_str(), nullptr, nullptr);
    strength.Level = StrengthLevel(strength.Bits);
    return strength;
}

}  // namespace larkvault
