/*
 * Tests what callers of the stream operations can observe, mostly through in-memory streams and
 * the EncryptBytes and DecryptBytes helpers. The checks cover output lengths for each padding, one
 * Position and Max report per 16 bytes, the PKCS7 tail shape, zero-padding trimming, key and IV
 * preparation, chaining modes, error messages, and where input and output positions end. A few
 * tests call AESEncryptStream and AESDecryptStream directly, to start the output at a chosen
 * position or to pass null streams.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cipher/aes_kernels.h"
#include "cipher/cipher_errors.h"
#include "stream_test_support.h"

// The observable behaviour of the stream operations: lengths, padding, progress calls,
// cancelling, errors and where the streams are left.
namespace larkvault {
namespace {

using namespace test;

// Byte i is i*7+1 modulo 256. The first zero is at index 73 (7*73+1 = 512), so sequences up to 73
// bytes hold no zero byte, and the last bytes used here (for lengths 37, 255 and 256: 253, 243,
// 250) are non-zero, as zero padding needs.
Bytes Sequence(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return bytes;
}

// One expected report per block: for example, max 32 gives 0, 16, 32.
std::vector<std::int64_t> PositionsUpTo(std::int64_t max) {
    std::vector<std::int64_t> positions;
    for (std::int64_t p = 0; p <= max; p += 16) {
        positions.push_back(p);
    }
    return positions;
}

// Under any other value of the variable the path is not checked.
TEST(AESStream, ActivePathFollowsTheEnvironment) {
    const char* value = std::getenv("LARKVAULT_NO_AESNI");
    if (value != nullptr && std::string(value) == "1") {
        EXPECT_EQ(ActiveAESPath(), AESPath::Portable);
    } else if (value == nullptr) {
        EXPECT_EQ(ActiveAESPath(), AESNIAvailable() ? AESPath::AESNI : AESPath::Portable);
    }
}

TEST(AESStream, EmptyInputWritesNothingAndCallsNothing) {
    for (const auto& settings : AllSettings()) {
        SCOPED_TRACE(settings.Describe());
        ProgressRecorder encryptCalls;
        ProgressRecorder decryptCalls;
        // Even PKCS7, which pads every non-empty input, writes no block and makes no progress call
        // for an empty one.
        EXPECT_TRUE(EncryptBytes({}, settings, encryptCalls.Event()).empty());
        EXPECT_TRUE(DecryptBytes({}, settings, decryptCalls.Event()).empty());
        EXPECT_TRUE(encryptCalls.positions.empty());
        EXPECT_TRUE(decryptCalls.positions.empty());
    }
}

// Lengths around the block size: the output length, Max and the Position sequence in
// both directions, and the round trip.
TEST(AESStream, LengthsAndProgressAroundTheBlockSize) {
    struct Case {
        std::size_t length;
        std::size_t zeroPadded;
        std::size_t pkcs7Padded;
    };
    // Zero padding rounds up to a multiple of 16 and adds nothing to whole blocks, while PKCS7
    // always adds 1 to 16 bytes, so 16 bytes become 32 and 256 become 272.
    const Case cases[] = {{1, 16, 16},  {13, 16, 16}, {15, 16, 16}, {16, 16, 32},    {17, 32, 32},
                          {31, 32, 32}, {32, 32, 48}, {40, 48, 48}, {255, 256, 256}, {256, 256, 272}};
    for (const auto& settings : AllSettings()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(settings.Describe() + ", " + std::to_string(c.length) + " bytes");
            const Bytes plain = Sequence(c.length);
            const auto expected = static_cast<std::int64_t>(
                settings.padding == TPaddingMode::ZeroPadding ? c.zeroPadded : c.pkcs7Padded);
            ProgressRecorder encryptCalls;
            const Bytes cipher = EncryptBytes(plain, settings, encryptCalls.Event());
            EXPECT_EQ(static_cast<std::int64_t>(cipher.size()), expected);
            EXPECT_EQ(encryptCalls.positions, PositionsUpTo(expected));
            EXPECT_EQ(encryptCalls.maxima,
                      std::vector<std::int64_t>(encryptCalls.positions.size(), expected));
            // The cancel flag handed to the first progress call starts out false.
            EXPECT_TRUE(encryptCalls.cancelWasFalseAtFirstCall);

            ProgressRecorder decryptCalls;
            EXPECT_EQ(DecryptBytes(cipher, settings, decryptCalls.Event()), plain);
            EXPECT_EQ(decryptCalls.positions, PositionsUpTo(expected));
            EXPECT_EQ(decryptCalls.maxima,
                      std::vector<std::int64_t>(decryptCalls.positions.size(), expected));
        }
    }
}

// The last block of a PKCS7 encryption, opened with the raw block cipher: the pad
// length everywhere, one random byte only when three or more pad bytes leave room for
// it between the first and the last.
TEST(AESStream, Pkcs7PaddingBlockShape) {
    CipherSettings settings;
    settings.mode = TChainingMode::ECB;
    const Bytes key =
        ExpectedKeyBlock(Bytes(settings.password.begin(), settings.password.end()), settings.keySize);
    for (std::size_t length = 0; length <= 16; ++length) {
        // Each encryption draws its own random pad byte, so repeated trials reach several values
        // and places.
        for (int trial = 0; trial < 20; ++trial) {
            // Length 0 stands for a 16-byte plain text, whose pad fills a whole block of 16.
            const Bytes plain = Sequence(length == 0 ? 16 : length);
            const Bytes opened =
                OpensslCrypt(false, settings.keySize, settings.mode, key, {}, EncryptBytes(plain, settings));
            const std::size_t pad = opened.size() - plain.size();
            SCOPED_TRACE(std::to_string(plain.size()) + " bytes, pad " + std::to_string(pad));
            ASSERT_EQ(pad, 16 - plain.size() % 16);
            const Bytes tail(opened.end() - static_cast<std::ptrdiff_t>(pad), opened.end());
            EXPECT_EQ(tail.front(), pad);
            EXPECT_EQ(tail.back(), pad);
            int others = 0;
            for (std::size_t i = 1; i + 1 < pad; ++i) {
                others += tail[i] != pad ? 1 : 0;
                EXPECT_NE(tail[i], 255);
            }
            EXPECT_LE(others, 1);
            // With 1 or 2 pad bytes there is no room between first and last, so the tail must be
            // the pad length alone.
            if (pad <= 2) {
                EXPECT_EQ(tail, Bytes(pad, static_cast<std::uint8_t>(pad)));
            }
        }
    }
}

TEST(AESStream, ZeroPaddingRoundTrips) {
    struct Case {
        const char* name;
        Bytes plain;
        Bytes back;
    };
    Bytes abThenZeros = {0x41, 0x42};
    abThenZeros.resize(32, 0);
    // In these cases trailing zeros are removed, and one zero byte stays when the last decrypted
    // block is all zeros, as in the last three cases.
    const Case cases[] = {
        {"ends in a non-zero byte", Sequence(37), Sequence(37)},
        {"one block ending in zero", {0x41, 0x42, 0x00}, {0x41, 0x42}},
        {"two whole blocks of trailing zeros", abThenZeros, {0x41, 0x42, 0x00}},
        {"sixteen zero bytes", Bytes(16, 0), Bytes(1, 0)},
        {"five zero bytes", Bytes(5, 0), Bytes(1, 0)},
    };
    CipherSettings settings;
    settings.padding = TPaddingMode::ZeroPadding;
    for (const auto mode : {TChainingMode::ECB, TChainingMode::CBC}) {
        settings.mode = mode;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == TChainingMode::ECB ? " ECB" : " CBC"));
            EXPECT_EQ(DecryptBytes(EncryptBytes(c.plain, settings), settings), c.back);
        }
    }
}

// The zero trim stops at the position the output had before the call and leaves the
// output there; the input is left at its end and an encryption's output after its end.
TEST(AESStream, WhereTheStreamsAreLeft) {
    CipherSettings settings;
    settings.padding = TPaddingMode::ZeroPadding;
    // Sixteen zero bytes make one block that decrypts to all zeros.
    const Bytes cipher = EncryptBytes(Bytes(16, 0), settings);

    MemoryStream in(cipher);
    // The output already holds three zeros before position 3, so a trim that ran past the start
    // would remove them.
    MemoryStream out(Bytes{0x00, 0x00, 0x00});
    out.seek(3);
    AESDecryptStream(&in, &out, settings.password, settings.encoding, settings.keySize, settings.iv,
                     settings.padding, settings.mode, {});
    // Four zeros: the three old ones and the single kept zero, while the position stays at the
    // start of the run.
    EXPECT_EQ(out.Contents(), Bytes(4, 0));
    EXPECT_EQ(out.position(), 3u);
    EXPECT_EQ(in.position(), in.size());

    MemoryStream plain(Sequence(20));
    MemoryStream sealed(Bytes{0x55});
    sealed.seek(1);
    AESEncryptStream(&plain, &sealed, settings.password, settings.encoding, settings.keySize, settings.iv,
                     settings.padding, settings.mode, {});
    // One old byte plus 20 bytes rounded up to 32 gives 33, and the position is left at that end.
    EXPECT_EQ(sealed.size(), 33u);
    EXPECT_EQ(sealed.position(), 33u);
    EXPECT_EQ(sealed.Contents()[0], 0x55);
    EXPECT_EQ(plain.position(), 20u);

    settings.padding = TPaddingMode::PKCS7Padding;
    MemoryStream pkcsIn(EncryptBytes(Sequence(20), settings));
    MemoryStream pkcsOut;
    AESDecryptStream(&pkcsIn, &pkcsOut, settings.password, settings.encoding, settings.keySize, settings.iv,
                     settings.padding, settings.mode, {});
    // The PKCS7 pad is not written, so the position ends after the 20 plain bytes.
    EXPECT_EQ(pkcsOut.position(), 20u);
}

TEST(AESStream, KeyAndIVPreparation) {
    // Zero padding and a plain text of whole blocks: no random pad byte to tell runs apart.
    CipherSettings base;
    base.mode = TChainingMode::CBC;
    base.padding = TPaddingMode::ZeroPadding;
    const Bytes plain = Sequence(48);
    // Only the given fields differ from base, so equal cipher texts mean equal keys and IVs.
    auto cipherWith = [&](const std::string& password, TKeySize keySize, TKeyEncoding encoding,
                          const std::string& iv) {
        CipherSettings s = base;
        s.password = password;
        s.keySize = keySize;
        s.encoding = encoding;
        s.iv = iv;
        return EncryptBytes(plain, s);
    };
    const auto utf8 = TKeyEncoding::UTF8;
    const auto ascii = TKeyEncoding::ASCII;
    const auto k128 = TKeySize::AES128;

    // A 128-bit key keeps the first 16 bytes; a 256-bit key sees the difference.
    EXPECT_EQ(cipherWith("0123456789abcdefXYZ", k128, utf8, base.iv),
              cipherWith("0123456789abcdef-other", k128, utf8, base.iv));
    EXPECT_NE(cipherWith("0123456789abcdefXYZ", TKeySize::AES256, utf8, base.iv),
              cipherWith("0123456789abcdef-other", TKeySize::AES256, utf8, base.iv));

    // The empty password is the all-zero key of the chosen size.
    for (const auto keySize : {TKeySize::AES128, TKeySize::AES192, TKeySize::AES256}) {
        const Bytes zeroKey(16 + 8 * static_cast<std::size_t>(keySize), 0);
        EXPECT_EQ(cipherWith("", keySize, utf8, base.iv),
                  OpensslCrypt(true, keySize, TChainingMode::CBC, zeroKey, ExpectedIVBlock(base.iv), plain));
    }

    // Every line-break style becomes CR LF.
    const Bytes crlf = cipherWith("line one\r\nline two", k128, utf8, base.iv);
    // Lone LF, lone CR and LF followed by CR all give the same cipher text as CR LF.
    for (const std::string password : {"line one\nline two", "line one\rline two", "line one\n\rline two"}) {
        EXPECT_EQ(cipherWith(password, k128, utf8, base.iv), crlf);
    }

    // ASCII turns each UTF-16 code unit above 127 into '?'; UTF-8 keeps the bytes.
    EXPECT_EQ(cipherWith("p\xc3\xa4ss", k128, ascii, base.iv), cipherWith("p?ss", k128, utf8, base.iv));
    EXPECT_EQ(cipherWith("\xf0\x9f\x94\x91key", k128, ascii, base.iv),
              cipherWith("??key", k128, utf8, base.iv));
    EXPECT_NE(cipherWith("p\xc3\xa4ss", k128, utf8, base.iv), cipherWith("p?ss", k128, utf8, base.iv));

    // The IV text is cut at 16 bytes and zero-filled.
    EXPECT_EQ(cipherWith("pw", k128, utf8, "0123456789abcdefEXTRA"),
              cipherWith("pw", k128, utf8, "0123456789abcdef"));
    // The length argument keeps the two embedded NULs, so equality shows the short IV is filled
    // with zeros.
    EXPECT_EQ(cipherWith("pw", k128, utf8, "short"),
              cipherWith("pw", k128, utf8, std::string("short\0\0", 7)));
}

TEST(AESStream, ChainingModes) {
    CipherSettings settings;
    settings.padding = TPaddingMode::ZeroPadding;
    const Bytes block = Sequence(16);
    Bytes plain = block;
    plain.reserve(2 * block.size());
    plain.insert(plain.end(), block.begin(), block.end());  // two equal blocks

    settings.mode = TChainingMode::ECB;
    const Bytes ecb = EncryptBytes(plain, settings);
    // Under ECB, equal plain blocks give equal cipher blocks.
    EXPECT_TRUE(std::equal(ecb.begin(), ecb.begin() + 16, ecb.begin() + 16));
    settings.iv = "another IV text!";
    // ECB ignores the IV text entirely.
    EXPECT_EQ(EncryptBytes(plain, settings), ecb);

    settings.mode = TChainingMode::CBC;
    const Bytes cbc = EncryptBytes(plain, settings);
    settings.iv = "yet another IV!!";
    const Bytes otherIV = EncryptBytes(plain, settings);
    // CBC chains the blocks, so equal plain blocks differ, and a new IV changes the first block
    // and, through the chain, the second.
    EXPECT_FALSE(std::equal(cbc.begin(), cbc.begin() + 16, cbc.begin() + 16));
    EXPECT_FALSE(std::equal(cbc.begin(), cbc.begin() + 16, otherIV.begin()));
    EXPECT_FALSE(std::equal(cbc.begin() + 16, cbc.end(), otherIV.begin() + 16));
}

TEST(AESStream, InvalidDecryptionLength) {
    for (const auto& settings : AllSettings()) {
        ProgressRecorder calls;
        // Seventeen bytes are not a multiple of 16, so decryption fails before any write or
        // progress call.
        MemoryStream in(Sequence(17));
        MemoryStream out;
        try {
            AESDecryptStream(&in, &out, settings.password, settings.encoding, settings.keySize, settings.iv,
                             settings.padding, settings.mode, calls.Event());
            ADD_FAILURE() << "no exception for " << settings.Describe();
        } catch (const EAESError& e) {
            EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
        }
        EXPECT_TRUE(out.Contents().empty());
        EXPECT_TRUE(calls.positions.empty());
    }
}

TEST(AESStream, NullStreams) {
    MemoryStream stream;
    const CipherSettings s;
    using Operation =
        void (*)(ByteStream*, ByteStream*, std::string_view, TKeyEncoding, TKeySize, std::string_view,
                 TPaddingMode, TChainingMode, const TAESProgressEvent&, std::uint64_t);
    for (const Operation operation : {&AESEncryptStream, &AESDecryptStream}) {
        for (const bool inMissing : {true, false}) {
            try {
                // The output is always null here; when both are null the expected message names
                // InStream, so the input is checked first.
                operation(inMissing ? nullptr : &stream, nullptr, s.password, s.encoding, s.keySize, s.iv,
                          s.padding, s.mode, {}, kAesProgressEveryBlock);
                ADD_FAILURE() << "no exception";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), inMissing ? "Error: InStream is nil." : "Error: OutStream is nil.");
            }
        }
    }
}

}  // namespace
}  // namespace larkvault
