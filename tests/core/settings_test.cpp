/*
 * Tests how TDMCommon loads, checks, writes and resets its INI settings file. They cover new
 * sections filled with defaults, hand-edited values read back with warnings, setters and save
 * blocks that change only their own keys, and the reset. They also cover refusing and removing
 * passwords and reporting failed reads and writes. The fixture points a TDMCommon at a file in a
 * scratch folder. Given writes the file's raw bytes, and Content and Ini read it back, while a log
 * capture collects the messages the tests look for. TFakeSecretStore queues each request until
 * Answer runs it, so a test can prove that no store call was made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/config/ini_file.h"
#include "core/data_module.h"
#include "log_capture.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::ReadFileBytes;
using test::TLogCapture;
using test::TScratchFolder;
using test::WriteFileBytes;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Answers when Answer() is called, as the operating system's store answers on a
// later turn of the event loop; Failure makes every answer a failure.
class TFakeSecretStore final : public TSecretStore {
public:
    // Stored is the password the fake store holds, and an empty optional means it holds none.
    // Reads counts ReadPassword calls, so a test can prove that no read was requested.
    std::optional<std::string> Stored;
    std::string Failure;
    int Reads = 0;
    // The entry of the last call.
    std::string Key;

    // Only the key is recorded now. Stored and Failure are looked at when Answer runs the job, so
    // a test may change them between the request and the answer.
    void ReadPassword(const std::string& key, TReadDone Done) override {
        ++Reads;
        Key = key;
        // The job captures this, so the store must outlive every job still waiting for Answer.
        m_pending.push_back([this, Done] {
            std::optional<TSecretString> password;
            // A set Failure hides a stored password: the callback gets an empty optional together
            // with the failure text.
            if (Stored && Failure.empty()) {
                password.emplace(*Stored);
            }
            Done(std::move(password), Failure);
        });
    }
    void WritePassword(const std::string& key, const TSecretString& Password, TWriteDone Done) override {
        Key = key;
        // The password text is taken as a std::string when the request is made. Stored therefore
        // gets the value that was passed, even if the caller's TSecretString changes before Answer
        // runs.
        m_pending.push_back([this, Password = std::string(Password.View()), Done] {
            if (Failure.empty()) {
                Stored = Password;
            }
            Done(Failure);
        });
    }
    void ErasePassword(const std::string& key, TWriteDone Done) override {
        Key = key;
        m_pending.push_back([this, Done] {
            if (Failure.empty()) {
                Stored.reset();
            }
            Done(Failure);
        });
    }

    // Runs the completions of the jobs asked so far; returns how many there were.
    std::size_t Answer() {
        std::vector<std::function<void()>> pending;
        // The queue is swapped out before the jobs run. A completion that queues a new request
        // lands in m_pending for the next Answer and does not change the vector being walked.
        pending.swap(m_pending);
        for (const auto& job : pending) {
            job();
        }
        // Tests expect 0 here to show that the code under test never called the store.
        return pending.size();
    }

private:
    std::vector<std::function<void()>> m_pending;
};

class SettingsTest : public ::testing::Test {
protected:
    // Each test gets its own Larkvault.ini path in a fresh scratch folder. The file does not exist
    // until Given writes it or a load creates it.
    SettingsTest() { m_dm.AppIniFileName = m_folder.File("Larkvault.ini"); }

    void Given(const std::string& content) { WriteFileBytes(m_dm.AppIniFileName, content); }
    std::string Content() const { return ReadFileBytes(m_dm.AppIniFileName); }
    TIniFile Ini() const { return TIniFile(m_dm.AppIniFileName); }

    // The fields as one text, so that a whole set of them compares at once.
    static std::string Fields(const TDMCommon& dm) {
        // Builds one comparable line from the fields in a fixed order, with bools printed as 0 or
        // 1. Jobs and UpdateTimeoutMs are not part of it.
        return "keyBit=" + std::to_string(dm.KeyBitIdx) + " mode=" + std::to_string(dm.ModeIdx) +
               " encoding=" + std::to_string(dm.KeyEncodingIdx) +
               " padding=" + std::to_string(dm.PaddingModeIdx) + " output=" + std::to_string(dm.OutputIndex) +
               " rule=" + std::to_string(dm.RuleIdx) + " skin=" + std::to_string(dm.SkinIdx) +
               " enc=" + dm.EncSuffix + " dec=" + dm.DecSuffix + " path=" + dm.CustomPath +
               " low=" + std::to_string(dm.PswLow) + " num=" + std::to_string(dm.PswNum) +
               " upper=" + std::to_string(dm.PswUpper) + " update=" + std::to_string(dm.OnStartCheckUpdate) +
               " keepTime=" + std::to_string(dm.KeepFileTime);
    }

    // One hand-edited line, the field it fills, the value read and the warning it
    // gives (%s standing for the settings file; none when null).
    struct TReadCase {
        const char* Section;
        const char* Line;
        // Field picks the value to check out of a loaded TDMCommon, so one table can cover fields
        // of different types.
        std::function<int(const TDMCommon&)> Field;
        // Used is the value the field must hold after the load, whether the line was kept, clamped
        // or replaced by a default.
        int Used;
        const char* Warning;
    };

    // Writes a file holding only the one section and line, loads it into a fresh TDMCommon and
    // checks the field and the warnings. A fresh object keeps fields and warnings from earlier
    // cases out of the result.
    void ExpectReadAs(const TReadCase& c) {
        Given(std::string("[") + c.Section + "]\n" + c.Line + "\n");
        TDMCommon dm;
        dm.AppIniFileName = m_dm.AppIniFileName;
        dm.LoadIniSetting();
        EXPECT_EQ(c.Field(dm), c.Used) << c.Line;
        if (c.Warning == nullptr) {
            EXPECT_THAT(dm.SettingsWarnings, ::testing::IsEmpty()) << c.Line;
            return;
        }
        std::string warning = c.Warning;
        // Puts the settings file's name in place of the first %s. A Warning without %s would make
        // find return npos, and replace would throw std::out_of_range.
        warning.replace(warning.find("%s"), 2, m_dm.AppIniFileName);
        EXPECT_THAT(dm.SettingsWarnings, ::testing::ElementsAre(warning)) << c.Line;
        // Each warning is also logged, prefixed with the name of the method that gave it.
        EXPECT_THAT(m_log.Messages(), Contains("LoadIniSetting: " + warning)) << c.Line;
    }

    // The values a new settings file gives. The path is empty, which is why "path=" is followed
    // directly by a space.
    static constexpr const char* kDefaultFields =
        "keyBit=0 mode=1 encoding=1 padding=1 output=0 rule=0 skin=0 enc=_encpt dec=_decpt path= "
        "low=1 num=1 upper=1 update=1 keepTime=1";

    TScratchFolder m_folder;
    // The capture is set to the debug level, so the debug-level lines of the settings code are
    // also there to check.
    TLogCapture m_log{TLogLevel::llDebug};
    // Some tests load several files into this one object, one after another. Others make a fresh
    // TDMCommon for each case and only copy this object's file name.
    TDMCommon m_dm;
};

TEST_F(SettingsTest, FirstLoadCreatesEverySectionWithItsDefaults) {
    // No file exists yet, so this first load must create it.
    m_dm.LoadIniSetting();

    EXPECT_EQ(Fields(m_dm), kDefaultFields);
    EXPECT_THAT(m_dm.GetAUInfoFileURL(), ::testing::StartsWith("https://"));
    EXPECT_THAT(m_dm.GetAUInfoFileURL(), ::testing::EndsWith("/larkvault/Larkvault.inf"));
    EXPECT_THAT(m_dm.OnlineHelpLink, ::testing::StartsWith("https://"));
    // The four sections come in this order, each followed by a blank line except the last. The
    // URLs are taken from the getters, so the test does not fix their values.
    EXPECT_EQ(Content(),
              "[Configure]\nRememberPsw=0\nShowPsw=0\nPswLow=1\nPswNum=1\nPswUpper=1\nRuleIndex=0\n"
              "SkinIndex=0\nOutputIndex=0\nEncSuffix=_encpt\nDecSuffix=_decpt\nCustomPath=\n"
              "KeepFileTime=1\nJobs=0\n\n[AESOption]\nKeyBit=0\nMode=1\nKeyEncoding=1\nPaddingMode=1\n"
              "\n[LiveUpdate]\nOnStartCheck=1\nInfoFileURL=" +
                  m_dm.GetAUInfoFileURL() +
                  "\n"
                  "\n[Hyperlink]\nOnlineHelp=" +
                  m_dm.OnlineHelpLink + "\n");
}

// An existing section is left as it is. Its missing keys get their defaults in the fields only,
// and the absent sections are appended after it.
TEST_F(SettingsTest, PresentSectionKeepsItsMissingKeysMissing) {
    Given("[AESOption]\nKeyBit=2\n");
    m_dm.LoadIniSetting();

    EXPECT_EQ(m_dm.KeyBitIdx, 2);
    EXPECT_EQ(m_dm.ModeIdx, 1);
    EXPECT_EQ(m_dm.PaddingModeIdx, 1);
    EXPECT_THAT(Content(), ::testing::StartsWith("[AESOption]\nKeyBit=2\n\n[Configure]\n"));
    // Checks that no Mode key was written to the file, although ModeIdx took its default.
    EXPECT_THAT(Content(), Not(HasSubstr("Mode=")));
}

// A header with no keys under it is filled with every default in place, while a section with keys
// is left alone. The missing [Configure] is appended at the end.
TEST_F(SettingsTest, SectionHeaderWithoutKeysCountsAsMissing) {
    Given("[AESOption]\n\n[Hyperlink]\nOnlineHelp=https://mine.example/\n");
    m_dm.LoadIniSetting();

    EXPECT_THAT(Content(),
                ::testing::StartsWith("[AESOption]\nKeyBit=0\nMode=1\nKeyEncoding=1\nPaddingMode=1\n\n"
                                      "[Hyperlink]\nOnlineHelp=https://mine.example/\n\n[Configure]\n"));
    EXPECT_EQ(m_dm.OnlineHelpLink, "https://mine.example/");
}

struct HandEditCase {
    std::string Section;
    std::string Line;
    // Field returns text, so int, bool and string fields fit in one table.
    std::function<std::string(const TDMCommon&)> Field;
    std::string Expected;
};

TEST_F(SettingsTest, ReadsHandEditedValues) {
    // Turns a pointer to a member into a reader that prints dm.*member with std::to_string, so
    // bools come out as 0 or 1.
    const auto asText = [](auto member) {
        return [member](const TDMCommon& dm) { return std::to_string(dm.*member); };
    };
    // The value is 2048 characters long and only the first 2047 are expected back, so the read
    // keeps at most 2047 characters.
    const std::string longPath(2048, 'p');
    const std::vector<HandEditCase> cases = {
        {"AESOption", "KeyBit=0x2", asText(&TDMCommon::KeyBitIdx), "2"},
        {"AESOption", "KeyBit=abc", asText(&TDMCommon::KeyBitIdx), "0"},
        {"AESOption", "Mode=abc", asText(&TDMCommon::ModeIdx), "1"},
        {"AESOption", "KeyBit=5", asText(&TDMCommon::KeyBitIdx), "5"},  // out of range: kept
        {"Configure", "PswNum=5", asText(&TDMCommon::PswNum), "1"},
        {"Configure", "PswNum=0", asText(&TDMCommon::PswNum), "0"},
        {"Configure", "RuleIndex=-1", asText(&TDMCommon::RuleIdx), "-1"},
        {"Configure", "CustomPath=" + longPath, [](const TDMCommon& dm) { return dm.CustomPath; },
         longPath.substr(0, 2047)},
        {"configure", "encsuffix=_x", [](const TDMCommon& dm) { return dm.EncSuffix; }, "_x"},
        {"Configure", "KeepFileTime=0", asText(&TDMCommon::KeepFileTime), "0"},
        {"Configure", "KeepFileTime=no", asText(&TDMCommon::KeepFileTime), "1"},
        {"LiveUpdate", "OnStartCheck=0", asText(&TDMCommon::OnStartCheckUpdate), "0"},
        {"LiveUpdate", "OnStartCheck=0", asText(&TDMCommon::UpdateTimeoutMs), "10000"},
        {"LiveUpdate", "TimeoutMilliseconds=300", asText(&TDMCommon::UpdateTimeoutMs), "300"},
        {"LiveUpdate", "TimeoutMilliseconds=soon", asText(&TDMCommon::UpdateTimeoutMs), "10000"},
    };
    for (const HandEditCase& c : cases) {
        Given("[" + c.Section + "]\n" + c.Line + "\n");
        // A fresh TDMCommon for each case, so nothing read in one case carries into the next.
        TDMCommon dm;
        dm.AppIniFileName = m_dm.AppIniFileName;
        dm.LoadIniSetting();
        EXPECT_EQ(c.Field(dm), c.Expected) << c.Line;
    }
}

// The cipher settings keep a value out of range (runs read it by their table, so
// files written under it still decrypt); the others take their default.
TEST_F(SettingsTest, ValuesOutOfRangeAreReportedAndOnlyTheCipherSettingsKeepThem) {
    // The cipher indexes keep the value and warn with what runs will read. OutputIndex, SkinIndex,
    // RuleIndex and the timeout fall back to their defaults. Jobs is clamped to the nearest end:
    // 12 becomes 8 and -1 becomes 0.
    const TReadCase cases[] = {
        {"AESOption", "KeyBit=7", [](const TDMCommon& dm) { return dm.KeyBitIdx; }, 7,
         "[AESOption] KeyBit=7 in %s is out of range (0 to 2); runs read it as 128 bit"},
        {"AESOption", "Mode=0x2", [](const TDMCommon& dm) { return dm.ModeIdx; }, 2,
         "[AESOption] Mode=2 in %s is out of range (0 to 1); runs read it as ECB"},
        {"AESOption", "KeyEncoding=-1", [](const TDMCommon& dm) { return dm.KeyEncodingIdx; }, -1,
         "[AESOption] KeyEncoding=-1 in %s is out of range (0 to 1); runs read it as UTF-8"},
        {"AESOption", "PaddingMode=9", [](const TDMCommon& dm) { return dm.PaddingModeIdx; }, 9,
         "[AESOption] PaddingMode=9 in %s is out of range (0 to 1); runs read it as ZeroPadding"},
        {"Configure", "OutputIndex=3", [](const TDMCommon& dm) { return dm.OutputIndex; }, 0,
         "[Configure] OutputIndex=3 in %s is out of range (0 to 2); 0 is used instead"},
        {"Configure", "SkinIndex=-5", [](const TDMCommon& dm) { return dm.SkinIdx; }, 0,
         "[Configure] SkinIndex=-5 in %s is out of range (0 to 2); 0 is used instead"},
        {"Configure", "RuleIndex=-2", [](const TDMCommon& dm) { return dm.RuleIdx; }, 0,
         "[Configure] RuleIndex=-2 in %s is out of range (-1 or more); 0 is used instead"},
        {"LiveUpdate", "TimeoutMilliseconds=0", [](const TDMCommon& dm) { return dm.UpdateTimeoutMs; }, 10000,
         "[LiveUpdate] TimeoutMilliseconds=0 in %s is out of range (1 to 600000); 10000 is used instead"},
        {"Configure", "Jobs=12", [](const TDMCommon& dm) { return dm.Jobs; }, 8,
         "[Configure] Jobs=12 in %s is out of range (0 to 8); runs read it as the nearest end"},
        {"Configure", "Jobs=-1", [](const TDMCommon& dm) { return dm.Jobs; }, 0,
         "[Configure] Jobs=-1 in %s is out of range (0 to 8); runs read it as the nearest end"},
    };
    for (const auto& c : cases) {
        ExpectReadAs(c);
    }
    // Values in range warn of nothing.
    Given("[AESOption]\nKeyBit=2\n[Configure]\nRuleIndex=-1\nOutputIndex=2\n");
    m_dm.LoadIniSetting();
    EXPECT_TRUE(m_dm.SettingsWarnings.empty());
}

// A hand-edited word where a number belongs reads as the default, never silently;
// the update check alone reads such a value as off, as it asks a server.
TEST_F(SettingsTest, ValuesThatAreNoNumberAreReportedAndReadAsTheDefault) {
    // Every OnStartCheck word reads as 0, while the other keys take their defaults, such as 1 for
    // Mode and KeepFileTime. An empty value counts as unreadable. So does a number too large for
    // an int: SkinIndex=99999999999 is reported as unreadable, not as out of range.
    const TReadCase cases[] = {
        {"LiveUpdate", "OnStartCheck=false", [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; },
         0, "[LiveUpdate] OnStartCheck=false in %s cannot be read as a number; 0 is used instead"},
        {"LiveUpdate", "OnStartCheck=no", [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; }, 0,
         "[LiveUpdate] OnStartCheck=no in %s cannot be read as a number; 0 is used instead"},
        {"LiveUpdate", "OnStartCheck=off", [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; }, 0,
         "[LiveUpdate] OnStartCheck=off in %s cannot be read as a number; 0 is used instead"},
        {"LiveUpdate", "OnStartCheck=yes", [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; }, 0,
         "[LiveUpdate] OnStartCheck=yes in %s cannot be read as a number; 0 is used instead"},
        {"AESOption", "KeyBit=abc", [](const TDMCommon& dm) { return dm.KeyBitIdx; }, 0,
         "[AESOption] KeyBit=abc in %s cannot be read as a number; 0 is used instead"},
        {"AESOption", "Mode=abc", [](const TDMCommon& dm) { return dm.ModeIdx; }, 1,
         "[AESOption] Mode=abc in %s cannot be read as a number; 1 is used instead"},
        {"Configure", "Jobs=abc", [](const TDMCommon& dm) { return dm.Jobs; }, 0,
         "[Configure] Jobs=abc in %s cannot be read as a number; 0 is used instead"},
        {"Configure", "KeepFileTime=no", [](const TDMCommon& dm) { return int{dm.KeepFileTime}; }, 1,
         "[Configure] KeepFileTime=no in %s cannot be read as a number; 1 is used instead"},
        {"Configure", "PswLow=", [](const TDMCommon& dm) { return int{dm.PswLow}; }, 1,
         "[Configure] PswLow= in %s cannot be read as a number; 1 is used instead"},
        {"Configure", "SkinIndex=99999999999", [](const TDMCommon& dm) { return dm.SkinIdx; }, 0,
         "[Configure] SkinIndex=99999999999 in %s cannot be read as a number; 0 is used instead"},
        {"LiveUpdate", "TimeoutMilliseconds=soon", [](const TDMCommon& dm) { return dm.UpdateTimeoutMs; },
         10000,
         "[LiveUpdate] TimeoutMilliseconds=soon in %s cannot be read as a number; 10000 is used instead"},
        // A missing key is no unreadable value: the update check takes its default, on.
        {"LiveUpdate", "InfoFileURL=https://mine.example/a.inf",
         [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; }, 1, nullptr},
        {"LiveUpdate", "OnStartCheck=0x1", [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; }, 1,
         nullptr},
    };
    for (const auto& c : cases) {
        ExpectReadAs(c);
    }
}

// Each setter changes its field and its key together, and nothing else.
TEST_F(SettingsTest, TypedSettersWriteTheFieldAndTheFileTogether) {
    // Field is null for the two password switches because no field is compared for them, so their
    // FieldAfter is unused.
    const struct {
        const char* Name;
        std::function<void(TDMCommon&)> Set;
        std::function<int(const TDMCommon&)> Field;
        int FieldAfter;
        const char* Section;
        const char* Ident;
        const char* Stored;
    } cases[] = {
        {"rule", [](TDMCommon& dm) { dm.SetRuleIdx(-1); }, [](const TDMCommon& dm) { return dm.RuleIdx; }, -1,
         "Configure", "RuleIndex", "-1"},
        {"skin", [](TDMCommon& dm) { dm.SetSkinIdx(2); }, [](const TDMCommon& dm) { return dm.SkinIdx; }, 2,
         "Configure", "SkinIndex", "2"},
        {"update check", [](TDMCommon& dm) { dm.SetOnStartCheckUpdate(false); },
         [](const TDMCommon& dm) { return int{dm.OnStartCheckUpdate}; }, 0, "LiveUpdate", "OnStartCheck",
         "0"},
        {"remember", [](TDMCommon& dm) { dm.SetRememberPsw(true); }, nullptr, 0, "Configure", "RememberPsw",
         "1"},
        {"show", [](TDMCommon& dm) { dm.SetShowPsw(true); }, nullptr, 0, "Configure", "ShowPsw", "1"},
    };
    for (const auto& c : cases) {
        // The empty file is filled with every default by the load, so before holds every key the
        // setter could touch.
        Given("");
        TDMCommon dm;
        dm.AppIniFileName = m_dm.AppIniFileName;
        dm.LoadIniSetting();
        const std::string before = Content();
        c.Set(dm);
        if (c.Field) {
            EXPECT_EQ(c.Field(dm), c.FieldAfter) << c.Name;
        }
        // The stored text is read back through the INI reader. The "<missing>" default shows up if
        // the key was never written.
        EXPECT_EQ(Ini().ReadString(c.Section, c.Ident, "<missing>"), c.Stored) << c.Name;
        std::string expected = before;
        const std::string line = std::string(c.Ident) + "=";
        // Searching for a newline followed by "Ident=" finds the key only at the start of a line,
        // so no other key that ends in the same name can match. The +1 moves past that newline to
        // the first letter of the key.
        const std::size_t at = expected.find("\n" + line) + 1;
        // Replaces the rest of that line with the new value. For example, "RuleIndex=0" becomes
        // "RuleIndex=-1", and every other byte of the file stays the same.
        expected.replace(at, expected.find('\n', at) - at, line + c.Stored);
        EXPECT_EQ(Content(), expected) << c.Name << ": only the one key changes";
    }
}

// A suffix goes into output names; one with a folder separator would put outputs
// into other folders, above the output folder too.
TEST_F(SettingsTest, SuffixThatWouldMoveOutputsIsRefusedAndReported) {
    const struct {
        const char* Name;
        std::string Value;
        const char* Printed;
    } cases[] = {
        {"climbs out", "/../../escaped", "/../../escaped"},
        {"a sub-folder", "sub/x", "sub/x"},
        {"only a slash", "/", "/"},
        {"a NUL byte", std::string("_e\0x", 4), "_e\\x00x"},
    };
    for (const auto& c : cases) {
        // Each bad value is tried under both suffix keys, and each key is checked against its own
        // built-in default.
        for (const auto& [ident, builtIn] :
             {std::pair{"EncSuffix", "_encpt"}, std::pair{"DecSuffix", "_decpt"}}) {
            Given("[Configure]\n" + std::string(ident) + "=" + c.Value + "\n");
            TDMCommon dm;
            dm.AppIniFileName = m_dm.AppIniFileName;
            dm.LoadIniSetting();
            EXPECT_EQ(std::string(ident) == "EncSuffix" ? dm.EncSuffix : dm.DecSuffix, builtIn)
                << c.Name << " in " << ident;
            const std::string warning = "[Configure] " + std::string(ident) + "=" + c.Printed + " in " +
                                        m_dm.AppIniFileName +
                                        " holds \"/\" or a NUL byte, which would move outputs out of their "
                                        "folder; \"" +
                                        builtIn + "\" is used instead";
            EXPECT_THAT(dm.SettingsWarnings, ::testing::ElementsAre(warning)) << c.Name;
            EXPECT_THAT(m_log.Messages(), Contains("LoadIniSetting: " + warning)) << c.Name;
        }
    }
    // Dots, spaces and other characters are a suffix like any other.
    Given("[Configure]\nEncSuffix=..\nDecSuffix=_d\\x y\n");
    m_dm.LoadIniSetting();
    EXPECT_EQ(m_dm.EncSuffix, "..");
    EXPECT_EQ(m_dm.DecSuffix, "_d\\x y");
    EXPECT_TRUE(m_dm.SettingsWarnings.empty());
}

TEST_F(SettingsTest, CustomPathStartingWithTildeIsInTheHomeFolder) {
    // HOME is remembered so it can be set back after the cases. This test sets it to a known
    // folder so the expected paths are fixed.
    const char* const savedHome = std::getenv("HOME");
    const std::string restoreHome = savedHome == nullptr ? "" : savedHome;
    ::setenv("HOME", "/home/lark", 1);
    const struct {
        const char* Stored;
        const char* Loaded;
    } cases[] = {
        {"~/encrypted", "/home/lark/encrypted"},
        {"~", "/home/lark"},
        {"~other/x", "~other/x"},
        {"/data/~/x", "/data/~/x"},
        {"relative/~", "relative/~"},
    };
    for (const auto& c : cases) {
        Given(std::string("[Configure]\nCustomPath=") + c.Stored + "\n");
        // The same object is loaded again for each case, so each load must replace CustomPath.
        m_dm.LoadIniSetting();
        EXPECT_EQ(m_dm.CustomPath, c.Loaded) << c.Stored;
    }
    ::setenv("HOME", restoreHome.c_str(), 1);
}

// A line break in CustomPath would add its own "KeyBit=1" line to the file. SaveIniSetting throws
// EIniFileException naming the key, and it does so before anything is written, so even the valid
// KeyBitIdx=2 is not saved.
TEST_F(SettingsTest, AFolderNameWithALineBreakIsRefusedAndNothingIsWritten) {
    m_dm.LoadIniSetting();
    const std::string before = Content();
    m_dm.KeyBitIdx = 2;
    m_dm.CustomPath = "/tmp/odd\nKeyBit=1";
    try {
        m_dm.SaveIniSetting();
        ADD_FAILURE() << "SaveIniSetting raised nothing";
    } catch (const EIniFileException& e) {
        EXPECT_THAT(e.what(), HasSubstr("[Configure] CustomPath"));
        EXPECT_THAT(e.what(), HasSubstr("line break"));
    }
    // The block is written whole or not at all.
    EXPECT_EQ(Content(), before);
}

// Eight threads each load a file that may not exist yet and then add their own key. After all of
// them join, the four settings sections must each appear once, with default values, and no
// thread's key may be lost.
TEST_F(SettingsTest, FirstRunsAtTheSameTimeLeaveEveryKey) {
    constexpr int kRuns = 8;
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.emplace_back([this, i] {
            TDMCommon dm;
            dm.AppIniFileName = m_dm.AppIniFileName;
            dm.LoadIniSetting();
            // Each run writes a separate key, so a lost write shows up as a missing RunN.
            dm.SaveIniValue("Runs", "Run" + std::to_string(i), "1");
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    for (const char* section : {"Configure", "AESOption", "LiveUpdate", "Hyperlink"}) {
        EXPECT_THAT(Ini().ReadSections(), Contains(section));
    }
    m_dm.LoadIniSetting();
    EXPECT_EQ(Fields(m_dm), kDefaultFields);
    for (int i = 0; i < kRuns; ++i) {
        EXPECT_EQ(Ini().ReadString("Runs", "Run" + std::to_string(i), ""), "1") << i;
    }
    // Every section once: two runs never both created one.
    EXPECT_EQ(Ini().ReadSections().size(), 5u);
}

// SaveIniSetting writes the dialog's fields, and a second TDMCommon reading the same file sees
// them. RuleIdx is not part of that block, so the next start reads it as 0. The save also logs the
// values it wrote.
TEST_F(SettingsTest, SaveIniSettingWritesTheDialogBlockThatTheNextStartReads) {
    m_dm.LoadIniSetting();
    m_dm.KeyBitIdx = 2;
    m_dm.ModeIdx = 0;
    m_dm.KeyEncodingIdx = 0;
    m_dm.PaddingModeIdx = 0;
    m_dm.OutputIndex = 2;
    m_dm.EncSuffix = "_e";
    m_dm.DecSuffix = "_d";
    m_dm.CustomPath = "/srv/out dir";
    m_dm.PswLow = false;
    m_dm.PswNum = true;
    m_dm.PswUpper = false;
    m_dm.KeepFileTime = false;
    m_dm.RuleIdx = 3;  // not part of the block
    m_dm.SaveIniSetting();

    TDMCommon next;
    next.AppIniFileName = m_dm.AppIniFileName;
    next.LoadIniSetting();
    EXPECT_EQ(Fields(next),
              "keyBit=2 mode=0 encoding=0 padding=0 output=2 rule=0 skin=0 enc=_e dec=_d path=/srv/out dir "
              "low=0 num=1 upper=0 update=1 keepTime=0");
    EXPECT_THAT(m_log.Messages(), Contains("SaveIniSetting: keyBit=2 mode=0 encoding=0 padding=0 output=2 "
                                           "encSuffix=_e decSuffix=_d keepFileTime=0"));
}

// How many rows a batch runs at once is saved with the other settings, read back
// by the next start, and put back to "one per core" by the defaults.
TEST_F(SettingsTest, JobsIsSavedReadBackAndReset) {
    m_dm.LoadIniSetting();
    EXPECT_EQ(m_dm.Jobs, 0);
    m_dm.Jobs = 3;
    m_dm.SaveIniSetting();

    TDMCommon next;
    next.AppIniFileName = m_dm.AppIniFileName;
    next.LoadIniSetting();
    EXPECT_EQ(next.Jobs, 3);
    // The check looks for the key between line breaks, so it finds Jobs=3 and not a key that only
    // ends in "Jobs".
    EXPECT_THAT(Content(), ::testing::HasSubstr("\nJobs=3\n"));

    // The reset sets the field and the file back to 0 together.
    next.SetIniDefault();
    EXPECT_EQ(next.Jobs, 0);
    EXPECT_THAT(Content(), ::testing::HasSubstr("\nJobs=0\n"));
}

// The file is not loaded first, so saving creates it with the AES section alone. OutputIndex=2
// stays out because it belongs to another section.
TEST_F(SettingsTest, SaveIniASEOptionWritesTheFourCipherKeysOnly) {
    m_dm.KeyBitIdx = 1;
    m_dm.ModeIdx = 0;
    m_dm.KeyEncodingIdx = 0;
    m_dm.PaddingModeIdx = 0;
    m_dm.OutputIndex = 2;
    m_dm.SaveIniASEOption();
    EXPECT_EQ(Content(), "[AESOption]\nKeyBit=1\nMode=0\nKeyEncoding=0\nPaddingMode=0\n");
}

// SetIniDefault sets the fields and both password switches back to their defaults and calls
// OnSkinOff once. It leaves the secret store's password, the two URLs and SharedEntryChecked as
// they were.
TEST_F(SettingsTest, SetIniDefaultRestoresTheSettingsButNotTheAddressesOrThePassword) {
    TFakeSecretStore store;
    store.Stored = "remembered";
    m_dm.SecretStore = &store;
    int skinOffCalls = 0;
    // Counts how often the reset asks for the skin to be switched off.
    m_dm.OnSkinOff = [&] { ++skinOffCalls; };
    Given(
        "[Configure]\nRememberPsw=1\nShowPsw=1\nPswLow=0\nRuleIndex=4\nSkinIndex=2\nEncSuffix=_x\n"
        "CustomPath=/out\nKeepFileTime=0\nSharedEntryChecked=1\n[AESOption]\nKeyBit=2\nMode=0\n"
        "[LiveUpdate]\nOnStartCheck=0\nInfoFileURL=https://mine.example/a.inf\n"
        "[Hyperlink]\nOnlineHelp=https://mine.example/help\n");
    m_dm.LoadIniSetting();

    m_dm.SetIniDefault();

    EXPECT_EQ(Fields(m_dm), kDefaultFields);
    EXPECT_EQ(skinOffCalls, 1);
    // The remembered password is still in the store after the reset.
    EXPECT_EQ(store.Stored, "remembered");
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Configure", "RememberPsw", ""), "0");
    EXPECT_EQ(ini.ReadString("Configure", "ShowPsw", ""), "0");
    EXPECT_EQ(ini.ReadString("LiveUpdate", "InfoFileURL", ""), "https://mine.example/a.inf");
    EXPECT_EQ(ini.ReadString("Hyperlink", "OnlineHelp", ""), "https://mine.example/help");
    // A new settings file does not have it, and the reset leaves it.
    EXPECT_TRUE(m_dm.SharedEntryChecked());
    const std::vector<std::string> messages = m_log.Messages();
    EXPECT_THAT(messages, Contains("SetIniDefault: resetting all settings to default"));
    EXPECT_THAT(messages, Contains("SetIniDefault: done, keyBit=0 mode=1 encoding=1 padding=1"));
}

struct FrmMainCase {
    const char* Name;
    const char* File;
    bool RememberPsw;
    bool ShowPsw;
};

// GetIniFrmMain reads only RememberPsw and ShowPsw. A Password key left in the file changes
// neither of them, and the secret store is neither read nor sent any request.
TEST_F(SettingsTest, GetIniFrmMainGivesTheTwoSwitchesAndNeverAsksTheSecretStore) {
    const std::vector<FrmMainCase> cases = {
        {"remembered and shown", "[Configure]\nRememberPsw=1\nShowPsw=1\n", true, true},
        {"neither", "[Configure]\nRememberPsw=0\nShowPsw=0\n", false, false},
        {"keys missing: the defaults", "[Configure]\nPswLow=1\n", false, false},
        {"a password left in an old settings file changes nothing",
         "[Configure]\nRememberPsw=1\nPassword=old\n", true, false},
        {"no settings file", "", false, false},
    };
    TFakeSecretStore store;
    store.Stored = "pw";
    m_dm.SecretStore = &store;
    for (const FrmMainCase& c : cases) {
        Given(c.File);
        // The outputs start opposite to the expected values, so a call that left them untouched
        // would fail.
        bool rememberPsw = !c.RememberPsw;
        bool showPsw = !c.ShowPsw;
        m_dm.GetIniFrmMain(rememberPsw, showPsw);
        EXPECT_EQ(rememberPsw, c.RememberPsw) << c.Name;
        EXPECT_EQ(showPsw, c.ShowPsw) << c.Name;
    }
    EXPECT_EQ(store.Reads, 0);
    // Answer returning 0 shows that no request of any kind, read or write, was queued.
    EXPECT_EQ(store.Answer(), 0U);
}

// The settings file keeps no password, under any letter case: SaveIniValue refuses
// it, writes nothing, hands it to no secret store and logs no secret.
TEST_F(SettingsTest, SaveIniValueRefusesThePasswordAndWritesTheOtherKeys) {
    // SaveIniValue refuses the Password key in any letter case, even with an empty value. It
    // writes nothing and sends nothing to the store. Another key is written to the file, but the
    // matching field is not updated.
    const std::string secret = "s3cr3t-Pa55w0rd";
    TFakeSecretStore store;
    m_dm.SecretStore = &store;
    m_dm.AppDataPath = "/srv/data/one/";
    m_dm.LoadIniSetting();
    const std::string loaded = Content();

    m_dm.SaveIniValue("Configure", "Password", secret);
    m_dm.SaveIniValue("configure", "PASSWORD", secret);
    m_dm.SaveIniValue("Configure", "Password", "");
    EXPECT_EQ(Content(), loaded);
    EXPECT_EQ(store.Answer(), 0U) << "the secret store is not asked";
    m_dm.SaveIniValue("Configure", "RuleIndex", "-1");

    EXPECT_EQ(m_dm.RuleIdx, 0) << "SaveIniValue changes no field";
    EXPECT_EQ(Ini().ReadInteger("Configure", "RuleIndex", 0), -1);
    // Searching for "assword" covers both "Password" and "password".
    EXPECT_THAT(Content(), Not(HasSubstr("assword")));
    // The whole log text is searched, so the secret appears in no message at all.
    EXPECT_THAT(m_log.Text(), Not(HasSubstr(secret)));
    const std::vector<std::string> messages = m_log.Messages();
    EXPECT_THAT(messages, Contains("Ini: [Configure] RuleIndex=-1"));
    EXPECT_THAT(messages, Contains("SaveIniValue [configure] PASSWORD: refused, the settings file keeps no "
                                   "password (nothing written)"));
}

// Every Password key of every [Configure] section goes in one step; the one kept is
// the one the settings reader sees (the first key of the first section).
TEST_F(SettingsTest, TakeLegacyPasswordRemovesEveryPasswordKeyAndKeepsTheFirst) {
    // TakeLegacyPassword returns the value of the first Password key in the first [Configure]
    // section, whatever the letter case. It removes every such key from every [Configure] section
    // and leaves other sections alone.
    const struct {
        const char* Name;
        const char* File;
        std::optional<std::string> Taken;
        const char* Left;
    } cases[] = {
        {"one key", "[Configure]\nRuleIndex=1\nPassword=one\n", "one", "[Configure]\nRuleIndex=1\n"},
        {"letter cases", "[Configure]\npassword=first\nPASSWORD=second\nPassWord=third\nRuleIndex=1\n",
         "first", "[Configure]\nRuleIndex=1\n"},
        {"duplicate sections",
         "[configure]\nRuleIndex=1\nPassword=first\n[AESOption]\nKeyBit=0\n[CONFIGURE]\nPassword=stale\n",
         "first", "[configure]\nRuleIndex=1\n[AESOption]\nKeyBit=0\n[CONFIGURE]\n"},
        {"only in the second section", "[Configure]\nRuleIndex=1\n[Configure]\npassword=late\n", "",
         "[Configure]\nRuleIndex=1\n[Configure]\n"},
        {"an empty value", "[Configure]\nPassword=\nRuleIndex=1\n", "", "[Configure]\nRuleIndex=1\n"},
        {"other sections keep theirs", "[Other]\nPassword=x\n[Configure]\nRuleIndex=1\n", std::nullopt,
         "[Other]\nPassword=x\n[Configure]\nRuleIndex=1\n"},
        {"an empty file", "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        Given(c.File);
        // HoldsLegacyPassword must agree with whether TakeLegacyPassword returns a value.
        EXPECT_EQ(m_dm.HoldsLegacyPassword(), c.Taken.has_value()) << c.Name;
        EXPECT_EQ(m_dm.TakeLegacyPassword(), c.Taken) << c.Name;
        EXPECT_EQ(Content(), c.Left) << c.Name;
        EXPECT_FALSE(m_dm.HoldsLegacyPassword()) << c.Name;
        // The keys are gone after the first take, so a second take finds nothing.
        EXPECT_EQ(m_dm.TakeLegacyPassword(), std::nullopt) << c.Name << ": taken once";
    }
    // The value from the later, discarded section is never written to the log.
    EXPECT_THAT(m_log.Text(), Not(HasSubstr("stale")));
}

// The settings file's folder does not exist, so the write fails. SaveIniValue catches the error
// and logs exactly one message naming the key and the file.
TEST_F(SettingsTest, SaveIniValueLogsAFailedWriteAndLetsNoErrorOut) {
    m_dm.AppIniFileName = m_folder.File("missing/Larkvault.ini");
    EXPECT_NO_THROW(m_dm.SaveIniValue("Configure", "SkinIndex", "2"));
    const std::vector<std::string> messages = m_log.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_THAT(messages[0], HasSubstr("SaveIniValue [Configure] SkinIndex"));
    EXPECT_THAT(messages[0], HasSubstr("Unable to write to " + m_dm.AppIniFileName));
}

// Unlike SaveIniValue, these four let EIniFileException reach the caller. Its text is exactly the
// write failure naming the file.
TEST_F(SettingsTest, FailedWritesReachTheCallerNamingTheFile) {
    m_dm.AppIniFileName = m_folder.File("missing/Larkvault.ini");
    const std::string expected = "Unable to write to " + m_dm.AppIniFileName;
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"LoadIniSetting", [&] { m_dm.LoadIniSetting(); }},
        {"SaveIniSetting", [&] { m_dm.SaveIniSetting(); }},
        {"SaveIniASEOption", [&] { m_dm.SaveIniASEOption(); }},
        {"SetIniDefault", [&] { m_dm.SetIniDefault(); }},
    };
    for (const auto& [name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << " raised nothing";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(std::string(e.what()), expected) << name;
        }
    }
}

// A settings file that cannot be read or written still gives the program usable
// settings: what the file holds, and the defaults of a new file for the rest.
TEST_F(SettingsTest, LoadingThatFailsLeavesTheDefaultsAndWhatTheFileHolds) {
    // Readable, but no temporary file can be made beside it: its name leaves no room
    // for the temporary file's ending.
    const std::string longName = m_folder.File(std::string(250, 'n'));
    // Three ways the file can fail. In each, the error reaches the caller and the fields still
    // hold the values read plus the defaults. In the last case KeyBit=2 and EncSuffix=_x are read,
    // and Mode=4 is kept with its warning even though the write afterwards fails.
    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::string FileName;
        std::string Error;
        std::string Fields;
        std::vector<std::string> Warnings;
    } cases[] = {
        {"no folder to write to",
         [] {},
         m_folder.File("missing/Larkvault.ini"),
         "Unable to write to " + m_folder.File("missing/Larkvault.ini"),
         kDefaultFields,
         {}},
        {"a folder in its place",
         [&] { std::filesystem::create_directories(m_folder.File("folder/Larkvault.ini")); },
         m_folder.File("folder/Larkvault.ini"),
         "Cannot read " + m_folder.File("folder/Larkvault.ini") + ": Is a directory",
         kDefaultFields,
         {}},
        {"readable but not replaceable",
         [&] { WriteFileBytes(longName, "[AESOption]\nKeyBit=2\nMode=4\n[Configure]\nEncSuffix=_x\n"); },
         longName,
         "Unable to write to " + longName,
         "keyBit=2 mode=4 encoding=1 padding=1 output=0 rule=0 skin=0 enc=_x dec=_decpt path= "
         "low=1 num=1 upper=1 update=1 keepTime=1",
         {"[AESOption] Mode=4 in " + longName + " is out of range (0 to 1); runs read it as ECB"}},
    };
    for (const auto& c : cases) {
        // Each case prepares its own path inside the shared scratch folder before a fresh
        // TDMCommon loads it.
        c.Prepare();
        TDMCommon dm;
        dm.AppIniFileName = c.FileName;
        try {
            dm.LoadIniSetting();
            ADD_FAILURE() << c.Name << ": raised nothing";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(std::string(e.what()), c.Error) << c.Name;
        }
        EXPECT_EQ(Fields(dm), c.Fields) << c.Name;
        EXPECT_EQ(dm.SettingsWarnings, c.Warnings) << c.Name;
        // The help link keeps its https default even when the load fails.
        EXPECT_THAT(dm.OnlineHelpLink, ::testing::StartsWith("https://")) << c.Name;
    }
}

// A folder sits where the settings file should be, so it cannot be read. GetIniFrmMain does not
// throw; it logs the read error and sets both switches to false, although they started out true.
TEST_F(SettingsTest, GetIniFrmMainOnAnUnreadableFileLogsAndGivesTheDefaults) {
    std::filesystem::create_directories(m_dm.AppIniFileName);
    bool rememberPsw = true;
    bool showPsw = true;
    EXPECT_NO_THROW(m_dm.GetIniFrmMain(rememberPsw, showPsw));
    EXPECT_FALSE(rememberPsw);
    EXPECT_FALSE(showPsw);
    EXPECT_THAT(m_log.Text(), HasSubstr("GetIniFrmMain"));
    EXPECT_THAT(m_log.Text(), HasSubstr("Cannot read " + m_dm.AppIniFileName));
}

}  // namespace
}  // namespace larkvault
