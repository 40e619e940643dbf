#include <gtest/gtest.h>

#include "stream_test_support.h"

// Differential tests against OpenSSL's EVP, for every key size, mode and padding, on
// whichever AES path this run uses (CTest runs the program once per path).
namespace larkvault {
namespace {

using namespace test;

std::string randomText(std::mt19937& random, std::size_t maxLength) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#%&*";
    std::string text(random() % (maxLength + 1), ' ');
    for (auto& c : text) {
        c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    }
    return text;
}

// The padding tail our encryptor may leave: zeros, or PKCS7 with at most one random byte
// strictly between the first and the last pad byte.
::testing::AssertionResult isPaddingTail(const Bytes& tail, TPaddingMode padding) {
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
    if (tail.front() != pad || tail.back() != pad) {
        return ::testing::AssertionFailure() << "first or last pad byte is not " << pad;
    }
    int others = 0;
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

Bytes padForOpenSSL(Bytes data, TPaddingMode padding) {
    const std::size_t pad =
        (padding == TPaddingMode::ZeroPadding && data.size() % 16 == 0) ? 0 : 16 - data.size() % 16;
    data.insert(data.end(), pad, padding == TPaddingMode::ZeroPadding ? 0 : static_cast<std::uint8_t>(pad));
    return data;
}

void checkAgainstOpenSSL(const CipherSettings& settings, Bytes plain) {
    if (settings.padding == TPaddingMode::ZeroPadding && !plain.empty()) {
        plain.back() |= 1;  // trailing zeros are not kept by zero padding; tested elsewhere
    }
    SCOPED_TRACE(settings.describe() + ", " + std::to_string(plain.size()) + " bytes, password \"" +
                 settings.password + "\", IV \"" + settings.iv + "\"");
    const Bytes key =
        expectedKeyBlock(Bytes(settings.password.begin(), settings.password.end()), settings.keySize);
    const Bytes iv = settings.mode == TChainingMode::CBC ? expectedIVBlock(settings.iv) : Bytes{};

    const Bytes cipher = encryptBytes(plain, settings);
    const std::size_t pad = plain.empty() ? 0 : padForOpenSSL(plain, settings.padding).size() - plain.size();
    ASSERT_EQ(cipher.size(), plain.size() + pad);
    const Bytes opened = opensslCrypt(false, settings.keySize, settings.mode, key, iv, cipher);
    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), opened.begin()));
    EXPECT_TRUE(isPaddingTail(Bytes(opened.begin() + static_cast<std::ptrdiff_t>(plain.size()), opened.end()),
                              settings.padding));

    const Bytes sealed = plain.empty() ? Bytes{}
                                       : opensslCrypt(true, settings.keySize, settings.mode, key, iv,
                                                      padForOpenSSL(plain, settings.padding));
    EXPECT_EQ(decryptBytes(sealed, settings), plain);
}

TEST(AESStreamVsOpenSSL, RandomKeysIVsAndLengths) {
    std::mt19937 random(20240601);
    for (CipherSettings settings : allSettings()) {
        for (int round = 0; round < 40; ++round) {
            settings.password = randomText(random, 40);
            settings.iv = randomText(random, 20);
            const std::size_t length = round < 4 ? std::size_t{16} * round : random() % 301;
            checkAgainstOpenSSL(settings, randomBytes(random, length));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(AESStreamVsOpenSSL, LargeInputsCrossManyChunks) {
    std::mt19937 random(77);
    for (CipherSettings settings : allSettings()) {
        settings.password = randomText(random, 40);
        settings.iv = randomText(random, 16);
        checkAgainstOpenSSL(settings, randomBytes(random, kLargeInputBytes + random() % 16));
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace larkvault
