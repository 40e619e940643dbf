/*
 * Exercises TIniFile against settings files written byte for byte into a scratch folder. Reads
 * match section and key names without regard to case, take the first matching key, and fall back
 * to the caller's default. Writes change only the affected line, keeping comments, line breaks and
 * key spelling, and replace the file as a whole. Further tests pin encodings (UTF-8 with or
 * without a byte order mark, UTF-16 of either order), size and length limits, refusal of names or
 * values that would not read back, errors naming the file, and concurrent writers that lose no
 * key.
 */
#include "core/config/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::ReadFileBytes;
using test::TScratchFolder;
using test::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Loops call Given between calls on the same m_ini, so these tests expect each call to see the
// file's current content.
class IniFileTest : public ::testing::Test {
protected:
    TScratchFolder m_folder;
    // Members initialize in declaration order: the file name needs m_folder, and m_ini needs the
    // file name, so reordering them would use members not yet built.
    std::string m_fileName = m_folder.File("Larkvault.ini");
    TIniFile m_ini{m_fileName};

    // Replaces the whole file, so each case starts from exactly this text.
    void Given(const std::string& content) { WriteFileBytes(m_fileName, content); }
    std::string Content() const { return ReadFileBytes(m_fileName); }
};

struct ReadCase {
    const char* Name;
    const char* Section;
    const char* Ident;
    const char* Expected;
};

TEST_F(IniFileTest, ReadsValuesWithNamesMatchedWithoutRegardToCase) {
    Given(
        "; settings\n"
        "[Configure]\n"
        "EncSuffix = _encpt \n"
        "Empty=\n"
        "Path=/tmp/a=b\n"
        "Twice=first\n"
        "Twice=second\n"
        "\n"
        "  [ AESOption ]  \n"
        "keybit=2\n"
        "[Other]\n"
        "EncSuffix=other\n");
    // Blanks around names and values are dropped, so "EncSuffix = _encpt " reads "_encpt". The
    // value starts after the first '=', so "Path=/tmp/a=b" keeps "/tmp/a=b". An empty value is
    // returned as "", not replaced by the default.
    const std::vector<ReadCase> cases = {
        {"exact names", "Configure", "EncSuffix", "_encpt"},
        {"names in other case", "CONFIGURE", "encsuffix", "_encpt"},
        {"header with blanks", "aesoption", "KEYBIT", "2"},
        {"empty value is not the default", "Configure", "Empty", ""},
        {"value keeps its equals signs", "Configure", "Path", "/tmp/a=b"},
        {"first of two keys", "Configure", "Twice", "first"},
        {"key of another section", "Other", "EncSuffix", "other"},
        {"missing key", "Configure", "Nothing", "<default>"},
        {"missing section", "LiveUpdate", "OnStartCheck", "<default>"},
        {"comment is no key", "Configure", "; settings", "<default>"},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(m_ini.ReadString(c.Section, c.Ident, "<default>"), c.Expected) << c.Name;
    }
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated) {
    EXPECT_EQ(m_ini.ReadString("Configure", "EncSuffix", "_encpt"), "_encpt");
    EXPECT_EQ(m_ini.ReadInteger("AESOption", "Mode", 1), 1);
    EXPECT_TRUE(m_ini.ReadSections().empty());
    EXPECT_FALSE(m_ini.SectionExists("Configure"));
    // Reading a missing file must not create it.
    EXPECT_FALSE(std::filesystem::exists(m_fileName));
}

struct IntegerCase {
    const char* Value;
    std::int32_t Expected;
};

