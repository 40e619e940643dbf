#include "cipher/aes_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Every function here carries its own target attribute, so the rest of the program
// stays plain x86-64 and these run only after the CPU check has chosen them.
#define LARKVAULT_AESNI __attribute__((target("aes,sse4.1")))
#define LARKVAULT_AESNI_INLINE __attribute__((target("aes,sse4.1"), always_inline)) inline

namespace larkvault::aesni {
namespace {

// Independent blocks in flight: enough to cover the latency of one AES round.
constexpr std::size_t kLanes = 8;

// The round-key records use the byte order of FIPS-197 (first byte lowest), which is
// the order the AES instructions expect, and the decryption records already hold
// InvMixColumns of the middle round keys, as AESDEC wants.
template <class RoundKeys>
struct Schedule {
    static constexpr int kRounds = kAesRounds<RoundKeys>;
    __m128i key[kRounds + 1];

    LARKVAULT_AESNI_INLINE explicit Schedule(const RoundKeys& roundKeys) {
        for (int r = 0; r <= kRounds; ++r) {
            key[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&roundKeys[4 * r]));
        }
    }
};

LARKVAULT_AESNI_INLINE __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LARKVAULT_AESNI_INLINE void Store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

template <class RoundKeys, std::size_t N>
LARKVAULT_AESNI_INLINE void EncryptLanes(const Schedule<RoundKeys>& s, __m128i (&v)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        v[i] = _mm_xor_si128(v[i], s.key[0]);
    }
    for (int r = 1; r < Schedule<RoundKeys>::kRounds; ++r) {
        for (std::size_t i = 0; i < N; ++i) {
            v[i] = _mm_aesenc_si128(v[i], s.key[r]);
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        v[i] = _mm_aesenclast_si128(v[i], s.key[Schedule<RoundKeys>::kRounds]);
    }
}

template <class RoundKeys, std::size_t N>
LARKVAULT_AESNI_INLINE void DecryptLanes(const Schedule<RoundKeys>& s, __m128i (&v)[N]) {
    constexpr int kRounds = Schedule<RoundKeys>::kRounds;
    for (std::size_t i = 0; i < N; ++i) {
        v[i] = _mm_xor_si128(v[i], s.key[kRounds]);
    }
    for (int r = kRounds - 1; r > 0; --r) {
        for (std::size_t i = 0; i < N; ++i) {
            v[i] = _mm_aesdec_si128(v[i], s.key[r]);
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        v[i] = _mm_aesdeclast_si128(v[i], s.key[0]);
    }
}

// Each kernel reads `in` and writes `out`, which is `in` itself or memory apart from
// it: every lane is loaded before any is stored.
template <class RoundKeys, bool Encrypt>
LARKVAULT_AESNI void TransformECB(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out,
                                  std::size_t blocks) {
    const Schedule<RoundKeys> schedule(roundKeys);
    for (; blocks >= kLanes; blocks -= kLanes, in += kLanes * kAesBlockSize, out += kLanes * kAesBlockSize) {
        __m128i v[kLanes];
        for (std::size_t i = 0; i < kLanes; ++i) {
            v[i] = Load(in + i * kAesBlockSize);
        }
        if constexpr (Encrypt) {
            EncryptLanes(schedule, v);
        } else {
            DecryptLanes(schedule, v);
        }
        for (std::size_t i = 0; i < kLanes; ++i) {
            Store(out + i * kAesBlockSize, v[i]);
        }
    }
    for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
        __m128i v[1] = {Load(in)};
        if constexpr (Encrypt) {
            EncryptLanes(schedule, v);
        } else {
            DecryptLanes(schedule, v);
        }
        Store(out, v[0]);
    }
}

template <class RoundKeys>
LARKVAULT_AESNI void EncryptECBTo(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out,
                                  std::size_t blocks) {
    TransformECB<RoundKeys, true>(roundKeys, in, out, blocks);
}

template <class RoundKeys>
LARKVAULT_AESNI void DecryptECBTo(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out,
                                  std::size_t blocks) {
    TransformECB<RoundKeys, false>(roundKeys, in, out, blocks);
}

// Each block depends on the one before, so CBC encryption runs one block at a time.
template <class RoundKeys>
LARKVAULT_AESNI void EncryptCBCTo(const RoundKeys& roundKeys, TAESBlock& chain, const std::uint8_t* in,
                                  std::uint8_t* out, std::size_t blocks) {
    const Schedule<RoundKeys> schedule(roundKeys);
    __m128i v[1] = {Load(chain.data())};
    for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
        v[0] = _mm_xor_si128(v[0], Load(in));
        EncryptLanes(schedule, v);
        Store(out, v[0]);
    }
    Store(chain.data(), v[0]);
}

template <class RoundKeys>
LARKVAULT_AESNI void DecryptCBCTo(const RoundKeys& roundKeys, TAESBlock& chain, const std::uint8_t* in,
                                  std::uint8_t* out, std::size_t blocks) {
    const Schedule<RoundKeys> schedule(roundKeys);
    __m128i previous = Load(chain.data());
    for (; blocks >= kLanes; blocks -= kLanes, in += kLanes * kAesBlockSize, out += kLanes * kAesBlockSize) {
        __m128i cipherText[kLanes];
        __m128i v[kLanes];
        for (std::size_t i = 0; i < kLanes; ++i) {
            cipherText[i] = Load(in + i * kAesBlockSize);
            v[i] = cipherText[i];
        }
        DecryptLanes(schedule, v);
        Store(out, _mm_xor_si128(v[0], previous));
        for (std::size_t i = 1; i < kLanes; ++i) {
            Store(out + i * kAesBlockSize, _mm_xor_si128(v[i], cipherText[i - 1]));
        }
        previous = cipherText[kLanes - 1];
    }
    for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
        const __m128i cipherText = Load(in);
        __m128i v[1] = {cipherText};
        DecryptLanes(schedule, v);
        Store(out, _mm_xor_si128(v[0], previous));
        previous = cipherText;
    }
    Store(chain.data(), previous);
}

template <class RoundKeys>
constexpr AESKernels<RoundKeys> kKernels =
    WithInPlaceKernels<RoundKeys, EncryptECBTo<RoundKeys>, DecryptECBTo<RoundKeys>, EncryptCBCTo<RoundKeys>,
                       DecryptCBCTo<RoundKeys>>();

}  // namespace

template <class RoundKeys>
const AESKernels<RoundKeys>& Kernels() {
    return kKernels<RoundKeys>;
}

template const AESKernels<TAESRoundKeys128>& Kernels();
template const AESKernels<TAESRoundKeys192>& Kernels();
template const AESKernels<TAESRoundKeys256>& Kernels();

}  // namespace larkvault::aesni

#endif
