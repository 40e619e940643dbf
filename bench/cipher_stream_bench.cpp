// Throughput of AESEncryptStream / AESDecryptStream over 64 MiB in memory, per mode and
// key size, without a progress callback and with one that does nothing, called after every
// block (the default), every 256 KiB (what the batches ask for) or once per chunk of the
// stream layer. The CPU path
// is the one the process chose; run with LARKVAULT_NO_AESNI=1 for the portable path.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cipher/aes_kernels.h"
#include "cipher/aes_stream.h"
#include "cipher/aes_stream_runners.h"
#include "io/memory_stream.h"

namespace larkvault {
namespace {

constexpr std::size_t kInputBytes = 64 * 1024 * 1024;
constexpr std::string_view kPassword = "benchmark password";
constexpr std::string_view kIVText = "0123456789abcdef";

// The streams live for the whole run and keep their buffers, so the timed loops measure
// the cipher and not the allocation of fresh pages, which is slow in virtual machines.
MemoryStream& PlainStream() {
    static MemoryStream stream([] {
        std::vector<std::uint8_t> data(kInputBytes);
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i < data.size(); i += 8) {
            const std::uint64_t value = random();
            std::memcpy(&data[i], &value, 8);
        }
        return data;
    }());
    return stream;
}

MemoryStream& OutputStream() {
    static MemoryStream stream;
    return stream;
}

void EncryptInto(MemoryStream& in, MemoryStream& out, TKeySize keySize, TChainingMode mode,
                 const TAESProgressEvent& onProgress,
                 std::uint64_t progressInterval = kAesProgressEveryBlock) {
    out.seek(0);
    out.setSize(0);
    AESEncryptStream(&in, &out, kPassword, TKeyEncoding::UTF8, keySize, kIVText, TPaddingMode::PKCS7Padding,
                     mode, onProgress, progressInterval);
}

void DecryptInto(MemoryStream& in, MemoryStream& out, TKeySize keySize, TChainingMode mode,
                 const TAESProgressEvent& onProgress,
                 std::uint64_t progressInterval = kAesProgressEveryBlock) {
    out.seek(0);
    out.setSize(0);
    AESDecryptStream(&in, &out, kPassword, TKeyEncoding::UTF8, keySize, kIVText, TPaddingMode::PKCS7Padding,
                     mode, onProgress, progressInterval);
}

// The ciphertext for the decryption benchmarks, made again only when the settings change.
MemoryStream& CipherStream(TKeySize keySize, TChainingMode mode) {
    static MemoryStream stream;
    static int madeFor = -1;
    const int settings = static_cast<int>(keySize) * 2 + static_cast<int>(mode);
    if (settings != madeFor) {
        EncryptInto(PlainStream(), stream, keySize, mode, {});
        madeFor = settings;
    }
    return stream;
}

// How the run reports its progress: not at all, or to a callback every this many bytes.
struct Reporting {
    const char* name;
    std::uint64_t interval;  // 0: no callback
};
constexpr Reporting kReportings[] = {{"callback", kAesProgressEveryBlock},
                                     {"callback_256k", 256 * 1024},
                                     {"callback_chunk", kAesBlockSize* kStreamChunkBlocks},
                                     {"no_callback", 0}};

void RunStream(benchmark::State& state, bool encrypt, TKeySize keySize, TChainingMode mode,
               Reporting reporting) {
    MemoryStream& in = encrypt ? PlainStream() : CipherStream(keySize, mode);
    MemoryStream& out = OutputStream();
    std::int64_t lastPosition = 0;
    const TAESProgressEvent doNothing = [&lastPosition](bool&, std::int64_t, std::int64_t,
                                                        std::int64_t position) { lastPosition = position; };
    const TAESProgressEvent noCallback;
    const TAESProgressEvent& onProgress = reporting.interval != 0 ? doNothing : noCallback;
    const std::uint64_t interval = reporting.interval != 0 ? reporting.interval : kAesProgressEveryBlock;
    auto run = [&] {
        if (encrypt) {
            EncryptInto(in, out, keySize, mode, onProgress, interval);
        } else {
            DecryptInto(in, out, keySize, mode, onProgress, interval);
        }
    };
    run();  // warm-up: the output buffer reaches its full size
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    benchmark::DoNotOptimize(lastPosition);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.size()));
}

const bool kRegistered = [] {
    const std::string path(AESPathName(ActiveAESPath()));
    for (const bool encrypt : {true, false}) {
        for (const auto mode : {TChainingMode::ECB, TChainingMode::CBC}) {
            for (const auto& [keySize, bits] :
                 {std::pair{TKeySize::AES128, 128}, std::pair{TKeySize::AES192, 192},
                  std::pair{TKeySize::AES256, 256}}) {
                for (const Reporting& reporting : kReportings) {
                    const std::string name = "stream/" + path + (encrypt ? "/encrypt/" : "/decrypt/") +
                                             (mode == TChainingMode::ECB ? "ecb/" : "cbc/") +
                                             std::to_string(bits) + "/" + reporting.name;
                    // A copy to capture: a structured binding cannot be captured by every compiler.
                    const TKeySize size = keySize;
                    benchmark::RegisterBenchmark(
                        name.c_str(),
                        [=](benchmark::State& state) { RunStream(state, encrypt, size, mode, reporting); })
                        ->Unit(benchmark::kMillisecond)
                        // The output may be written on a second thread; its time counts too.
                        ->MeasureProcessCPUTime();
                }
            }
        }
    }
    return true;
}();

}  // namespace
}  // namespace larkvault