TEST_F(IniFileTest, ReadsIntegersAndFallsBackToTheDefault) {
    constexpr std::int32_t kDefault = 77;
    // Hex values may use all 32 bits: 0xFFFFFFFF reads as -1, while 0x100000000 needs 33 bits and
    // gives the default. Decimal values must fit in int32, so 2147483648 falls back. The whole
    // value must be a number, so "12abc", "1 2" and "1.0" also give the default.
    const std::vector<IntegerCase> cases = {
        {"5", 5},
        {"-1", -1},
        {"+3", 3},
        {"0x2", 2},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", kDefault},
        {"0x100000000", kDefault},
        {"abc", kDefault},
        {"", kDefault},
        {"0x", kDefault},
        {"0x1G", kDefault},
        {"1.0", kDefault},
        {"12abc", kDefault},
        {"-", kDefault},
        {"1 2", kDefault},
    };
    for (const IntegerCase& c : cases) {
        Given(std::string("[AESOption]\nKeyBit=") + c.Value + "\n");
        EXPECT_EQ(m_ini.ReadInteger("AESOption", "KeyBit", kDefault), c.Expected) << "value " << c.Value;
    }
}

TEST_F(IniFileTest, ReadsBooleansAsIntegers) {
    // Any non-zero number is true, including -1. "abc" is no number, so the default is returned
    // whichever it is.
    Given("[Configure]\nPswNum=5\nPswLow=0\nPswUpper=abc\nRememberPsw=-1\n");
    EXPECT_TRUE(m_ini.ReadBool("Configure", "PswNum", false));
    EXPECT_FALSE(m_ini.ReadBool("Configure", "PswLow", true));
    EXPECT_TRUE(m_ini.ReadBool("Configure", "PswUpper", true));
    EXPECT_FALSE(m_ini.ReadBool("Configure", "PswUpper", false));
    EXPECT_TRUE(m_ini.ReadBool("Configure", "RememberPsw", false));
    EXPECT_TRUE(m_ini.ReadBool("Configure", "Missing", true));
}

TEST_F(IniFileTest, CutsLongValuesAtTheLimitWithoutSplittingACharacter) {
    // Per the cases below, the limit counts UTF-16 units, not bytes. Just under it, a two-unit
    // character would make kMaxValueLength + 1 units, so it is dropped whole rather than split.
    const std::string limit(TIniFile::kMaxValueLength, 'a');
    const std::string almost(TIniFile::kMaxValueLength - 1, 'a');
    struct {
        std::string Stored;
        std::string Expected;
    } const cases[] = {
        {limit, limit},
        {limit + "b", limit},
        {almost + "\xC3\xA9", almost + "\xC3\xA9"},  // é is one unit
        {almost + "\xF0\x9F\x94\x92", almost},       // a lock sign takes two
        {almost + "\xE9"
                  "b",
         almost + "\xE9"},  // a stray legacy byte counts once
    };
    for (const auto& c : cases) {
        Given("[Configure]\nCustomPath=" + c.Stored + "\n");
        EXPECT_EQ(m_ini.ReadString("Configure", "CustomPath", ""), c.Expected) << c.Stored.size();
    }
}

TEST_F(IniFileTest, SectionCountsAsPresentOnlyWithAKey) {
    // Headers alone list a section, but SectionExists also needs a line with '='.
    Given("[Empty]\n\n[Commented]\n; nothing here\n[NoEquals]\njust text\n[Full]\nKeyBit=0\n");
    EXPECT_FALSE(m_ini.SectionExists("Empty"));
    EXPECT_FALSE(m_ini.SectionExists("Commented"));
    EXPECT_FALSE(m_ini.SectionExists("NoEquals"));
    EXPECT_TRUE(m_ini.SectionExists("full"));
    EXPECT_FALSE(m_ini.SectionExists("Missing"));
    EXPECT_THAT(m_ini.ReadSections(), ElementsAre("Empty", "Commented", "NoEquals", "Full"));
}

TEST_F(IniFileTest, ListsSectionNamesInFileOrderWithTheirBlanks) {
    // The "top" key before any header belongs to no section. Blanks around a name are trimmed, but
    // those inside it are kept.
    Given("top=ignored\n[Everything whole]\n[ Documents only ]\nEncryptMethod=0\n[Media]\n");
    EXPECT_THAT(m_ini.ReadSections(), ElementsAre("Everything whole", "Documents only", "Media"));
}

