#include "cipher/key_text.h"

#include <algorithm>
#include <utility>

#include "io/secure_buffer.h"
#include "io/utf8_sequence.h"

namespace larkvault {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    // Room for every break to double, so the password is never copied by a reallocation.
    result.reserve(2 * text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos;
         found = text.find(from, start)) {
        result.append(text, start, found - start);
        result.append(to);
        start = found + from.size();
    }
    result.append(text, start);
    return result;
}

}  // namespace

std::string NormaliseLineBreaks(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    // Four passes, each left to right, in this order; the order decides how a run like
    // CR LF CR collapses, so it is kept literally rather than folded into one scan. The
    // text is a password: each pass wipes the one before it.
    std::string result = ReplaceAll(text, "\r\n", "\n");
    for (const auto& [from, to] : {std::pair{"\n\r", "\n"}, std::pair{"\r", "\n"}, std::pair{"\n", "\r\n"}}) {
        std::string next = ReplaceAll(result, from, to);
        WipeBytes(result.data(), result.size());
        result.swap(next);
    }
    return result;
}

std::vector<std::uint8_t> EncodeKeyText(std::string_view keyText, TKeyEncoding encoding) {
    if (encoding == TKeyEncoding::UTF8) {
        return std::vector<std::uint8_t>(keyText.begin(), keyText.end());
    }
    std::vector<std::uint8_t> bytes;
    // No character gives more bytes than it has, so the password is never copied by a reallocation.
    bytes.reserve(keyText.size());
    while (!keyText.empty()) {
        const std::size_t length = Utf8SequenceLength(keyText, 0);
        if (length == 1) {
            bytes.push_back(static_cast<std::uint8_t>(keyText[0]));
        } else {
            // A character beyond U+FFFF is two UTF-16 code units, each becoming '?'.
            bytes.insert(bytes.end(), length == 4 ? 2 : 1, static_cast<std::uint8_t>('?'));
        }
        keyText.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return bytes;
}

std::size_t KeyBlockLength(TKeySize keySize) {
    return 16 + 8 * static_cast<std::size_t>(keySize);
}

std::size_t KeyTextLength(std::string_view keyText, TKeyEncoding encoding) {
    std::string normalised = NormaliseLineBreaks(keyText);
    std::vector<std::uint8_t> bytes = EncodeKeyText(normalised, encoding);
    const std::size_t length = bytes.size();
    WipeBytes(normalised.data(), normalised.size());
    WipeBytes(bytes.data(), bytes.size());
    return length;
}

SecureBuffer<std::uint8_t> MakeKeyBlock(std::string_view keyText, TKeyEncoding encoding, TKeySize keySize) {
    std::string normalised = NormaliseLineBreaks(keyText);
    std::vector<std::uint8_t> bytes = EncodeKeyText(normalised, encoding);
    SecureBuffer<std::uint8_t> key(KeyBlockLength(keySize));
    std::copy_n(bytes.begin(), std::min(bytes.size(), key.size()), key.data());
    WipeBytes(normalised.data(), normalised.size());
    WipeBytes(bytes.data(), bytes.size());
    return key;
}

TAESBlock MakeIVBlock(std::string_view ivText) {
    TAESBlock iv{};
    std::copy_n(ivText.begin(), std::min(ivText.size(), iv.size()), iv.begin());
    return iv;
}

}  // namespace larkvault
