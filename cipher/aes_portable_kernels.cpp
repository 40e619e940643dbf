#include <cstring>

#include "cipher/aes_kernels.h"

namespace larkvault::portable {
namespace {

constexpr std::size_t kBlockSize = 16;

TAESBlock loadBlock(const std::uint8_t* data) {
    TAESBlock block;
    std::memcpy(block.data(), data, kBlockSize);
    return block;
}

void xorInto(TAESBlock& block, const TAESBlock& other) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        block[i] ^= other[i];
    }
}

template <class RoundKeys>
void encryptECB(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        TAESBlock out;
        AESEncryptBlock(loadBlock(data), roundKeys, out);
        std::memcpy(data, out.data(), kBlockSize);
    }
}

template <class RoundKeys>
void decryptECB(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        TAESBlock out;
        AESDecryptBlock(loadBlock(data), roundKeys, out);
        std::memcpy(data, out.data(), kBlockSize);
    }
}

template <class RoundKeys>
void encryptCBC(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        TAESBlock in = loadBlock(data);
        xorInto(in, chain);
        AESEncryptBlock(in, roundKeys, chain);
        std::memcpy(data, chain.data(), kBlockSize);
    }
}

template <class RoundKeys>
void decryptCBC(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, data += kBlockSize) {
        const TAESBlock cipherText = loadBlock(data);
        TAESBlock out;
        AESDecryptBlock(cipherText, roundKeys, out);
        xorInto(out, chain);
        chain = cipherText;
        std::memcpy(data, out.data(), kBlockSize);
    }
}

template <class RoundKeys>
constexpr AESKernels<RoundKeys> kKernels{encryptECB<RoundKeys>, decryptECB<RoundKeys>, encryptCBC<RoundKeys>,
                                         decryptCBC<RoundKeys>};

}  // namespace

template <class RoundKeys>
const AESKernels<RoundKeys>& kernels() {
    return kKernels<RoundKeys>;
}

template const AESKernels<TAESRoundKeys128>& kernels();
template const AESKernels<TAESRoundKeys192>& kernels();
template const AESKernels<TAESRoundKeys256>& kernels();

}  // namespace larkvault::portable
