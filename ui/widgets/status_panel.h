#pragma once

#include <QLabel>

namespace larkvault {

// One panel of the status bar: as wide as its usual width while the window has
// room, and narrower, down to what its text needs, when it has not.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(const QString& text, int usualWidth, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_usualWidth;
};

}  // namespace larkvault
