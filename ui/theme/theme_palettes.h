#pragma once

#include <QPalette>

namespace larkvault {

// The palettes of the Light and Dark themes (drawn with the Fusion style): text,
// disabled text, links and selections readable on their backgrounds.
QPalette LightPalette();
QPalette DarkPalette();

// Whether a palette draws light content on a dark window, so that pictures made
// for light windows need their dark variants.
bool IsDarkPalette(const QPalette& palette);

}  // namespace larkvault
