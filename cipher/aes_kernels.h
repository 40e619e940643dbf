#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/aes_block.h"

// Many-block ECB and CBC transforms over whole blocks, in place or from one buffer to
// another, in two
// implementations that give identical bytes: portable tables and AES-NI.
namespace larkvault {

enum class AESPath { Portable, AESNI };

// AES-NI when the CPU has the `aes` flag, unless the environment variable
// LARKVAULT_NO_AESNI is set to anything but "0". Decided once per process.
AESPath ActiveAESPath();
bool AESNIAvailable();
std::string_view AESPathName(AESPath path);

template <class RoundKeys>
struct AESKernels {
    // Encryption kernels take encryption round keys, decryption kernels decryption round keys.
    void (*encryptECB)(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks);
    void (*decryptECB)(const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks);
    // `chain` is the IV on the first call and the last ciphertext block afterwards.
    void (*encryptCBC)(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks);
    void (*decryptCBC)(const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks);
    // The same transforms from `in` to `out`, which is either `in` itself or memory that
    // does not overlap it: a caller whose input must stay as it is then needs no copy of
    // it to work on.
    void (*encryptECBTo)(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out,
                         std::size_t blocks);
    void (*decryptECBTo)(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out,
                         std::size_t blocks);
    void (*encryptCBCTo)(const RoundKeys& roundKeys, TAESBlock& chain, const std::uint8_t* in,
                         std::uint8_t* out, std::size_t blocks);
    void (*decryptCBCTo)(const RoundKeys& roundKeys, TAESBlock& chain, const std::uint8_t* in,
                         std::uint8_t* out, std::size_t blocks);
};

// The kernels of an implementation that writes the four "To" transforms: the in-place
// ones pass the same buffer as input and output.
template <class RoundKeys, auto EncryptECBTo, auto DecryptECBTo, auto EncryptCBCTo, auto DecryptCBCTo>
constexpr AESKernels<RoundKeys> WithInPlaceKernels() {
    return {
        [](const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks) {
            EncryptECBTo(roundKeys, data, data, blocks);
        },
        [](const RoundKeys& roundKeys, std::uint8_t* data, std::size_t blocks) {
            DecryptECBTo(roundKeys, data, data, blocks);
        },
        [](const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks) {
            EncryptCBCTo(roundKeys, chain, data, data, blocks);
        },
        [](const RoundKeys& roundKeys, TAESBlock& chain, std::uint8_t* data, std::size_t blocks) {
            DecryptCBCTo(roundKeys, chain, data, data, blocks);
        },
        EncryptECBTo,
        DecryptECBTo,
        EncryptCBCTo,
        DecryptCBCTo,
    };
}

// The kernels of `path`; asking for AESNI on a CPU without it is a programming error.
template <class RoundKeys>
const AESKernels<RoundKeys>& KernelsFor(AESPath path);

template <class RoundKeys>
const AESKernels<RoundKeys>& ActiveAESKernels() {
    return KernelsFor<RoundKeys>(ActiveAESPath());
}

namespace portable {
template <class RoundKeys>
const AESKernels<RoundKeys>& Kernels();
}

namespace aesni {
template <class RoundKeys>
const AESKernels<RoundKeys>& Kernels();
}

}  // namespace larkvault
