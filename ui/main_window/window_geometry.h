#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace larkvault {

// Where a window opens on a screen: its client area as wanted, but never so large
// that the window with its frame leaves the screen's available area, never
// smaller than its minimum, and centred there. A window whose minimum does not fit
// stands at the area's top left, so its menu stays on the screen.
QRect FitToScreen(const QSize& wanted, const QSize& minimum, const QMargins& frame, const QRect& available);

}  // namespace larkvault
