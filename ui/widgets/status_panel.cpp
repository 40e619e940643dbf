#include "ui/widgets/status_panel.h"

#include <algorithm>

namespace larkvault {

TStatusPanel::TStatusPanel(const QString& text, int usualWidth, QWidget* parent)
    : QLabel(text, parent), m_usualWidth(usualWidth) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Counts and labels never carry markup.
    setTextFormat(Qt::PlainText);
}

QSize TStatusPanel::sizeHint() const {
    const QSize text = QLabel::sizeHint();
    return {std::max(m_usualWidth, text.width()), text.height()};
}

QSize TStatusPanel::minimumSizeHint() const {
    // The text and a little air on both sides.
    const QSize text = QLabel::minimumSizeHint();
    return {text.width() + fontMetrics().averageCharWidth() / 2, text.height()};
}

}  // namespace larkvault