struct WriteCase {
    const char* Name;
    const char* Before;
    const char* Section;
    const char* Ident;
    const char* Value;
    const char* After;
};

TEST_F(IniFileTest, WritesKeysWhereTheProfileFunctionsWould) {
    const std::vector<WriteCase> cases = {
        {"new file", "", "Configure", "RuleIndex", "0", "[Configure]\nRuleIndex=0\n"},
        {"new key at the end of its section, before the blank line",
         "[Configure]\nA=1\n\n[AESOption]\nKeyBit=0\n", "configure", "B", "2",
         "[Configure]\nA=1\nB=2\n\n[AESOption]\nKeyBit=0\n"},
        {"new key in the last section", "[Configure]\nA=1\n", "Configure", "B", "2",
         "[Configure]\nA=1\nB=2\n"},
        {"new key in a section without keys", "[AESOption]\n[Next]\nX=1\n", "AESOption", "Mode", "1",
         "[AESOption]\nMode=1\n[Next]\nX=1\n"},
        {"existing key keeps its spelling and place", "[Configure]\nruleindex=3\nB=2\n", "CONFIGURE",
         "RuleIndex", "-1", "[Configure]\nruleindex=-1\nB=2\n"},
        {"new section at the end of the file", "[Configure]\nA=1", "LiveUpdate", "OnStartCheck", "1",
         "[Configure]\nA=1\n\n[LiveUpdate]\nOnStartCheck=1\n"},
        {"comments and blank lines survive", "; mine\n\n[Configure]\n# note\nA=1\n", "Configure", "A", "",
         "; mine\n\n[Configure]\n# note\nA=\n"},
        {"Windows line breaks are kept", "[Configure]\r\nA=1\r\n", "Configure", "B", "2",
         "[Configure]\r\nA=1\r\nB=2\r\n"},
        {"only the first of two same sections is written", "[Configure]\nA=1\n[configure]\nA=2\n",
         "Configure", "A", "9", "[Configure]\nA=9\n[configure]\nA=2\n"},
    };
    // Trace of "new section at the end of the file": the text lacks a final line break, so one is
    // added, then a blank line separates the new header and key.
    for (const WriteCase& c : cases) {
        Given(c.Before);
        m_ini.WriteString(c.Section, c.Ident, c.Value);
        EXPECT_EQ(Content(), c.After) << c.Name;
    }
}

TEST_F(IniFileTest, DeletesOnlyTheNamedKeyOfTheNamedSection) {
    const std::string before =
        "[Configure]\r\nRememberPsw=1\r\npassword=old\r\nShowPsw=0\r\n[Other]\r\nPassword=kept\r\n";
    Given(before);
    // Both names are given in another case, yet only [Configure]'s key goes; [Other]'s Password
    // stays.
    m_ini.DeleteKey("configure", "PASSWORD");
    EXPECT_EQ(Content(), "[Configure]\r\nRememberPsw=1\r\nShowPsw=0\r\n[Other]\r\nPassword=kept\r\n");

    // A key or section that is not there leaves the file untouched.
    const std::string after = Content();
    // The key is already gone and the section does not exist, so both calls must leave every byte
    // as it was.
    m_ini.DeleteKey("Configure", "Password");
    m_ini.DeleteKey("Missing", "ShowPsw");
    EXPECT_EQ(Content(), after);
}

TEST_F(IniFileTest, WritesIntegersAndBooleansAsDecimalText) {
    m_ini.WriteInteger("Configure", "RuleIndex", -1);
    m_ini.WriteBool("Configure", "PswLow", true);
    m_ini.WriteBool("Configure", "PswNum", false);
    // Written in call order to a file that did not exist; true and false become 1 and 0.
    EXPECT_EQ(Content(), "[Configure]\nRuleIndex=-1\nPswLow=1\nPswNum=0\n");
    EXPECT_EQ(m_ini.ReadInteger("Configure", "RuleIndex", 0), -1);
}

