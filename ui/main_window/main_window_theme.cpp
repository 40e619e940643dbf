// The Theme menu: the look of every window, kept in the settings.

#include <QAction>
#include <array>
#include <string>

#include "core/data_module.h"
#include "log/log.h"
#include "ui/main_window/main_window.h"
#include "ui/theme/app_theme.h"

namespace larkvault {

// Applies the theme stored as SkinIdx and checks its command. The array follows the TTheme values,
// so 0, 1 and 2 pick actWinTheme, actLightTheme and actDarkTheme.
void TfrmMain::ApplyStoredTheme() {
    const TTheme theme = ThemeFromSkinIndex(m_module.SkinIdx);
    ApplyTheme(theme);
    const std::array<QAction*, 3> commands{actWinTheme, actLightTheme, actDarkTheme};
    commands[static_cast<std::size_t>(theme)]->setChecked(true);
}

void TfrmMain::SwitchTheme(TTheme theme) {
    // kNames is indexed by the same value and serves the log only; the index is stored first so
    // that ApplyStoredTheme applies it.
    static constexpr std::array<const char*, 3> kNames{"original", "light", "dark"};
    const int index = static_cast<int>(theme);
    m_module.SetSkinIdx(index);
    ApplyStoredTheme();
    Log().InfoFmt("Theme: switched to %s", {kNames[static_cast<std::size_t>(index)]});
}

}  // namespace larkvault
