/*
 * Checks the AES block cipher and its bulk kernels against known answers and against each other.
 * Keys are expanded through EncryptKeys or DecryptKeys, and WithRoundKeysFor turns a key length
 * known only at run time into the round-key record type that every key-dependent check is
 * templated on. The single-block routines are checked first, with FIPS-197 vectors and table spot
 * values. The kernel tests then run once per AESPath and use AESEncryptBlock as the reference for
 * ECB and CBC: over many blocks, in split calls, into separate output buffers and in place. Every
 * vector file is read from the test data directory and must hold three entries.
 */
#include "cipher/aes_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "cipher/aes_kernels.h"
#include "cipher/aes_tables.h"
#include "vector_file.h"

namespace larkvault {
namespace {

using test::FromHex;
using test::ToHex;
using Bytes = std::vector<std::uint8_t>;

// LARKVAULT_TEST_DATA_DIR is a string-literal macro pasted to the suffix at compile time, and
// every vector file name is appended to this directory.
const std::string kVectorDir = LARKVAULT_TEST_DATA_DIR "/aes/";

// Expands key into a fresh encryption schedule. The fixed-extent span requires key.size() to equal
// kAesKeyBytes<RoundKeys>. Callers pick RoundKeys from the key length, so a 24-byte key leads to
// TAESRoundKeys192.
template <class RoundKeys>
RoundKeys EncryptKeys(const Bytes& key) {
    RoundKeys roundKeys;
    AESExpandEncryptKey(std::span<const std::uint8_t, kAesKeyBytes<RoundKeys>>(key.data(), key.size()),
                        roundKeys);
    return roundKeys;
}

// Works like EncryptKeys but builds the decryption schedule, whose inner words differ from the
// encryption words as DecryptionRoundKeysAreTheInverseCipherKeys checks.
template <class RoundKeys>
RoundKeys DecryptKeys(const Bytes& key) {
    RoundKeys roundKeys;
    AESExpandDecryptKey(std::span<const std::uint8_t, kAesKeyBytes<RoundKeys>>(key.data(), key.size()),
                        roundKeys);
    return roundKeys;
}

// Calls f with a value of the round-key record type that fits the key length.
template <class F>
void WithRoundKeysFor(std::size_t keyBytes, F&& f) {
    // The argument serves only as a type tag: callers read its type through decltype and ignore
    // its value.
    switch (keyBytes) {
        case 16:
            f(TAESRoundKeys128{});
            break;
        case 24:
            f(TAESRoundKeys192{});
            break;
        case 32:
            f(TAESRoundKeys256{});
            break;
        default:
            // FAIL records a fatal failure and returns from this function, so f is not called and
            // the caller's lambda body never runs for an unsupported length.
            FAIL() << "no AES key has " << keyBytes << " bytes";
    }
}

// Copies exactly block.size() bytes, so bytes must hold at least that many; longer input is cut to
// its first block.
TAESBlock ToBlock(const Bytes& bytes) {
    TAESBlock block{};
    std::memcpy(block.data(), bytes.data(), block.size());
    return block;
}

Bytes ToBytes(const TAESBlock& block) {
    return Bytes(block.begin(), block.end());
}

// Each byte is the low eight bits of one generator output. Fixed seeds make every run draw the
// same keys and data.
Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    Bytes bytes(count);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Straight from the field arithmetic, byte by byte, to check the word-wise version.
std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    // Shift-and-add multiplication: each set bit of b adds the current multiple of a, and a is
    // doubled in the field after each bit.
    for (; b != 0; b >>= 1) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        // Doubling shifts left and, when the top bit falls out, folds it back in with 0x1b so the
        // product stays within a byte.
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0));
    }
    return product;
}

std::uint32_t ReferenceInvMixColumn(std::uint32_t column) {
    std::uint8_t a[4];
    // Byte i of the column is taken from bits 8i to 8i+7, so the lowest byte of the word is the
    // first row.
    for (int i = 0; i < 4; ++i) {
        a[i] = static_cast<std::uint8_t>(column >> (8 * i));
    }
    static constexpr std::uint8_t kRow[4] = {0x0e, 0x0b, 0x0d, 0x09};
    std::uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        for (int j = 0; j < 4; ++j) {
            // Output byte i is the XOR over j of a[j] times kRow[(j - i) mod 4], a circulant
            // matrix row. For i = 1 the coefficients for a[0] to a[3] are 09, 0e, 0b and 0d.
            b ^= GfMul(a[j], kRow[(j - i + 4) % 4]);
        }
        result |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    return result;
}

