/*
 * Tests how rules are read from the rule files through TDMCommon, checked by CheckRule and
 * RuleProblem, found by FindRule and RulePlaces, and picked by place for a batch. The RulesTest
 * fixture points the data-folder and installed rule file names into two scratch folders that start
 * empty, so each test writes only the files it needs. It also captures the debug log, which holds
 * the lines GetRuleList writes. Tests that compare a rule problem's text call
 * RegisterLanguageStrings first, and RuleCheckTest resets the texts afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/batch/batch_settings.h"
#include "core/data_module.h"
#include "core/rules/rule_check.h"
#include "core/rules/rule_lookup.h"
#include "core/rules/rule_type_lists.h"
#include "core/text/messages.h"
#include "log_capture.h"
#include "scratch_folder.h"

namespace larkvault {

// Lets gtest print a TRuleValues field by field in a failing comparison, in the order the expected
// values below are listed.
void PrintTo(const TRuleValues& r, std::ostream* out) {
    *out << "{method=" << r.EncryptMethod << " ignSW=" << r.IgnoreFileSW << " encSW=" << r.EncryptFileSW
         << " ign=" << r.IgnoreFileType << " enc=" << r.EncryptFileType << '}';
}

namespace {

using test::TLogCapture;
using test::TScratchFolder;
using test::WriteFileBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RulesTest : public ::testing::Test {
protected:
    RulesTest() {
        m_dm.AppRuleFileName = m_data.File("Rule.ini");
        m_dm.DefaultRuleFileName = m_installed.File("Rule.ini");
    }

    TRuleValues Read(const std::string& section) const { return m_dm.GetRuleValue(section); }

    std::vector<std::string> List() const {
        // The vector is seeded with a stale entry, so the tests also show that GetRuleList
        // replaces the vector's contents rather than appending to them.
        std::vector<std::string> rules = {"left over"};
        m_dm.GetRuleList(rules);
        return rules;
    }

    TScratchFolder m_data;
    TScratchFolder m_installed;
    TLogCapture m_log{TLogLevel::llDebug};
    TDMCommon m_dm;
};

// The file holds a comment line, a blank line, a section without keys and a section whose values
// are not numbers, so both listing and reading meet those cases.
constexpr const char* kRuleFile =
    "; my rules\n"
    "[Office files]\n"
    "EncryptMethod=1\n"
    "EncryptFileSW=1\n"
    "EncryptFileType=.doc>.dox|.jpg\n"
    "\n"
    "[Both switches]\n"
    "EncryptFileSW=1\n"
    "IgnoreFileSW=5\n"
    "IgnoreFileType=.png, .gif\n"
    "EncryptFileType=.txt\n"
    "[No keys]\n"
    "[Odd values]\n"
    "EncryptMethod=abc\n"
    "EncryptFileSW=x\n";

TEST_F(RulesTest, ListsTheRulesInFileOrderWithTheirBlanks) {
    WriteFileBytes(m_dm.AppRuleFileName, kRuleFile);
    EXPECT_THAT(List(), ElementsAre("Office files", "Both switches", "No keys", "Odd values"));
    EXPECT_THAT(m_log.Messages(), Contains("GetRuleList: 4 section(s) from " + m_dm.AppRuleFileName));
}

TEST_F(RulesTest, ReadsARuleByNameWithTheDefaultsForWhatIsMissing) {
    WriteFileBytes(m_dm.AppRuleFileName, kRuleFile);
    // Each expected value lists EncryptMethod, IgnoreFileSW, EncryptFileSW, IgnoreFileType and
    // EncryptFileType. Section names match in any case, and a switch reads as set for any nonzero
    // number, as IgnoreFileSW=5 shows. A value that is not a number reads as 0, and a missing
    // section or the empty name gives all defaults.
    const struct {
        const char* Name;
        TRuleValues Expected;
    } cases[] = {
        {"Office files", {1, false, true, "", ".doc>.dox|.jpg"}},
        {"office FILES", {1, false, true, "", ".doc>.dox|.jpg"}},
        {"Both switches", {0, true, true, ".png, .gif", ".txt"}},
        {"No keys", {0, false, false, "", ""}},
        {"Odd values", {0, false, false, "", ""}},
        {"Not in the file", {0, false, false, "", ""}},
        {"", {0, false, false, "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.Name), c.Expected) << c.Name;
    }
}

// Neither file exists here. The warning names the data-folder file, not the installed one, and
// reading any name gives the default values.
TEST_F(RulesTest, MissingRuleFilesGiveNoRulesAndAWarningNamingTheDataFolderFile) {
    EXPECT_THAT(List(), IsEmpty());
    EXPECT_EQ(Read("Anything"), TRuleValues{});
    EXPECT_THAT(m_log.Messages(),
                Contains("GetRuleList: no rule section found, file=" + m_dm.AppRuleFileName));
}

TEST_F(RulesTest, TheInstalledRuleFileServesUntilTheDataFolderHasOne) {
    WriteFileBytes(m_dm.DefaultRuleFileName, "[Installed]\nEncryptMethod=1\n");
    EXPECT_EQ(m_dm.RuleFileToRead(), m_dm.DefaultRuleFileName);
    EXPECT_THAT(List(), ElementsAre("Installed"));
    EXPECT_EQ(Read("Installed").EncryptMethod, 1);

    // The user's own file wins, even one without rules.
    WriteFileBytes(m_dm.AppRuleFileName, "; no rules yet\n");
    EXPECT_EQ(m_dm.RuleFileToRead(), m_dm.AppRuleFileName);
    EXPECT_THAT(List(), IsEmpty());
    // The name still exists in the installed file, but that file is no longer read, so the method
    // falls back to 0.
    EXPECT_EQ(Read("Installed").EncryptMethod, 0);
}

// The command line and the window find a rule the user typed by its name in any
// letter case, and check it with the method the run will use.
TEST_F(RulesTest, FindsARuleByNameIgnoringCaseAndChecksItWithTheRunsMethod) {
    WriteFileBytes(m_dm.AppRuleFileName,
                   kRuleFile + std::string("[Bad method]\nEncryptMethod=7\n"
                                           "[Empty entry]\nEncryptFileSW=1\nEncryptFileType=.a||.b\n"));
    // FindRule returns the name as the file spells it and matches only the whole name, so "Office"
    // finds nothing.
    EXPECT_EQ(FindRule(m_dm.RuleFileToRead(), "office FILES"), "Office files");
    EXPECT_EQ(FindRule(m_dm.RuleFileToRead(), "Both switches"), "Both switches");
    EXPECT_EQ(FindRule(m_dm.RuleFileToRead(), "Office"), std::nullopt);
    EXPECT_EQ(FindRule(m_dm.RuleFileToRead(), ""), std::nullopt);

    RegisterLanguageStrings();
    // A given method replaces the rule's own when checking: "Bad method" passes under the fast
    // method, while "Office files" fails under method 3. A rule not in the file has no problem to
    // report.
    const struct {
        const char* Rule;
        std::optional<std::int32_t> Method;
        std::string Expected;
    } cases[] = {
        {"Office files", {}, ""},
        {"Not in the file", {}, ""},
        {"Bad method", {}, "Rule \"Bad method\": EncryptMethod must be 0 (Whole) or 1 (Fast)"},
        {"bad METHOD", kEncryptMethodFast, ""},
        {"Office files", 3, "Rule \"Office files\": EncryptMethod must be 0 (Whole) or 1 (Fast)"},
        {"Empty entry", kEncryptMethodWhole, "Rule \"Empty entry\": empty entry in EncryptFileType"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuleProblem(m_dm.RuleFileToRead(), c.Rule, c.Method).value_or(""), c.Expected) << c.Rule;
    }
}

// Places 0 to 3 hold "Docs", "Media", "docs" and "Docs": one name appears three times in two
// spellings, and each of those sections has different keys.
constexpr const char* kDuplicateRules =
    "[Docs]\n"
    "EncryptMethod=0\n"
    "[Media]\n"
    "EncryptMethod=1\n"
    "[docs]\n"
    "EncryptMethod=1\n"
    "EncryptFileSW=1\n"
    "EncryptFileType=.doc\n"
    "[Docs]\n"
    "IgnoreFileSW=1\n";

TEST_F(RulesTest, FindsEveryPlaceOfADuplicatedName) {
    WriteFileBytes(m_dm.AppRuleFileName, kDuplicateRules);
    const std::vector<std::string> rules = List();
    // Places are found ignoring letter case, in file order, and only for the whole name.
    EXPECT_THAT(RulePlaces(rules, "DOCS"), ElementsAre(0, 2, 3));
    EXPECT_THAT(RulePlaces(rules, "Media"), ElementsAre(1));
    EXPECT_THAT(RulePlaces(rules, "Doc"), IsEmpty());

    // A duplicate is reported under its first spelling with all its places, in order of first
    // appearance. Here case is ignored for ASCII letters only: a trailing space keeps "Docs "
    // apart, "Ä" and "ä" count as different names, and two empty names are a duplicate.
    const struct {
        std::vector<std::string> Rules;
        std::vector<TDuplicateRule> Expected;
    } cases[] = {
        {rules, {{"Docs", {0, 2, 3}}}}, {{"A", "B", "b", "a", "C"}, {{"A", {0, 3}}, {"B", {1, 2}}}},
        {{"A", "B", "C"}, {}},          {{"Docs ", "Docs", "Ä", "ä"}, {}},
        {{"", ""}, {{"", {0, 1}}}},     {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuplicateRules(c.Rules), c.Expected) << ::testing::PrintToString(c.Rules);
    }
}

// A rule chosen in a list is read where it was chosen: of two sections of one name
// the first is what a lookup by name finds.
TEST_F(RulesTest, ReadsTheRuleAtItsPlaceAndRefusesOneWhoseNameThereChanged) {
    WriteFileBytes(m_dm.AppRuleFileName, kDuplicateRules);
    RegisterLanguageStrings();
    // By name, "docs" finds place 0, whose EncryptMethod=0 differs from the same-named section at
    // place 2.
    EXPECT_EQ(Read("docs"), (TRuleValues{0, false, false, "", ""}));
    EXPECT_EQ(m_dm.GetRuleValueAt(0, "Docs"), (TRuleValues{0, false, false, "", ""}));
    EXPECT_EQ(m_dm.GetRuleValueAt(1, "Media"), (TRuleValues{1, false, false, "", ""}));
    // At its place the name must match exactly as the file spells it. "docs" is accepted at place
    // 2, yet "Docs" there is refused below.
    EXPECT_EQ(m_dm.GetRuleValueAt(2, "docs"), (TRuleValues{1, false, true, "", ".doc"}));
    EXPECT_EQ(m_dm.GetRuleValueAt(3, "Docs"), (TRuleValues{0, true, false, "", ""}));

    const std::string moved =
        "The rule file has changed: rule \"%s\" is no longer where it was chosen; choose the rule again";
    // Refused are a spelling that differs at its place, a name given with another rule's place,
    // and a place past the last of the four sections.
    const struct {
        std::size_t Place;
        const char* Section;
    } refused[] = {{2, "Docs"}, {1, "Docs"}, {4, "Docs"}, {0, "Media"}};
    for (const auto& c : refused) {
        try {
            m_dm.GetRuleValueAt(c.Place, c.Section);
            ADD_FAILURE() << c.Place << " " << c.Section << ": nothing raised";
        } catch (const ERuleError& error) {
            // The error text is the moved-rule template with the requested name filled in.
            EXPECT_EQ(error.what(), FormatText(moved, {c.Section})) << c.Place;
        }
    }

    TBatchOptions atThirdPlace;
    // RulePlace makes MakeBatchSettings read the section at that place, with the same
    // exact-spelling check. Without it, the name finds the first section.
    atThirdPlace.RulePlace = 2;
    EXPECT_EQ(MakeBatchSettings(m_dm, "docs", atThirdPlace).Rule, (TRuleValues{1, false, true, "", ".doc"}));
    EXPECT_EQ(MakeBatchSettings(m_dm, "docs").Rule, (TRuleValues{0, false, false, "", ""}));
    EXPECT_THROW(MakeBatchSettings(m_dm, "Docs", atThirdPlace), ERuleError);
    // A rule file that is gone reads as no rules: the place holds none.
    std::filesystem::remove(m_dm.AppRuleFileName);
    EXPECT_THROW(MakeBatchSettings(m_dm, "docs", atThirdPlace), ERuleError);
}

class RuleCheckTest : public ::testing::Test {
protected:
    // Every test here gets registered texts, and they are reset afterwards so a text changed with
    // SetMessageText does not reach later tests.
    RuleCheckTest() { RegisterLanguageStrings(); }
    ~RuleCheckTest() override { ResetMessageTexts(); }
};

TEST_F(RuleCheckTest, ReportsTheFirstProblemNamingTheRule) {
    const std::string badMethod = "Rule \"My rule\": EncryptMethod must be 0 (Whole) or 1 (Fast)";
    const std::string emptyEntry = "Rule \"My rule\": empty entry in EncryptFileType";
    // The method is checked first, so a rule with a bad method and also an empty entry or a bad
    // replacement reports only the method. Only 0 and 1 are valid methods. An empty entry may sit
    // between separators, at the end, or be the whole list.
    const struct {
        std::int32_t Method;
        bool EncryptFileSW;
        const char* EncryptFileType;
        std::string Expected;
    } cases[] = {
        {0, false, "", ""},
        {1, true, ".doc>.dox|.jpg", ""},
        {2, false, "", badMethod},
        {-1, false, "", badMethod},
        {0, true, ".doc||.jpg", emptyEntry},
        {0, true, ".doc|", emptyEntry},
        {0, true, "|", emptyEntry},
        {5, true, ".doc||.jpg", badMethod},
        // The list is only split when the rule works from it.
        {0, false, ".doc||.jpg", ""},
        // An empty list has no entries at all, so none of them is empty.
        {0, true, "", ""},
        {7, true, ".c>/../h.txt", badMethod},
        {0, true, ".doc||.c>/x", emptyEntry},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckRule("My rule", c.Method, c.EncryptFileSW, c.EncryptFileType).value_or(""), c.Expected)
            << c.Method << " " << c.EncryptFileSW << " " << c.EncryptFileType;
    }
}

// The replacement ends the output's name, so it must keep the output in its folder.
TEST_F(RuleCheckTest, RefusesReplacementExtensionsThatLeaveTheOutputFolder) {
    // Each case is checked with the whole-file method, so only the list can fail.
    const std::string badReplacement =
        "Rule \"My rule\": a replacement extension in EncryptFileType holds \"/\", \"..\" or NUL";
    const struct {
        std::string EncryptFileType;
        bool EncryptFileSW;
        std::string Expected;
    } cases[] = {
        {".c>/../h.txt", true, badReplacement},
        {".c>.h/x", true, badReplacement},
        {".c>/", true, badReplacement},
        {".c>..", true, badReplacement},
        {".jpg|.c>\"..\"", true, badReplacement},
        // Only a quoted replacement inside a quoted entry can hold a NUL.
        {std::string("\".c>\"\".h") + '\0' + "x\"\"\"", true, badReplacement},
        {".doc>.dox|.c>../h", true, badReplacement},
        // Dots that are no path component are part of an ordinary extension.
        {".c>.h..", true, ""},
        {".c>...", true, ""},
        {".c>.tar.gz", true, ""},
        {".c>.", true, ""},
        {".c", true, ""},
        // Only a replacement is an output's name; the type is compared.
        {"/..>.h", true, ""},
        // The list is only split when the rule works from it.
        {".c>/../h.txt", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckRule("My rule", kEncryptMethodWhole, c.EncryptFileSW, c.EncryptFileType).value_or(""),
                  c.Expected)
            << c.EncryptFileType;
    }
}

TEST_F(RuleCheckTest, SpeaksTheCurrentLanguage) {
    SetMessageText(SCnLangErrRuleBadMethod, "规则\"%s\"：加密方式无效");
    // CheckRule fills the current template, so the replaced text comes back with the rule name in
    // place of %s.
    EXPECT_EQ(CheckRule("R", 3, false, ""), "规则\"R\"：加密方式无效");
}

TEST(DefaultRuleFile, EveryShippedRuleCanBeRunAndUsesTheSettledSeparators) {
    RegisterLanguageStrings();
    TDMCommon dm;
    // Reads the rule file shipped in the data folder, found relative to the test data folder.
    dm.AppRuleFileName = LARKVAULT_TEST_DATA_DIR "/../../data/Rule.ini";
    std::vector<std::string> rules;
    dm.GetRuleList(rules);
    EXPECT_THAT(rules, ElementsAre("Everything whole", "Everything fast", "Documents only",
                                   "Archives as .dat", "Media ignored"));
    for (const std::string& rule : rules) {
        const TRuleValues values = dm.GetRuleValue(rule);
        // No method is passed, so each shipped rule must pass with its own.
        EXPECT_EQ(RuleProblem(dm.RuleFileToRead(), rule), std::nullopt) << rule;
        for (const std::string& type : SplitIgnoreFileType(values.IgnoreFileType)) {
            EXPECT_TRUE(type.starts_with('.')) << rule << ": " << type;
        }
        for (const TFileTypeEntry& entry :
             SplitEncryptFileType(values.EncryptFileType).value_or(std::vector<TFileTypeEntry>{})) {
            EXPECT_TRUE(entry.FileType.starts_with('.')) << rule << ": " << entry.FileType;
        }
    }
}

}  // namespace
}  // namespace larkvault
