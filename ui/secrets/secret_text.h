#pragma once

#include <QByteArray>
#include <QString>

#include "io/secret_string.h"
#include "io/secure_buffer.h"

// Passwords between Qt's text types and the secret string: every copy this program
// makes is overwritten before it is let go, with the one wiping routine.
namespace larkvault {

// A QString that shares its buffer with another copy (Qt shares on copy) gets a
// buffer of its own first, so only this copy is wiped: wipe the copies you make,
// and leave the ones Qt keeps (a line edit's text) to Qt, which frees them unwiped.
inline void WipeText(QString& text) {
    if (!text.isNull()) {
        // data() first: it detaches a shared buffer, which may change the capacity.
        QChar* const chars = text.data();
        WipeBytes(chars, static_cast<std::size_t>(text.capacity()) * sizeof(QChar));
    }
    text.clear();
}

// text as UTF-8, with no unwiped copy on the way: the UTF-8 buffer Qt makes for
// it is wiped as well.
inline TSecretString ToSecretString(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    TSecretString secret(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    WipeBytes(utf8.data(), static_cast<std::size_t>(utf8.capacity()));
    return secret;
}

// The password as a QString for a widget or a library that takes one; the caller
// wipes it with WipeText when Qt does not keep it.
inline QString SecretAsQString(const TSecretString& secret) {
    return QString::fromUtf8(secret.data(), static_cast<qsizetype>(secret.size()));
}

}  // namespace larkvault