TEST(AESTables, HoldTheFips197Values) {
    EXPECT_EQ(aes::kSBox[0x00], 0x63u);
    EXPECT_EQ(aes::kSBox[0x53], 0xedu);
    EXPECT_EQ(aes::kSBox[0xff], 0x16u);
    EXPECT_EQ(aes::kInvSBox[0x63], 0x00u);
    EXPECT_EQ(aes::kInvSBox[0x00], 0x52u);
    // S(0) = 63: {02}63 = c6, {03}63 = a5.
    EXPECT_EQ(aes::kEncTable[0x00], 0xa56363c6u);
    // InvS(0) = 52: {0e}52 = 51, {09}52 = f4, {0d}52 = a7, {0b}52 = 50.
    EXPECT_EQ(aes::kDecTable[0x00], 0x50a7f451u);
    // Every byte value must round-trip through the forward and inverse S-box, which also shows
    // that the forward box is a permutation.
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(aes::kInvSBox[aes::kSBox[x]], static_cast<std::uint32_t>(x));
    }
}

TEST(AESBlock, Fips197VectorsInBothDirections) {
    const auto vectors = test::ReadVectorFile(kVectorDir + "fips197_block.vec");
    // Stops at once if the file has lost or gained entries.
    ASSERT_EQ(vectors.size(), 3u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.section);
        WithRoundKeysFor(v.key.size(), [&](auto tag) {
            using RoundKeys = decltype(tag);
            TAESBlock out;
            // Decryption starts from the expected ciphertext rather than from out, so a wrong
            // encryption cannot mask or cause a decryption failure.
            AESEncryptBlock(ToBlock(v.in), EncryptKeys<RoundKeys>(v.key), out);
            EXPECT_EQ(ToHex(ToBytes(out)), ToHex(v.out));
            AESDecryptBlock(ToBlock(v.out), DecryptKeys<RoundKeys>(v.key), out);
            EXPECT_EQ(ToHex(ToBytes(out)), ToHex(v.in));
        });
    }
}

TEST(AESBlock, LastEncryptionRoundKeyOfTheFips197Key) {
    const auto roundKeys = EncryptKeys<TAESRoundKeys128>(FromHex("009e604a6e419cd6a010ed980eea3d8a"));
    Bytes last(16);
    // Words 40 to 43 are the last four of the 44 words in an AES-128 schedule, the eleventh round
    // key. Their raw bytes are compared in memory order.
    std::memcpy(last.data(), &roundKeys[40], 16);
    EXPECT_EQ(ToHex(last), "13111d7fe3944a17f307a78b4d2b30c5");
}

TEST(AESBlock, AllZeroKeyIsAnOrdinaryKey) {
    // Known answer for AES-128 with key and plaintext all zero.
    TAESBlock out;
    AESEncryptBlock(TAESBlock{}, EncryptKeys<TAESRoundKeys128>(Bytes(16, 0)), out);
    EXPECT_EQ(ToHex(ToBytes(out)), "66e94bd4ef8a2c3b884cfa59ca342b2e");
}

TEST(AESBlock, DecryptionRoundKeysAreTheInverseCipherKeys) {
    std::mt19937 random(7);
    for (const std::size_t keyBytes : {16u, 24u, 32u}) {
        WithRoundKeysFor(keyBytes, [&](auto tag) {
            using RoundKeys = decltype(tag);
            constexpr int kRounds = kAesRounds<RoundKeys>;
            const Bytes key = RandomBytes(random, keyBytes);
            const RoundKeys enc = EncryptKeys<RoundKeys>(key);
            const RoundKeys dec = DecryptKeys<RoundKeys>(key);
            // All 4 * (kRounds + 1) schedule words are compared, 44 for a 16-byte key. They are
            // compared at the same index, so both schedules must keep the same word order.
            for (int i = 0; i < 4 * (kRounds + 1); ++i) {
                // The first and last four words, used by the initial and final AddRoundKey, are
                // copied unchanged, and every word between them must be the encryption word passed
                // through the inverse column mix. For a 16-byte key, words 0-3 and 40-43 stay as
                // they are and words 4 to 39 are mixed.
                const bool outerRound = i < 4 || i >= 4 * kRounds;
                const std::uint32_t expected = outerRound ? enc[i] : ReferenceInvMixColumn(enc[i]);
                ASSERT_EQ(dec[i], expected) << "key bytes " << keyBytes << ", word " << i;
            }
        });
    }
}

