/*
 * Draws its own one-line, middle-elided text and asks for a size of only its margins plus one line
 * of the font.
 */
#include "ui/widgets/elided_label.h"

#include <QPainter>

namespace larkvault {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    // File names are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize TElidedLabel::sizeHint() const {
    // The preferred width equals the minimum, margins only, so a layout gives the label whatever
    // width is left.
    return minimumSizeHint();
}

QSize TElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const int air = 2 * margin();
    return {margins.left() + margins.right() + air,
            fontMetrics().height() + margins.top() + margins.bottom() + air};
}

void TElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // QLabel's own painting is not called, so the frame is drawn here and the elided string never
    // replaces text().
    painter.drawText(area, static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

}  // namespace larkvault
