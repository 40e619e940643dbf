/*
 * Checks how the data folder is chosen and what start-up leaves in it. The table test sets
 * LARKVAULT_DATA_DIR, XDG_DATA_HOME and HOME through scoped guards, so each row sees only its own
 * environment. StartupTest gives every test a scratch folder and a fresh TDMCommon, then runs
 * DataModuleCreate. The tests check the resulting paths, the log lines, the settings file and the
 * fields when the settings file cannot be written. The global Log keeps its directory and level
 * between tests, so the fixture's destructor puts them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/config/app_paths.h"
#include "core/config/ini_file.h"
#include "core/data_module.h"
#include "log_capture.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::ReadLogMessages;
using test::TScratchFolder;
using test::WriteFileBytes;
using ::testing::Contains;
using ::testing::ElementsAre;

// Sets (or, with nothing, removes) an environment variable for one scope.
class TEnvironmentVariable {
public:
    // The old value is read before Set so that the destructor can put it back; a variable that was
    // unset leaves m_old empty, and the destructor then unsets it again.
    TEnvironmentVariable(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Set(value);
    }
    ~TEnvironmentVariable() { Set(m_old); }
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

    // Only the pointer is kept, so the name must outlive the guard; the string literals passed
    // here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Rows run from strongest to weakest source. An empty LARKVAULT_DATA_DIR is set but empty, so it
// falls through to XDG_DATA_HOME and gives "/xdg/larkvault/". A relative XDG_DATA_HOME such as
// "xdg" is passed over for HOME. "/srv/lv//" comes out with one trailing slash.
TEST(DataFolder, FollowsTheOverrideThenTheEnvironment) {
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        const char* Name;
        std::string Override;
        std::optional<std::string> DataDir;
        std::optional<std::string> XdgDataHome;
        std::optional<std::string> Home;
        std::string Expected;
    } cases[] = {
        {"override wins", "/srv/lv", "/env/lv", "/xdg", "/home/u", "/srv/lv/"},
        {"override with trailing slashes", "/srv/lv//", std::nullopt, std::nullopt, "/home/u", "/srv/lv/"},
        {"relative override", "lv-data", std::nullopt, std::nullopt, "/home/u", cwd + "/lv-data/"},
        {"LARKVAULT_DATA_DIR", "", "/env/lv", "/xdg", "/home/u", "/env/lv/"},
        {"empty LARKVAULT_DATA_DIR", "", "", "/xdg", "/home/u", "/xdg/larkvault/"},
        {"XDG_DATA_HOME", "", std::nullopt, "/xdg/", "/home/u", "/xdg/larkvault/"},
        {"relative XDG_DATA_HOME is ignored", "", std::nullopt, "xdg", "/home/u",
         "/home/u/.local/share/larkvault/"},
        {"home", "", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/larkvault/"},
    };
    // The three guards end with each iteration, so every row starts from the environment the test
    // process had.
    for (const auto& c : cases) {
        const TEnvironmentVariable dataDir("LARKVAULT_DATA_DIR", c.DataDir);
        const TEnvironmentVariable xdg("XDG_DATA_HOME", c.XdgDataHome);
        const TEnvironmentVariable home("HOME", c.Home);
        EXPECT_EQ(DataFolder(c.Override), c.Expected) << c.Name;
    }
}

// The data folder is the program folder's parent plus "share/larkvault/": "/usr/bin/" gives
// "/usr/share/larkvault/".
TEST(InstalledDataFolder, LiesBesideTheProgramFolder) {
    EXPECT_EQ(InstalledDataFolder("/usr/bin/"), "/usr/share/larkvault/");
    EXPECT_EQ(InstalledDataFolder("/opt/lv/build/bin/"), "/opt/lv/build/share/larkvault/");
}

class StartupTest : public ::testing::Test {
protected:
    // Tests change the process-wide log's folder and level; resetting them here keeps later tests
    // from writing into a removed scratch folder or logging nothing.
    ~StartupTest() override {
        Log().SetLogDir({});
        Log().SetMinLevel(TLogLevel::llInfo);
    }

    TScratchFolder m_folder;
    TDMCommon m_dm;
};

TEST_F(StartupTest, FirstRunCreatesTheDataFolderLogsAndSettingsInOrder) {
    // The parent "new" does not exist yet, so start-up must create every missing folder on the
    // path.
    const std::string dataDir = m_folder.File("new/larkvault");
    m_dm.DataModuleCreate(dataDir);

    EXPECT_EQ(m_dm.AppDataPath, dataDir + "/");
    EXPECT_EQ(m_dm.AppIniFileName, dataDir + "/Larkvault.ini");
    EXPECT_EQ(m_dm.AppRuleFileName, dataDir + "/Rule.ini");
    EXPECT_TRUE(m_dm.AppPath.ends_with("/bin/"));
    // AppPath is the folder of the running test binary, which this test finds by its own
    // executable name.
    EXPECT_TRUE(std::filesystem::exists(m_dm.AppPath + "core_startup_test"));
    EXPECT_EQ(Log().LogDir(), dataDir + "/logs");
    // The exact sequence: a banner, both paths, and then the settings as loaded. A new settings
    // file gives keyBit=0, mode=1, encoding=1, padding=1.
    EXPECT_THAT(ReadLogMessages(dataDir + "/logs"),
                ElementsAre("===== Larkvault starting =====", "AppPath=" + m_dm.AppPath,
                            "DataPath=" + m_dm.AppDataPath,
                            "Config loaded: keyBit=0 mode=1 encoding=1 padding=1 output=0 rule=0 skin=0 "
                            "updateOnStart=True"));
    EXPECT_TRUE(TIniFile(m_dm.AppIniFileName).SectionExists("Hyperlink"));
}

// DataModuleCreate with no argument falls back to LARKVAULT_DATA_DIR. The log echoes the file's
// values unchanged, including RuleIndex=-1 and OnStartCheck=0 as updateOnStart=False.
TEST_F(StartupTest, ReportsTheSettingsAsTheyWereFoundAndTakesTheDataFolderFromTheEnvironment) {
    const std::string dataDir = m_folder.File("env-data");
    std::filesystem::create_directory(dataDir);
    WriteFileBytes(
        dataDir + "/Larkvault.ini",
        "[Configure]\nRuleIndex=-1\nSkinIndex=2\nOutputIndex=1\n"
        "[AESOption]\nKeyBit=2\nMode=0\nKeyEncoding=0\nPaddingMode=0\n[LiveUpdate]\nOnStartCheck=0\n");
    const TEnvironmentVariable variable("LARKVAULT_DATA_DIR", dataDir);
    m_dm.DataModuleCreate();

    EXPECT_EQ(m_dm.AppDataPath, dataDir + "/");
    EXPECT_EQ(
        ReadLogMessages(dataDir + "/logs").back(),
        "Config loaded: keyBit=2 mode=0 encoding=0 padding=0 output=1 rule=-1 skin=2 updateOnStart=False");
}

// With llNone no logs folder appears, yet the data folder and a default settings file are still
// created.
TEST_F(StartupTest, CreatesTheDataFolderEvenWhenTheLogWritesNothing) {
    Log().SetMinLevel(TLogLevel::llNone);
    const std::string dataDir = m_folder.File("quiet/data");
    m_dm.DataModuleCreate(dataDir);
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/logs"));
    EXPECT_EQ(m_dm.KeyEncodingIdx, 1);
    EXPECT_TRUE(std::filesystem::exists(m_dm.AppIniFileName));
}

// "a-file" is a regular file, so nothing can be created below it. Start-up throws
// EIniFileException, but the path and the default settings are already in the fields.
TEST_F(StartupTest, UnwritableSettingsFileStopsStartUpWithTheDefaultSettings) {
    WriteFileBytes(m_folder.File("a-file"), "not a folder");
    const std::string dataDir = m_folder.File("a-file/data");
    try {
        m_dm.DataModuleCreate(dataDir);
        FAIL() << "start-up raised nothing";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dataDir + "/Larkvault.ini");
    }
    EXPECT_EQ(m_dm.AppIniFileName, dataDir + "/Larkvault.ini");
    // As a new settings file would have them: 128 bit, CBC, UTF-8, PKCS7.
    EXPECT_EQ(m_dm.KeyBitIdx, 0);
    EXPECT_EQ(m_dm.ModeIdx, 1);
    EXPECT_EQ(m_dm.KeyEncodingIdx, 1);
    EXPECT_EQ(m_dm.PaddingModeIdx, 1);
    EXPECT_EQ(m_dm.EncSuffix, "_encpt");
    EXPECT_TRUE(m_dm.PswLow);
}

// Until AppRuleFileName exists, rules come from DefaultRuleFileName. Once the user's file exists
// it is read alone, and GetRuleList replaces the vector's contents rather than appending to them.
TEST_F(StartupTest, ReadsTheRuleFileInstalledWithTheProgramUntilTheUserHasOne) {
    m_dm.DataModuleCreate(m_folder.File("data"));
    EXPECT_EQ(m_dm.RuleFileToRead(), m_dm.DefaultRuleFileName);
    std::vector<std::string> rules;
    m_dm.GetRuleList(rules);
    EXPECT_THAT(rules, Contains("Everything whole"));

    WriteFileBytes(m_dm.AppRuleFileName, "[Mine]\n");
    m_dm.GetRuleList(rules);
    EXPECT_THAT(rules, ElementsAre("Mine"));
}

}  // namespace
}  // namespace larkvault
