#pragma once

// A password in every form the program could write it in: its UTF-8 bytes, UTF-16
// LE text, hex in either case, base64 at each of the three byte alignments, and the
// same for the key block it becomes (the first bytes of the password, and its ASCII
// conversion). A leak check looks for each form in files and captured output.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_folder.h"

namespace larkvault::test {

struct TSecretForm {
    std::string Name;
    std::string Bytes;
};

// The UTF-16 LE bytes of a UTF-8 text (valid UTF-8 assumed: the tests write it).
inline std::string Utf16Le(std::string_view utf8) {
    std::string out;
    const auto unit = [&out](std::uint32_t value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>(value >> 8));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

inline std::string Hex(std::string_view bytes, bool upper) {
    const char* const digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

inline std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = 0;
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out.push_back(k <= count ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=');
        }
    }
    return out;
}

// The base64 digits that the bytes give wherever they stand in a longer text: one
// form per position of the first byte in its group of three, without the digits
// that also hold bits of the neighbouring bytes.
inline std::vector<std::string> Base64Cores(std::string_view bytes) {
    std::vector<std::string> cores;
    for (std::size_t lead = 0; lead < 3; ++lead) {
        const std::string text = Base64(std::string(lead, '\0') + std::string(bytes));
        const std::size_t skip = (8 * lead + 5) / 6;
        // The last group may hold bits of what follows, or padding.
        if (text.size() > skip + 4) {
            cores.push_back(text.substr(skip, text.size() - skip - 4));
        }
    }
    return cores;
}

// The key text of a password under the ASCII conversion: one '?' for each UTF-16
// unit beyond ASCII.
inline std::string AsciiKeyText(std::string_view utf8) {
    const std::string units = Utf16Le(utf8);
    std::string text;
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const bool ascii = units[i + 1] == 0 && static_cast<unsigned char>(units[i]) < 0x80;
        text.push_back(ascii ? units[i] : '?');
    }
    return text;
}

// Every form of `password` (UTF-8) and of the key bytes it gives: the first bytes
// that the smallest key takes, and the key text under the ASCII conversion.
inline std::vector<TSecretForm> SecretForms(const std::string& password) {
    std::vector<TSecretForm> forms;
    const auto add = [&forms](const std::string& what, const std::string& bytes) {
        forms.push_back({what + " as bytes", bytes});
        forms.push_back({what + " as hex", Hex(bytes, false)});
        forms.push_back({what + " as HEX", Hex(bytes, true)});
        for (const std::string& core : Base64Cores(bytes)) {
            forms.push_back({what + " as base64", core});
        }
    };
    add("the password", password);
    forms.push_back({"the password as UTF-16 LE", Utf16Le(password)});
    constexpr std::size_t kSmallestKey = 16;
    if (password.size() > kSmallestKey) {
        add("the 128-bit key", password.substr(0, kSmallestKey));
    }
    if (const std::string asciiKey = AsciiKeyText(password); asciiKey != password) {
        add("the ASCII key text", asciiKey);
    }
    return forms;
}

// Which forms `text` holds, by name; empty when none.
inline std::vector<std::string> FormsIn(std::string_view text, const std::vector<TSecretForm>& forms) {
    std::vector<std::string> found;
    for (const TSecretForm& form : forms) {
        if (text.find(form.Bytes) != std::string_view::npos) {
            found.push_back(form.Name);
        }
    }
    return found;
}

// Every file below `root` that holds a form of the secret, as "file: form"; files
// in `skip` (sources the test made, too large to read for nothing) are passed over.
inline std::vector<std::string> LeaksBelow(const std::filesystem::path& root,
                                           const std::vector<TSecretForm>& forms,
                                           const std::vector<std::filesystem::path>& skip = {}) {
    std::vector<std::string> leaks;
    if (!std::filesystem::exists(root)) {
        return leaks;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || std::find(skip.begin(), skip.end(), entry.path()) != skip.end()) {
            continue;
        }
        for (const std::string& form : FormsIn(ReadFileBytes(entry.path()), forms)) {
            leaks.push_back(entry.path().string() + ": " + form);
        }
    }
    return leaks;
}

}  // namespace larkvault::test
