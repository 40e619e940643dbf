/*
 * Provides the public stream encrypt and decrypt entry points. Each call checks the stream
 * pointers and settings, turns the key and IV text into bytes, and dispatches on the key size to a
 * template. That template expands the key into a round-key record and runs the ECB or CBC stream
 * runner. Under zero padding, decryption then trims trailing zeros from the output, counting from
 * where the output stood before the run.
 */
#include "cipher/aes_stream.h"

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "cipher/aes_stream_runners.h"
#include "cipher/cipher_errors.h"
#include "cipher/key_text.h"
#include "cipher/zero_trim.h"
#include "io/secure_buffer.h"

namespace larkvault {
namespace {

void CheckStreams(const ByteStream* inStream, const ByteStream* outStream) {
    if (inStream == nullptr) {
        throw std::invalid_argument("Error: InStream is nil.");
    }
    if (outStream == nullptr) {
        throw std::invalid_argument("Error: OutStream is nil.");
    }
}

template <class RoundKeys>
std::span<const std::uint8_t, kAesKeyBytes<RoundKeys>> KeyOf(const SecureBuffer<std::uint8_t>& keyBlock) {
    // keyBlock comes from MakeKeyBlock with the same KeySize that chose RoundKeys, which is what
    // ties its length to this span's fixed extent.
    return std::span<const std::uint8_t, kAesKeyBytes<RoundKeys>>(keyBlock.data(), kAesKeyBytes<RoundKeys>);
}

// The thin wrappers: expand the key into a record that is wiped afterwards, then run
// the runner.
template <class RoundKeys>
void EncryptWith(ByteStream& in, ByteStream& out, const SecureBuffer<std::uint8_t>& keyBlock,
                 const TAESBlock& iv, TPaddingMode padding, TChainingMode mode,
                 const TAESProgressEvent& onProgress, std::uint64_t progressInterval) {
    SecureBuffer<RoundKeys> roundKeysBuffer(1);
    RoundKeys& roundKeys = roundKeysBuffer[0];
    AESExpandEncryptKey(KeyOf<RoundKeys>(keyBlock), roundKeys);
    // CheckSettings already limits mode to ECB or CBC, so the else branch is CBC. The IV is used
    // only there.
    if (mode == TChainingMode::ECB) {
        EncryptStreamECB(in, roundKeys, out, padding, onProgress, progressInterval);
    } else {
        EncryptStreamCBC(in, roundKeys, iv, out, padding, onProgress, progressInterval);
    }
}

template <class RoundKeys>
void DecryptWith(ByteStream& in, ByteStream& out, const SecureBuffer<std::uint8_t>& keyBlock,
                 const TAESBlock& iv, TPaddingMode padding, TChainingMode mode,
                 const TAESProgressEvent& onProgress, std::uint64_t progressInterval) {
    SecureBuffer<RoundKeys> roundKeysBuffer(1);
    RoundKeys& roundKeys = roundKeysBuffer[0];
    // Decryption expands the decryption schedule, which is the form the decrypting kernels take.
    AESExpandDecryptKey(KeyOf<RoundKeys>(keyBlock), roundKeys);
    if (mode == TChainingMode::ECB) {
        DecryptStreamECB(in, roundKeys, out, padding, onProgress, progressInterval);
    } else {
        DecryptStreamCBC(in, roundKeys, iv, out, padding, onProgress, progressInterval);
    }
}

// Settings come from a file the user can edit; a value outside the enumerations is
// refused rather than read as some other setting.
void CheckSettings(TKeySize keySize, TPaddingMode padding, TChainingMode mode,
                   std::uint64_t progressInterval) {
    if (keySize != TKeySize::AES128 && keySize != TKeySize::AES192 && keySize != TKeySize::AES256) {
        throw std::invalid_argument("Invalid key size");
    }
    if (padding != TPaddingMode::ZeroPadding && padding != TPaddingMode::PKCS7Padding) {
        throw std::invalid_argument("Invalid padding mode");
    }
    if (mode != TChainingMode::ECB && mode != TChainingMode::CBC) {
        throw std::invalid_argument("Invalid chaining mode");
    }
    // The interval must be a positive multiple of 16. For example, 48 passes and 40 does not, so
    // progress calls fall on block boundaries.
    if (progressInterval == 0 || progressInterval % kAesProgressEveryBlock != 0) {
        throw std::invalid_argument("Invalid progress interval");
    }
}

// Calls run with the round-key record of keySize, as std::type_identity<Record>.
template <class Run>
void WithRoundKeys(TKeySize keySize, Run&& run) {
    // There is no default case because CheckSettings has already refused any other value.
    switch (keySize) {
        case TKeySize::AES128:
            run(std::type_identity<TAESRoundKeys128>{});
            break;
        case TKeySize::AES192:
            run(std::type_identity<TAESRoundKeys192>{});
            break;
        case TKeySize::AES256:
            run(std::type_identity<TAESRoundKeys256>{});
            break;
    }
}

}  // namespace

void AESEncryptStream(ByteStream* InStream, ByteStream* OutStream, std::string_view KeyText,
                      TKeyEncoding KeyEncoding, TKeySize KeySize, std::string_view IVText,
                      TPaddingMode Padding, TChainingMode Mode, const TAESProgressEvent& OnProgress,
                      std::uint64_t progressInterval) {
    CheckStreams(InStream, OutStream);
    // Settings are checked before the key text is turned into key bytes, so bad settings fail
    // before any key material exists.
    CheckSettings(KeySize, Padding, Mode, progressInterval);
    const SecureBuffer<std::uint8_t> keyBlock = MakeKeyBlock(KeyText, KeyEncoding, KeySize);
    const TAESBlock iv = MakeIVBlock(IVText);
    // The generic lambda receives the record type as a tag, turning the runtime key size into the
    // compile-time type that EncryptWith needs.
    WithRoundKeys(KeySize, [&]<class RoundKeys>(std::type_identity<RoundKeys>) {
        EncryptWith<RoundKeys>(*InStream, *OutStream, keyBlock, iv, Padding, Mode, OnProgress,
                               progressInterval);
    });
}

void AESDecryptStream(ByteStream* InStream, ByteStream* OutStream, std::string_view KeyText,
                      TKeyEncoding KeyEncoding, TKeySize KeySize, std::string_view IVText,
                      TPaddingMode Padding, TChainingMode Mode, const TAESProgressEvent& OnProgress,
                      std::uint64_t progressInterval) {
    CheckStreams(InStream, OutStream);
    CheckSettings(KeySize, Padding, Mode, progressInterval);
    const SecureBuffer<std::uint8_t> keyBlock = MakeKeyBlock(KeyText, KeyEncoding, KeySize);
    const TAESBlock iv = MakeIVBlock(IVText);
    // The output position before the run marks where this call's plaintext starts. It is handed to
    // the zero trim below.
    const std::uint64_t start = OutStream->position();
    WithRoundKeys(KeySize, [&]<class RoundKeys>(std::type_identity<RoundKeys>) {
        DecryptWith<RoundKeys>(*InStream, *OutStream, keyBlock, iv, Padding, Mode, OnProgress,
                               progressInterval);
    });
    // Zero padding records no length, so trailing zero bytes are trimmed after the whole run.
    // PKCS7 padding is already resolved in the runner from the last block.
    if (Padding == TPaddingMode::ZeroPadding) {
        TrimZeroPadding(*OutStream, start);
    }
}

}  // namespace larkvault
