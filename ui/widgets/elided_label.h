#pragma once

#include <QLabel>

namespace larkvault {

// A one-line label that shows as much of its text as its width allows, cut in the
// middle, while text() and screen readers keep the whole text. It asks for no
// width of its own, so a long text never widens the window.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace larkvault
