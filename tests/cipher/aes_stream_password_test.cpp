#include <gtest/gtest.h>

#include "cipher/cipher_errors.h"
#include "stream_test_support.h"

// A wrong password or wrong cipher settings under PKCS7 padding: the last block then
// rarely has the shape the encryptor gives it, and decryption says so.
namespace larkvault {
namespace {

using namespace test;

TEST(AESStreamPassword, RightSettingsAlwaysDecrypt) {
    std::mt19937 random(11);
    for (const auto& settings : AllSettings()) {
        if (settings.padding != TPaddingMode::PKCS7Padding) {
            continue;
        }
        // Many encryptions, so the random pad byte takes many values and places.
        for (int trial = 0; trial < 300; ++trial) {
            const Bytes plain = RandomBytes(random, random() % 64);
            ASSERT_EQ(DecryptBytes(EncryptBytes(plain, settings), settings), plain) << settings.Describe();
        }
    }
}

TEST(AESStreamPassword, WrongPasswordOrSettingsAreReported) {
    struct Case {
        const char* name;
        void (*spoil)(CipherSettings&);
        std::size_t maxLength;
    };
    const Case cases[] = {
        {"password", [](CipherSettings& s) { s.password += "!"; }, 40},
        {"key size", [](CipherSettings& s) { s.keySize = TKeySize::AES256; }, 40},
        {"mode", [](CipherSettings& s) { s.mode = TChainingMode::ECB; }, 40},
        // The IV reaches only the first block, so only a one-block input can show it.
        {"IV text", [](CipherSettings& s) { s.iv = "a different IV.."; }, 15},
    };
    std::mt19937 random(3);
    constexpr int kTrials = 200;
    for (const auto& c : cases) {
        int reported = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            CipherSettings right;
            right.password = "password " + std::to_string(trial);
            CipherSettings wrong = right;
            c.spoil(wrong);
            const Bytes plain = RandomBytes(random, 1 + random() % c.maxLength);
            const Bytes cipher = EncryptBytes(plain, right);
            MemoryStream in(cipher);
            MemoryStream out;
            ProgressRecorder calls;
            try {
                AESDecryptStream(&in, &out, wrong.password, wrong.encoding, wrong.keySize, wrong.iv,
                                 wrong.padding, wrong.mode, calls.Event());
            } catch (const EAESError& e) {
                EXPECT_STREQ(e.what(), "Wrong password or cipher settings");
                // Everything but the last block was written and reported; the last was not.
                EXPECT_EQ(out.size(), cipher.size() - 16);
                EXPECT_EQ(calls.positions.back(), static_cast<std::int64_t>(cipher.size()) - 16);
                ++reported;
            }
        }
        // A wrong block passes only by chance (mostly a last byte of 1: about 1 in 256).
        EXPECT_GE(reported, kTrials - 8) << "wrong " << c.name;
    }
}

}  // namespace
}  // namespace larkvault
