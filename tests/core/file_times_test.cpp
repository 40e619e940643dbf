// Outputs take their sources' modification times, on every kind of row, unless
// the settings turn it off.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_test_support.h"
#include "core/files/output_file.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::TRecordingObserver;

// A time long past, with nanoseconds that a time kept to the second would lose.
constexpr struct timespec kPast { 981173106, 123456789 };

struct timespec ModifiedTime(const std::string& file) {
    struct stat facts {};
    EXPECT_EQ(::stat(file.c_str(), &facts), 0) << file;
    return facts.st_mtim;
}

void SetModifiedTime(const std::string& file, const struct timespec& time) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

enum class Direction { Encrypt, Decrypt };

struct TRowKindCase {
    const char* name;
    std::string rules;
    std::string rule;
    Direction direction;
    bool fastSource;  // a decryption's source was encrypted by the Fast method
    std::string status;
};

class FileTimes : public test::TBatchFixture {
protected:
    // Runs one row of the case with the source dated kPast; the output's time.
    struct timespec RunRow(const TRowKindCase& c, bool keep) {
        m_module.KeepFileTime = keep;
        Rules(c.rules);
        const std::string plain = "a text of some length, longer than a block or two";
        const std::string content = c.direction == Direction::Encrypt ? plain : Sealed(plain, c.fastSource);
        fs::remove_all(Src());
        const std::string source = Source("a.png", content);
        SetModifiedTime(source, kPast);
        m_sources = {};
        m_sources.Add(source);  // with its new time
        TRecordingObserver observer;
        if (c.direction == Direction::Encrypt) {
            Encrypt(SingleRows({source}), c.rule, &observer);
        } else {
            Decrypt(SingleRows({source}), c.rule, &observer);
        }
        EXPECT_EQ(observer.Rows.size(), 1U);
        if (observer.Rows.size() != 1) {
            return {};
        }
        EXPECT_EQ(observer.Rows[0].StatusText, c.status);
        EXPECT_EQ(observer.Rows[0].Error, "");
        return ModifiedTime(observer.Rows[0].Output);
    }
};

const TRowKindCase kRowKinds[] = {
    {"whole encryption", "", "", Direction::Encrypt, false, "Encrypted"},
    {"Fast encryption", "[Fast]\nEncryptMethod=1\n", "Fast", Direction::Encrypt, false, "Encrypted"},
    {"copy of an ignored file", "[Media]\nIgnoreFileSW=1\nIgnoreFileType=.png\n", "Media", Direction::Encrypt,
     false, "Ignored"},
    {"copy of a file not on the encrypt list", "[Docs]\nEncryptFileSW=1\nEncryptFileType=.txt\n", "Docs",
     Direction::Encrypt, false, "Unencrypt"},
    {"whole decryption", "", "", Direction::Decrypt, false, "Decrypted"},
    {"Fast decryption", "[Fast]\nEncryptMethod=1\n", "Fast", Direction::Decrypt, true, "Decrypted"},
    {"copy when decrypting", "[Media]\nIgnoreFileSW=1\nIgnoreFileType=.png\n", "Media", Direction::Decrypt,
     false, "Ignored"},
};

TEST_F(FileTimes, EveryKindOfRowKeepsItsSourcesTimeToTheNanosecond) {
    for (const TRowKindCase& c : kRowKinds) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Out());
        const struct timespec output = RunRow(c, true);
        EXPECT_TRUE(SameTime(output, kPast)) << output.tv_sec << "." << output.tv_nsec;
    }
}

TEST_F(FileTimes, WithTheSettingOffOutputsAreDatedWhenWritten) {
    for (const TRowKindCase& c : kRowKinds) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Out());
        const struct timespec output = RunRow(c, false);
        EXPECT_GT(output.tv_sec, kPast.tv_sec + 86400);
    }
}

// Both ways an output is put in place: a nameless file linked in, and a hidden
// named one renamed; each for a new name and for one that replaces a file.
TEST_F(FileTimes, TheTimeIsKeptHoweverTheOutputIsPutInPlace) {
    m_module.KeepFileTime = true;
    const std::string source = Source("a.txt", "some text to encrypt");
    SetModifiedTime(source, kPast);
    m_sources = {};
    m_sources.Add(source);
    for (const bool named : {false, true}) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(named ? "named" : "nameless") + (replacing ? ", replacing" : ", new"));
            fs::remove_all(Out());
            if (replacing) {
                fs::create_directories(Out());
                test::WriteFileBytes(Out("a.txt"), "older output");
            }
            UseNamedTemporaryFiles(named);
            Encrypt(SingleRows({source}), "");
            UseNamedTemporaryFiles(false);
            EXPECT_TRUE(SameTime(ModifiedTime(Out("a.txt")), kPast));
            EXPECT_NE(test::ReadFileBytes(Out("a.txt")), "older output");
        }
    }
}

// Rows run beside each other are transformed on other threads and committed later;
// each still takes its own source's time.
TEST_F(FileTimes, RowsRunBesideEachOtherKeepTheirOwnSourcesTimes) {
    m_module.Jobs = 3;
    m_module.KeepFileTime = true;
    std::vector<std::string> sources;
    for (int i = 0; i < 6; ++i) {
        const std::string source = Source("f" + std::to_string(i) + ".txt", std::string(40000 + i, 'x'));
        SetModifiedTime(source, {kPast.tv_sec + i, kPast.tv_nsec});
        sources.push_back(source);
    }
    m_sources = {};
    for (const std::string& source : sources) {
        m_sources.Add(source);  // with its new time
    }
    TRecordingObserver observer;
    Encrypt(SingleRows(sources), "", &observer);
    ASSERT_EQ(observer.Rows.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const struct timespec expected { kPast.tv_sec + static_cast<time_t>(i), kPast.tv_nsec };
        const struct timespec output = ModifiedTime(observer.Rows[i].Output);
        EXPECT_TRUE(SameTime(output, expected)) << observer.Rows[i].Output << ": " << output.tv_sec;
    }
}

}  // namespace
}  // namespace larkvault
