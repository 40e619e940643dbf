#pragma once

#include <string>

namespace larkvault {

// The manual installed with the program, share/larkvault/manual/ in the installed
// data folder: index.html, or index.zh_CN.html for the Chinese interface ("CHS").
std::string ManualPage(const std::string& installedDataFolder, const std::string& languageAbbreviation);

// What Help opens.
struct THelpAddress {
    enum class TKind {
        // A link of the user's own, opened as it is.
        Link,
        // The installed manual's page, a local file.
        Manual,
        // The manual should be opened but its page is not there.
        MissingManual,
    };
    TKind Kind = TKind::Link;
    // The link, or the manual page's path.
    std::string Target;
};

// The settings file's built-in OnlineHelp link is only a placeholder: it, or no
// link at all, stands for the manual installed with the program.
THelpAddress HelpAddress(const std::string& onlineHelpLink, const std::string& languageAbbreviation,
                         const std::string& installedDataFolder);

}  // namespace larkvault
