/*
 * Chooses the interface language index, letting an abbreviation passed in the environment override
 * the system locale, and lists the folders where language files are searched for.
 */
#include "ui/language/language_choice.h"

#include <QCoreApplication>

#include "core/config/app_paths.h"
#include "log/log.h"
#include "ui/language/language_index.h"

namespace larkvault {

int ChooseLanguageIndex(const QLocale& system, const QByteArray& override) {
    if (!override.isEmpty()) {
        for (std::size_t i = 0; i < kLanguages.size(); ++i) {
            // An exact, case-sensitive match, so "chs" matches nothing: it is logged and the
            // system language decides.
            if (override == kLanguages[i].Abbreviation) {
                return static_cast<int>(i);
            }
        }
        Log().WarnFmt("Language: LARKVAULT_LANG=%s is neither ENU nor CHS, ignored",
                      {override.toStdString()});
    }
    // Reached both with no override and with an unrecognized one.
    return HLFSLanguageIndex(system);
}

QStringList LanguageFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    const QString installed = QString::fromStdString(InstalledDataFolder(program.toStdString()));
    return {program + QStringLiteral("/lang/"), installed + QStringLiteral("lang/")};
}

}  // namespace larkvault
