#pragma once

namespace larkvault {

// The looks of the Theme menu, by the value the settings file stores for them.
enum class TTheme { Original = 0, Light = 1, Dark = 2 };

// The theme a stored SkinIndex stands for; a value that stands for none is the
// platform's own look.
TTheme ThemeFromSkinIndex(int skinIndex);

// Gives the whole application the theme's style and palette, so every open window
// and every window opened later shows it. Original is the style and palette the
// application had before the first theme was applied.
void ApplyTheme(TTheme theme);

}  // namespace larkvault
