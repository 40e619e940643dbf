#pragma once

#include <QWidget>

#include "cipher/aes_stream.h"

class QLabel;
class QProgressBar;

namespace larkvault {

// The line under the password box: how strong the typed password is, and whether
// the key cuts it or pads it with zeros.
class TPasswordFacts : public QWidget {
    Q_OBJECT

public:
    explicit TPasswordFacts(QWidget* parent = nullptr);

    // Shows the facts of password under the key size and encoding a run would take.
    void Update(const QString& password, TKeySize keySize, TKeyEncoding keyEncoding);

private:
    QProgressBar* sprgbrStrength;
    QLabel* slblStrength;
    QLabel* slblKeyFit;
};

// What the key makes of a password: empty when it fits exactly or is empty, else
// how many bytes are cut or padded with zeros. Bytes are counted in the key
// encoding, as the cipher counts them.
QString KeyFitText(const QString& password, TKeySize keySize, TKeyEncoding keyEncoding);

}  // namespace larkvault
