/*
 * Fills the line under the password box with a strength bar and word from EstimateStrength, and
 * with a KeyFitText line. That line compares the password's byte count in the chosen encoding with
 * the key length. Update recomputes everything on each call, and the constructor calls it with an
 * empty password so all parts start cleared.
 */
#include "ui/widgets/password_facts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <string>

#include "cipher/key_text.h"
#include "core/text/messages.h"
#include "ui/secrets/password_strength.h"
#include "ui/secrets/secret_text.h"
#include "ui/widgets/elided_label.h"

namespace larkvault {

namespace {

// The bar is full from the bits that make a password strong.
constexpr int kFullBarBits = 100;
constexpr int kBarWidth = 80;
constexpr int kBarHeight = 8;

// The key's length in bits; a 16-byte key gives 128.
int KeyBits(TKeySize keySize) {
    return static_cast<int>(KeyBlockLength(keySize) * 8);
}

}  // namespace

QString KeyFitText(const QString& password, TKeySize keySize, TKeyEncoding keyEncoding) {
    if (password.isEmpty()) {
        return {};
    }
    const std::size_t bytes = KeyTextLength(ToSecretString(password).View(), keyEncoding);
    const std::size_t keyBytes = KeyBlockLength(keySize);
    // With a 16-byte key, 20 password bytes give the cut message with 20, 128 and 16. 10 bytes
    // give the padded message with 10, 128 and the 6 missing bytes.
    if (bytes > keyBytes) {
        return QString::fromStdString(FormatMsg(SCnLangFmtPswCut, {bytes, KeyBits(keySize), keyBytes}));
    }
    if (bytes < keyBytes) {
        return QString::fromStdString(
            FormatMsg(SCnLangFmtPswPadded, {bytes, KeyBits(keySize), keyBytes - bytes}));
    }
    return {};
}

TPasswordFacts::TPasswordFacts(QWidget* parent)
    : QWidget(parent),
      sprgbrStrength(new QProgressBar(this)),
      slblStrength(new QLabel(this)),
      slblKeyFit(new TElidedLabel(this)) {
    sprgbrStrength->setObjectName(QStringLiteral("sprgbrStrength"));
    sprgbrStrength->setRange(0, kFullBarBits);
    sprgbrStrength->setTextVisible(false);
    sprgbrStrength->setFixedSize(kBarWidth, kBarHeight);
    slblStrength->setObjectName(QStringLiteral("slblStrength"));
    slblKeyFit->setObjectName(QStringLiteral("slblKeyFit"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sprgbrStrength);
    row->addWidget(slblStrength);
    row->addSpacing(8);
    row->addWidget(slblKeyFit, 1);
    // The key size and encoding here play no part, since KeyFitText returns empty for an empty
    // password before using them.
    Update({}, TKeySize::AES128, TKeyEncoding::UTF8);
}

void TPasswordFacts::Update(const QString& password, TKeySize keySize, TKeyEncoding keyEncoding) {
    if (password.isEmpty()) {
        sprgbrStrength->setValue(0);
        sprgbrStrength->setAccessibleName({});
        slblStrength->clear();
    } else {
        const TPasswordStrength strength = EstimateStrength(password);
        // Bits are floored, and the bar stops at 100: 137.6 bits shows 137 in the bar's accessible
        // name and a full bar.
        const int bits = static_cast<int>(std::floor(strength.Bits));
        const std::string word = Msg(StrengthWord(strength.Level));
        sprgbrStrength->setValue(std::min(bits, kFullBarBits));
        sprgbrStrength->setAccessibleName(
            QString::fromStdString(FormatMsg(SCnLangFmtStrength, {word, bits})));
        slblStrength->setText(QString::fromStdString(word));
    }
    const QString fit = KeyFitText(password, keySize, keyEncoding);
    slblKeyFit->setText(fit);
    // The tooltip carries the whole text the elided label may cut.
    slblKeyFit->setToolTip(fit);
}

}  // namespace larkvault
