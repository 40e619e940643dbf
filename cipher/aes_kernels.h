#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/aes_block.h"

// Many-block ECB and CBC transforms, in place on a buffer of whole blocks, in two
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
};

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
