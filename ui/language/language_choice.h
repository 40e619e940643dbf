#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>

namespace larkvault {

// The interface languages in the order that gives their index.
struct TLanguage {
    const char* Abbreviation;  // also the language file's name, "ENU.txt"
    int LanguageId;
};
inline constexpr std::array<TLanguage, 2> kLanguages{{{"ENU", 1033}, {"CHS", 2052}}};
inline constexpr int kChineseSimplified = 1;

// The language of this process: the one that the environment variable
// LARKVAULT_LANG names (ENU or CHS), else the one of the system's language. A value
// naming neither is logged and left aside.
int ChooseLanguageIndex(const QLocale& system = QLocale::system(),
                        const QByteArray& override = qgetenv("LARKVAULT_LANG"));

// The folders the language files are looked for in, in order: lang/ beside the
// program, then the installed share/larkvault/lang/. Never the working folder: an
// installed program does not read where it happens to be started.
QStringList LanguageFolders();

}  // namespace larkvault
