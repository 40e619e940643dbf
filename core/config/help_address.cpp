/*
 * Chooses what Help opens. A link of the user's own that differs from the built-in one is used as
 * it is; otherwise it is the installed manual page for the interface language, marked missing when
 * that page is not a regular file.
 */
#include "core/config/help_address.h"

#include <filesystem>
#include <utility>

namespace larkvault {

std::string ManualPage(const std::string& installedDataFolder, const std::string& languageAbbreviation) {
    const char* const page = languageAbbreviation == "CHS" ? "index.zh_CN.html" : "index.html";
    return (std::filesystem::path(installedDataFolder) / "manual" / page).lexically_normal().string();
}

THelpAddress HelpAddress(const std::string& onlineHelpLink, const std::string& languageAbbreviation,
                         const std::string& installedDataFolder) {
    if (!onlineHelpLink.empty() && onlineHelpLink != LARKVAULT_ONLINE_HELP_URL) {
        return {THelpAddress::TKind::Link, onlineHelpLink};
    }
    std::string page = ManualPage(installedDataFolder, languageAbbreviation);
    std::error_code error;
    // The error_code overload keeps a failed stat from throwing; the page then counts as absent,
    // which gives MissingManual.
    const bool present = std::filesystem::is_regular_file(page, error);
    return {present ? THelpAddress::TKind::Manual : THelpAddress::TKind::MissingManual, std::move(page)};
}

}  // namespace larkvault
