/*
 * Exercises the file-level AES transforms of TDMCommon and the lower-level TransformInto path. The
 * Encrypt and Decrypt helpers choose between the whole-file and Fast functions by Method.
 * EncryptedSize predicts each output's length, and AllCipherCases builds the grid of settings.
 * Each test works in its own TScratchFolder and checks four things: the round-trip bytes, the
 * exact error text, that no ".lvtmp" temporary file is left behind, and, through TSourceGuard,
 * that sources keep their bytes and modification times. The Fast method encrypts only a 16-byte
 * head and copies the rest unchanged, and several tests rely on that layout.
 */
#include "core/files/file_transforms.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "cipher/aes_stream_runners.h"
#include "core/data_module.h"
#include "file_test_support.h"
#include "io/stream_errors.h"
#include "log_capture.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::HasTemporaryFiles;
using test::ReadFileBytes;
using test::TScratchFolder;
using test::TSourceGuard;
using test::WriteFileBytes;
using ::testing::HasSubstr;

// This runs while namespace-scope constants are initialised, before any test makes a scratch
// folder. It points TMPDIR at /dev/shm when that exists, but setenv is called with overwrite 0, so
// a TMPDIR already set is left alone. The bool exists only so the call can initialise a constant.
const bool kUsesMemoryTempFolder = test::PreferMemoryTempFolder();

// The password holds a non-ASCII letter and a newline, so the ASCII and UTF8 key encodings both
// receive bytes outside printable ASCII.
constexpr std::string_view kPassword = "pässwort\nzwei";
// This is the byte length of one cipher chunk: kStreamChunkBlocks blocks of 16 bytes each. Sizes
// and file-size limits below are placed around its edges.
constexpr std::size_t kCipherChunk = kStreamChunkBlocks * 16;

// Whole selects AESEncryptFile and AESDecryptFile; Fast selects the ...Fast pair, which, as the
// tests show, encrypts only a 16-byte head.
enum class Method { Whole, Fast };

// Holds one combination of settings, handed unchanged to both directions so that a round trip uses
// matching parameters.
struct TCipherCase {
    Method method;
    TKeySize keySize;
    TChainingMode mode;
    TPaddingMode padding;
    TKeyEncoding encoding;
};

// The generator is seeded, so every run produces the same bytes and a failing size can be
// reproduced. Each 32-bit output is cast to char, which keeps one byte of it.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    // Zero padding gives back a last byte of zero only collapsed; keep round trips exact.
    if (!bytes.empty() && bytes.back() == '\0') {
        bytes.back() = 'z';
    }
    return bytes;
}

// The Fast functions take no progress callback, so progress is only honoured for Method::Whole.
// The return value is the library's own: true on success and false when a progress callback
// cancels. Errors arrive as exceptions.
bool Encrypt(const TCipherCase& c, const std::string& src, const std::string& dest,
             const TAESProgressEvent& progress = nullptr, std::string_view key = kPassword) {
    if (c.method == Method::Fast) {
        return TDMCommon::AESEncryptFileFast(src, dest, key, c.encoding, c.keySize, TDMCommon::AESInitVector,
                                             c.padding, c.mode);
    }
    return TDMCommon::AESEncryptFile(src, dest, key, c.encoding, c.keySize, TDMCommon::AESInitVector,
                                     c.padding, c.mode, progress);
}

bool Decrypt(const TCipherCase& c, const std::string& src, const std::string& dest,
             const TAESProgressEvent& progress = nullptr, std::string_view key = kPassword) {
    if (c.method == Method::Fast) {
        return TDMCommon::AESDecryptFileFast(src, dest, key, c.encoding, c.keySize, TDMCommon::AESInitVector,
                                             c.padding, c.mode);
    }
    return TDMCommon::AESDecryptFile(src, dest, key, c.encoding, c.keySize, TDMCommon::AESInitVector,
                                     c.padding, c.mode, progress);
}

// Returns the ciphertext length the tests expect. Fast: zero padding keeps the size and PKCS7 adds
// one block, so 17 bytes becomes 33. Whole: an empty file stays empty; PKCS7 always adds padding,
// a full block on exact multiples (16 becomes 32, 17 becomes 32); zero padding rounds up to a
// block (16 stays 16, 17 becomes 32).
std::size_t EncryptedSize(const TCipherCase& c, std::size_t size) {
    const bool pkcs7 = c.padding == TPaddingMode::PKCS7Padding;
    if (c.method == Method::Fast) {
        return pkcs7 ? size + 16 : size;
    }
    if (size == 0) {
        return 0;
    }
    return pkcs7 ? (size / 16 + 1) * 16 : (size + 15) / 16 * 16;
}

