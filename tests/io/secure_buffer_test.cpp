/*
 * Checks that WipeBytes zeroes exactly the range it is given and that SecureBuffer starts zeroed
 * and stays inside the capacity it was built with. It also checks that elements given up by
 * shrinking or by Wipe are zeroed, and that a move hands the storage over.
 */
#include "io/secure_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace larkvault {
namespace {

bool AllZero(const std::uint8_t* data, std::size_t size) {
    return std::all_of(data, data + size, [](std::uint8_t b) { return b == 0; });
}

TEST(SecureBuffer, WipeBytesZeroesExactlyTheRangeGiven) {
    std::array<std::uint8_t, 8> bytes;
    bytes.fill(0xAA);
    WipeBytes(bytes.data() + 2, 4);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0xAA, 0xAA, 0, 0, 0, 0, 0xAA, 0xAA}));
    WipeBytes(nullptr, 0);  // nothing to wipe is no error
}

TEST(SecureBuffer, StartsZeroedAndNeverGrowsPastItsCapacity) {
    SecureBuffer<std::uint8_t> buffer(4);
    EXPECT_EQ(buffer.size(), 4u);
    EXPECT_TRUE(AllZero(buffer.data(), 4));

    // Size 0 keeps the capacity of 4, so four push_backs fit and the fifth reports false instead
    // of growing.
    buffer.resize(0);
    const std::uint8_t* const storage = buffer.data();
    for (std::uint8_t b = 1; b <= 4; ++b) {
        EXPECT_TRUE(buffer.push_back(b));
    }
    EXPECT_FALSE(buffer.push_back(5));
    EXPECT_EQ(buffer.size(), 4u);
    // Resizing past the capacity throws std::length_error and leaves the size at 4.
    EXPECT_THROW(buffer.resize(5), std::length_error);
    EXPECT_EQ(buffer.size(), 4u);
    // Filling it never moved the secret elsewhere.
    EXPECT_EQ(buffer.data(), storage);
}

TEST(SecureBuffer, ShrinkingWipesWhatWasGivenUp) {
    SecureBuffer<std::uint8_t> buffer(4);
    std::fill_n(buffer.data(), 4, 0x5A);
    // Cutting from 4 to 1 keeps the first 0x5A and zeroes the three elements after it.
    buffer.resize(1);
    EXPECT_EQ(buffer[0], 0x5A);
    // The elements past the size still belong to the buffer and may be looked at.
    EXPECT_TRUE(AllZero(buffer.data() + 1, 3));
}

TEST(SecureBuffer, WipeZeroesEveryElementAndMovingHandsTheStorageOver) {
    SecureBuffer<std::array<std::uint32_t, 4>> keys(2);
    keys[0].fill(0xDEADBEEF);
    keys[1].fill(0xFEEDFACE);
    const auto* const storage = keys.data();

    SecureBuffer<std::array<std::uint32_t, 4>> moved(std::move(keys));
    EXPECT_EQ(moved.data(), storage);
    EXPECT_EQ(keys.data(), nullptr);  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
    EXPECT_EQ(keys.capacity(), 0u);

    moved.Wipe();
    // Two elements of four 32-bit words each make 32 bytes, all of which must be zero while the
    // size stays 2.
    EXPECT_TRUE(AllZero(reinterpret_cast<const std::uint8_t*>(moved.data()), 2 * sizeof(moved[0])));
    EXPECT_EQ(moved.size(), 2u);
}

}  // namespace
}  // namespace larkvault
