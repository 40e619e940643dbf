// Encrypted files written by another implementation (openssl enc, laid out by
// tests/data/format/make_fixtures.py) must come back exactly, and the files we
// write must open with another implementation.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/data_module.h"
#include "file_test_support.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TScratchFolder;

// Each fixture is a <name>.expect file with its <name>.enc beside it.
const fs::path kFixtureDir = fs::path(LARKVAULT_TEST_DATA_DIR) / "format";

// Reads "key: value" lines; a key the reader does not know fails the test, so
// that a fixture never says more than the test checks.
std::map<std::string, std::string> ReadExpect(const fs::path& file) {
    // Any key outside this set, or any line without ": ", adds a failure, but reading goes on with
    // the next line.
    static const std::set<std::string> kKnown{"method",  "key-bits",       "mode",
                                              "padding", "key-encoding",   "password-hex",
                                              "error",   "plaintext-size", "plaintext-sha256"};
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with "#" are skipped.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The key is the text before the first ": ". The value is everything after it, so a value
        // may itself contain ": ". A repeated key keeps its last value.
        const auto colon = line.find(": ");
        const std::string key = line.substr(0, colon);
        if (colon == std::string::npos || !kKnown.contains(key)) {
            ADD_FAILURE() << file << ": unknown line \"" << line << "\"";
            continue;
        }
        values[key] = line.substr(colon + 2);
    }
    return values;
}

// Reads two hex digits per byte, so "4142" gives "AB". A lone trailing digit is dropped by the
// loop condition, and a pair with no hex digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Hashes with OpenSSL's SHA-256 and writes the digest as lowercase hex, high nibble first. The 32
// digest bytes give 64 characters, which are compared with plaintext-sha256.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

// Decrypts one fixture into dest with the settings its expectation names.
void DecryptFixture(const std::map<std::string, std::string>& expect, const std::string& source,
                    const std::string& dest) {
    const std::map<std::string, TKeySize> keySizes{
        {"128", TKeySize::AES128}, {"192", TKeySize::AES192}, {"256", TKeySize::AES256}};
    const TKeySize keySize = keySizes.at(expect.at("key-bits"));
    // Any value other than "cbc" means ECB, other than "pkcs7" means zero padding, and other than
    // "ascii" means UTF-8.
    const TChainingMode mode = expect.at("mode") == "cbc" ? TChainingMode::CBC : TChainingMode::ECB;
    const TPaddingMode padding =
        expect.at("padding") == "pkcs7" ? TPaddingMode::PKCS7Padding : TPaddingMode::ZeroPadding;
    const TKeyEncoding encoding =
        expect.at("key-encoding") == "ascii" ? TKeyEncoding::ASCII : TKeyEncoding::UTF8;
    const std::string password = FromHex(expect.at("password-hex"));
    // "fast" picks the fast variant, which takes no last argument. Any other method picks the
    // whole-file call, which is given nullptr.
    if (expect.at("method") == "fast") {
        TDMCommon::AESDecryptFileFast(source, dest, password, encoding, keySize, TDMCommon::AESInitVector,
                                      padding, mode);
    } else {
        TDMCommon::AESDecryptFile(source, dest, password, encoding, keySize, TDMCommon::AESInitVector,
                                  padding, mode, nullptr);
    }
}

// Decrypts the .enc beside every .expect. An "error" entry must be raised with exactly that text
// and must leave no output file. Otherwise the plaintext's size and SHA-256 must match.
TEST(FileFormatFixtures, FilesFromAnotherImplementationComeBackExactly) {
    TScratchFolder folder;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(kFixtureDir)) {
        if (entry.path().extension() != ".expect") {
            continue;
        }
        ++count;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto expect = ReadExpect(entry.path());
        const std::string source = (kFixtureDir / (name + ".enc")).string();
        const std::string dest = folder.File(name + ".out");
        if (expect.contains("error")) {
            try {
                DecryptFixture(expect, source, dest);
                ADD_FAILURE() << "no error raised";
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), expect.at("error"));
            }
            EXPECT_FALSE(fs::exists(dest));
            continue;
        }
        DecryptFixture(expect, source, dest);
        const std::string plain = ReadFileBytes(dest);
        EXPECT_EQ(std::to_string(plain.size()), expect.at("plaintext-size"));
        EXPECT_EQ(Sha256Hex(plain), expect.at("plaintext-sha256"));
    }
    // Guards against an empty or wrong fixture folder passing without checking anything.
    EXPECT_GT(count, 0) << "no fixtures in " << kFixtureDir;
    // No temporary files may be left in the scratch folder, including by the decryptions that
    // failed.
    EXPECT_FALSE(test::HasTemporaryFiles(folder.Path()));
}

