/*
 * Maps a system locale to 1 for Simplified Chinese; Traditional script and Taiwan, Hong Kong and
 * Macau locales get 0.
 */
#include "ui/language/language_index.h"

namespace larkvault {

int HLFSLanguageIndex(const QLocale& system) {
    if (system.language() == QLocale::Chinese && system.script() != QLocale::TraditionalChineseScript &&
        system.territory() != QLocale::Taiwan && system.territory() != QLocale::HongKong &&
        system.territory() != QLocale::Macau) {
        return 1;
    }
    return 0;
}

}  // namespace larkvault
