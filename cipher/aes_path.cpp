/*
 * Chooses whether the AES-NI or portable kernels run and hands out the matching kernels table.
 * AES-NI is used only when the CPU reports the aes feature and LARKVAULT_NO_AESNI does not force
 * the portable code. Both answers are computed once into function statics, so later changes to the
 * variable are ignored.
 */
#include <cstdlib>
#include <string_view>

#include "cipher/aes_kernels.h"

namespace larkvault {
namespace {

bool CpuHasAESNI() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") != 0;
#else
    return false;
#endif
}

bool PortableForced() {
    const char* value = std::getenv("LARKVAULT_NO_AESNI");
    // Any non-empty value other than "0" forces the portable path; unset, empty or "0" leave the
    // choice to the CPU check.
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace

bool AESNIAvailable() {
    static const bool kAvailable = CpuHasAESNI();
    return kAvailable;
}

AESPath ActiveAESPath() {
    static const AESPath kPath = (AESNIAvailable() && !PortableForced()) ? AESPath::AESNI : AESPath::Portable;
    return kPath;
}

std::string_view AESPathName(AESPath path) {
    return path == AESPath::AESNI ? "aesni" : "portable";
}

template <class RoundKeys>
const AESKernels<RoundKeys>& KernelsFor(AESPath path) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == AESPath::AESNI) {
        return aesni::Kernels<RoundKeys>();
    }
#endif
    // Non-x86 builds have no AES-NI kernels, so they land here for any path.
    return portable::Kernels<RoundKeys>();
}

template const AESKernels<TAESRoundKeys128>& KernelsFor(AESPath);
template const AESKernels<TAESRoundKeys192>& KernelsFor(AESPath);
template const AESKernels<TAESRoundKeys256>& KernelsFor(AESPath);

}  // namespace larkvault
