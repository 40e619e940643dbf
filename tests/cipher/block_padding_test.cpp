/*
 * Tests the block padding helpers: PKCS7 last-block lengths for every shape the encryptor can
 * produce, and refusal of other shapes with the password error. It also checks zero-padding fill
 * and length, and the pad lengths. BlockEndingIn builds the test blocks, and Accepted turns a
 * thrown EAESError into false after checking its message.
 */
#include "cipher/block_padding.h"

#include <gtest/gtest.h>

#include "cipher/cipher_errors.h"

namespace larkvault {
namespace {

// Data bytes run 0xa0 to 0xaf, so none of them equals a pad value from 1 to 16. The last pad bytes
// are then overwritten: pad 3 with value 3 sets bytes 13 to 15 to 3.
TAESBlock BlockEndingIn(std::size_t pad, std::uint8_t padValue) {
    TAESBlock block;
    for (std::size_t i = 0; i < 16; ++i) {
        block[i] = static_cast<std::uint8_t>(0xa0 + i);
    }
    for (std::size_t i = 16 - pad; i < 16; ++i) {
        block[i] = padValue;
    }
    return block;
}

// Any exception other than EAESError propagates and fails the test rather than counting as a
// refusal.
bool Accepted(const TAESBlock& block) {
    try {
        LastBlockDataLength(block, TPaddingMode::PKCS7Padding);
        return true;
    } catch (const EAESError& e) {
        EXPECT_STREQ(e.what(), "Wrong password or cipher settings");
        return false;
    }
}

// Every last block the encryptor can make: pad length P, and for P >= 3 any random
// value 0..254 at any offset between the first and last pad byte.
TEST(BlockPadding, AcceptsEveryShapeTheEncryptorMakes) {
    for (std::size_t pad = 1; pad <= 16; ++pad) {
        const TAESBlock plain = BlockEndingIn(pad, static_cast<std::uint8_t>(pad));
        ASSERT_EQ(LastBlockDataLength(plain, TPaddingMode::PKCS7Padding), 16 - pad);
        // The pad >= 3 check comes first because pad - 3 would wrap around for an unsigned pad of
        // 1 or 2. For pad 5 the pad spans bytes 11 to 15, and the varied byte is 12, 13 or 14,
        // never the first or last pad byte.
        for (std::size_t offset = 0; pad >= 3 && offset <= pad - 3; ++offset) {
            for (int value = 0; value <= 254; ++value) {
                TAESBlock block = plain;
                block[16 - pad + 1 + offset] = static_cast<std::uint8_t>(value);
                ASSERT_EQ(LastBlockDataLength(block, TPaddingMode::PKCS7Padding), 16 - pad)
                    << "pad " << pad << ", offset " << offset << ", value " << value;
            }
        }
    }
}

TEST(BlockPadding, RefusesOtherShapes) {
    struct Case {
        const char* name;
        TAESBlock block;
    };
    auto with = [](TAESBlock block, std::size_t position, std::uint8_t value) {
        block[position] = value;
        return block;
    };
    // These change the first pad byte, put a last byte outside 1 to 16, or change two bytes
    // between the first and last pad byte, where the accepting test changes only one.
    const Case cases[] = {
        {"last byte 0", BlockEndingIn(1, 0)},
        {"last byte 17", BlockEndingIn(1, 17)},
        {"last byte 255", BlockEndingIn(1, 255)},
        {"first pad byte differs", with(BlockEndingIn(5, 5), 11, 4)},
        {"two other pad bytes differ", with(with(BlockEndingIn(6, 6), 12, 0), 13, 0)},
        {"pad 2 with a differing first byte", with(BlockEndingIn(2, 2), 14, 9)},
        {"pad 16 with a differing first byte", with(BlockEndingIn(16, 16), 0, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Accepted(c.block)) << c.name;
    }
}

TEST(BlockPadding, FillPaddingAndZeroPaddingLength) {
    for (std::size_t used = 0; used < 16; ++used) {
        TAESBlock block;
        block.fill(0xee);
        FillPadding(block, used, TPaddingMode::ZeroPadding);
        for (std::size_t i = used; i < 16; ++i) {
            ASSERT_EQ(block[i], 0);
        }
        FillPadding(block, used, TPaddingMode::PKCS7Padding);
        ASSERT_EQ(LastBlockDataLength(block, TPaddingMode::PKCS7Padding), used);
    }
    struct Case {
        TAESBlock block;
        std::size_t length;
    };
    TAESBlock middle{};
    middle[6] = 1;
    TAESBlock last{};
    last[15] = 9;
    // An all-zero block counts as 16 data bytes, not 0. In middle the zeros after byte 6 are
    // dropped, which gives 7. A nonzero last byte keeps all 16.
    const Case cases[] = {{TAESBlock{}, 16}, {middle, 7}, {last, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(LastBlockDataLength(c.block, TPaddingMode::ZeroPadding), c.length);
    }
    // An exact multiple gets no zero padding but a whole PKCS7 block of 16. With 33 bytes, 1 byte
    // sits in the last block, so zero padding adds 15.
    EXPECT_EQ(PadLength(32, TPaddingMode::ZeroPadding), 0u);
    EXPECT_EQ(PadLength(32, TPaddingMode::PKCS7Padding), 16u);
    EXPECT_EQ(PadLength(33, TPaddingMode::ZeroPadding), 15u);
}

}  // namespace
}  // namespace larkvault
