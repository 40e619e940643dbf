/*
 * Gives the client rectangle of a window: its size capped by the available area less the frame,
 * raised to the minimum, with the framed window centred.
 */
#include "ui/main_window/window_geometry.h"

#include <algorithm>

namespace larkvault {

QRect FitToScreen(const QSize& wanted, const QSize& minimum, const QMargins& frame, const QRect& available) {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = wanted.boundedTo(available.size() - frameSize).expandedTo(minimum);
    const QSize outer = client + frameSize;
    const int left = available.left() + std::max(0, (available.width() - outer.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - outer.height()) / 2);
    // The frame's left and top margins move the rectangle inward, because the result is the client
    // area and not the outer window.
    return {QPoint(left + frame.left(), top + frame.top()), client};
}

}  // namespace larkvault
