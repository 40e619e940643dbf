/*
 * Sizes, fills and checks the padding of the last AES block: the encryptor asks PadLength how many
 * bytes to add and FillPadding to write them after the data, and the decryptor asks
 * LastBlockDataLength how much of the decrypted last block is data.
 */
#include "cipher/block_padding.h"

#include <random>

#include "cipher/cipher_errors.h"

namespace larkvault {
namespace {

// The random pad byte protects nothing, so any ordinary generator will do; one per
// thread keeps concurrent encryptions apart without a lock.
std::minstd_rand& PadGenerator() {
    thread_local std::minstd_rand generator{std::random_device{}()};
    return generator;
}

}  // namespace

// For length 35, rest is 3 and the pad is 13. For length 32, ZeroPadding adds nothing but PKCS7
// adds a whole block of 16, so its last byte always holds a pad length.
std::size_t PadLength(std::uint64_t length, TPaddingMode padding) {
    const std::size_t rest = static_cast<std::size_t>(length % kAesBlockSize);
    if (rest == 0 && padding == TPaddingMode::ZeroPadding) {
        return 0;
    }
    return kAesBlockSize - rest;
}

void FillPadding(TAESBlock& block, std::size_t used, TPaddingMode padding) {
    const std::size_t pad = kAesBlockSize - used;
    const auto padByte = static_cast<std::uint8_t>(padding == TPaddingMode::ZeroPadding ? 0 : pad);
    for (std::size_t i = used; i < kAesBlockSize; ++i) {
        block[i] = padByte;
    }
    // For used 13 the pad is 3 and offset can only be 0, so the random byte lands at 14 and leaves
    // 13 and 15 both equal to 3, as LastBlockDataLength checks.
    if (padding == TPaddingMode::PKCS7Padding && pad >= 3) {
        auto& generator = PadGenerator();
        const auto value = std::uniform_int_distribution<int>(0, 254)(generator);
        const auto offset = std::uniform_int_distribution<std::size_t>(0, pad - 3)(generator);
        block[used + 1 + offset] = static_cast<std::uint8_t>(value);
    }
}

std::size_t LastBlockDataLength(const TAESBlock& block, TPaddingMode padding) {
    if (padding == TPaddingMode::ZeroPadding) {
        for (std::size_t n = kAesBlockSize; n > 0; --n) {
            if (block[n - 1] != 0) {
                return n;
            }
        }
        // An all-zero block cannot tell zero data from zero padding, so it counts as all data.
        return kAesBlockSize;
    }
    const std::size_t pad = block[kAesBlockSize - 1];
    bool fits = pad >= 1 && pad <= kAesBlockSize && block[kAesBlockSize - pad] == pad;
    if (fits) {
        int others = 0;
        for (std::size_t i = kAesBlockSize - pad + 1; i + 1 < kAesBlockSize; ++i) {
            others += block[i] != pad ? 1 : 0;
        }
        fits = others <= 1;
    }
    if (!fits) {
        throw EAESWrongPassword();
    }
    return kAesBlockSize - pad;
}

}  // namespace larkvault