// Raw AES-128-CBC decryption by OpenSSL, no padding removed.
std::string OpenSslDecrypt(const std::string& sealed, const std::string& key) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(TDMCommon::AESInitVector.data());
    EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, iv);
    // Padding removal is off, so the pad bytes stay in the result for the test to inspect.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // Decryption never yields more bytes than it is given, so the buffer is sized to the input and
    // then cut to the length actually written.
    std::string plain(sealed.size(), '\0');
    int length = 0;
    EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                      reinterpret_cast<const unsigned char*>(sealed.data()), static_cast<int>(sealed.size()));
    plain.resize(static_cast<std::size_t>(length));
    return plain;
}

TEST(FileFormatFixtures, OurFilesOpenWithAnotherImplementation) {
    TScratchFolder folder;
    // Exactly 16 bytes, the key length for AES-128.
    const std::string key("sixteen byte key", 16);
    std::string plain(1000, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // A 1000-byte pattern (i*7+1, wrapping past 255), so that every block differs.
        plain[i] = static_cast<char>(i * 7 + 1);
    }
    test::WriteFileBytes(folder.File("plain"), plain);
    const auto cbc = TChainingMode::CBC;
    const auto aes128 = TKeySize::AES128;
    const auto iv = TDMCommon::AESInitVector;

    TDMCommon::AESEncryptFile(folder.File("plain"), folder.File("whole"), key, TKeyEncoding::UTF8, aes128, iv,
                              TPaddingMode::PKCS7Padding, cbc, nullptr);
    const std::string whole = OpenSslDecrypt(ReadFileBytes(folder.File("whole")), key);
    // 1000 is 62 blocks of 16 plus 8 bytes, so PKCS#7 adds 8 pad bytes, each of value 8, which
    // makes 1008.
    ASSERT_EQ(whole.size(), 1008u);
    EXPECT_EQ(whole.substr(0, 1000), plain);
    EXPECT_EQ(whole[1000], 8);  // the pad length leads and ends the pad
    EXPECT_EQ(whole[1007], 8);

    TDMCommon::AESEncryptFileFast(folder.File("plain"), folder.File("fast"), key, TKeyEncoding::UTF8, aes128,
                                  iv, TPaddingMode::PKCS7Padding, cbc);
    const std::string fast = ReadFileBytes(folder.File("fast"));
    // The fast file encrypts only the first 16 bytes plus a full 16-byte pad block, then stores
    // the other 984 bytes as they are: 32 + 984 = 1016.
    ASSERT_EQ(fast.size(), 1016u);
    // The first block decrypts to the plaintext's head, and the second is all 16s.
    const std::string head = OpenSslDecrypt(fast.substr(0, 32), key);
    EXPECT_EQ(head.substr(0, 16), plain.substr(0, 16));
    EXPECT_EQ(head[16], 16);
    EXPECT_EQ(head[31], 16);
    EXPECT_EQ(fast.substr(32), plain.substr(16));

    TDMCommon::AESEncryptFileFast(folder.File("plain"), folder.File("fast-zero"), key, TKeyEncoding::UTF8,
                                  aes128, iv, TPaddingMode::ZeroPadding, cbc);
    const std::string fastZero = ReadFileBytes(folder.File("fast-zero"));
    // With zero padding no pad block is added. Only the first 16 bytes are encrypted, and the
    // remainder follows unchanged.
    EXPECT_EQ(OpenSslDecrypt(fastZero.substr(0, 16), key), plain.substr(0, 16));
    EXPECT_EQ(fastZero.substr(16), plain.substr(16));
}

}  // namespace
}  // namespace larkvault
