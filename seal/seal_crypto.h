#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "seal/seal_parameters.h"
#include "seal/sealed_format.h"
#include "seal/wiped_bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// The sealed format's keys and primitives: Argon2id for the key M, HMAC-SHA-256 for
// the key check and the header MAC, HKDF-SHA-256 for a file's keys, AES-256-GCM for
// the record and the chunks.
namespace larkvault {

using TKeyCheck = std::array<std::uint8_t, kKeyCheckBytes>;
using THeaderMac = std::array<std::uint8_t, kHeaderMacBytes>;
using TGcmNonce = std::array<std::uint8_t, 12>;
using TGcmTag = std::array<std::uint8_t, kGcmTagBytes>;

// M = Argon2id(password, batch salt, parameters). Raises ESealOutOfMemory when the
// derivation cannot get its memory, std::runtime_error for any other refusal.
TWipedBytes DeriveMasterKey(std::span<const std::uint8_t> password,
                            std::span<const std::uint8_t, kBatchSaltBytes> batchSalt,
                            const TSealParameters& parameters);

TKeyCheck SealKeyCheck(const TWipedBytes& masterKey);

// A file's own keys, from M and the file salt.
struct TSealFileKeys {
    TWipedBytes header;
    TWipedBytes record;
    TWipedBytes payload;
};
TSealFileKeys DeriveFileKeys(const TWipedBytes& masterKey,
                             std::span<const std::uint8_t, kFileSaltBytes> fileSalt);

THeaderMac SealHeaderMac(const TWipedBytes& headerKey, std::span<const std::uint8_t> covered);

// Compares two secrets-derived values in time that does not depend on where they differ.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The nonce of chunk `index`: the index in 11 bytes, then 1 for the last chunk.
TGcmNonce ChunkNonce(std::uint64_t index, bool last);

// AES-256-GCM under one key, in one direction; one per thread. Data is sealed or
// opened where it lies.
class TSealGcm final {
public:
    TSealGcm(std::span<const std::uint8_t> key, bool sealing);
    ~TSealGcm();
    TSealGcm(const TSealGcm&) = delete;
    TSealGcm& operator=(const TSealGcm&) = delete;

    void Seal(const TGcmNonce& nonce, std::span<const std::uint8_t> associated, std::span<std::uint8_t> data,
              std::span<std::uint8_t, kGcmTagBytes> tag);
    // False, with `data` holding bytes that must not be used, when the tag does not match.
    bool Open(const TGcmNonce& nonce, std::span<const std::uint8_t> associated, std::span<std::uint8_t> data,
              std::span<const std::uint8_t, kGcmTagBytes> tag);

private:
    void Start(const TGcmNonce& nonce, std::span<const std::uint8_t> associated);
    void Update(std::span<std::uint8_t> data);

    EVP_CIPHER_CTX* m_context;
    bool m_sealing;
};

}  // namespace larkvault
