/*
 * Provides fixtures for the cipher stream tests: random inputs, the twelve combinations of key
 * size, mode and padding, and round trips through in-memory streams. It adds a progress recorder
 * and byte streams that come up short, throw, or yield zeros. An OpenSSL reference cipher and
 * expected key and IV blocks are built without the engine. EncryptBytes and DecryptBytes take the
 * same CipherSettings, so one settings value drives both directions of a round trip.
 */
#include "stream_test_support.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "io/stream_errors.h"

namespace larkvault::test {

// Each byte keeps the low 8 bits of one draw, so a fixed seed always gives the same bytes.
Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    Bytes bytes(count);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

std::string CipherSettings::Describe() const {
    // Indexed by the enum's numeric value, which takes AES128, AES192 and AES256 as 0, 1 and 2,
    // the same mapping ExpectedKeyBlock and OpensslCrypt rely on.
    static const char* const kKeySizes[] = {"AES-128", "AES-192", "AES-256"};
    return std::string(kKeySizes[static_cast<int>(keySize)]) +
           (mode == TChainingMode::ECB ? " ECB" : " CBC") +
           (padding == TPaddingMode::ZeroPadding ? " zero padding" : " PKCS7 padding");
}

// 3 key sizes times 2 modes times 2 paddings give 12 entries. Password, IV text and encoding keep
// the struct defaults.
std::vector<CipherSettings> AllSettings() {
    std::vector<CipherSettings> all;
    for (const auto keySize : {TKeySize::AES128, TKeySize::AES192, TKeySize::AES256}) {
        for (const auto mode : {TChainingMode::ECB, TChainingMode::CBC}) {
            for (const auto padding : {TPaddingMode::ZeroPadding, TPaddingMode::PKCS7Padding}) {
                CipherSettings settings;
                settings.keySize = keySize;
                settings.mode = mode;
                settings.padding = padding;
                all.push_back(settings);
            }
        }
    }
    return all;
}

Bytes EncryptBytes(const Bytes& plain, const CipherSettings& s, const TAESProgressEvent& onProgress) {
    MemoryStream in(plain);
    MemoryStream out;
    AESEncryptStream(&in, &out, s.password, s.encoding, s.keySize, s.iv, s.padding, s.mode, onProgress);
    return out.Contents();
}

Bytes DecryptBytes(const Bytes& cipher, const CipherSettings& s, const TAESProgressEvent& onProgress) {
    MemoryStream in(cipher);
    MemoryStream out;
    AESDecryptStream(&in, &out, s.password, s.encoding, s.keySize, s.iv, s.padding, s.mode, onProgress);
    return out.Contents();
}

TAESProgressEvent ProgressRecorder::Event() {
    // The lambda captures this, so the recorder must outlive every call. Each call is recorded
    // before the throw check, so with throwAt 0 the positions vector already holds one entry when
    // CallbackFailure escapes.
    return [this](bool& cancel, std::int64_t min, std::int64_t max, std::int64_t position) {
        if (min != 0) {
            throw std::logic_error("Min is not 0");
        }
        if (positions.empty()) {
            cancelWasFalseAtFirstCall = !cancel;
        }
        const int call = static_cast<int>(positions.size());
        positions.push_back(position);
        maxima.push_back(max);
        if (call == m_throwAt) {
            throw CallbackFailure("callback failed");
        }
        if (call == m_cancelAt) {
            cancel = true;
        }
    };
}

std::size_t LimitedStream::read(void* buffer, std::size_t count) {
    // Over budget, Throw mode fails before reading anything, while ShortCount trims the request.
    // With 10 bytes left, read(16) returns at most 10 and later reads return 0. The budget drops
    // by what the inner stream delivered, not by what was asked.
    if (count > m_readLeft) {
        if (m_failure == Failure::Throw) {
            throw EStreamError("device read failed");
        }
        count = static_cast<std::size_t>(m_readLeft);
    }
    const std::size_t done = m_inner.read(buffer, count);
    m_readLeft -= done;
    return done;
}

std::size_t LimitedStream::write(const void* buffer, std::size_t count) {
    if (count > m_writeLeft) {
        if (m_failure == Failure::Throw) {
            throw EStreamError("device write failed");
        }
        count = static_cast<std::size_t>(m_writeLeft);
    }
    const std::size_t done = m_inner.write(buffer, count);
    m_writeLeft -= done;
    return done;
}

std::size_t ZeroStream::read(void* buffer, std::size_t count) {
    // A position past the end, which seek can set, yields 0 bytes. Size 100, position 90 and count
    // 16 give 10 zero bytes.
    const std::uint64_t available = m_position < m_size ? m_size - m_position : 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, available));
    std::memset(buffer, 0, n);
    m_position += n;
    return n;
}

Bytes OpensslCrypt(bool encrypt, TKeySize keySize, TChainingMode mode, const Bytes& key, const Bytes& iv,
                   const Bytes& data) {
    const EVP_CIPHER* ciphers[3][2] = {{EVP_aes_128_ecb(), EVP_aes_128_cbc()},
                                       {EVP_aes_192_ecb(), EVP_aes_192_cbc()},
                                       {EVP_aes_256_ecb(), EVP_aes_256_cbc()}};
    const EVP_CIPHER* cipher = ciphers[static_cast<int>(keySize)][mode == TChainingMode::CBC ? 1 : 0];
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
    // An empty iv passes nullptr, since ECB takes none.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                                  encrypt ? 1 : 0) != 1) {
        throw std::runtime_error("EVP_CipherInit_ex failed");
    }
    // Padding is off, so the reference cipher handles raw blocks only. Data that is not a multiple
    // of 16 makes the final step fail, and the function throws.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    Bytes out(data.size() + 16);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
        throw std::runtime_error("EVP_CipherUpdate failed");
    }
    out.resize(static_cast<std::size_t>(written + finalWritten));
    return out;
}

Bytes ExpectedKeyBlock(const Bytes& passwordBytes, TKeySize keySize) {
    // 16 plus 8 times the key size index gives 16, 24 or 32 bytes. A longer password is cut and a
    // shorter one is zero-filled: 40 'x' under AES128 give 16 'x'.
    Bytes key(16 + 8 * static_cast<std::size_t>(keySize), 0);
    std::copy_n(passwordBytes.begin(), std::min(passwordBytes.size(), key.size()), key.begin());
    return key;
}

Bytes ExpectedIVBlock(const std::string& ivText) {
    Bytes iv(16, 0);
    std::copy_n(ivText.begin(), std::min<std::size_t>(ivText.size(), 16), iv.begin());
    return iv;
}

}  // namespace larkvault::test