TEST_F(IniFileTest, ReadsUtf8WithByteOrderMarkAndWritesItWithout) {
    Given("\xEF\xBB\xBF[Configure]\nEncSuffix=_\xE5\x8A\xA0\xE5\xAF\x86\n");
    EXPECT_EQ(m_ini.ReadString("Configure", "EncSuffix", ""), "_\xE5\x8A\xA0\xE5\xAF\x86");
    EXPECT_TRUE(m_ini.SectionExists("Configure"));
    // After the write, the mark is gone and the rest of the text keeps its bytes.
    m_ini.WriteString("Configure", "DecSuffix", "_d");
    EXPECT_EQ(Content(), "[Configure]\nEncSuffix=_\xE5\x8A\xA0\xE5\xAF\x86\nDecSuffix=_d\n");
}

// A settings file in UTF-16 with its byte order mark, as Windows saves it (little
// endian) or as some editors do (big endian): "[Configure]\r\nCustomPath=C:\数据\🔒\r\n...".
std::string Utf16SettingsFile(bool bigEndian) {
    const std::u16string text = u"[Configure]\r\nCustomPath=C:\\\u6570\u636E\\\U0001F512\r\nKeyBit=0x2\r\n";
    std::string bytes;
    // U+FEFF is prepended as the byte order mark; the character above U+FFFF in the text takes two
    // units, which the reader must join into one.
    for (const char16_t unit : u"\uFEFF" + text) {
        const char low = static_cast<char>(unit & 0xFF);
        // Each unit splits into low and high bytes, written low first for little endian and high
        // first for big endian.
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(IniFileTest, ReadsUtf16FilesOfEitherByteOrderAndRewritesThemAsUtf8) {
    for (const bool bigEndian : {false, true}) {
        Given(Utf16SettingsFile(bigEndian));
        // The same path as the UTF-16 text, spelled in UTF-8 bytes.
        const std::string path = "C:\\\xE6\x95\xB0\xE6\x8D\xAE\\\xF0\x9F\x94\x92";
        EXPECT_EQ(m_ini.ReadString("configure", "CustomPath", ""), path) << "big endian " << bigEndian;
        EXPECT_EQ(m_ini.ReadInteger("Configure", "KeyBit", 0), 2);
        EXPECT_THAT(m_ini.ReadSections(), ElementsAre("Configure"));

        // The new key joins the section it belongs to, and the whole file becomes UTF-8.
        m_ini.WriteString("Configure", "Mode", "1");
        // The CR LF line breaks survive the change to UTF-8.
        EXPECT_EQ(Content(), "[Configure]\r\nCustomPath=" + path + "\r\nKeyBit=0x2\r\nMode=1\r\n");
    }
}

// An editor that adds a byte order mark to a file that has one leaves two; the
// second must not hide the first section, nor come back as text when the file is
// written, which would make the next reading differ.
TEST_F(IniFileTest, ReadsAByteOrderMarkGivenTwiceAsOne) {
    const std::string files[] = {
        "\xEF\xBB\xBF\xEF\xBB\xBF[K]\nA=1\n",
        std::string("\xFF\xFE\xFF\xFE[\0K\0]\0\n\0A\0=\0"
                    "1\0\n\0",
                    20),
    };
    for (const std::string& file : files) {
        Given(file);
        EXPECT_EQ(m_ini.ReadString("K", "A", ""), "1");
        m_ini.WriteString("K", "B", "2");
        EXPECT_EQ(Content(), "[K]\nA=1\nB=2\n");
    }
}

// Bytes after a UTF-8 mark that are no UTF-8 are kept as they are; written back, they
// must not become a UTF-16 mark that makes the next reading take the file for UTF-16.
TEST_F(IniFileTest, KeepsTheMarkOfAUtf8FileWhoseTextBeginsWithUtf16MarkBytes) {
    Given("\xEF\xBB\xBF\xFF\xFEx\n[K]\nA=1\n");
    m_ini.WriteString("K", "B", "2");
    EXPECT_EQ(Content(), "\xEF\xBB\xBF\xFF\xFEx\n[K]\nA=1\nB=2\n");
    EXPECT_EQ(m_ini.ReadString("K", "A", ""), "1");
}

TEST_F(IniFileTest, ReplacesTheFileAtomicallyAndLeavesNoTemporaryFile) {
    Given("[Configure]\nA=1\n");
    // Replacing the file must keep these permissions rather than giving the new file its own.
    ASSERT_EQ(::chmod(m_fileName.c_str(), 0640), 0);
    for (int i = 0; i < 5; ++i) {
        m_ini.WriteInteger("Configure", "A", i);
    }
    // Five replacements leave only the settings file, with no temporary file beside it.
    EXPECT_THAT(m_folder.Entries(), ElementsAre("Larkvault.ini"));
    EXPECT_EQ(std::filesystem::status(m_fileName).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    EXPECT_EQ(m_ini.ReadInteger("Configure", "A", -1), 4);
}

TEST_F(IniFileTest, NewFileIsReadableByItsOwnerOnly) {
    // A file the writer creates, not one it replaces, gets mode 0600.
    m_ini.WriteString("Configure", "A", "1");
    EXPECT_EQ(std::filesystem::status(m_fileName).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

TEST_F(IniFileTest, FailedWriteNamesTheFileAndLeavesEverythingAsItWas) {
    // The folder does not exist, so the write cannot succeed.
    const std::string inMissingFolder = m_folder.File("missing/Larkvault.ini");
    TIniFile ini(inMissingFolder);
    try {
        ini.WriteString("Configure", "A", "1");
        ADD_FAILURE() << "no error for " << inMissingFolder;
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + inMissingFolder);
    }
    // A failed write creates neither the folder nor a temporary file.
    EXPECT_TRUE(m_folder.Entries().empty());
}

// What stands where the file should be, and why it cannot be read.
struct UnreadableCase {
    const char* Name;
    std::function<void(const std::string&)> Make;
    const char* Why;
};

TEST_F(IniFileTest, RefusesWhatIsNoReadableFileWithoutWaitingOnIt) {
    // A pipe opened for reading waits for a writer; the test ends itself rather than hang.
    ::alarm(30);
    const std::vector<UnreadableCase> cases = {
        {"folder",
         [](const std::string& f) {
             std::filesystem::create_directory(f);
             WriteFileBytes(f + "/keep", "x");
         },
         "Is a directory"},
        {"pipe", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"file over 1 MiB",
         [](const std::string& f) {
             // The header plus 1 MiB of ';' comment bytes is over the limit, even though the key
             // sits at the start.
             WriteFileBytes(f, "[Configure]\nA=1\n" + std::string(1024 * 1024, ';'));
         },
         "it is larger than 1 MiB, too large for a settings or rule file"},
    };
    for (const UnreadableCase& c : cases) {
        const std::string fileName = m_folder.File(std::string(c.Name) + ".ini");
        c.Make(fileName);
        TIniFile ini(fileName);
        const std::string expected = "Cannot read " + fileName + ": " + c.Why;
        // A write must fail in the same way, with the read error and message, because it has to
        // read the file before it can change it.
        const std::vector<std::pair<const char*, std::function<void()>>> operations = {
            {"read", [&] { ini.ReadString("Configure", "A", ""); }},
            {"sections", [&] { ini.ReadSections(); }},
            {"write", [&] { ini.WriteString("Configure", "A", "2"); }},
        };
        for (const auto& [operation, run] : operations) {
            try {
                run();
                ADD_FAILURE() << c.Name << ": no error on " << operation;
            } catch (const EIniReadError& e) {
                EXPECT_EQ(std::string(e.what()), expected) << c.Name << ", " << operation;
            }
        }
    }
    ::alarm(0);
    // Nothing was replaced: the folder keeps its content, the large file its size.
    EXPECT_EQ(ReadFileBytes(m_folder.File("folder.ini/keep")), "x");
    // The large file's size shows that the failed write did not replace it.
    EXPECT_GT(std::filesystem::file_size(m_folder.File("file over 1 MiB.ini")), 1024u * 1024u);
}

TEST_F(IniFileTest, ReadsAFileOfExactlyTheLimit) {
    const std::string head = "[Configure]\nA=1\n";
    // The file is padded with ';' comment bytes up to exactly kMaxFileSize, so the limit is
    // inclusive. The padding size assumes the head is no longer than the limit.
    Given(head + std::string(TIniFile::kMaxFileSize - head.size(), ';'));
    EXPECT_EQ(m_ini.ReadString("Configure", "A", ""), "1");
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldNotReadBackAsWritten) {
    Given("[Configure]\nA=1\n");
    const struct {
        const char* Section;
        const char* Ident;
        const char* Value;
        const char* Why;
    } cases[] = {
        {"Configure", "CustomPath", "/home/me/odd\nKeyBit=2", "the value holds a line break"},
        {"Configure", "CustomPath", "/home/me/odd\r", "the value holds a line break"},
        {"Configure", "Key=Bit", "1", "the key name is not a usable name"},
        {"Configure", "", "1", "the key name is not a usable name"},
        {"Configure", "EncSuffix ", "1", "the key name is not a usable name"},
        {"Configure", "\tEncSuffix", "1", "the key name is not a usable name"},
        {"Configure", ";EncSuffix", "1", "the key name is not a usable name"},
        {"Configure", "#EncSuffix", "1", "the key name is not a usable name"},
        {" Configure", "KeyBit", "1", "the section name is not a usable name"},
        {"AES]Option", "KeyBit", "1", "the section name is not a usable name"},
        {"AES\nOption", "KeyBit", "1", "the section name holds a line break"},
    };
    for (const auto& c : cases) {
        try {
            m_ini.WriteString(c.Section, c.Ident, c.Value);
            ADD_FAILURE() << "no error for [" << c.Section << "] " << c.Ident << ": " << c.Why;
        } catch (const EIniFileException& e) {
            EXPECT_THAT(e.what(), HasSubstr(m_fileName)) << c.Why;
            EXPECT_THAT(e.what(), HasSubstr(c.Why));
        }
    }
    // No refused write may change the file.
    EXPECT_EQ(Content(), "[Configure]\nA=1\n");
}

// "<prefix><number>", built without the operator+ chains that g++ 12 warns about.
std::string Numbered(const char* prefix, int number) {
    std::string name = prefix;
    name.append(std::to_string(number));
    return name;
}

TEST_F(IniFileTest, WritersAtTheSameTimeLoseNoKey) {
    // Eight writers write 25 keys twice each, giving 400 keys. All writers share one section, and
    // each also has a section of its own.
    constexpr int kWriters = 8;
    constexpr int kKeysEach = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            // Each thread opens the file through its own TIniFile, so only coordination on the
            // file itself can keep the writers from overwriting each other.
            TIniFile ini(m_fileName);
            for (int k = 0; k < kKeysEach; ++k) {
                ini.WriteInteger("Shared", Numbered("W", w).append(Numbered("K", k)), k);
                ini.WriteInteger(Numbered("Own", w), Numbered("K", k), k);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    int missing = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeysEach; ++k) {
            // A missing or wrong key counts 1, since the comparison gives a bool.
            missing += m_ini.ReadInteger("Shared", Numbered("W", w).append(Numbered("K", k)), -1) != k;
            missing += m_ini.ReadInteger(Numbered("Own", w), Numbered("K", k), -1) != k;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_THAT(m_folder.Entries(), ElementsAre("Larkvault.ini"));
}

}  // namespace
}  // namespace larkvault