// Produces 2 methods × 3 key sizes × 2 modes × 2 paddings × 2 encodings, which is 48 cases.
std::vector<TCipherCase> AllCipherCases() {
    std::vector<TCipherCase> cases;
    for (const Method method : {Method::Whole, Method::Fast}) {
        for (const TKeySize keySize : {TKeySize::AES128, TKeySize::AES192, TKeySize::AES256}) {
            for (const TChainingMode mode : {TChainingMode::ECB, TChainingMode::CBC}) {
                for (const TPaddingMode padding : {TPaddingMode::ZeroPadding, TPaddingMode::PKCS7Padding}) {
                    for (const TKeyEncoding encoding : {TKeyEncoding::ASCII, TKeyEncoding::UTF8}) {
                        cases.push_back({method, keySize, mode, padding, encoding});
                    }
                }
            }
        }
    }
    return cases;
}

// Prints the enum values as integers, so SCOPED_TRACE shows which combination and size failed.
std::string Describe(const TCipherCase& c, std::size_t size) {
    return "method=" + std::to_string(static_cast<int>(c.method)) +
           " key=" + std::to_string(static_cast<int>(c.keySize)) +
           " mode=" + std::to_string(static_cast<int>(c.mode)) +
           " padding=" + std::to_string(static_cast<int>(c.padding)) +
           " encoding=" + std::to_string(static_cast<int>(c.encoding)) + " size=" + std::to_string(size);
}

// Every method, key size, mode, padding and key encoding, over sizes around a
// block, the Fast heads and the cipher's chunk.
TEST(FileTransforms, RoundTripsEveryCombinationOverTheSizeGrid) {
    // Covers an empty file, the edges of one and two blocks, both sides of a chunk boundary, and a
    // file longer than two chunks. Sizes below 16 exercise the Fast method's lower limit.
    const std::vector<std::size_t> sizes{0,
                                         1,
                                         15,
                                         16,
                                         17,
                                         31,
                                         32,
                                         33,
                                         kCipherChunk - 1,
                                         kCipherChunk,
                                         kCipherChunk + 1,
                                         kCipherChunk + 16,
                                         2 * kCipherChunk + 17};
    TScratchFolder folder;
    // One pool is generated for the largest size, and each case takes a prefix of it instead of
    // generating again.
    const std::string pool = RandomBytes(sizes.back(), 1);
    int caseNumber = 0;
    for (const TCipherCase& c : AllCipherCases()) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(Describe(c, size));
            std::string bytes = pool.substr(0, size);
            // Ending in 'z' keeps whole-file zero padding from collapsing trailing zeros, which
            // would break the exact comparison below.
            if (size > 0) {
                bytes.back() = 'z';
            }
            // The running number gives every combination and size its own three files, so no case
            // reads another's output.
            const std::string name = folder.File(std::to_string(++caseNumber));
            const std::string plain = name + ".plain";
            const std::string sealed = name + ".sealed";
            const std::string back = name + ".back";
            WriteFileBytes(plain, bytes);
            // A Fast source needs a full 16-byte head; shorter ones throw EStreamError, and
            // continue skips the decryption check for them.
            if (c.method == Method::Fast && size < 16) {
                EXPECT_THROW(Encrypt(c, plain, sealed), EStreamError);
                continue;
            }
            ASSERT_TRUE(Encrypt(c, plain, sealed));
            const std::string cipherText = ReadFileBytes(sealed);
            ASSERT_EQ(cipherText.size(), EncryptedSize(c, size));
            // Any real encryption changes the first block. Below 16 bytes the comparison would
            // cover padding, so it is skipped.
            if (size >= 16) {
                EXPECT_NE(cipherText.substr(0, 16), bytes.substr(0, 16));
            }
            if (c.method == Method::Fast) {
                // This is the length of the encrypted head inside the output: 16 under zero
                // padding (size equals output size), or 32 under PKCS7 (output is size + 16).
                // Everything after it must equal the plain bytes from offset 16.
                const std::size_t head = cipherText.size() - size + 16;
                EXPECT_TRUE(cipherText.substr(head) == bytes.substr(16)) << "plain remainder changed";
            }
            ASSERT_TRUE(Decrypt(c, sealed, back));
            EXPECT_TRUE(ReadFileBytes(back) == bytes);
        }
    }
    // Checked once after all 48 × 13 runs, so a temporary file left by any of them fails the test.
    EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
}

