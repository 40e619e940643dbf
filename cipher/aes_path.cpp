#include <cstdlib>
#include <string_view>

#include "cipher/aes_kernels.h"

namespace larkvault {
namespace {

bool cpuHasAESNI() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") != 0;
#else
    return false;
#endif
}

bool portableForced() {
    const char* value = std::getenv("LARKVAULT_NO_AESNI");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace

bool aesniAvailable() {
    static const bool kAvailable = cpuHasAESNI();
    return kAvailable;
}

AESPath activeAESPath() {
    static const AESPath kPath = (aesniAvailable() && !portableForced()) ? AESPath::AESNI : AESPath::Portable;
    return kPath;
}

std::string_view aesPathName(AESPath path) {
    return path == AESPath::AESNI ? "aesni" : "portable";
}

template <class RoundKeys>
const AESKernels<RoundKeys>& aesKernels(AESPath path) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == AESPath::AESNI) {
        return aesni::kernels<RoundKeys>();
    }
#endif
    return portable::kernels<RoundKeys>();
}

template const AESKernels<TAESRoundKeys128>& aesKernels(AESPath);
template const AESKernels<TAESRoundKeys192>& aesKernels(AESPath);
template const AESKernels<TAESRoundKeys256>& aesKernels(AESPath);

}  // namespace larkvault
