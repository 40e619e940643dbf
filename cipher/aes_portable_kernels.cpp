/*
 * Supplies the fallback AES kernels, which need no special CPU instructions and go through
 * AESEncryptBlock and AESDecryptBlock one 16-byte block at a time. Each kernel copies the input
 * block into a local TAESBlock before writing, so `out` may be exactly `in`. The CBC kernels carry
 * the chaining value in `chain` from call to call, so a stream can be fed in pieces. kKernels
 * bundles the four functions through WithInPlaceKernels into the table that Kernels returns.
 */
#include <cstring>

#include "cipher/aes_kernels.h"

namespace larkvault::portable {
namespace {

constexpr std::size_t kBlockSize = 16;

TAESBlock LoadBlock(const std::uint8_t* data) {
    TAESBlock block;
    std::memcpy(block.data(), data, kBlockSize);
    return block;
}

void XorInto(TAESBlock& block, const TAESBlock& other) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        block[i] ^= other[i];
    }
}

// Each block is loaded before its result is stored, so `out` may be `in` itself.
template <class RoundKeys>
void EncryptECBTo(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, in += kBlockSize, out += kBlockSize) {
        TAESBlock result;
        AESEncryptBlock(LoadBlock(in), roundKeys, result);
        std::memcpy(out, result.data(), kBlockSize);
    }
}

template <class RoundKeys>
void DecryptECBTo(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, in += kBlockSize, out += kBlockSize) {
        TAESBlock result;
        AESDecryptBlock(LoadBlock(in), roundKeys, result);
        std::memcpy(out, result.data(), kBlockSize);
    }
}

template <class RoundKeys>
void EncryptCBCTo(const RoundKeys& roundKeys, TAESBlock& chain, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, in += kBlockSize, out += kBlockSize) {
        TAESBlock plain = LoadBlock(in);
        XorInto(plain, chain);
        // The ciphertext goes straight into chain. After the loop, chain holds the last ciphertext
        // block, ready for the next call.
        AESEncryptBlock(plain, roundKeys, chain);
        std::memcpy(out, chain.data(), kBlockSize);
    }
}

template <class RoundKeys>
void DecryptCBCTo(const RoundKeys& roundKeys, TAESBlock& chain, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, in += kBlockSize, out += kBlockSize) {
        const TAESBlock cipherText = LoadBlock(in);
        TAESBlock result;
        AESDecryptBlock(cipherText, roundKeys, result);
        XorInto(result, chain);
        // Chain must become this block's ciphertext. Taking it from the local copy keeps it right
        // even when out is in and the store below overwrites that memory.
        chain = cipherText;
        std::memcpy(out, result.data(), kBlockSize);
    }
}

template <class RoundKeys>
constexpr AESKernels<RoundKeys> kKernels =
    WithInPlaceKernels<RoundKeys, EncryptECBTo<RoundKeys>, DecryptECBTo<RoundKeys>, EncryptCBCTo<RoundKeys>,
                       DecryptCBCTo<RoundKeys>>();

}  // namespace

// Each key size has one table, fixed at compile time. The returned reference stays valid for the
// whole program.
template <class RoundKeys>
const AESKernels<RoundKeys>& Kernels() {
    return kKernels<RoundKeys>;
}

template const AESKernels<TAESRoundKeys128>& Kernels();
template const AESKernels<TAESRoundKeys192>& Kernels();
template const AESKernels<TAESRoundKeys256>& Kernels();

}  // namespace larkvault::portable