// The head of a Fast file under zero padding may end in zero bytes (a zip header
// does); they must come back although zero padding strips trailing zeros.
TEST(FileTransforms, FastZeroPaddingKeepsAHeadThatEndsInZeros) {
    TScratchFolder folder;
    // The three sources are a zip-like header whose head ends in twelve zeros, sixteen zeros
    // followed by more data, and a file of exactly sixteen zeros with no remainder.
    for (const std::string& bytes : {std::string("PK\x03\x04", 4) + std::string(12, '\0') + "tail",
                                     std::string(16, '\0') + "rest", std::string(16, '\0')}) {
        SCOPED_TRACE(bytes.size());
        WriteFileBytes(folder.File("a.zip"), bytes);
        for (const TChainingMode mode : {TChainingMode::ECB, TChainingMode::CBC}) {
            const TCipherCase c{Method::Fast, TKeySize::AES256, mode, TPaddingMode::ZeroPadding,
                                TKeyEncoding::UTF8};
            ASSERT_TRUE(Encrypt(c, folder.File("a.zip"), folder.File("a.enc")));
            ASSERT_TRUE(Decrypt(c, folder.File("a.enc"), folder.File("a.out")));
            EXPECT_TRUE(ReadFileBytes(folder.File("a.out")) == bytes);
        }
    }
}

// Fast with zero padding keeps the 1000-byte length and changes only the first 16 bytes. With
// PKCS7, a 17-byte source becomes a 32-byte encrypted head followed by its 17th byte unchanged, 33
// bytes in all.
TEST(FileTransforms, FastLayoutKeepsEverythingAfterTheHeadInTheClear) {
    TScratchFolder folder;
    const std::string bytes = RandomBytes(1000, 7);
    WriteFileBytes(folder.File("src"), bytes);
    const TCipherCase zero{Method::Fast, TKeySize::AES128, TChainingMode::CBC, TPaddingMode::ZeroPadding,
                           TKeyEncoding::ASCII};
    ASSERT_TRUE(Encrypt(zero, folder.File("src"), folder.File("zero")));
    const std::string zeroOut = ReadFileBytes(folder.File("zero"));
    ASSERT_EQ(zeroOut.size(), 1000u);
    EXPECT_NE(zeroOut.substr(0, 16), bytes.substr(0, 16));
    EXPECT_EQ(zeroOut.substr(16), bytes.substr(16));

    const std::string seventeen = RandomBytes(17, 8);
    WriteFileBytes(folder.File("src17"), seventeen);
    TCipherCase pkcs7 = zero;
    pkcs7.padding = TPaddingMode::PKCS7Padding;
    ASSERT_TRUE(Encrypt(pkcs7, folder.File("src17"), folder.File("p17")));
    const std::string p17 = ReadFileBytes(folder.File("p17"));
    ASSERT_EQ(p17.size(), 33u);
    EXPECT_EQ(p17.back(), seventeen.back());
}

// Whole files under zero padding lose trailing zeros of the last block: the
// format's own rule, which the round trip grid avoids.
TEST(FileTransforms, WholeZeroPaddingCollapsesTrailingZeros) {
    TScratchFolder folder;
    const TCipherCase c{Method::Whole, TKeySize::AES128, TChainingMode::ECB, TPaddingMode::ZeroPadding,
                        TKeyEncoding::UTF8};
    // Each row pairs an input with the exact bytes decryption gives back. Every input ends in
    // zeros, and every output comes back shorter than its input.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {std::string("AB\0", 3), "AB"},
        {"AB" + std::string(30, '\0'), std::string("AB\0", 3)},
        {std::string(5, '\0'), std::string(1, '\0')},
    };
    for (const auto& row : cases) {
        WriteFileBytes(folder.File("in"), row.in);
        ASSERT_TRUE(Encrypt(c, folder.File("in"), folder.File("enc")));
        ASSERT_TRUE(Decrypt(c, folder.File("enc"), folder.File("out")));
        EXPECT_EQ(ReadFileBytes(folder.File("out")), row.out);
    }
}