class AESKernelTest : public testing::TestWithParam<AESPath> {
protected:
    void SetUp() override {
        // GTEST_SKIP inside SetUp skips the test body, so on such machines the hardware path is
        // reported as skipped rather than failed.
        if (GetParam() == AESPath::AESNI && !AESNIAvailable()) {
            GTEST_SKIP() << "this CPU has no AES instructions";
        }
    }
};

// Runs a mode vector file through the kernels of the path, once over the whole
// buffer and once block by block, which must chain identically.
void CheckModeVectors(AESPath path, const std::string& fileName, bool cbc) {
    const auto vectors = test::ReadVectorFile(kVectorDir + fileName);
    ASSERT_EQ(vectors.size(), 3u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(fileName + " " + v.section);
        // A CBC file must give an IV for every entry and an ECB file none. A mismatch stops the
        // entry before any kernel runs.
        ASSERT_EQ(v.iv.empty(), !cbc);
        WithRoundKeysFor(v.key.size(), [&](auto tag) {
            using RoundKeys = decltype(tag);
            const auto& kernels = KernelsFor<RoundKeys>(path);
            const RoundKeys enc = EncryptKeys<RoundKeys>(v.key);
            const RoundKeys dec = DecryptKeys<RoundKeys>(v.key);
            // Any bytes past the last whole block are ignored.
            const std::size_t blocks = v.in.size() / 16;
            // The first pass handles all blocks in one call and the second one block per call.
            // Both must give the same output, which shows that the chain block carries the state
            // between calls.
            for (const std::size_t step : {blocks, std::size_t{1}}) {
                Bytes data = v.in;
                // ECB kernels never receive the chain; it is set here only so that both branches
                // share the same code.
                TAESBlock chain = cbc ? ToBlock(v.iv) : TAESBlock{};
                for (std::size_t b = 0; b < blocks; b += step) {
                    if (cbc) {
                        kernels.encryptCBC(enc, chain, data.data() + 16 * b, step);
                    } else {
                        kernels.encryptECB(enc, data.data() + 16 * b, step);
                    }
                }
                EXPECT_EQ(ToHex(data), ToHex(v.out)) << "step " << step;
                // Encryption left the chain at the last ciphertext block, so it is reset to the IV
                // before the buffer is decrypted in place.
                chain = cbc ? ToBlock(v.iv) : TAESBlock{};
                for (std::size_t b = 0; b < blocks; b += step) {
                    if (cbc) {
                        kernels.decryptCBC(dec, chain, data.data() + 16 * b, step);
                    } else {
                        kernels.decryptECB(dec, data.data() + 16 * b, step);
                    }
                }
                EXPECT_EQ(ToHex(data), ToHex(v.in)) << "step " << step;
            }
        });
    }
}

TEST_P(AESKernelTest, Fips197BlockVectors) {
    for (const auto& v : test::ReadVectorFile(kVectorDir + "fips197_block.vec")) {
        SCOPED_TRACE(v.section);
        WithRoundKeysFor(v.key.size(), [&](auto tag) {
            using RoundKeys = decltype(tag);
            const auto& kernels = KernelsFor<RoundKeys>(GetParam());
            Bytes data = v.in;
            // A one-block ECB call must match the single-block FIPS-197 answer for each key size
            // in the file.
            kernels.encryptECB(EncryptKeys<RoundKeys>(v.key), data.data(), 1);
            EXPECT_EQ(ToHex(data), ToHex(v.out));
            kernels.decryptECB(DecryptKeys<RoundKeys>(v.key), data.data(), 1);
            EXPECT_EQ(ToHex(data), ToHex(v.in));
        });
    }
}

TEST_P(AESKernelTest, Sp800_38aEcbVectors) {
    CheckModeVectors(GetParam(), "sp800_38a_ecb.vec", false);
}

TEST_P(AESKernelTest, Sp800_38aCbcVectors) {
    CheckModeVectors(GetParam(), "sp800_38a_cbc.vec", true);
}

