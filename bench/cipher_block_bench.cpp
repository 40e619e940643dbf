// Throughput of the many-block kernels, per key size, mode, direction and CPU path,
// over a 16 KiB buffer: the same work as `openssl speed -bytes 16384 -evp`.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cipher/aes_block.h"
#include "cipher/aes_kernels.h"

namespace larkvault {
namespace {

// 16 KiB is 1024 blocks, the count each kernel call covers.
constexpr std::size_t kBufferBytes = 16 * 1024;

enum class Operation { EncryptECB, DecryptECB, EncryptCBC, DecryptCBC };

template <class RoundKeys>
void RunKernel(benchmark::State& state, AESPath path, Operation operation) {
    // Key and data bytes only need to be repeatable. Both schedules are built once, outside the
    // timed loop.
    const std::vector<std::uint8_t> key(kAesKeyBytes<RoundKeys>, 0x5c);
    const std::span<const std::uint8_t, kAesKeyBytes<RoundKeys>> keySpan(key.data(), key.size());
    RoundKeys encryptKeys;
    RoundKeys decryptKeys;
    AESExpandEncryptKey(keySpan, encryptKeys);
    AESExpandDecryptKey(keySpan, decryptKeys);
    // AESNI is requested here only after RegisterKernels has checked AESNIAvailable, as KernelsFor
    // requires.
    const auto& kernels = KernelsFor<RoundKeys>(path);
    std::vector<std::uint8_t> data(kBufferBytes, 0xa5);
    // chain starts as a zero IV. It then carries the last block from one CBC call into the next,
    // so iterations continue the chain.
    TAESBlock chain{};
    constexpr std::size_t blocks = kBufferBytes / 16;
    // The buffer is transformed in place, so each iteration works on the previous one's output
    // rather than on the 0xa5 fill.
    for (auto _ : state) {
        switch (operation) {
            case Operation::EncryptECB:
                kernels.encryptECB(encryptKeys, data.data(), blocks);
                break;
            case Operation::DecryptECB:
                kernels.decryptECB(decryptKeys, data.data(), blocks);
                break;
            case Operation::EncryptCBC:
                kernels.encryptCBC(encryptKeys, chain, data.data(), blocks);
                break;
            case Operation::DecryptCBC:
                kernels.decryptCBC(decryptKeys, chain, data.data(), blocks);
                break;
        }
        // DoNotOptimize and ClobberMemory make the buffer writes visible, so the compiler can
        // neither drop nor hoist the kernel call.
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    // Bytes per iteration times the iteration count lets the library report throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kBufferBytes));
}

template <class RoundKeys>
void RegisterKernels(int keyBits) {
    const struct {
        const char* name;
        Operation operation;
    } operations[] = {{"encrypt/ecb", Operation::EncryptECB},
                      {"decrypt/ecb", Operation::DecryptECB},
                      {"encrypt/cbc", Operation::EncryptCBC},
                      {"decrypt/cbc", Operation::DecryptCBC}};
    // The AES-NI variants are registered only when the CPU has the instructions, so other machines
    // still run the portable set.
    for (const AESPath path : {AESPath::AESNI, AESPath::Portable}) {
        if (path == AESPath::AESNI && !AESNIAvailable()) {
            continue;
        }
        for (const auto& op : operations) {
            // Names look like kernel/<path name>/decrypt/cbc/192.
            const std::string name =
                "kernel/" + std::string(AESPathName(path)) + "/" + op.name + "/" + std::to_string(keyBits);
            // path and operation are captured by value because the lambda runs after this loop has
            // ended.
            benchmark::RegisterBenchmark(name.c_str(),
                                         [path, operation = op.operation](benchmark::State& state) {
                                             RunKernel<RoundKeys>(state, path, operation);
                                         });
        }
    }
}

// One block through the portable single-block routine, per key size.
template <class RoundKeys>
void RunSingleBlock(benchmark::State& state) {
    const std::vector<std::uint8_t> key(kAesKeyBytes<RoundKeys>, 0x5c);
    RoundKeys roundKeys;
    AESExpandEncryptKey(std::span<const std::uint8_t, kAesKeyBytes<RoundKeys>>(key.data(), key.size()),
                        roundKeys);
    TAESBlock block{};
    for (auto _ : state) {
        TAESBlock out;
        AESEncryptBlock(block, roundKeys, out);
        // Feeding each output back as the next input makes each call wait for the one before, so
        // calls cannot overlap.
        block = out;
        benchmark::DoNotOptimize(block);
    }
    // Each iteration encrypts exactly one 16-byte block.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16);
}

// Registration runs in the initializer of a namespace-scope constant, so it happens during static
// initialization, before main; the bool itself is not read.
const bool kRegistered = [] {
    RegisterKernels<TAESRoundKeys128>(128);
    RegisterKernels<TAESRoundKeys192>(192);
    RegisterKernels<TAESRoundKeys256>(256);
    benchmark::RegisterBenchmark("block/portable/encrypt/128", RunSingleBlock<TAESRoundKeys128>);
    benchmark::RegisterBenchmark("block/portable/encrypt/192", RunSingleBlock<TAESRoundKeys192>);
    benchmark::RegisterBenchmark("block/portable/encrypt/256", RunSingleBlock<TAESRoundKeys256>);
    return true;
}();

}  // namespace
}  // namespace larkvault
