/*
 * Checks how HelpAddress chooses between a help link and the installed HTML manual. Each table row
 * sets the link (the default from a fresh settings file, empty, or a custom one), a language code
 * and which manual pages exist, then expects a kind and a target. A custom link is returned as it
 * is, with or without a manual. Otherwise the page for the language is chosen, and if that page is
 * missing the result is MissingManual, still naming that page with no fallback to the other
 * language.
 */
#include "core/config/help_address.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::TScratchFolder;
using test::WriteFileBytes;
using TKind = THelpAddress::TKind;

// The link a new settings file holds, as the settings read it.
std::string DefaultLink(const TScratchFolder& folder) {
    TDMCommon dm;
    dm.AppIniFileName = folder.File("Larkvault.ini");
    // Loading from a settings file that does not exist yet leaves OnlineHelpLink at its default.
    dm.LoadIniSetting();
    return dm.OnlineHelpLink;
}

TEST(HelpAddress, OpensTheInstalledManualUnlessTheUserSetALink) {
    enum class TLink { Default, Empty, Own };
    struct TCase {
        const char* Name;
        TLink Link;
        const char* Language;
        // The manual's pages present in the installed data folder.
        std::vector<std::string> Pages;
        TKind Kind;
        // Relative to the installed data folder, or the link itself.
        std::string Target;
    };
    const std::string ownLink = "https://wiki.example/larkvault";
    const std::vector<std::string> bothPages = {"index.html", "index.zh_CN.html"};
    const std::vector<TCase> cases = {
        {"default link", TLink::Default, "ENU", bothPages, TKind::Manual, "manual/index.html"},
        {"no link", TLink::Empty, "ENU", bothPages, TKind::Manual, "manual/index.html"},
        {"default link, Chinese", TLink::Default, "CHS", bothPages, TKind::Manual, "manual/index.zh_CN.html"},
        {"own link", TLink::Own, "ENU", bothPages, TKind::Link, ownLink},
        {"own link, Chinese, no manual", TLink::Own, "CHS", {}, TKind::Link, ownLink},
        {"no manual", TLink::Default, "ENU", {}, TKind::MissingManual, "manual/index.html"},
        {"no link, no manual", TLink::Empty, "ENU", {}, TKind::MissingManual, "manual/index.html"},
        {"Chinese page missing",
         TLink::Default,
         "CHS",
         {"index.html"},
         TKind::MissingManual,
         "manual/index.zh_CN.html"},
    };
    for (const TCase& c : cases) {
        // Fresh folders per case, so pages written for one row never leak into the next.
        TScratchFolder settings;
        TScratchFolder installed;
        // The manual folder always exists, so only the presence of each page varies.
        std::filesystem::create_directories(installed.Path() / "manual");
        for (const std::string& page : c.Pages) {
            WriteFileBytes(installed.File("manual/" + page), "<html></html>");
        }
        const std::string link = c.Link == TLink::Default ? DefaultLink(settings)
                                 : c.Link == TLink::Own   ? ownLink
                                                          : std::string();
        // The data folder is passed with a trailing separator.
        const std::string dataFolder = installed.Path().string() + "/";

        const THelpAddress address = HelpAddress(link, c.Language, dataFolder);

        EXPECT_EQ(address.Kind, c.Kind) << c.Name;
        // For Manual and MissingManual the expected target is an absolute path inside the
        // installed folder; only Link compares the text as given.
        EXPECT_EQ(address.Target, c.Kind == TKind::Link ? c.Target : installed.File(c.Target)) << c.Name;
    }
}

}  // namespace
}  // namespace larkvault
