#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "cipher/aes_stream_runners.h"
#include "cipher/cipher_errors.h"
#include "io/file_stream.h"
#include "stream_test_support.h"

// The ways a run's chunks travel: streams in memory are read and written where their
// bytes lie, devices and files through chunk buffers, written behind and (under CBC
// encryption) read ahead on threads of their own. Every way gives the same bytes, the same reports and the
// same stops, for lengths around block and chunk edges.
namespace larkvault {
namespace {

using namespace test;

constexpr std::size_t kChunkBytes = 16 * kStreamChunkBlocks;

enum class Kind {
    Memory,           // a MemoryStream: read and written in place
    MemoryAfterHead,  // a MemoryStream output that holds bytes before its position
    MemoryMidway,     // a MemoryStream output positioned inside bytes it holds
    Device,           // posing as a device: written behind, read ahead under CBC encryption
    File,             // a file on disk
};

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Memory:
            return "memory";
        case Kind::MemoryAfterHead:
            return "memory after a head";
        case Kind::MemoryMidway:
            return "memory midway";
        case Kind::Device:
            return "device";
        case Kind::File:
            return "file";
    }
    return "?";
}

// A file under the temporary folder, removed with the object.
class TempFile {
public:
    TempFile() {
        std::string name = (std::filesystem::temp_directory_path() / "larkvault-paths-XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            throw std::runtime_error("mkstemp failed");
        }
        ::close(fd);
        m_path = name;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

Bytes ReadAll(const std::string& path) {
    FileStream file(path, FileStream::Mode::Read);
    Bytes bytes(file.size());
    file.read(bytes.data(), bytes.size());
    return bytes;
}

const Bytes kHead = {1, 2, 3, 4, 5};
// What a midway output holds after its position: longer than every run that stops.
const Bytes kOldTail(3 * kChunkBytes, 0xee);

// One run from an input of `inKind` to an output of `outKind`; returns what the run put
// into the output (after the head, for the kinds that have one), and checks that the
// bytes around it stayed as they were.
struct RouteRun {
    Kind inKind;
    Kind outKind;
    bool encrypt;
    CipherSettings settings;
    std::uint64_t interval = kAesProgressEveryBlock;

    Bytes operator()(const Bytes& input, const TAESProgressEvent& onProgress, bool* threw = nullptr) const {
        TempFile inFile;
        TempFile outFile;
        std::unique_ptr<ByteStream> in;
        switch (inKind) {
            case Kind::Device:
                in = std::make_unique<LimitedStream>(input, UINT64_MAX, UINT64_MAX,
                                                     LimitedStream::Failure::Throw);
                break;
            case Kind::File: {
                FileStream(inFile.path(), FileStream::Mode::Create).write(input.data(), input.size());
                in = std::make_unique<FileStream>(inFile.path(), FileStream::Mode::Read);
                break;
            }
            default:
                in = std::make_unique<MemoryStream>(input);
        }
        std::unique_ptr<ByteStream> out;
        std::uint64_t start = 0;
        switch (outKind) {
            case Kind::Device:
                out = std::make_unique<LimitedStream>(Bytes{}, UINT64_MAX, UINT64_MAX,
                                                      LimitedStream::Failure::Throw);
                break;
            case Kind::File:
                out = std::make_unique<FileStream>(outFile.path(), FileStream::Mode::Create);
                break;
            case Kind::MemoryAfterHead:
                out = std::make_unique<MemoryStream>(kHead);
                start = kHead.size();
                break;
            case Kind::MemoryMidway: {
                Bytes old = kHead;
                old.insert(old.end(), kOldTail.begin(), kOldTail.end());
                out = std::make_unique<MemoryStream>(old);
                start = kHead.size();
                break;
            }
            default:
                out = std::make_unique<MemoryStream>();
        }
        out->seek(start);
        try {
            if (encrypt) {
                AESEncryptStream(in.get(), out.get(), settings.password, settings.encoding, settings.keySize,
                                 settings.iv, settings.padding, settings.mode, onProgress, interval);
            } else {
                AESDecryptStream(in.get(), out.get(), settings.password, settings.encoding, settings.keySize,
                                 settings.iv, settings.padding, settings.mode, onProgress, interval);
            }
        } catch (const CallbackFailure&) {
            if (threw == nullptr) {
                throw;
            }
            *threw = true;
        }
        Bytes all;
        if (outKind == Kind::File) {
            out.reset();
            all = ReadAll(outFile.path());
        } else if (outKind == Kind::Device) {
            all = static_cast<LimitedStream&>(*out).Contents();
        } else {
            all = static_cast<MemoryStream&>(*out).Contents();
        }
        EXPECT_TRUE(
            std::equal(kHead.begin(), kHead.begin() + static_cast<std::ptrdiff_t>(start), all.begin()));
        return Bytes(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
    }

    std::string Describe() const {
        return settings.Describe() + (encrypt ? ", encrypt " : ", decrypt ") + NameOf(inKind) + " to " +
               NameOf(outKind);
    }
};

// Every route but into the middle of an output, whose old bytes after the run's end stay.
const std::pair<Kind, Kind> kRoutes[] = {
    {Kind::Memory, Kind::Memory}, {Kind::Memory, Kind::MemoryAfterHead},
    {Kind::Memory, Kind::Device}, {Kind::Device, Kind::Memory},
    {Kind::Device, Kind::Device}, {Kind::File, Kind::File},
    {Kind::File, Kind::Memory},   {Kind::Memory, Kind::File},
};

std::vector<CipherSettings> Aes128Settings() {
    std::vector<CipherSettings> settings;
    for (const CipherSettings& s : AllSettings()) {
        if (s.keySize == TKeySize::AES128) {
            settings.push_back(s);
        }
    }
    return settings;
}

// Encrypting and decrypting give the bytes OpenSSL gives, on every route, for lengths
// on and beside block and chunk edges (including a chunk of padding alone, and more
// chunks than the read-ahead keeps buffers).
TEST(AESStreamPaths, SameBytesOnEveryRoute) {
    const std::size_t lengths[] = {1,
                                   15,
                                   16,
                                   17,
                                   kChunkBytes - 16,
                                   kChunkBytes - 1,
                                   kChunkBytes,
                                   kChunkBytes + 1,
                                   kChunkBytes + 16,
                                   2 * kChunkBytes + 15,
                                   4 * kChunkBytes + 3};
    std::mt19937 random(16);
    for (const CipherSettings& settings : Aes128Settings()) {
        const Bytes key =
            ExpectedKeyBlock(Bytes(settings.password.begin(), settings.password.end()), settings.keySize);
        const Bytes iv = settings.mode == TChainingMode::CBC ? ExpectedIVBlock(settings.iv) : Bytes{};
        for (const std::size_t length : lengths) {
            Bytes plain = RandomBytes(random, length);
            plain.back() |= 1;  // zero padding does not keep trailing zeros
            const std::size_t pad =
                (settings.padding == TPaddingMode::ZeroPadding && length % 16 == 0) ? 0 : 16 - length % 16;
            for (const auto& [inKind, outKind] : kRoutes) {
                const RouteRun encrypt{inKind, outKind, true, settings};
                SCOPED_TRACE(encrypt.Describe() + ", " + std::to_string(length) + " bytes");
                const Bytes cipher = encrypt(plain, {});
                ASSERT_EQ(cipher.size(), length + pad);
                const Bytes opened = OpensslCrypt(false, settings.keySize, settings.mode, key, iv, cipher);
                ASSERT_TRUE(std::equal(plain.begin(), plain.end(), opened.begin()));
                const RouteRun decrypt{inKind, outKind, false, settings};
                EXPECT_EQ(decrypt(cipher, {}), plain);
            }
        }
    }
}

// Reports once per chunk, as the batches may ask, on every route: Position 0, each
// chunk's end, Max.
TEST(AESStreamPaths, ReportsPerChunk) {
    const std::size_t length = 3 * kChunkBytes + 100;
    std::mt19937 random(3);
    const Bytes plain = RandomBytes(random, length);
    const CipherSettings settings;
    const Bytes cipher = EncryptBytes(plain, settings);
    for (const auto& [inKind, outKind] : kRoutes) {
        for (const bool encrypt : {true, false}) {
            RouteRun run{inKind, outKind, encrypt, settings, kChunkBytes};
            SCOPED_TRACE(run.Describe());
            ProgressRecorder calls;
            run(encrypt ? plain : cipher, calls.Event());
            const auto max = static_cast<std::int64_t>(cipher.size());
            const std::vector<std::int64_t> expected = {0, static_cast<std::int64_t>(kChunkBytes),
                                                        static_cast<std::int64_t>(2 * kChunkBytes),
                                                        static_cast<std::int64_t>(3 * kChunkBytes), max};
            EXPECT_EQ(calls.positions, expected);
        }
    }
}

// A Cancel or a throw at a report inside a chunk leaves exactly the bytes up to its
// Position, on every route; the chunk's later blocks, transformed already, are not
// written.
TEST(AESStreamPaths, StopWithinOneChunk) {
    const std::size_t length = 2 * kChunkBytes + 40;
    const std::uint64_t interval = kChunkBytes / 16;  // sixteen reports per chunk
    std::mt19937 random(9);
    Bytes plain = RandomBytes(random, length);
    plain.back() = 0x5a;
    struct Case {
        int call;  // the report that stops: 3 lies inside the first chunk, 18 inside the second
        bool cancel;
    };
    const Case cases[] = {{3, true}, {3, false}, {18, true}, {18, false}};
    std::vector<std::pair<Kind, Kind>> routes(std::begin(kRoutes), std::end(kRoutes));
    routes.emplace_back(Kind::Memory, Kind::MemoryMidway);
    routes.emplace_back(Kind::Device, Kind::MemoryMidway);
    for (const CipherSettings& settings : Aes128Settings()) {
        const Bytes cipher = EncryptBytes(plain, settings);
        for (const auto& [inKind, outKind] : routes) {
            for (const bool encrypt : {true, false}) {
                for (const Case& c : cases) {
                    RouteRun run{inKind, outKind, encrypt, settings, interval};
                    SCOPED_TRACE(run.Describe() + (c.cancel ? ", cancel" : ", throw") + " at call " +
                                 std::to_string(c.call));
                    ProgressRecorder calls(c.cancel ? c.call : ProgressRecorder::kNever,
                                           c.cancel ? ProgressRecorder::kNever : c.call);
                    bool threw = false;
                    const Bytes written = run(encrypt ? plain : cipher, calls.Event(), &threw);
                    EXPECT_EQ(threw, !c.cancel);
                    const std::size_t kept = interval * static_cast<std::size_t>(c.call);
                    const Bytes& full = encrypt ? cipher : plain;
                    if (outKind == Kind::MemoryMidway) {
                        // The old bytes past where the run stopped are still there.
                        ASSERT_EQ(written.size(), kOldTail.size());
                        EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(kept),
                                                written.end(), [](std::uint8_t b) { return b == 0xee; }));
                    } else {
                        ASSERT_EQ(written.size(), kept);
                    }
                    EXPECT_TRUE(std::equal(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(kept),
                                           written.begin()));
                }
            }
        }
    }
}

}  // namespace
}  // namespace larkvault