// 255 blocks cover every remainder of the many-block loops; the calls are split at
// uneven points so that the chaining across calls is checked too. The reference is
// the single-block routine of the portable code.
TEST_P(AESKernelTest, ManyBlocksMatchTheSingleBlockRoutine) {
    std::mt19937 random(42);
    constexpr std::size_t kBlocks = 255;
    // Consecutive splits give calls of 1, 7, 9, 7, 76, 9 and 146 blocks, which sum to the 255
    // blocks.
    const std::vector<std::size_t> splits = {0, 1, 8, 17, 24, 100, 109, 255};
    for (const std::size_t keyBytes : {16u, 24u, 32u}) {
        WithRoundKeysFor(keyBytes, [&](auto tag) {
            using RoundKeys = decltype(tag);
            const auto& kernels = KernelsFor<RoundKeys>(GetParam());
            const Bytes key = RandomBytes(random, keyBytes);
            const RoundKeys enc = EncryptKeys<RoundKeys>(key);
            const RoundKeys dec = DecryptKeys<RoundKeys>(key);
            const Bytes plain = RandomBytes(random, 16 * kBlocks);
            const TAESBlock iv = ToBlock(RandomBytes(random, 16));

            Bytes ecb(plain.size());
            Bytes cbc(plain.size());
            // Reference: ECB encrypts each plaintext block on its own. CBC XORs each block with
            // the previous ciphertext, the IV at first, and encrypts the result into chain, so
            // chain always holds the last ciphertext block.
            TAESBlock chain = iv;
            for (std::size_t b = 0; b < kBlocks; ++b) {
                TAESBlock in = ToBlock(Bytes(plain.begin() + 16 * b, plain.begin() + 16 * (b + 1)));
                TAESBlock out;
                AESEncryptBlock(in, enc, out);
                std::memcpy(&ecb[16 * b], out.data(), 16);
                for (int i = 0; i < 16; ++i) {
                    in[i] ^= chain[i];
                }
                AESEncryptBlock(in, enc, chain);
                std::memcpy(&cbc[16 * b], chain.data(), 16);
            }

            // data is taken by value, so each run works on its own copy. chainArg is empty for ECB
            // and holds the chain pointer for CBC; it is passed ahead of the block pointer and
            // count on every call, so the state carries across the splits.
            auto runSplit = [&](auto kernel, Bytes data, auto... chainArg) {
                for (std::size_t s = 0; s + 1 < splits.size(); ++s) {
                    kernel(chainArg..., data.data() + 16 * splits[s], splits[s + 1] - splits[s]);
                }
                return data;
            };
            auto ecbEncrypt = [&](std::uint8_t* p, std::size_t n) { kernels.encryptECB(enc, p, n); };
            auto ecbDecrypt = [&](std::uint8_t* p, std::size_t n) { kernels.decryptECB(dec, p, n); };
            auto cbcEncrypt = [&](TAESBlock* c, std::uint8_t* p, std::size_t n) {
                kernels.encryptCBC(enc, *c, p, n);
            };
            auto cbcDecrypt = [&](TAESBlock* c, std::uint8_t* p, std::size_t n) {
                kernels.decryptCBC(dec, *c, p, n);
            };

            EXPECT_EQ(runSplit(ecbEncrypt, plain), ecb) << "ECB encryption, key bytes " << keyBytes;
            EXPECT_EQ(runSplit(ecbDecrypt, ecb), plain) << "ECB decryption, key bytes " << keyBytes;
            TAESBlock encChain = iv;
            EXPECT_EQ(runSplit(cbcEncrypt, plain, &encChain), cbc)
                << "CBC encryption, key bytes " << keyBytes;
            // After CBC encryption the chain must be the last ciphertext block, ready for a
            // following call.
            EXPECT_EQ(ToBytes(encChain), Bytes(cbc.end() - 16, cbc.end())) << "chain after CBC encryption";
            TAESBlock decChain = iv;
            EXPECT_EQ(runSplit(cbcDecrypt, cbc, &decChain), plain)
                << "CBC decryption, key bytes " << keyBytes;
            // Decryption must also end with the last ciphertext block, because that is the chain a
            // following call needs.
            EXPECT_EQ(ToBytes(decChain), Bytes(cbc.end() - 16, cbc.end())) << "chain after CBC decryption";
        });
    }
}

