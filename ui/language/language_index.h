#pragma once

#include <QLocale>

namespace larkvault {

// The position of the interface language for a system language in the language
// list (English, then Simplified Chinese): 1 for Chinese written in simplified
// characters, 0 for every other language.
int HLFSLanguageIndex(const QLocale& system = QLocale::system());

}  // namespace larkvault
