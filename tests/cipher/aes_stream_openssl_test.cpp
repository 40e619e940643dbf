/*
 * Checks the stream encryptor and decryptor against OpenSSL EVP in both directions. Each plain
 * text is encrypted here and opened by OpenSSL. It is also padded by hand, sealed by OpenSSL and
 * decrypted here. Keys and IVs come from the expected-derivation helpers, so a mismatch can also
 * come from key or IV preparation. Passwords, IV texts and lengths are drawn from fixed seeds, so
 * a failing case repeats on every run.
 */
#include <gtest/gtest.h>

#include "stream_test_support.h"

// Differential tests against OpenSSL's EVP, for every key size, mode and padding, on
// whichever AES path this run uses (CTest runs the program once per path).
namespace larkvault {
namespace {

using namespace test;

std::string RandomText(std::mt19937& random, std::size_t maxLength) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#%&*";
    // The length is drawn from 0 to maxLength inclusive, so the empty password and the empty IV
    // text also occur.
    std::string text(random() % (maxLength + 1), ' ');
    for (auto& c : text) {
        // The minus one leaves out the array's terminating NUL, so only printable characters are
        // drawn.
        c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    }
    return text;
}

// The padding tail our encryptor may leave: zeros, or PKCS7 with at most one random byte
// strictly between the first and the last pad byte.
::testing::AssertionResult IsPaddingTail(const Bytes& tail, TPaddingMode padding) {
    const std::size_t pad = tail.size();
    if (pad == 0) {
        return ::testing::AssertionSuccess();  // an empty input gets no padding
    }
    if (padding == TPaddingMode::ZeroPadding) {
        for (const auto b : tail) {
            if (b != 0) {
                return ::testing::AssertionFailure() << "non-zero pad byte";
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Under PKCS7 the first and last tail bytes both hold the tail length: for example, 3 bytes
    // left give 03, any byte, 03.
    if (tail.front() != pad || tail.back() != pad) {
        return ::testing::AssertionFailure() << "first or last pad byte is not " << pad;
    }
    int others = 0;
    // Only the bytes between the first and the last are scanned, so tails of 1 or 2 bytes have
    // none to check.
    for (std::size_t i = 1; i + 1 < pad; ++i) {
        others += tail[i] != pad ? 1 : 0;
        if (tail[i] == 255) {
            return ::testing::AssertionFailure() << "the random byte is never 255";
        }
    }
    if (others > 1) {
        return ::testing::AssertionFailure() << others << " pad bytes differ from " << pad;
    }
    return ::testing::AssertionSuccess();
}

Bytes PadForOpenSSL(Bytes data, TPaddingMode padding) {
    const std::size_t pad =
        (padding == TPaddingMode::ZeroPadding && data.size() % 16 == 0) ? 0 : 16 - data.size() % 16;
    data.insert(data.end(), pad, padding == TPaddingMode::ZeroPadding ? 0 : static_cast<std::uint8_t>(pad));
    return data;
}

void CheckAgainstOpenSSL(const CipherSettings& settings, Bytes plain) {
    // Setting the low bit makes the last byte non-zero, so decryption must return the plain text
    // exactly.
    if (settings.padding == TPaddingMode::ZeroPadding && !plain.empty()) {
        plain.back() |= 1;  // trailing zeros are not kept by zero padding; tested elsewhere
    }
    SCOPED_TRACE(settings.Describe() + ", " + std::to_string(plain.size()) + " bytes, password \"" +
                 settings.password + "\", IV \"" + settings.iv + "\"");
    const Bytes key =
        ExpectedKeyBlock(Bytes(settings.password.begin(), settings.password.end()), settings.keySize);
    // ECB takes no IV, so OpenSSL gets an empty one.
    const Bytes iv = settings.mode == TChainingMode::CBC ? ExpectedIVBlock(settings.iv) : Bytes{};

    const Bytes cipher = EncryptBytes(plain, settings);
    // An empty input makes the encryptor write nothing, so no pad is expected there, even under
    // PKCS7.
    const std::size_t pad = plain.empty() ? 0 : PadForOpenSSL(plain, settings.padding).size() - plain.size();
    ASSERT_EQ(cipher.size(), plain.size() + pad);
    const Bytes opened = OpensslCrypt(false, settings.keySize, settings.mode, key, iv, cipher);
    // OpenSSL's output still holds the pad bytes, so only its prefix is compared with the plain
    // text, and the rest goes to IsPaddingTail.
    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), opened.begin()));
    EXPECT_TRUE(IsPaddingTail(Bytes(opened.begin() + static_cast<std::ptrdiff_t>(plain.size()), opened.end()),
                              settings.padding));

    // The reverse direction: text sealed by OpenSSL after hand padding must decrypt here to the
    // plain text; for an empty input there is nothing to seal.
    const Bytes sealed = plain.empty() ? Bytes{}
                                       : OpensslCrypt(true, settings.keySize, settings.mode, key, iv,
                                                      PadForOpenSSL(plain, settings.padding));
    EXPECT_EQ(DecryptBytes(sealed, settings), plain);
}

TEST(AESStreamVsOpenSSL, RandomKeysIVsAndLengths) {
    std::mt19937 random(20240601);
    for (CipherSettings settings : AllSettings()) {
        for (int round = 0; round < 40; ++round) {
            settings.password = RandomText(random, 40);
            settings.iv = RandomText(random, 20);
            // The first four rounds use the whole-block lengths 0, 16, 32 and 48, where padding
            // choices differ most; the rest draw 0 to 300.
            const std::size_t length = round < 4 ? std::size_t{16} * round : random() % 301;
            CheckAgainstOpenSSL(settings, RandomBytes(random, length));
            // An ASSERT inside CheckAgainstOpenSSL returns only from that helper, so the loop
            // checks for a fatal failure and stops here.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(AESStreamVsOpenSSL, LargeInputsCrossManyChunks) {
    std::mt19937 random(77);
    for (CipherSettings settings : AllSettings()) {
        settings.password = RandomText(random, 40);
        settings.iv = RandomText(random, 16);
        // Adding 0 to 15 bytes usually leaves a partial last block after many full chunks.
        CheckAgainstOpenSSL(settings, RandomBytes(random, kLargeInputBytes + random() % 16));
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace larkvault