// The kernels from one buffer to another give what the in-place kernels give, leave
// their input as it was, and carry the chain alike; block counts around the lanes that
// run side by side.
TEST_P(AESKernelTest, FromOneBufferToAnotherMatchesInPlace) {
    std::mt19937 random(11);
    for (const std::size_t keyBytes : {std::size_t{16}, std::size_t{24}, std::size_t{32}}) {
        Bytes key(keyBytes);
        for (auto& b : key) {
            b = static_cast<std::uint8_t>(random());
        }
        WithRoundKeysFor(keyBytes, [&](auto tag) {
            using RoundKeys = decltype(tag);
            const auto& kernels = KernelsFor<RoundKeys>(GetParam());
            const RoundKeys enc = EncryptKeys<RoundKeys>(key);
            const RoundKeys dec = DecryptKeys<RoundKeys>(key);
            struct Operation {
                const char* name;
                // inPlace and to wrap the same operation. The ECB lambdas accept the chain only to
                // share this signature and ignore it.
                std::function<void(TAESBlock&, std::uint8_t*, std::size_t)> inPlace;
                std::function<void(TAESBlock&, const std::uint8_t*, std::uint8_t*, std::size_t)> to;
            };
            const Operation operations[] = {
                {"ECB encryption",
                 [&](TAESBlock&, std::uint8_t* d, std::size_t n) { kernels.encryptECB(enc, d, n); },
                 [&](TAESBlock&, const std::uint8_t* i, std::uint8_t* o, std::size_t n) {
                     kernels.encryptECBTo(enc, i, o, n);
                 }},
                {"ECB decryption",
                 [&](TAESBlock&, std::uint8_t* d, std::size_t n) { kernels.decryptECB(dec, d, n); },
                 [&](TAESBlock&, const std::uint8_t* i, std::uint8_t* o, std::size_t n) {
                     kernels.decryptECBTo(dec, i, o, n);
                 }},
                {"CBC encryption",
                 [&](TAESBlock& c, std::uint8_t* d, std::size_t n) { kernels.encryptCBC(enc, c, d, n); },
                 [&](TAESBlock& c, const std::uint8_t* i, std::uint8_t* o, std::size_t n) {
                     kernels.encryptCBCTo(enc, c, i, o, n);
                 }},
                {"CBC decryption",
                 [&](TAESBlock& c, std::uint8_t* d, std::size_t n) { kernels.decryptCBC(dec, c, d, n); },
                 [&](TAESBlock& c, const std::uint8_t* i, std::uint8_t* o, std::size_t n) {
                     kernels.decryptCBCTo(dec, c, i, o, n);
                 }},
            };
            for (const Operation& operation : operations) {
                for (const std::size_t blocks : {1, 7, 8, 9, 16, 23}) {
                    SCOPED_TRACE(std::string(operation.name) + ", key bytes " + std::to_string(keyBytes) +
                                 ", " + std::to_string(blocks) + " blocks");
                    Bytes input(16 * blocks);
                    for (auto& b : input) {
                        b = static_cast<std::uint8_t>(random());
                    }
                    TAESBlock iv;
                    for (auto& b : iv) {
                        b = static_cast<std::uint8_t>(random());
                    }
                    Bytes inPlace = input;
                    TAESBlock inPlaceChain = iv;
                    // The in-place result and its final chain are the reference for the
                    // buffer-to-buffer call.
                    operation.inPlace(inPlaceChain, inPlace.data(), blocks);
                    const Bytes kept = input;
                    // The output is filled with 0xcc beforehand, so any block the kernel fails to
                    // write stays visibly different from the reference.
                    Bytes output(input.size(), 0xcc);
                    TAESBlock chain = iv;
                    operation.to(chain, input.data(), output.data(), blocks);
                    EXPECT_EQ(output, inPlace);
                    EXPECT_EQ(input, kept);
                    EXPECT_EQ(chain, inPlaceChain);
                    // With the same buffer as input and output they work in place.
                    chain = iv;
                    // Input and output now alias. Input still holds the original data, because the
                    // previous call was checked to leave it unchanged.
                    operation.to(chain, input.data(), input.data(), blocks);
                    EXPECT_EQ(input, inPlace);
                }
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AESKernelTest, testing::Values(AESPath::Portable, AESPath::AESNI),
                         [](const testing::TestParamInfo<AESPath>& testCase) {
                             // Names each instantiation by AESPathName, so the test name shows the
                             // path instead of an index.
                             return std::string(AESPathName(testCase.param));
                         });

}  // namespace
}  // namespace larkvault
