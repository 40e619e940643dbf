#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "io/secure_buffer.h"

// Passwords held in Qt's and the standard library's text types: overwritten before
// they are let go, with the one wiping routine of the cipher.
namespace larkvault {

// Overwrites the whole buffer, the bytes beyond the size included, then empties
// the text.
inline void WipeText(std::string& text) {
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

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

// text as UTF-8 in bytes (whose earlier content is wiped), with no unwiped copy on
// the way: the UTF-8 buffer Qt makes for it is wiped as well.
inline void ToUtf8Secret(const QString& text, std::string& bytes) {
    QByteArray utf8 = text.toUtf8();
    WipeText(bytes);
    bytes.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    WipeBytes(utf8.data(), static_cast<std::size_t>(utf8.capacity()));
}

}  // namespace larkvault
