/*
 * Stops the AES stream runners part-way and checks what they leave behind: output bytes, input
 * position and progress reports. Inputs come from PlainInput, which spans two internal chunks and
 * three more blocks, and are compared against a full run made with EncryptBytes. ProgressRecorder
 * supplies the callback: it cancels or throws at a chosen call and records every Position and Max.
 * MemoryStream, LimitedStream and ZeroStream stand for in-memory, failing and very long streams. A
 * stop at a report must leave exactly the output up to that report's Position, and a stream
 * failure must surface as the expected exception with only a prefix of the full output written.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "cipher/aes_stream_runners.h"
#include "io/stream_errors.h"
#include "stream_test_support.h"

// Stopping part-way: Cancel, a callback that throws, streams that fail. The runs span
// more than one internal chunk, so stops land before, on and after chunk edges.
namespace larkvault {
namespace {

using namespace test;

// The runner's chunk size, counted in 16-byte blocks.
constexpr std::size_t kChunk = kStreamChunkBlocks;
// Two full chunks plus three blocks, so a run crosses two chunk edges and ends inside a partial
// chunk.
constexpr std::size_t kBlocks = 2 * kChunk + 3;

Bytes PlainInput() {
    std::mt19937 random(5);
    // 16 * kBlocks - 9 bytes fill kBlocks - 1 whole blocks and seven bytes of a last one, so the
    // final block is partial.
    Bytes plain = RandomBytes(random, 16 * kBlocks - 9);
    plain.back() = 0x5a;  // non-zero, so the zero trim leaves the full output alone
    return plain;
}

enum class Stop { Cancel, Throw };

// A stop at call k (call 0 reports Position 0) leaves exactly the first k blocks
// written, as a run that writes each block before reporting it would.
TEST(AESStreamInterrupt, CancelOrThrowAtCallK) {
    const Bytes plain = PlainInput();
    constexpr auto kChunkCalls = static_cast<int>(kChunk);
    // Stop points lie at the start, around the first chunk edge, at the second chunk edge, at the
    // last block and at the report after it.
    const std::vector<int> stopCalls = {0,
                                        1,
                                        2,
                                        kChunkCalls - 1,
                                        kChunkCalls,
                                        kChunkCalls + 1,
                                        2 * kChunkCalls,
                                        static_cast<int>(kBlocks) - 1,
                                        static_cast<int>(kBlocks)};
    for (const auto& settings : AllSettings()) {
        if (settings.keySize != TKeySize::AES128) {
            continue;  // the key size plays no part in where a stop lands
        }
        const Bytes cipher = EncryptBytes(plain, settings);
        for (const bool encrypt : {true, false}) {
            for (const Stop stop : {Stop::Cancel, Stop::Throw}) {
                for (const int k : stopCalls) {
                    SCOPED_TRACE(settings.Describe() + (encrypt ? " encrypt" : " decrypt") +
                                 (stop == Stop::Cancel ? " cancel" : " throw") + " at call " +
                                 std::to_string(k));
                    // The recorder takes a cancel call and a throw call. Only the one matching
                    // stop is set, and the other is kNever.
                    ProgressRecorder calls(stop == Stop::Cancel ? k : ProgressRecorder::kNever,
                                           stop == Stop::Throw ? k : ProgressRecorder::kNever);
                    MemoryStream in(encrypt ? plain : cipher);
                    MemoryStream out;
                    auto run = [&] {
                        if (encrypt) {
                            AESEncryptStream(&in, &out, settings.password, settings.encoding,
                                             settings.keySize, settings.iv, settings.padding, settings.mode,
                                             calls.Event());
                        } else {
                            AESDecryptStream(&in, &out, settings.password, settings.encoding,
                                             settings.keySize, settings.iv, settings.padding, settings.mode,
                                             calls.Event());
                        }
                    };
                    if (stop == Stop::Throw) {
                        // The callback's exception must reach the caller as CallbackFailure.
                        EXPECT_THROW(run(), CallbackFailure);
                    } else {
                        EXPECT_NO_THROW(run());
                    }
                    const Bytes& full = encrypt ? cipher : plain;
                    // Each report before the stop follows one written block, so the output holds
                    // 16 * k bytes, capped at the full length. For decryption at k = kBlocks the
                    // cap gives 16 * kBlocks - 9 plaintext bytes.
                    const std::size_t kept = std::min(full.size(), std::size_t{16} * k);
                    ASSERT_EQ(out.size(), kept);
                    // The padded last block carries a random byte, so it differs between encryptions.
                    const std::size_t comparable = encrypt ? std::min(kept, full.size() - 16) : kept;
                    EXPECT_TRUE(std::equal(full.begin(),
                                           full.begin() + static_cast<std::ptrdiff_t>(comparable),
                                           out.Contents().begin()));
                    // Calls 0 through k are recorded, k + 1 in all, the last being the call that
                    // stopped the run.
                    EXPECT_EQ(calls.positions.size(), static_cast<std::size_t>(k) + 1);
                    if (stop == Stop::Cancel) {
                        // After a cancel the input has been read no further than the stopped
                        // position.
                        EXPECT_EQ(in.position(), std::min<std::uint64_t>(in.size(), std::uint64_t{16} * k));
                    }
                }
            }
        }
    }
}

// A coarser ProgressInterval: Position 0, every multiple of the interval, always
// Max; a Cancel or a throw at a report leaves exactly the bytes up to its Position.
// The intervals fit the chunks evenly, match them, straddle their edges, and exceed
// the whole stream.
TEST(AESStreamInterrupt, CoarseProgressInterval) {
    const Bytes plain = PlainInput();
    // The last Position the runner must report in either direction.
    const auto max = static_cast<std::int64_t>(16 * kBlocks);
    struct Case {
        std::uint64_t interval;
        int stopAtCall;  // ProgressRecorder::Never, or the call that cancels or throws
    };
    const std::uint64_t intervals[] = {32, 16 * (kChunk / 16), 16 * kChunk, 16 * 3000, 16 * (kBlocks + 1)};
    std::vector<Case> cases;
    for (const std::uint64_t interval : intervals) {
        // reports = ceil(max / interval) counts the reports that come before the final one at max,
        // so call reports is that final report. For an interval of 16 * (kBlocks + 1), reports is
        // 1: Position 0 comes first, then max at call 1.
        const auto reports = static_cast<int>((max + static_cast<std::int64_t>(interval) - 1) /
                                              static_cast<std::int64_t>(interval));
        // Besides never stopping, the cases stop at the first two reports, at the last
        // intermediate report and at the final one. For large intervals some of these repeat.
        for (const int call : {ProgressRecorder::kNever, 0, 1, reports - 1, reports}) {
            cases.push_back({interval, call});
        }
    }
    for (CipherSettings settings : AllSettings()) {
        if (settings.keySize != TKeySize::AES128) {
            continue;  // the key size plays no part in the reports
        }
        const Bytes cipher = EncryptBytes(plain, settings);
        for (const bool encrypt : {true, false}) {
            for (const Case& c : cases) {
                for (const Stop stop : {Stop::Cancel, Stop::Throw}) {
                    // A throw needs a call to throw at, so the case that never stops is run only
                    // as a cancel.
                    if (c.stopAtCall == ProgressRecorder::kNever && stop == Stop::Throw) {
                        continue;
                    }
                    SCOPED_TRACE(settings.Describe() + (encrypt ? " encrypt" : " decrypt") + ", interval " +
                                 std::to_string(c.interval) +
                                 (stop == Stop::Cancel ? ", cancel" : ", throw") + " at call " +
                                 std::to_string(c.stopAtCall));
                    std::vector<std::int64_t> expected;
                    // Positions run 0, interval, 2 * interval and so on below max, then max
                    // itself. An interval of 32 gives 0, 32, 64, … and still ends with max.
                    for (std::int64_t p = 0; p < max; p += static_cast<std::int64_t>(c.interval)) {
                        expected.push_back(p);
                    }
                    expected.push_back(max);
                    if (c.stopAtCall != ProgressRecorder::kNever) {
                        // A stop at call c keeps reports 0 through c.
                        expected.resize(static_cast<std::size_t>(c.stopAtCall) + 1);
                    }
                    ProgressRecorder calls(stop == Stop::Cancel ? c.stopAtCall : ProgressRecorder::kNever,
                                           stop == Stop::Throw ? c.stopAtCall : ProgressRecorder::kNever);
                    MemoryStream in(encrypt ? plain : cipher);
                    // An output posing as a device: the stops meet chunks written behind the transform.
                    LimitedStream out({}, UINT64_MAX, UINT64_MAX, LimitedStream::Failure::Throw);
                    auto run = [&] {
                        if (encrypt) {
                            AESEncryptStream(&in, &out, settings.password, settings.encoding,
                                             settings.keySize, settings.iv, settings.padding, settings.mode,
                                             calls.Event(), c.interval);
                        } else {
                            AESDecryptStream(&in, &out, settings.password, settings.encoding,
                                             settings.keySize, settings.iv, settings.padding, settings.mode,
                                             calls.Event(), c.interval);
                        }
                    };
                    if (stop == Stop::Throw) {
                        EXPECT_THROW(run(), CallbackFailure);
                    } else {
                        EXPECT_NO_THROW(run());
                    }
                    EXPECT_EQ(calls.positions, expected);
                    const Bytes& full = encrypt ? cipher : plain;
                    // The stopping report's Position bounds what was written, capped at the output
                    // length. Without a stop, this is the whole output.
                    const std::size_t kept = std::min(full.size(), static_cast<std::size_t>(expected.back()));
                    ASSERT_EQ(out.size(), kept);
                    const std::size_t comparable = encrypt ? std::min(kept, full.size() - 16) : kept;
                    EXPECT_TRUE(std::equal(full.begin(),
                                           full.begin() + static_cast<std::ptrdiff_t>(comparable),
                                           out.Contents().begin()));
                    if (stop == Stop::Cancel) {
                        EXPECT_EQ(in.position(), std::min<std::uint64_t>(
                                                     in.size(), static_cast<std::uint64_t>(expected.back())));
                    }
                }
            }
        }
    }
}

TEST(AESStreamInterrupt, ProgressIntervalMustBeWholeBlocks) {
    const CipherSettings settings;
    // Zero and lengths that are not a multiple of 16 bytes must be rejected.
    for (const std::uint64_t interval : {std::uint64_t{0}, std::uint64_t{8}, std::uint64_t{24}}) {
        SCOPED_TRACE(interval);
        MemoryStream in(Bytes(64, 1));
        MemoryStream out;
        EXPECT_THROW(AESEncryptStream(&in, &out, settings.password, settings.encoding, settings.keySize,
                                      settings.iv, settings.padding, settings.mode, {}, interval),
                     std::invalid_argument);
        EXPECT_THROW(AESDecryptStream(&in, &out, settings.password, settings.encoding, settings.keySize,
                                      settings.iv, settings.padding, settings.mode, {}, interval),
                     std::invalid_argument);
        // The interval is checked before anything reaches the output.
        EXPECT_EQ(out.size(), 0u);
    }
}

TEST(AESStreamInterrupt, InputShorterThanItsSize) {
    const Bytes plain = PlainInput();
    for (const auto& settings : AllSettings()) {
        const Bytes cipher = EncryptBytes(plain, settings);
        for (const bool encrypt : {true, false}) {
            // Cut inside a block, on a block edge, and in the last partial block.
            for (const std::size_t delivered : {std::size_t{0}, std::size_t{100}, std::size_t{16 * kChunk},
                                                std::size_t{16 * (kBlocks - 1) + 3}}) {
                SCOPED_TRACE(settings.Describe() + (encrypt ? " encrypt" : " decrypt") + ", input cut at " +
                             std::to_string(delivered));
                // The input stops after delivered bytes and returns a short count instead of
                // throwing.
                LimitedStream in(encrypt ? plain : cipher, delivered, UINT64_MAX,
                                 LimitedStream::Failure::ShortCount);
                MemoryStream out;
                try {
                    if (encrypt) {
                        AESEncryptStream(&in, &out, settings.password, settings.encoding, settings.keySize,
                                         settings.iv, settings.padding, settings.mode, {});
                    } else {
                        AESDecryptStream(&in, &out, settings.password, settings.encoding, settings.keySize,
                                         settings.iv, settings.padding, settings.mode, {});
                    }
                    ADD_FAILURE() << "no exception";
                } catch (const EStreamError& e) {
                    EXPECT_STREQ(e.what(), "Stream read error");
                }
                const Bytes& full = encrypt ? cipher : plain;
                // Only whole blocks read before the cut are written: 0 bytes give an empty output,
                // 100 give 96, and a cut on a block edge keeps all of it.
                const std::size_t kept = delivered / 16 * 16;
                EXPECT_EQ(out.Contents(),
                          Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(kept)));
            }
        }
    }
}

TEST(AESStreamInterrupt, StreamFailures) {
    const Bytes plain = PlainInput();
    const CipherSettings settings;
    const Bytes cipher = EncryptBytes(plain, settings);
    struct Case {
        const char* name;
        bool failingInput;
        LimitedStream::Failure failure;
        const char* message;
    };
    const Case cases[] = {
        {"device read error passes through", true, LimitedStream::Failure::Throw, "device read failed"},
        {"device write error passes through", false, LimitedStream::Failure::Throw, "device write failed"},
        {"short write", false, LimitedStream::Failure::ShortCount, "Stream write error"},
    };
    for (const auto& c : cases) {
        for (const bool encrypt : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (encrypt ? " encrypt" : " decrypt"));
            const Bytes& source = encrypt ? plain : cipher;
            // The limit lies seven bytes into a block beyond the first chunk, so the failure
            // strikes mid-block in a later chunk.
            const std::uint64_t limit = 16 * (kChunk + 1000) + 7;
            // Only one side is limited: the input when failingInput is set, otherwise the output.
            LimitedStream in(source, c.failingInput ? limit : UINT64_MAX, UINT64_MAX, c.failure);
            LimitedStream out({}, UINT64_MAX, c.failingInput ? UINT64_MAX : limit, c.failure);
            try {
                if (encrypt) {
                    AESEncryptStream(&in, &out, settings.password, settings.encoding, settings.keySize,
                                     settings.iv, settings.padding, settings.mode, {});
                } else {
                    AESDecryptStream(&in, &out, settings.password, settings.encoding, settings.keySize,
                                     settings.iv, settings.padding, settings.mode, {});
                }
                ADD_FAILURE() << "no exception";
            } catch (const EStreamError& e) {
                // A thrown device error keeps its own message, while a short write count is
                // reported as Stream write error.
                EXPECT_STREQ(e.what(), c.message);
            }
            // What was written is a prefix of the full output.
            const Bytes& full = encrypt ? cipher : plain;
            // Nothing past the failing limit can have been written.
            ASSERT_LE(out.Contents().size(), limit);
            EXPECT_TRUE(std::equal(out.Contents().begin(), out.Contents().end(), full.begin()));
        }
    }
}

// Lengths of 4 GiB and more are counted in 64 bits.
TEST(AESStreamInterrupt, ProgressBeyondFourGiB) {
    // 2^32 + 5 bytes pad up to 2^32 + 16, which is length + 11 and needs more than 32 bits.
    const std::uint64_t length = (std::uint64_t{1} << 32) + 5;
    CipherSettings settings;
    // Cancels at call 1, so the run ends after one block and the input is never read in full.
    ProgressRecorder encryptCalls(1);
    ZeroStream in(length);
    // Not a MemoryStream, which would take room for the whole output at once.
    LimitedStream out({}, UINT64_MAX, UINT64_MAX, LimitedStream::Failure::Throw);
    AESEncryptStream(&in, &out, settings.password, settings.encoding, settings.keySize, settings.iv,
                     settings.padding, settings.mode, encryptCalls.Event());
    // Both recorded calls, 0 and 1, must carry Max = length + 11.
    EXPECT_EQ(encryptCalls.maxima, std::vector<std::int64_t>(2, static_cast<std::int64_t>(length + 11)));
    // The cancel at call 1 leaves exactly one 16-byte block written.
    EXPECT_EQ(out.size(), 16u);

    ProgressRecorder decryptCalls(1);
    // Feeds zeros of the padded length to the decryptor, which is likewise cancelled at call 1
    // after one block.
    ZeroStream cipherIn(length + 11);
    LimitedStream plainOut({}, UINT64_MAX, UINT64_MAX, LimitedStream::Failure::Throw);
    AESDecryptStream(&cipherIn, &plainOut, settings.password, settings.encoding, settings.keySize,
                     settings.iv, settings.padding, settings.mode, decryptCalls.Event());
    EXPECT_EQ(decryptCalls.maxima, std::vector<std::int64_t>(2, static_cast<std::int64_t>(length + 11)));
    EXPECT_EQ(plainOut.size(), 16u);
}

}  // namespace
}  // namespace larkvault
