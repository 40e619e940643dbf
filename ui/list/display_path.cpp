#include "ui/list/display_path.h"

#include <cstdint>

namespace larkvault {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The length of the valid UTF-8 sequence that starts text[at], or 0 when the byte
// there starts none (stray continuation bytes, overlong forms, surrogates, values
// beyond U+10FFFF, cut-off sequences).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    // Only the second byte has a narrower range; the others are plain continuations.
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

QString DisplayPath(std::string_view bytes) {
    QString text;
    std::size_t validFrom = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = SequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes.data() + validFrom, static_cast<qsizetype>(at - validFrom));
        const auto stray = static_cast<std::uint8_t>(bytes[at]);
        text += QLatin1String("\\x");
        text += QLatin1Char(kHexDigits[stray >> 4]);
        text += QLatin1Char(kHexDigits[stray & 0x0F]);
        validFrom = ++at;
    }
    if (validFrom == 0) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    text += QString::fromUtf8(bytes.data() + validFrom, static_cast<qsizetype>(bytes.size() - validFrom));
    return text;
}

std::string PathBytes(const QString& text) {
    return text.toStdString();
}

std::vector<std::string> PathBytes(const QStringList& texts) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts) {
        paths.push_back(PathBytes(text));
    }
    return paths;
}

}  // namespace larkvault
