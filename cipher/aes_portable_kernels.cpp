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

template <class RoundKeys>
void EncryptECB(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        TAESBlock out;
        AESEncryptBlock(LoadBlock(data), roundKeys, out);
        std::memcpy(data, out.data(), kBlockSize);
    }
}

template <class RoundKeys>
void DecryptECB(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        TAESBlock out;
        AESDecryptBlock(LoadBlock(data), roundKeys, out);
        std::memcpy(data, out.data(), kBlockSize);
    }
}

template <class RoundKeys>
void EncryptCBC(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        TAESBlock in = LoadBlock(data);
        XorInto(in, chain);
        AESEncryptBlock(in, roundKeys, chain);
        std::memcpy(data, chain.data(), kBlockSize);
    }
}

template <class RoundKeys>
void DecryptCBC(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        const TAESBlock cipherText = LoadBlock(data);
        TAESBlock out;
        AESDecryptBlock(cipherText, roundKeys, out);
        XorInto(out, chain);
        chain = cipherText;
        std::memcpy(data, out.data(), kBlockSize);
    }
}

template <class RoundKeys>
constexpr AESKernels<RoundKeys> kKernels{EncryptECB<RoundKeys>, DecryptECB<RoundKeys>, EncryptCBC<RoundKeys>,
                                         DecryptCBC<RoundKeys>};

}  // namespace

template <class RoundKeys>
const AESKernels<RoundKeys>& Kernels() {
    return kKernels<RoundKeys>;
}

template const AESKernels<TAESRoundKeys128>& Kernels();
template const AESKernels<TAESRoundKeys192>& Kernels();
template const AESKernels<TAESRoundKeys256>& Kernels();

}  // namespace larkvault::portable
