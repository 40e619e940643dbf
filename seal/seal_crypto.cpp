/*
 * Builds the keys and tags of the sealed format on OpenSSL and libargon2. Argon2id turns the
 * password and batch salt into M. An HMAC of M over a fixed label gives the key check. HKDF
 * extract with a file salt, followed by three expands, splits M into the header, record and
 * payload keys. The header key MACs the header, and TSealGcm seals or opens the record and each
 * chunk in place, reusing one OpenSSL context for many messages.
 */
#include "seal/seal_crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <argon2.h>

#include "seal/seal_errors.h"

namespace larkvault {

namespace {

// Distinct labels keep the key check and the three expanded keys apart, although all of them come
// from the same secret.
constexpr std::string_view kKeyCheckLabel = "larkvault sealed v1 key check";
constexpr std::string_view kHeaderKeyLabel = "larkvault sealed v1 header";
constexpr std::string_view kRecordKeyLabel = "larkvault sealed v1 record";
constexpr std::string_view kPayloadKeyLabel = "larkvault sealed v1 payload";

[[noreturn]] void ThrowCryptoFailure(const char* what) {
    throw std::runtime_error(std::string("the cryptographic library failed to ") + what);
}

std::span<const std::uint8_t> LabelBytes(std::string_view label) {
    return {reinterpret_cast<const std::uint8_t*>(label.data()), label.size()};
}

void HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                std::span<std::uint8_t, 32> out) {
    unsigned int outBytes = 0;
    // HMAC-SHA-256 gives 32 bytes, so any other count is treated as a failure of the library.
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
             &outBytes) == nullptr ||
        outBytes != out.size()) {
        ThrowCryptoFailure("compute an HMAC");
    }
}

struct TKdfFree {
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

// One HKDF step (extract or expand) under SHA-256, giving 32 bytes.
TWipedBytes HkdfStep(const char* mode, std::span<const std::uint8_t> key, std::span<const std::uint8_t> salt,
                     std::span<const std::uint8_t> info) {
    // Fetched once per process and shared by every call; the context made from it is freed on each
    // return.
    static EVP_KDF* const kHkdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
    if (kHkdf == nullptr) {
        ThrowCryptoFailure("provide HKDF");
    }
    std::unique_ptr<EVP_KDF_CTX, TKdfFree> context(EVP_KDF_CTX_new(kHkdf));
    if (!context) {
        ThrowCryptoFailure("start HKDF");
    }
    char digest[] = "SHA256";
    OSSL_PARAM params[5];
    std::size_t count = 0;
    // The mode selects one step: extract turns key and salt into a pseudorandom key, and expand
    // stretches key and info to the output's length.
    params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_MODE, const_cast<char*>(mode), 0);
    params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY,
                                                        const_cast<std::uint8_t*>(key.data()), key.size());
    if (!salt.empty()) {
        params[count++] = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size());
    }
    if (!info.empty()) {
        params[count++] = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size());
    }
    params[count] = OSSL_PARAM_construct_end();
    TWipedBytes out(kSealKeyBytes);
    if (EVP_KDF_derive(context.get(), out.data(), out.size(), params) != 1) {
        ThrowCryptoFailure("derive a key with HKDF");
    }
    return out;
}

}  // namespace

TWipedBytes DeriveMasterKey(std::span<const std::uint8_t> password,
                            std::span<const std::uint8_t, kBatchSaltBytes> batchSalt,
                            const TSealParameters& parameters) {
    // Refused here as well as in the key cache, so no path derives a key from an empty password.
    if (password.empty()) {
        throw std::invalid_argument("an empty password is refused for a sealed file");
    }
    // libargon2 takes the length as 32 bits, which the cast below relies on.
    if (password.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("the password is too long for the key derivation");
    }
    TWipedBytes masterKey(kSealKeyBytes);
    argon2_context context{};
    context.out = masterKey.data();
    context.outlen = static_cast<std::uint32_t>(masterKey.size());
    // The library takes the password as writable only to be able to clear it, which
    // the default flags leave off.
    context.pwd = const_cast<std::uint8_t*>(password.data());
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = const_cast<std::uint8_t*>(batchSalt.data());
    context.saltlen = static_cast<std::uint32_t>(batchSalt.size());
    context.t_cost = parameters.passes;
    context.m_cost = parameters.memoryKiB;
    context.lanes = parameters.lanes;
    context.threads = parameters.lanes;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, Argon2_id);
    // Kept apart from other errors so that a caller can fail just this file when the parameters
    // ask for more memory than there is.
    if (result == ARGON2_MEMORY_ALLOCATION_ERROR) {
        throw ESealOutOfMemory();
    }
    if (result != ARGON2_OK) {
        throw std::runtime_error(std::string("the key derivation failed: ") + argon2_error_message(result));
    }
    return masterKey;
}

