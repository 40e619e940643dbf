// Sealing and opening 64 MiB in memory on 1, 2 and 4 threads, with the run's key
// already derived (as for every file of a batch but the first), and the key derivation
// at the written parameters on its own. Wall-clock time, as the chunks run on several
// threads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "io/memory_stream.h"
#include "seal/seal_crypto.h"
#include "seal/seal_key_cache.h"
#include "seal/seal_reader.h"
#include "seal/seal_writer.h"

namespace larkvault {
namespace {

constexpr std::size_t kPlainBytes = 64 * 1024 * 1024;
// The smallest parameters a reader accepts: the derivation is timed apart.
constexpr TSealParameters kBenchParameters{19456, 1, 1};

TSealKeyCache& BenchKeys() {
    static TSealKeyCache keys("benchmark password");
    return keys;
}

TSealWriter& BenchWriter() {
    static TSealWriter writer(BenchKeys(), kBenchParameters);
    return writer;
}

MemoryStream& PlainStream() {
    static MemoryStream stream([] {
        std::vector<std::uint8_t> data(kPlainBytes);
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i < data.size(); i += 8) {
            const std::uint64_t value = random();
            std::memcpy(&data[i], &value, 8);
        }
        return data;
    }());
    return stream;
}

// The streams keep their buffers between runs, so the loops time the cipher and not
// the allocation of fresh pages.
MemoryStream& OutputStream() {
    static MemoryStream stream;
    return stream;
}

void SealInto(MemoryStream& out, unsigned threads) {
    PlainStream().seek(0);
    out.seek(0);
    out.setSize(0);
    BenchWriter().Seal(PlainStream(), out, {"bench.bin", 0, 0, 0}, threads);
}

MemoryStream& SealedStream() {
    static MemoryStream stream;
    if (stream.size() == 0) {
        SealInto(stream, 2);
    }
    return stream;
}

void BM_SealInMemory(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    SealInto(OutputStream(), threads);  // derives the key outside the timed loop
    for (auto _ : state) {
        SealInto(OutputStream(), threads);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPlainBytes));
}
BENCHMARK(BM_SealInMemory)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenInMemory(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    MemoryStream& sealed = SealedStream();
    for (auto _ : state) {
        sealed.seek(0);
        OutputStream().seek(0);
        OutputStream().setSize(0);
        OpenSealed(sealed, &OutputStream(), BenchKeys(), threads);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPlainBytes));
}
BENCHMARK(BM_OpenInMemory)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeriveAtWrittenParameters(benchmark::State& state) {
    const std::uint8_t password[] = {'p', 'a', 's', 's'};
    const std::array<std::uint8_t, kBatchSaltBytes> salt{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeriveMasterKey(password, salt, TSealParameters{}));
    }
}
BENCHMARK(BM_DeriveAtWrittenParameters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace larkvault