// The fixed TDMCommon::AESInitVector is passed on each call, so even CBC gives identical bytes for
// the same source, key and settings.
TEST(FileTransforms, SameSourceAndSettingsGiveTheSameFile) {
    TScratchFolder folder;
    WriteFileBytes(folder.File("src"), RandomBytes(100, 3));
    const TCipherCase c{Method::Whole, TKeySize::AES192, TChainingMode::CBC, TPaddingMode::ZeroPadding,
                        TKeyEncoding::UTF8};
    ASSERT_TRUE(Encrypt(c, folder.File("src"), folder.File("one")));
    ASSERT_TRUE(Encrypt(c, folder.File("src"), folder.File("two")));
    EXPECT_EQ(ReadFileBytes(folder.File("one")), ReadFileBytes(folder.File("two")));
}

// A failed transform leaves no output and no temporary file, and an older file
// of the destination's name survives it.
TEST(FileTransforms, FailuresLeaveNothingAndKeepTheOlderDestination) {
    const TCipherCase wholePkcs7{Method::Whole, TKeySize::AES128, TChainingMode::CBC,
                                 TPaddingMode::PKCS7Padding, TKeyEncoding::UTF8};
    const TCipherCase fastPkcs7{Method::Fast, TKeySize::AES128, TChainingMode::CBC,
                                TPaddingMode::PKCS7Padding, TKeyEncoding::UTF8};
    const TCipherCase fastZero{Method::Fast, TKeySize::AES128, TChainingMode::ECB, TPaddingMode::ZeroPadding,
                               TKeyEncoding::UTF8};
    struct Case {
        const char* name;
        TCipherCase cipher;
        bool decrypt;
        std::string source;  // plain text, or "sealed:" + plain text encrypted with another password
        std::string message;
        // How a "sealed:" source is encrypted. Its last block must carry no random pad
        // byte, so that whether the wrong password is seen does not vary between runs.
        std::optional<TCipherCase> sealedWith;
    };
    // The rows fail for different reasons. 15 bytes is under the Fast head. 31 bytes is under the
    // 32 a Fast PKCS7 output needs. 20 bytes is not a whole number of blocks. The last two decrypt
    // under kPassword what was sealed with "another password"; the Fast one is also sealed with
    // zero padding but decrypted with PKCS7.
    const Case cases[] = {
        {"fast encryption of 15 bytes", fastZero, false, std::string(15, 'x'), "Stream read error", {}},
        {"fast decryption of 31 bytes", fastPkcs7, true, std::string(31, 'x'), "Stream read error", {}},
        {"fast zero-padded decryption of 15 bytes",
         fastZero,
         true,
         std::string(15, 'x'),
         "Stream read error",
         {}},
        {"whole decryption of 20 bytes",
         wholePkcs7,
         true,
         std::string(20, 'x'),
         "Invalid buffer size for decryption",
         {}},
        {"whole decryption under a wrong password", wholePkcs7, true, "sealed:" + RandomBytes(5007, 4),
         "Wrong password or cipher settings", wholePkcs7},
        {"fast decryption under a wrong password", fastPkcs7, true, "sealed:" + RandomBytes(500, 5),
         "Wrong password or cipher settings", fastZero},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TScratchFolder folder;
        const std::string src = folder.File("src.bin");
        const std::string dest = folder.File("dest.bin");
        // substr(7) drops the seven-character "sealed:" prefix and keeps the plain text that is
        // then encrypted.
        if (row.source.starts_with("sealed:")) {
            WriteFileBytes(folder.File("plain"), row.source.substr(7));
            ASSERT_TRUE(
                Encrypt(row.sealedWith.value(), folder.File("plain"), src, nullptr, "another password"));
        } else {
            WriteFileBytes(src, row.source);
        }
        // A destination that already exists must come through the failure unchanged, which the
        // check after the call verifies.
        WriteFileBytes(dest, "older file");
        const TSourceGuard guard({src});
        try {
            // Either direction must throw. A normal return reaches ADD_FAILURE, and the catch
            // compares the message exactly.
            row.decrypt ? Decrypt(row.cipher, src, dest) : Encrypt(row.cipher, src, dest);
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
        EXPECT_EQ(ReadFileBytes(dest), "older file");
        EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
        guard.ExpectUnchanged();
    }
}

// Five bytes under PKCS7 make exactly one 16-byte block. Any of the 1000 older bytes left in place
// would make the file longer.
TEST(FileTransforms, AnExistingDestinationIsReplacedNotAppendedTo) {
    TScratchFolder folder;
    WriteFileBytes(folder.File("src"), "short");
    WriteFileBytes(folder.File("dest"), std::string(1000, 'o'));
    const TCipherCase c{Method::Whole, TKeySize::AES128, TChainingMode::ECB, TPaddingMode::PKCS7Padding,
                        TKeyEncoding::UTF8};
    ASSERT_TRUE(Encrypt(c, folder.File("src"), folder.File("dest")));
    EXPECT_EQ(ReadFileBytes(folder.File("dest")).size(), 16u);
}

// A missing input raises EFOpenError with the path in its text and writes a log line naming the
// function. A destination under folders that do not exist raises EFCreateError naming that path.
TEST(FileTransforms, OpenAndCreateErrorsNameTheFile) {
    TScratchFolder folder;
    WriteFileBytes(folder.File("src"), "content");
    const TCipherCase c{Method::Whole, TKeySize::AES128, TChainingMode::ECB, TPaddingMode::ZeroPadding,
                        TKeyEncoding::UTF8};
    test::TLogCapture log;

    const std::string missing = folder.File("missing");
    try {
        Decrypt(c, missing, folder.File("out"));
        ADD_FAILURE() << "no error raised";
    } catch (const EFOpenError& e) {
        EXPECT_THAT(e.what(), HasSubstr(missing));
    }
    EXPECT_THAT(log.Text(), HasSubstr("AESDecryptFile: open input " + missing));

    const std::string noFolder = folder.File("no/such/folder/out");
    try {
        Encrypt(c, folder.File("src"), noFolder);
        ADD_FAILURE() << "no error raised";
    } catch (const EFCreateError& e) {
        EXPECT_THAT(e.what(), HasSubstr(noFolder));
    }
}

// Writing the output onto the source (by another path, or through a hard link)
// would replace the source; it is refused and the source stays as it was.
TEST(FileTransforms, TheSourceItselfIsNeverADestination) {
    // "sub" is created so that "sub/../src.txt" resolves. The three destinations are the same
    // path, that path reached through "sub/..", and a hard link to the same file. Both methods
    // must refuse all three.
    TScratchFolder folder;
    std::filesystem::create_directory(folder.File("sub"));
    const std::string src = folder.File("src.txt");
    WriteFileBytes(src, "keep me as I am, all of me");
    std::filesystem::create_hard_link(src, folder.File("link.txt"));
    const TSourceGuard guard({src});
    const TCipherCase whole{Method::Whole, TKeySize::AES128, TChainingMode::ECB, TPaddingMode::ZeroPadding,
                            TKeyEncoding::UTF8};
    const TCipherCase fast{Method::Fast, TKeySize::AES128, TChainingMode::ECB, TPaddingMode::ZeroPadding,
                           TKeyEncoding::UTF8};
    for (const std::string& dest : {src, folder.File("sub/../src.txt"), folder.File("link.txt")}) {
        SCOPED_TRACE(dest);
        EXPECT_THROW(Encrypt(whole, src, dest), EFCreateError);
        EXPECT_THROW(Encrypt(fast, src, dest), EFCreateError);
    }
    guard.ExpectUnchanged();
    EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
}

TEST(FileTransforms, ProgressRunsToTheFullSizeAndCancelLeavesNothing) {
    TScratchFolder folder;
    const std::string src = folder.File("src");
    const std::string dest = folder.File("dest");
    WriteFileBytes(src, RandomBytes(100000, 9));
    WriteFileBytes(dest, "older file");
    const TCipherCase c{Method::Whole, TKeySize::AES256, TChainingMode::CBC, TPaddingMode::PKCS7Padding,
                        TKeyEncoding::UTF8};

    // Both values start at -1, so a callback that never runs fails the checks below.
    std::int64_t last = -1;
    std::int64_t max = -1;
    const auto watch = [&](bool&, std::int64_t, std::int64_t Max, std::int64_t Position) {
        last = Position;
        max = Max;
    };
    ASSERT_TRUE(Encrypt(c, src, folder.File("sealed"), watch));
    // 100000 bytes under PKCS7 give (100000 / 16 + 1) × 16 = 100016. Progress both ends at and
    // reports that full encrypted size.
    EXPECT_EQ(last, 100016);
    EXPECT_EQ(max, 100016);

    for (const bool decrypt : {false, true}) {
        SCOPED_TRACE(decrypt);
        // Cancelling once position 32 is reached stops the run partway through. The call returns
        // false instead of throwing, and the older destination must remain.
        const auto stopAt32 = [](bool& Cancel, std::int64_t, std::int64_t, std::int64_t Position) {
            Cancel = Position >= 32;
        };
        // Decryption reads the "sealed" file made above, so both directions are cancelled on the
        // same 100000-byte data.
        const bool done =
            decrypt ? Decrypt(c, folder.File("sealed"), dest, stopAt32) : Encrypt(c, src, dest, stopAt32);
        EXPECT_FALSE(done);
        EXPECT_EQ(ReadFileBytes(dest), "older file");
        EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
    }
}

// A device that fails mid-file: the file-size limit makes every write past it
// fail with EFBIG (SIGXFSZ ignored), both for the cipher's writes (in the second
// chunk, which is written behind the transform) and for the kernel copy of a Fast
// file's remainder.
TEST(FileTransforms, AWriteErrorMidFileReachesTheCallerAndLeavesNothing) {
    TScratchFolder folder;
    const std::string src = folder.File("big.bin");
    // The source is three chunks long, and the limit is one chunk plus 100000 bytes. The first
    // chunk therefore fits, and a write inside the second chunk fails.
    WriteFileBytes(src, RandomBytes(3 * kCipherChunk, 11));
    const TSourceGuard guard({src});
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of the signal ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = kCipherChunk + 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    const TCipherCase whole{Method::Whole, TKeySize::AES128, TChainingMode::CBC, TPaddingMode::PKCS7Padding,
                            TKeyEncoding::UTF8};
    const TCipherCase fast{Method::Fast, TKeySize::AES128, TChainingMode::CBC, TPaddingMode::PKCS7Padding,
                           TKeyEncoding::UTF8};
    std::string wholeError;
    std::string fastError;
    try {
        Encrypt(whole, src, folder.File("whole.out"));
    } catch (const std::exception& e) {
        wholeError = e.what();
    }
    try {
        Encrypt(fast, src, folder.File("fast.out"));
    } catch (const std::exception& e) {
        fastError = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The text names the destination the user knows, not a temporary file.
    EXPECT_THAT(wholeError, HasSubstr("File too large"));
    EXPECT_THAT(wholeError, HasSubstr("\"" + folder.File("whole.out") + "\""));
    EXPECT_THAT(fastError, HasSubstr("File too large"));
    EXPECT_THAT(fastError, HasSubstr("\"" + folder.File("fast.out") + "\""));
    // Only the source is left: neither output nor any temporary file survived the failed writes.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"big.bin"});
    guard.ExpectUnchanged();
}

// A source that has become a FIFO (or a device) since it was listed fails at
// once with its name; opening it must not wait for a writer.
TEST(FileTransforms, ASourceThatIsNotARegularFileFailsAtOnce) {
    TScratchFolder folder;
    const std::string fifo = folder.File("was-a-file");
    // Opening a FIFO for reading waits for a writer, so this source would hang any code that
    // opened it before checking its type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(20);  // a hang ends the test program instead of the test run
    // /dev/null is a character device, another source that is not a regular file; both methods
    // must reject each source with the same exact text.
    for (const std::string& src : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(src);
        for (const TCipherCase& c : {TCipherCase{Method::Whole, TKeySize::AES128, TChainingMode::ECB,
                                                 TPaddingMode::ZeroPadding, TKeyEncoding::UTF8},
                                     TCipherCase{Method::Fast, TKeySize::AES128, TChainingMode::ECB,
                                                 TPaddingMode::ZeroPadding, TKeyEncoding::UTF8}}) {
            try {
                Encrypt(c, src, folder.File("out"));
                ADD_FAILURE() << "no error raised";
            } catch (const EFOpenError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Cannot open file \"" + src + "\". It is not a regular file");
            }
        }
        // GetFileMD5 must reject the same sources by raising EFOpenError.
        EXPECT_THROW(TDMCommon().GetFileMD5(src), EFOpenError);
    }
    ::alarm(0);
    // Besides the FIFO, nothing was created: no output and no temporary file.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"was-a-file"});
}

// A source that changes while it is read fails its transform, whichever way it
// changes, instead of giving an output made of part of it.
TEST(FileTransforms, ASourceThatChangesWhileReadFails) {
    // The three changes are: Grow writes four bytes at the current end, Shrink truncates to 100
    // bytes, and Rewrite overwrites nine bytes in the third chunk without changing the size.
    enum class Change { Grow, Shrink, Rewrite };
    for (const TTransformKind kind : {TTransformKind::EncryptWhole, TTransformKind::EncryptFast}) {
        for (const Change change : {Change::Grow, Change::Shrink, Change::Rewrite}) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << static_cast<int>(kind) << " change " << static_cast<int>(change));
            TScratchFolder folder;
            const std::string src = folder.File("src");
            WriteFileBytes(src, RandomBytes(3 * kCipherChunk, 12));
            // An old time, so that any write shows in it.
            const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            ::utimensat(AT_FDCWD, src.c_str(), old, 0);
            // The callback makes only one change. "changed" also lets the test prove the callback
            // ran at all.
            bool changed = false;
            // The first report after the start (the cipher's first block, the first
            // step of the Fast file's copy) changes the source.
            const auto changeIt = [&](bool&, std::int64_t, std::int64_t, std::int64_t Position) {
                // For the whole method the report at position 0 is skipped, so the change lands
                // after reading has begun. A Fast transform changes the source at its first
                // report, whatever the position.
                if (changed || (kind == TTransformKind::EncryptWhole && Position == 0)) {
                    return;
                }
                changed = true;
                // O_WRONLY without O_TRUNC leaves the file as it is until the chosen write or
                // truncate runs.
                const int fd = ::open(src.c_str(), O_WRONLY);
                bool written = false;
                if (change == Change::Grow) {
                    written = ::pwrite(fd, "more", 4, 3 * kCipherChunk) == 4;
                } else if (change == Change::Shrink) {
                    written = ::ftruncate(fd, 100) == 0;
                } else {
                    written = ::pwrite(fd, "same size", 9, 2 * kCipherChunk) == 9;
                }
                ::close(fd);
                ASSERT_TRUE(written) << "the source could not be changed";
            };
            // The output tree is rooted at the scratch folder, which keeps the output inside the
            // folder whose entries are checked below.
            TOutputTree tree(folder.Path().string());
            const TCipherArgs args{kPassword,
                                   TKeyEncoding::UTF8,
                                   TKeySize::AES128,
                                   TDMCommon::AESInitVector,
                                   TPaddingMode::PKCS7Padding,
                                   TChainingMode::CBC};
            try {
                // Either TransformInto or Commit may raise; both sit in one try, so a commit that
                // went through would reach ADD_FAILURE.
                TransformInto(kind, src, tree, folder.File("out"), args, changeIt, 16)->Commit();
                ADD_FAILURE() << "no error raised";
            } catch (const EStreamError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Cannot read file \"" + src + "\". It changed while being read");
            }
            EXPECT_TRUE(changed);
            // The failed transform left only the source: no "out" and no temporary file.
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"src"});
        }
    }
}