TKeyCheck SealKeyCheck(const TWipedBytes& masterKey) {
    std::array<std::uint8_t, 32> mac{};
    // The key check is the HMAC of a fixed label under M, cut to kKeyCheckBytes; it tells a wrong
    // password apart before the header MAC is tried.
    HmacSha256(masterKey.Span(), LabelBytes(kKeyCheckLabel), mac);
    TKeyCheck check{};
    std::copy_n(mac.begin(), check.size(), check.begin());
    return check;
}

TSealFileKeys DeriveFileKeys(const TWipedBytes& masterKey,
                             std::span<const std::uint8_t, kFileSaltBytes> fileSalt) {
    // Extract binds M to this file's salt, and each expand then draws one key under its own label.
    // Files of one batch therefore share M but not their keys.
    const TWipedBytes fileKey = HkdfStep("EXTRACT_ONLY", masterKey.Span(), fileSalt, {});
    return {HkdfStep("EXPAND_ONLY", fileKey.Span(), {}, LabelBytes(kHeaderKeyLabel)),
            HkdfStep("EXPAND_ONLY", fileKey.Span(), {}, LabelBytes(kRecordKeyLabel)),
            HkdfStep("EXPAND_ONLY", fileKey.Span(), {}, LabelBytes(kPayloadKeyLabel))};
}

THeaderMac SealHeaderMac(const TWipedBytes& headerKey, std::span<const std::uint8_t> covered) {
    THeaderMac mac{};
    HmacSha256(headerKey.Span(), covered, mac);
    return mac;
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // Sizes are compared first and are not secret; CRYPTO_memcmp then reads every byte, whatever
    // the first difference.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

TGcmNonce ChunkNonce(std::uint64_t index, bool last) {
    TGcmNonce nonce{};
    // Bytes 0 to 2 stay zero and bytes 3 to 10 hold the index big-endian. For example, index 5
    // with `last` set gives ten zero bytes, then 5, then 1.
    PutBigEndian(index, std::span(nonce).subspan(3, 8));
    // The flag gives the last chunk a nonce no inner chunk has, so a chunk sealed as an inner one
    // fails its tag when read as the last.
    nonce[11] = last ? 1 : 0;
    return nonce;
}

TSealGcm::TSealGcm(std::span<const std::uint8_t> key, bool sealing)
    : m_context(EVP_CIPHER_CTX_new()), m_sealing(sealing) {
    // The key is set once here; each message later supplies only its nonce.
    if (m_context == nullptr ||
        EVP_CipherInit_ex(m_context, EVP_aes_256_gcm(), nullptr, key.data(), nullptr, sealing ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(m_context);
        ThrowCryptoFailure("start AES-256-GCM");
    }
}

TSealGcm::~TSealGcm() {
    EVP_CIPHER_CTX_free(m_context);
}

void TSealGcm::Start(const TGcmNonce& nonce, std::span<const std::uint8_t> associated) {
    int moved = 0;
    // Null cipher and key keep both, so only the 12-byte nonce changes; the associated data goes
    // in with a null output.
    if (EVP_CipherInit_ex(m_context, nullptr, nullptr, nullptr, nonce.data(), m_sealing ? 1 : 0) != 1 ||
        EVP_CipherUpdate(m_context, nullptr, &moved, associated.data(),
                         static_cast<int>(associated.size())) != 1) {
        ThrowCryptoFailure("start an AES-256-GCM message");
    }
}

void TSealGcm::Update(std::span<std::uint8_t> data) {
    int moved = 0;
    if (!data.empty() &&
        EVP_CipherUpdate(m_context, data.data(), &moved, data.data(), static_cast<int>(data.size())) != 1) {
        ThrowCryptoFailure("run AES-256-GCM");
    }
}

void TSealGcm::Seal(const TGcmNonce& nonce, std::span<const std::uint8_t> associated,
                    std::span<std::uint8_t> data, std::span<std::uint8_t, kGcmTagBytes> tag) {
    Start(nonce, associated);
    Update(data);
    std::array<std::uint8_t, kGcmTagBytes> nothingMoreOut{};
    int moved = 0;
    // GCM emits no bytes at the end, and the tag can be read only after the final call.
    if (EVP_CipherFinal_ex(m_context, nothingMoreOut.data(), &moved) != 1 ||
        EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1) {
        ThrowCryptoFailure("finish an AES-256-GCM message");
    }
}

bool TSealGcm::Open(const TGcmNonce& nonce, std::span<const std::uint8_t> associated,
                    std::span<std::uint8_t> data, std::span<const std::uint8_t, kGcmTagBytes> tag) {
    Start(nonce, associated);
    Update(data);
    // The expected tag must be set before the final call, which is where OpenSSL compares it.
    if (EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                            const_cast<std::uint8_t*>(tag.data())) != 1) {
        ThrowCryptoFailure("check an AES-256-GCM tag");
    }
    std::array<std::uint8_t, kGcmTagBytes> nothingMoreOut{};
    int moved = 0;
    // By this point `data` already holds the decrypted bytes, whether or not the tag matched.
    return EVP_CipherFinal_ex(m_context, nothingMoreOut.data(), &moved) == 1;
}

}  // namespace larkvault
