/*
 * Checks whether the bytes at pos form one well-formed UTF-8 sequence and how long it is. The lead
 * byte picks the length, and for E0, ED, F0 and F4 it also narrows the range allowed for the
 * second byte. Every byte after the second must then be a plain continuation byte (80..BF).
 */
#include "io/utf8_sequence.h"

namespace larkvault {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            secondMin = 0xA0;
        } else if (lead == 0xED) {
            secondMax = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            secondMin = 0x90;
        } else if (lead == 0xF4) {
            secondMax = 0x8F;
        }
    } else {
        return 0;
    }
    // Written as a subtraction so that pos + length cannot overflow; pos itself must lie inside
    // text, since the lead byte is read before this check.
    if (text.size() - pos < length) {
        return 0;
    }
    // Only the second byte has a narrower range; the others are plain continuations.
    const unsigned char second = byteAt(pos + 1);
    if (second < secondMin || second > secondMax) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned char next = byteAt(pos + i);
        if (next < 0x80 || next > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace larkvault
