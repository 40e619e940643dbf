/*
 * Predicts, from a rule, the method and the padding alone, what the program should do with each
 * file and which bytes it should produce. Name helpers split paths into name, stem and extension.
 * The decision functions map an extension to encrypt, decrypt, copy or restore-by-signature, and
 * the length and content functions give an encrypted file's expected size and the bytes its
 * decryption returns.
 */
#include "soak_model.h"

#include <algorithm>
#include <array>

namespace larkvault::soak {

namespace {

struct TSignature {
    const char* Ext;
    std::string Bytes;
};

// The signature table, in the order it is searched.
const std::array<TSignature, 6>& Signatures() {
    static const std::array<TSignature, 6> table{{
        {".zip", std::string("\x50\x4B\x03\x04", 4)},
        {".rar", std::string("\x52\x61\x72\x21", 4)},
        {".7z", std::string("\x37\x7A\xBC\xAF\x27\x1C", 6)},
        {".gz", std::string("\x1F\x8B\x08", 3)},
        {".tar", std::string("\x1F\x8B", 2)},
        {".exe", std::string("\x4D\x5A\x90", 3)},
    }};
    return table;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// With no '/', npos + 1 wraps to 0 and the whole path is returned.
std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// A name whose only dot is its first character, such as ".cfg", is all extension and leaves StemOf
// an empty stem.
std::string ExtOf(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string StemOf(const std::string& name) {
    return name.substr(0, name.size() - ExtOf(name).size());
}

bool SameExt(const std::string& a, const std::string& b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Entries are tried in table order, and the search stops at the first entry longer than the
// content. So content under four bytes gets no type, even if a shorter later entry would match.
// The .gz entry begins with the .tar entry's two bytes, so content matching all three .gz bytes is
// called .gz.
std::string SignatureExtOf(const std::string& content) {
    for (const TSignature& signature : Signatures()) {
        if (content.size() < signature.Bytes.size()) {
            return {};
        }
        if (content.compare(0, signature.Bytes.size(), signature.Bytes) == 0) {
            return signature.Ext;
        }
    }
    return {};
}

std::string RestoredContent(const std::string& content, int method, TSoakPadding padding) {
    if (method == kMethodFast || padding == TSoakPadding::Pkcs7 || content.empty()) {
        return content;
    }
    // Trace: "hello" followed by 15 zero bytes is 20 bytes long, so the last block is the final 4
    // bytes. They are all zero, so the result is "hello" plus one zero byte, 6 bytes in all. A
    // size that is a multiple of 16 takes a full 16-byte last block.
    const std::size_t lastBlock = content.size() % 16 == 0 ? 16 : content.size() % 16;
    const bool lastBlockAllZero = std::all_of(content.end() - static_cast<std::ptrdiff_t>(lastBlock),
                                              content.end(), [](char c) { return c == '\0'; });
    const std::size_t kept = content.find_last_not_of('\0');
    std::string restored = kept == std::string::npos ? std::string() : content.substr(0, kept + 1);
    if (lastBlockAllZero) {
        restored.push_back('\0');
    }
    return restored;
}

// The Whole method rounds up to 16. Zero padding turns 20 into 32 and leaves 32 at 32, while PKCS7
// always adds a block (20 to 32, 32 to 48), and an empty file stays empty under both. Fast keeps
// the length under zero padding and adds 16 under PKCS7, matching FastHeadLength's 16 or 32.
std::optional<std::uint64_t> EncryptedLength(std::uint64_t length, int method, TSoakPadding padding) {
    if (method == kMethodFast) {
        if (length < 16) {
            return std::nullopt;
        }
        return padding == TSoakPadding::Zero ? length : length + 16;
    }
    if (length == 0) {
        return 0;
    }
    if (padding == TSoakPadding::Zero) {
        return (length + 15) / 16 * 16;
    }
    return (length / 16 + 1) * 16;
}

std::size_t FastHeadLength(TSoakPadding padding) {
    return padding == TSoakPadding::Zero ? 16 : 32;
}

bool OnTypeList(const TSoakRule& rule, const std::string& ext) {
    return std::ranges::any_of(rule.Types, [&](const auto& entry) { return SameExt(entry.first, ext); });
}

// IgnList matches by SameExt, so an empty ignore entry equals the empty extension of a name
// without a dot.
TSoakDecision EncryptDecision(const TSoakRule& rule, const std::string& name) {
    const std::string ext = ExtOf(name);
    switch (rule.Variant) {
        case TSoakVariant::All:
            return {TSoakAction::Encrypt, {}, {}};
        case TSoakVariant::IgnList:
            if (std::ranges::any_of(rule.Ignore,
                                    [&](const std::string& entry) { return SameExt(entry, ext); })) {
                return {TSoakAction::Copy, {}, "Ignored"};
            }
            return {TSoakAction::Encrypt, {}, {}};
        case TSoakVariant::EncList:
            break;
    }
    // The first entry of the type counts.
    for (const auto& [type, replacement] : rule.Types) {
        if (SameExt(type, ext)) {
            return {TSoakAction::Encrypt, replacement, {}};
        }
    }
    return {TSoakAction::Copy, {}, "Unencrypt"};
}

TSoakDecision DecryptDecision(const TSoakRule& rule, const std::string& name) {
    const std::string ext = ExtOf(name);
    // Outside EncList, decryption mirrors encryption: an Encrypt decision becomes Decrypt, and
    // copies keep their status text.
    if (rule.Variant != TSoakVariant::EncList) {
        TSoakDecision decision = EncryptDecision(rule, name);
        if (decision.Action == TSoakAction::Encrypt) {
            decision.Action = TSoakAction::Decrypt;
        }
        return decision;
    }
    // An extension that encryption put in place of another comes first. Entries
    // without a replacement do not count here: a file without extension was copied
    // by encryption, not renamed.
    const bool replaced = std::ranges::any_of(
        rule.Types, [&](const auto& entry) { return !entry.second.empty() && SameExt(entry.second, ext); });
    if (replaced) {
        return {TSoakAction::RestoreBySignature, {}, {}};
    }
    if (OnTypeList(rule, ext)) {
        return {TSoakAction::Decrypt, {}, {}};
    }
    // Unlisted files are copied with "Ignored" here, not the "Unencrypt" status that encryption
    // gives them.
    return {TSoakAction::Copy, {}, "Ignored"};
}

}  // namespace larkvault::soak