// A file that reports no size (as those under /proc do) is encrypted from what
// reading it gives, not as the empty file its size says.
TEST(FileTransforms, AFileThatReportsNoSizeIsReadToItsEnd) {
    // Files under /proc such as this one report a size of zero, yet reading them returns data.
    const std::string src = "/proc/self/cmdline";
    const std::string content = ReadFileBytes(src);
    // At least 32 bytes gives the Fast method a full head plus bytes after it, so both layouts are
    // tested for real.
    ASSERT_GE(content.size(), 32u);
    TScratchFolder folder;
    for (const Method method : {Method::Whole, Method::Fast}) {
        SCOPED_TRACE(static_cast<int>(method));
        const TCipherCase c{method, TKeySize::AES256, TChainingMode::CBC, TPaddingMode::PKCS7Padding,
                            TKeyEncoding::UTF8};
        ASSERT_TRUE(Encrypt(c, src, folder.File("sealed")));
        // The expected size comes from the bytes actually read, not from the zero size the file
        // reports.
        EXPECT_EQ(ReadFileBytes(folder.File("sealed")).size(), EncryptedSize(c, content.size()));
        ASSERT_TRUE(Decrypt(c, folder.File("sealed"), folder.File("back")));
        EXPECT_TRUE(ReadFileBytes(folder.File("back")) == content);
    }
    // The digest also comes from reading the file to its end, and must be 32 characters long.
    EXPECT_EQ(TDMCommon().GetFileMD5(src).size(), 32u);
}

}  // namespace
}  // namespace larkvault
