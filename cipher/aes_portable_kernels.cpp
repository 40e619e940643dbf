#include <cstring>

#include "cipher/aes_kernels.h"

namespace larkvault::portable {
namespace {

constexpr std::size_t BlockSize = 16;

TAESBlock loadBlock(const std::uint8_t* data)
{
    TAESBlock block;
    std::memcpy(block.data(), data, BlockSize);
    return block;
}

void xorInto(TAESBlock& block, const TAESBlock& other)
{
    for (std::size_t i = 0; i < BlockSize; ++i) {
        block[i] ^= other[i];
    }
}

template <class RoundKeys>
void encryptECB(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, data += BlockSize) {
        TAESBlock out;
        AESEncryptBlock(loadBlock(data), roundKeys, out);
        std::memcpy(data, out.data(), BlockSize);
    }
}

template <class RoundKeys>
void decryptECB(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, data += BlockSize) {
        TAESBlock out;
        AESDecryptBlock(loadBlock(data), roundKeys, out);
        std::memcpy(data, out.data(), BlockSize);
    }
}

template <class RoundKeys>
void encryptCBC(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, data += BlockSize) {
        TAESBlock in = loadBlock(data);
        xorInto(in, chain);
        AESEncryptBlock(in, roundKeys, chain);
        std::memcpy(data, chain.data(), BlockSize);
    }
}

template <class RoundKeys>
void decryptCBC(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, data += BlockSize) {
        const TAESBlock cipherText = loadBlock(data);
        TAESBlock out;
        AESDecryptBlock(cipherText, roundKeys, out);
        xorInto(out, chain);
        chain = cipherText;
        std::memcpy(data, out.data(), BlockSize);
    }
}

template <class RoundKeys>
constexpr AESKernels<RoundKeys> Kernels{encryptECB<RoundKeys>, decryptECB<RoundKeys>, encryptCBC<RoundKeys>,
                                        decryptCBC<RoundKeys>};

}  // namespace

template <class RoundKeys>
const AESKernels<RoundKeys>& kernels()
{
    return Kernels<RoundKeys>;
}

template const AESKernels<TAESRoundKeys128>& kernels();
template const AESKernels<TAESRoundKeys192>& kernels();
template const AESKernels<TAESRoundKeys256>& kernels();

}  // namespace larkvault::portable
