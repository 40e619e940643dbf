/*
 * Checks the sealed format end to end: plaintext sealed by TSealWriter and opened by OpenSealed
 * must give back the same bytes and facts at every length and thread count tried. Further tests
 * pin down how often TSealKeyCache derives a key over a run, which facts the writer refuses, how
 * IsSealedStart tells the magic apart, and that a key derivation short of memory throws
 * ESealOutOfMemory. Salts come from TCountingSalts, so each fresh source hands out the same salts
 * and sealing repeats byte for byte.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "io/memory_stream.h"
#include "seal/seal_crypto.h"
#include "seal/seal_errors.h"
#include "seal/seal_key_cache.h"
#include "seal/seal_reader.h"
#include "seal/seal_writer.h"
#include "seal/sealed_format.h"
#include "sealed_vectors.h"

// Present only in a process that runs under a sanitizer, which takes over the memory
// allocator and would end the process instead of letting an allocation fail.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

namespace larkvault {
namespace {

constexpr char kRoundTripPassword[] = "pässwörd with spaces ";

// One key for every round trip: the salts count from the same start each time.
TSealKeyCache& RoundTripKeys() {
    // A function-local static, built on first call and shared by every test in the process, so a
    // key it derives stays cached for later tests.
    static TSealKeyCache keys(kRoundTripPassword);
    return keys;
}

// Each call makes a new TCountingSalts, so equal plaintext and facts always seal to equal bytes;
// the comparison across thread counts rests on this.
std::vector<std::uint8_t> SealBytes(const std::vector<std::uint8_t>& plaintext, const TSealedFacts& facts,
                                    unsigned threads) {
    TCountingSalts salts;
    TSealWriter writer(RoundTripKeys(), kTestParameters, salts);
    MemoryStream in(plaintext);
    MemoryStream out;
    writer.Seal(in, out, facts, threads);
    return out.Contents();
}

class SealRoundTrip : public testing::TestWithParam<std::tuple<std::uint64_t, unsigned>> {};

TEST_P(SealRoundTrip, OpensToTheSameBytesAndFacts) {
    const auto [length, threads] = GetParam();
    const std::vector<std::uint8_t> plaintext = VectorPlaintext(length);
    const TSealedFacts facts{"report.pdf", -1, 999'999'999, length};
    const std::vector<std::uint8_t> sealed = SealBytes(plaintext, facts, threads);

    // With the 10-byte name "report.pdf", the sealed size is length + 172 + 16 *
    // SealChunkCount(length).
    EXPECT_EQ(sealed.size(), length + 162 + facts.name.size() + 16 * SealChunkCount(length));
    EXPECT_EQ(sealed, SealBytes(plaintext, facts, 1)) << "the threads changed the sealed bytes";
    MemoryStream in(sealed);
    MemoryStream out;
    EXPECT_EQ(OpenSealed(in, &out, RoundTripKeys(), threads), facts);
    EXPECT_TRUE(out.Contents() == plaintext);
}

// Lengths 0 and 1, each side of 65536, and several mebibytes plus 7, each at 1, 2 and 4 threads:
// 18 cases.
INSTANTIATE_TEST_SUITE_P(ChunkEdges, SealRoundTrip,
                         testing::Combine(testing::Values(0, 1, 65535, 65536, 65537, 3 * 1024 * 1024 + 7),
                                          testing::Values(1u, 2u, 4u)));

TEST(SealKeyCache, OneRunsFilesCostOneDerivationToWriteAndOneToRead) {
    TSealKeyCache writing("one run");
    int writeDerivations = 0;
    writing.OnDerived([&](const TSealParameters& parameters) {
        EXPECT_EQ(parameters, kTestParameters);
        ++writeDerivations;
    });
    TCountingSalts salts;
    TSealWriter writer(writing, kTestParameters, salts);
    std::vector<std::vector<std::uint8_t>> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        MemoryStream in(VectorPlaintext(70000));
        MemoryStream out;
        writer.Seal(in, out, {name, 0, 0, 0}, 2);
        files.push_back(out.Contents());
    }
    // The writer derives once for all three files, because they share the batch salt it draws
    // first; the callback also checks the parameters it was given.
    EXPECT_EQ(writeDerivations, 1);
    EXPECT_NE(files[0], files[1]) << "two files of a run share a file salt";

    TSealKeyCache reading("one run");
    int readDerivations = 0;
    reading.OnDerived([&](const TSealParameters&) { ++readDerivations; });
    for (const auto& file : files) {
        MemoryStream in(file);
        // A null output opens without writing plaintext; the reading cache must also derive only
        // once for the three files.
        OpenSealed(in, nullptr, reading, 2);
    }
    EXPECT_EQ(readDerivations, 1);
}

TEST(SealKeyCache, ARememberedKeyOpensFilesWithoutADerivation) {
    const std::vector<std::uint8_t> sealed = SealBytes(VectorPlaintext(100), {"a.txt", 0, 0, 100}, 1);
    // A fresh counting source fills the same first salt as the one inside SealBytes, so batchSalt
    // equals the sealed file's batch salt.
    TCountingSalts salts;  // the batch salt SealBytes drew
    std::array<std::uint8_t, kBatchSaltBytes> batchSalt{};
    salts.Fill(batchSalt);
    const std::uint8_t password[] = {'x'};

    const struct {
        const char* what;
        bool rightKey;
        std::optional<TSealFailure> failure;
    } cases[] = {
        {"the file's own key", true, std::nullopt},
        {"another password's key", false, TSealFailure::WrongPassword},
    };
    for (const auto& c : cases) {
        TSealKeyCache keys("not the password");
        int derivations = 0;
        keys.OnDerived([&](const TSealParameters&) { ++derivations; });
        // Remember caches a key for this salt and these parameters: the right case copies the
        // round-trip cache's key, the other derives one from another password. The open must
        // derive nothing either way, and the wrong key ends in WrongPassword.
        keys.Remember(batchSalt, kTestParameters,
                      c.rightKey ? TWipedBytes(RoundTripKeys().MasterKey(batchSalt, kTestParameters)->Span())
                                 : DeriveMasterKey(password, batchSalt, kTestParameters));
        MemoryStream in(sealed);
        try {
            OpenSealed(in, nullptr, keys, 1);
            EXPECT_FALSE(c.failure) << c.what << ": opened";
        } catch (const ESealError& error) {
            EXPECT_EQ(std::optional(error.Failure()), c.failure) << c.what;
        }
        EXPECT_EQ(derivations, 0) << c.what;
    }
}

TEST(SealKeyCache, RefusesAnEmptyPassword) {
    EXPECT_THROW(TSealKeyCache(""), std::invalid_argument);
}

TEST(SealWriter, RefusesFactsTheRecordCannotHold) {
    const struct {
        const char* what;
        TSealedFacts facts;
    } cases[] = {
        {"an empty name", {"", 0, 0, 0}},
        {"a name of 1025 bytes", {std::string(1025, 'n'), 0, 0, 0}},
        {"a second of nanoseconds", {"a.txt", 0, 1'000'000'000, 0}},
    };
    TCountingSalts salts;
    TSealWriter writer(RoundTripKeys(), kTestParameters, salts);
    for (const auto& c : cases) {
        MemoryStream in(VectorPlaintext(10));
        MemoryStream out;
        EXPECT_THROW(writer.Seal(in, out, c.facts, 1), std::invalid_argument) << c.what;
        // Each refusal comes before anything is written, so the output stays empty.
        EXPECT_EQ(out.size(), 0u) << c.what;
    }
}

TEST(SealedStart, TellsTheMagicApart) {
    const std::vector<std::uint8_t> magic(kSealedMagic.begin(), kSealedMagic.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool sealed;
    } cases[] = {
        {"nothing", {}, false},
        {"the magic but its last byte", {magic.begin(), magic.end() - 1}, false},
        {"the magic alone", magic, true},
        {"the magic and more", {0x89, 0x4C, 0x56, 0x53, 0x0D, 0x0A, 0x1A, 0x0A, 1, 1}, true},
        {"the magic with its high bit stripped", {0x09, 0x4C, 0x56, 0x53, 0x0D, 0x0A, 0x1A, 0x0A}, false},
        {"the magic with CR LF made LF", {0x89, 0x4C, 0x56, 0x53, 0x0A, 0x1A, 0x0A, 0x00}, false},
    };
    // True only when the whole magic begins the bytes, with anything allowed after it; one byte
    // short, changed or dropped gives false.
    for (const auto& c : cases) {
        EXPECT_EQ(IsSealedStart(c.bytes), c.sealed) << c.what;
    }
}

TEST(SealReader, RefusesBytesWithoutTheMagic) {
    MemoryStream in(std::vector<std::uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0});
    // The name passed last is the file's; a start that is not the magic throws ENotSealedError.
    EXPECT_THROW(OpenSealed(in, nullptr, RoundTripKeys(), 1, "archive.zip"), ENotSealedError);
}

// The process's address space in bytes, from the kernel's own count.
std::uint64_t AddressSpaceBytes() {
    // The first field of statm is the total program size in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

TEST(SealKeyDerivation, WithoutItsMemoryFailsWithAnErrorOfItsOwn) {
    // Both symbols are weak, so their addresses are null unless a sanitizer runtime defines them.
    if (&__asan_init != nullptr || &__tsan_init != nullptr) {
        GTEST_SKIP() << "a sanitizer's allocator ends the process when memory runs out";
    }
    // In a child, so that the limit on memory leaves this process alone.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Allows only 64 MiB beyond what the child maps already; the test expects a derivation at
        // kMaxMemoryKiB to need more.
        const rlim_t limit = AddressSpaceBytes() + 64u * 1024 * 1024;
        const rlimit memory{limit, limit};
        ::setrlimit(RLIMIT_AS, &memory);
        const std::array<std::uint8_t, kBatchSaltBytes> salt{};
        const std::uint8_t password[] = {'p'};
        try {
            DeriveMasterKey(password, salt, {kMaxMemoryKiB, 1, 1});
            ::_exit(2);
        } catch (const ESealOutOfMemory& error) {
            ::_exit(std::string(error.what()) == "not enough memory for the key derivation" ? 0 : 3);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    // The parent needs a normal exit from that child; code 0 means the expected error with the
    // expected text.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another error, 2: derived anyway, 3: another text";
}

}  // namespace
}  // namespace larkvault
