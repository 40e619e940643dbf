#pragma once

// What a round of the soak test expects of larkvault-cli, worked out from the
// file format and the rule alone, never by asking the program.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace larkvault::soak {

enum class TSoakVariant { All, IgnList, EncList };
enum class TSoakPadding { Zero, Pkcs7 };

inline constexpr int kMethodWhole = 0;
inline constexpr int kMethodFast = 1;

// A rule as the run applies it: its variant, method and type lists.
struct TSoakRule {
    TSoakVariant Variant = TSoakVariant::All;
    int Method = kMethodWhole;
    // The encrypt list: type and replacement extension (empty for none), in entry order.
    std::vector<std::pair<std::string, std::string>> Types;
    // The ignore list; an empty entry stands for files without extension.
    std::vector<std::string> Ignore;
};

// The last part of a path, after its last '/'.
std::string NameOf(const std::string& path);
// The tail of a file name from its last dot on; empty without a dot.
std::string ExtOf(const std::string& name);
// The name without the extension ExtOf gives.
std::string StemOf(const std::string& name);
bool SameExt(const std::string& a, const std::string& b);

// The extension the signature table gives to content. Content too short for an
// entry the lookup reaches has none: the program passes such a file on as it
// would one of no known type.
std::string SignatureExtOf(const std::string& content);

// The bytes decrypting a file gives back, under the settings that encrypted it.
// Whole files under zero padding cannot carry their trailing zero bytes: the
// decryption cuts the last block after its last non-zero byte, and a last block
// that is all zero (the file ended in a whole block of zeros, or was all zeros)
// is written whole and then collapsed to a single zero byte. Every other case
// (PKCS7 padding, and the Fast method, whose head is always 16 bytes long and
// whose tail is copied) comes back exactly.
std::string RestoredContent(const std::string& content, int method, TSoakPadding padding);

// The length of the encrypted file; nullopt when encryption must fail (a Fast
// head needs 16 bytes).
std::optional<std::uint64_t> EncryptedLength(std::uint64_t length, int method, TSoakPadding padding);
// How many leading bytes of a Fast-encrypted file are cipher text; the rest is the
// source from its byte 16 on.
std::size_t FastHeadLength(TSoakPadding padding);

enum class TSoakAction { Encrypt, Decrypt, Copy, RestoreBySignature };

struct TSoakDecision {
    TSoakAction Action = TSoakAction::Copy;
    // Encrypt: the replacement extension, or empty.
    std::string NewExt;
    // Copy: the status text ("Ignored" or "Unencrypt").
    std::string CopyStatus;
};

TSoakDecision EncryptDecision(const TSoakRule& rule, const std::string& name);
TSoakDecision DecryptDecision(const TSoakRule& rule, const std::string& name);
// Whether ext is the type of an entry of the encrypt list.
bool OnTypeList(const TSoakRule& rule, const std::string& ext);

}  // namespace larkvault::soak
