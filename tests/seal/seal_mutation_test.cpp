/*
 * Damages sealed files in targeted ways and checks that OpenSealed reports the expected named
 * failure, plus the offset of the lowest damaged chunk where one applies. Output must be either
 * empty or only whole, verified chunks before that point. Sealed files come from TSealWriter with
 * counting salts and test parameters. OneRun caches two files sealed by one writer so pieces can
 * be swapped between them. TChangingStream stands in for a file that shrinks or grows while being
 * read, during both opening and sealing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "changing_stream.h"
#include "io/memory_stream.h"
#include "seal/seal_errors.h"
#include "seal/seal_key_cache.h"
#include "seal/seal_reader.h"
#include "seal/seal_writer.h"
#include "seal/sealed_format.h"
#include "sealed_vectors.h"

namespace larkvault {
namespace {

constexpr char kMutationPassword[] = "mutations";
// Three chunks, the last one short.
constexpr std::uint64_t kMutatedLength = 2 * kSealChunkBytes + 100;
// Where the chunks of a file named with five bytes begin.
constexpr std::uint64_t kFirstChunkAt = kSealedHeaderBytes + kRecordFixedBytes + 5 + kGcmTagBytes;

// For example, ChunkAt(2) = kFirstChunkAt + 2 * kSealedChunkBytes. This holds only for five-byte
// names such as "a.bin".
std::uint64_t ChunkAt(std::uint64_t chunk) {
    return kFirstChunkAt + chunk * kSealedChunkBytes;
}

// One cache, built on first use, is shared by every test in this file.
TSealKeyCache& MutationKeys() {
    static TSealKeyCache keys(kMutationPassword);
    return keys;
}

// Two files of one run: same batch salt and so the same M, each its own file salt.
struct TOneRun {
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
};

const TOneRun& OneRun() {
    static const TOneRun run = [] {
        TCountingSalts salts;
        TSealWriter writer(MutationKeys(), kTestParameters, salts);
        TOneRun made;
        // Both files come from the same writer and salts object in one pass.
        for (auto [name, file] : {std::pair{"a.bin", &made.a}, std::pair{"b.bin", &made.b}}) {
            MemoryStream in(VectorPlaintext(kMutatedLength));
            MemoryStream out;
            writer.Seal(in, out, {name, 1700000000, 0, 0}, 2);
            *file = out.Contents();
        }
        return made;
    }();
    return run;
}

// Copies count bytes from the same offset of another file, so both files must be at least at +
// count long. The file is taken by value, so the caller's copy stays intact.
std::vector<std::uint8_t> Replace(std::vector<std::uint8_t> file, std::uint64_t at, std::uint64_t count,
                                  const std::vector<std::uint8_t>& from) {
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), count,
                file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

std::vector<std::uint8_t> SetBigEndian(std::vector<std::uint8_t> file, std::size_t at, std::size_t bytes,
                                       std::uint64_t value) {
    PutBigEndian(value, std::span(file).subspan(at, bytes));
    return file;
}

// Flips bit 0x04 of one byte.
std::vector<std::uint8_t> FlipBit(std::vector<std::uint8_t> file, std::size_t at) {
    file[at] ^= 0x04;
    return file;
}

// The failure an open gives: its stable name and, for a damaged chunk, where.
struct TOutcome {
    std::string failure;
    std::uint64_t damagedAt = 0;
    bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
    return out << outcome.failure << " at " << outcome.damagedAt;
}

// Success gives "opened", ESealError gives its name and damaged offset, and ENotSealedError gives
// "not sealed". Any other exception escapes and fails the test.
TOutcome OpenOutcome(ByteStream& in, MemoryStream& out, unsigned threads) {
    try {
        OpenSealed(in, &out, MutationKeys(), threads, "mutated.lvs");
        return {"opened"};
    } catch (const ESealError& error) {
        return {std::string(error.Name()), error.DamagedAt()};
    } catch (const ENotSealedError&) {
        return {"not sealed"};
    }
}

TEST(SealMutation, EachChangeGivesItsFailureAndNoOutput) {
    const TOneRun& run = OneRun();
    // The record begins right after the fixed header.
    const std::uint64_t recordAt = kSealedHeaderBytes;
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        TOutcome expected;
    } cases[] = {
        {"a chunk taken from another file of the run",
         Replace(run.a, ChunkAt(1), kSealedChunkBytes, run.b),
         {"damaged-chunk", ChunkAt(1)}},
        {"the record taken from another file of the run",
         Replace(run.a, recordAt, kFirstChunkAt - recordAt, run.b),
         {"damaged-facts"}},
        {"header and record of another file of the run",
         Replace(run.a, 0, kFirstChunkAt, run.b),
         {"damaged-chunk", ChunkAt(0)}},
        {"the last byte of the last tag", FlipBit(run.a, run.a.size() - 1), {"damaged-chunk", ChunkAt(2)}},
        {"a bit of the batch salt", FlipBit(run.a, 24), {"wrong-password"}},
        {"memory raised within the bounds",
         SetBigEndian(run.a, 12, 4, kTestParameters.memoryKiB + 1),
         {"wrong-password"}},
        {"the record's length raised within the bounds", SetBigEndian(run.a, 72, 4, 44), {"damaged-header"}},
        {"flags set", SetBigEndian(run.a, 11, 1, 1), {"unsupported"}},
        {"another cipher", SetBigEndian(run.a, 10, 1, 2), {"unsupported"}},
        {"memory below the bounds", SetBigEndian(run.a, 12, 4, kMinMemoryKiB - 1), {"unsupported"}},
        {"no passes", SetBigEndian(run.a, 16, 4, 0), {"unsupported"}},
        {"seven passes", SetBigEndian(run.a, 16, 4, 7), {"unsupported"}},
        {"nine lanes", SetBigEndian(run.a, 20, 4, 9), {"unsupported"}},
        {"a record too short for a name", SetBigEndian(run.a, 72, 4, 38), {"unsupported"}},
        {"a record too long for a name", SetBigEndian(run.a, 72, 4, 1063), {"unsupported"}},
        {"the magic alone", {run.a.begin(), run.a.begin() + 8}, {"cut-short"}},
        {"the header without its last byte", {run.a.begin(), run.a.begin() + 123}, {"cut-short"}},
        {"the last chunk cut by one byte", {run.a.begin(), run.a.end() - 1}, {"cut-short"}},
        {"the magic without its last byte", {run.a.begin(), run.a.begin() + 7}, {"not sealed"}},
    };
    // Each mutation must give its expected outcome and leave the output empty.
    for (const auto& c : cases) {
        MemoryStream in(c.file);
        MemoryStream out;
        EXPECT_EQ(OpenOutcome(in, out, 2), c.expected) << c.what;
        EXPECT_EQ(out.size(), 0u) << c.what;
    }
}

// Over 20 chunks, the lowest damaged chunk is reported whatever the list order or thread count.
// The output is a whole number of chunks, all before that chunk, and matches the start of the
// plaintext.
TEST(SealMutation, TheLowestDamagedChunkDecidesAndOnlyCheckedChunksAreWritten) {
    TCountingSalts salts;
    TSealWriter writer(MutationKeys(), kTestParameters, salts);
    const std::vector<std::uint8_t> plaintext = VectorPlaintext(20 * kSealChunkBytes);
    MemoryStream in(plaintext);
    MemoryStream sealed;
    writer.Seal(in, sealed, {"a.bin", 0, 0, 0}, 4);
    const struct {
        const char* what;
        std::vector<std::uint64_t> damaged;
        unsigned threads;
        std::uint64_t decides;
    } cases[] = {
        {"two in one batch", {9, 3}, 4, 3},
        {"the first and the last", {19, 0}, 4, 0},
        {"in the third batch of two threads", {17}, 2, 17},
        {"on one thread", {12, 5}, 1, 5},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file = sealed.Contents();
        for (std::uint64_t chunk : c.damaged) {
            // Offset 100 lands inside the chunk, past its start.
            file = FlipBit(std::move(file), ChunkAt(chunk) + 100);
        }
        MemoryStream damagedIn(file);
        MemoryStream out;
        EXPECT_EQ(OpenOutcome(damagedIn, out, c.threads), (TOutcome{"damaged-chunk", ChunkAt(c.decides)}))
            << c.what;
        // Whole chunks before the damaged one, and only checked ones.
        const std::vector<std::uint8_t>& written = out.Contents();
        EXPECT_LE(written.size(), c.decides * kSealChunkBytes) << c.what;
        EXPECT_EQ(written.size() % kSealChunkBytes, 0u) << c.what;
        EXPECT_TRUE(std::equal(written.begin(), written.end(), plaintext.begin())) << c.what;
    }
}

// The shrink or growth becomes visible only once reads reach the change point. Shrinking gives
// "cut-short" and growing gives "trailing-bytes", on both one and two threads.
TEST(SealMutation, AFileThatChangesWhileItIsReadFailsWhenItsEndIsMet) {
    const std::vector<std::uint8_t>& a = OneRun().a;
    std::vector<std::uint8_t> grown = a;
    grown.push_back(0);
    const struct {
        const char* what;
        std::vector<std::uint8_t> after;
        std::uint64_t changeAt;
        TOutcome expected;
    } cases[] = {
        {"shrinks in the first chunk",
         {a.begin(), a.begin() + static_cast<std::ptrdiff_t>(ChunkAt(0) + 10)},
         ChunkAt(0) + 1,
         {"cut-short"}},
        {"shrinks by a byte in the last chunk", {a.begin(), a.end() - 1}, ChunkAt(2) + 1, {"cut-short"}},
        {"grows by a byte", grown, ChunkAt(1) + 1, {"trailing-bytes"}},
    };
    for (const auto& c : cases) {
        for (unsigned threads : {1u, 2u}) {
            TChangingStream in(a, c.after, c.changeAt);
            MemoryStream out;
            EXPECT_EQ(OpenOutcome(in, out, threads), c.expected) << c.what << " at " << threads << " threads";
        }
    }
}

TEST(SealMutation, ASourceThatChangesWhileItIsSealedFails) {
    const std::vector<std::uint8_t> plaintext = VectorPlaintext(kMutatedLength);
    const struct {
        const char* what;
        std::vector<std::uint8_t> after;
    } cases[] = {
        {"shrinks", {plaintext.begin(), plaintext.end() - 1}},
        {"grows", VectorPlaintext(kMutatedLength + 1)},
    };
    TCountingSalts salts;
    TSealWriter writer(MutationKeys(), kTestParameters, salts);
    for (const auto& c : cases) {
        // The content is swapped on the first read that reaches past byte kSealChunkBytes + 1, so
        // the change occurs after sealing has begun. Seal must throw EStreamError naming the
        // source.
        TChangingStream in(plaintext, c.after, kSealChunkBytes + 1);
        MemoryStream out;
        try {
            writer.Seal(in, out, {"source.txt", 0, 0, 0}, 2);
            ADD_FAILURE() << c.what << ": sealed without an error";
        } catch (const EStreamError& error) {
            EXPECT_EQ(std::string(error.what()), "source.txt changed while it was being sealed") << c.what;
        }
    }
}

}  // namespace
}  // namespace larkvault
