// Decryption of arbitrary bytes in memory under every cipher setting: it either
// gives the plaintext that OpenSSL's AES gives for the same key, IV and bytes, with
// the padding taken off, or fails with the cipher's own error.
//
// The input: a byte of settings (bits 0-1 key size, 2 CBC, 3 PKCS7 padding, 4 ASCII
// key encoding, 5 head only, 6 progress reports cancel, 7 with a second byte of 0xFC
// or more: ciphertext repeated past one read chunk), a byte of progress steps, a
// byte giving the password's length, the password, then the ciphertext.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cipher/aes_stream.h"
#include "cipher/aes_stream_runners.h"
#include "cipher/cipher_errors.h"
#include "cipher/key_text.h"
#include "fuzz_check.h"
#include "io/memory_stream.h"

namespace larkvault::fuzz {
namespace {

// The program's IV text for every file.
constexpr std::string_view kIVText = "tq5rmaz7kdwe9huo";
constexpr std::size_t kSettingsBytes = 3;
// What a head-only decryption takes: 16 bytes under zero padding, 32 under PKCS7.
constexpr std::size_t kZeroPaddedHead = 16;
constexpr std::size_t kPkcs7PaddedHead = 32;

struct TSettings {
    TKeySize KeySize = TKeySize::AES128;
    TChainingMode Mode = TChainingMode::ECB;
    TPaddingMode Padding = TPaddingMode::ZeroPadding;
    TKeyEncoding KeyEncoding = TKeyEncoding::UTF8;
    bool HeadOnly = false;
    bool CancelOnReport = false;
    bool PastOneChunk = false;
    std::uint64_t ProgressInterval = kAesProgressEveryBlock;
};

TSettings ReadSettings(const std::uint8_t* data) {
    TSettings settings;
    settings.KeySize = static_cast<TKeySize>((data[0] & 3) % 3);
    settings.Mode = (data[0] & 4) != 0 ? TChainingMode::CBC : TChainingMode::ECB;
    settings.Padding = (data[0] & 8) != 0 ? TPaddingMode::PKCS7Padding : TPaddingMode::ZeroPadding;
    settings.KeyEncoding = (data[0] & 16) != 0 ? TKeyEncoding::ASCII : TKeyEncoding::UTF8;
    settings.HeadOnly = (data[0] & 32) != 0;
    settings.CancelOnReport = (data[0] & 64) != 0;
    // Rare: a megabyte through the cipher takes a thousand times as long as the rest.
    settings.PastOneChunk = (data[0] & 128) != 0 && data[1] >= 0xFC;
    settings.ProgressInterval = kAesProgressEveryBlock * (1 + data[1] % 8);
    return settings;
}

const EVP_CIPHER* OpenSslCipher(const TSettings& settings) {
    const bool cbc = settings.Mode == TChainingMode::CBC;
    switch (settings.KeySize) {
        case TKeySize::AES128:
            return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case TKeySize::AES192:
            return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case TKeySize::AES256:
            break;
    }
    return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
}

// OpenSSL's decryption of whole blocks, padding left in place.
std::vector<std::uint8_t> OpenSslDecrypt(const TSettings& settings, std::string_view keyText,
                                         const std::vector<std::uint8_t>& cipherText) {
    const auto key = MakeKeyBlock(keyText, settings.KeyEncoding, settings.KeySize);
    const TAESBlock iv = MakeIVBlock(kIVText);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    Check(context != nullptr, "OpenSSL makes a cipher context");
    Check(EVP_DecryptInit_ex(context.get(), OpenSslCipher(settings), nullptr, key.data(), iv.data()) == 1,
          "OpenSSL takes the key");
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    std::vector<std::uint8_t> plain(cipherText.size() + kAesBlockSize);
    int written = 0;
    Check(EVP_DecryptUpdate(context.get(), plain.data(), &written, cipherText.data(),
                            static_cast<int>(cipherText.size())) == 1,
          "OpenSSL decrypts whole blocks");
    plain.resize(static_cast<std::size_t>(written));
    return plain;
}

// The length of the plaintext once the padding is off, as the file format defines
// it; nothing for a last block whose PKCS7 padding cannot be.
std::optional<std::size_t> UnpaddedLength(const std::vector<std::uint8_t>& raw, TPaddingMode padding) {
    if (padding == TPaddingMode::PKCS7Padding) {
        const std::size_t pad = raw.back();
        if (pad < 1 || pad > kAesBlockSize) {
            return std::nullopt;
        }
        return raw.size() - pad;
    }
    // Zero padding: the zeros at the end are padding, except that an all-zero last
    // block leaves one zero behind, since it cannot tell data from padding.
    const auto lastNonZero = std::find_if(raw.rbegin(), raw.rend(), [](std::uint8_t b) { return b != 0; });
    const std::size_t data = static_cast<std::size_t>(raw.rend() - lastNonZero);
    return data + kAesBlockSize <= raw.size() ? data + 1 : data;
}

bool IsPrefixOf(std::span<const std::uint8_t> part, const std::vector<std::uint8_t>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

std::vector<std::uint8_t> CipherTextOf(const TSettings& settings, std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> cipherText(input.begin(), input.end());
    if (settings.HeadOnly) {
        const std::size_t head =
            settings.Padding == TPaddingMode::PKCS7Padding ? kPkcs7PaddedHead : kZeroPaddedHead;
        cipherText.resize(std::min(cipherText.size(), head));
    } else if (settings.PastOneChunk && !cipherText.empty()) {
        const std::size_t oneChunk = kStreamChunkBlocks * kAesBlockSize;
        std::vector<std::uint8_t> repeated;
        repeated.reserve(oneChunk + 2 * cipherText.size());
        while (repeated.size() <= oneChunk) {
            repeated.insert(repeated.end(), cipherText.begin(), cipherText.end());
        }
        cipherText = std::move(repeated);
    }
    return cipherText;
}

// The bytes encrypted and decrypted again are the bytes (under zero padding only
// when they do not end in a zero, which the padding cannot tell from itself).
void CheckRoundTrip(const TSettings& settings, std::string_view keyText,
                    const std::vector<std::uint8_t>& plain) {
    if (settings.Padding == TPaddingMode::ZeroPadding && !plain.empty() && plain.back() == 0) {
        return;
    }
    MemoryStream source(plain);
    MemoryStream encrypted;
    AESEncryptStream(&source, &encrypted, keyText, settings.KeyEncoding, settings.KeySize, kIVText,
                     settings.Padding, settings.Mode, nullptr, settings.ProgressInterval);
    encrypted.seek(0);
    MemoryStream decrypted;
    AESDecryptStream(&encrypted, &decrypted, keyText, settings.KeyEncoding, settings.KeySize, kIVText,
                     settings.Padding, settings.Mode, nullptr, settings.ProgressInterval);
    Check(decrypted.Contents() == plain, "decryption gives back what encryption was given");
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    if (size < kSettingsBytes) {
        return 0;
    }
    const TSettings settings = ReadSettings(data);
    const std::size_t keyLength = std::min<std::size_t>(data[2] % 48, size - kSettingsBytes);
    const std::string_view keyText(reinterpret_cast<const char*>(data) + kSettingsBytes, keyLength);
    const std::vector<std::uint8_t> cipherText = CipherTextOf(
        settings,
        std::span<const std::uint8_t>(data + kSettingsBytes + keyLength, size - kSettingsBytes - keyLength));

    std::int64_t cancelledAt = -1;
    const TAESProgressEvent onProgress = [&](bool& Cancel, std::int64_t, std::int64_t Max,
                                             std::int64_t Position) {
        Check(Position >= 0 && Position <= Max, "progress stays within the stream");
        if (settings.CancelOnReport && Position > 0 && Position < Max) {
            Cancel = true;
            cancelledAt = Position;
        }
    };
    if (!settings.HeadOnly && !settings.CancelOnReport && !settings.PastOneChunk) {
        CheckRoundTrip(settings, keyText, cipherText);
    }
    MemoryStream in(cipherText);
    MemoryStream out;
    bool failed = false;
    try {
        AESDecryptStream(&in, &out, keyText, settings.KeyEncoding, settings.KeySize, kIVText,
                         settings.Padding, settings.Mode, onProgress, settings.ProgressInterval);
    } catch (const EAESError&) {
        failed = true;
    }
    if (cipherText.empty()) {
        return 0;
    }
    if (cipherText.size() % kAesBlockSize != 0) {
        Check(failed, "bytes that are not whole blocks are refused");
        return 0;
    }
    const std::vector<std::uint8_t> raw = OpenSslDecrypt(settings, keyText, cipherText);
    const std::span<const std::uint8_t> plain = out.Bytes();
    if (cancelledAt >= 0) {
        Check(!failed && IsPrefixOf(plain, raw) && plain.size() <= static_cast<std::size_t>(cancelledAt),
              "a cancelled run leaves the plaintext up to where it stopped");
        return 0;
    }
    const auto expected = UnpaddedLength(raw, settings.Padding);
    if (!expected) {
        Check(failed, "a last block that cannot hold PKCS7 padding is refused");
        return 0;
    }
    Check(!failed || settings.Padding == TPaddingMode::PKCS7Padding,
          "whole blocks always decrypt under zero padding");
    if (!failed) {
        Check(plain.size() == *expected && IsPrefixOf(plain, raw), "the plaintext is OpenSSL's, unpadded");
    }
    return 0;
}
