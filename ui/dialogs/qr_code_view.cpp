/*
 * Paints a TQrMatrix as black modules on a white square that includes the quiet zone, centred in
 * the widget. SetMatrix replaces the matrix and asks for new geometry and a repaint, so the size
 * hints and the drawing follow it.
 */
#include "ui/dialogs/qr_code_view.h"

#include <QPainter>
#include <algorithm>
#include <utility>

namespace larkvault {

namespace {

// Phones read two pixels a module well; the picture is at least that large.
constexpr int kMinModulePixels = 2;
constexpr int kPreferredModulePixels = 8;

}  // namespace

TQrCodeView::TQrCodeView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TQrCodeView::SetMatrix(TQrMatrix matrix) {
    m_matrix = std::move(matrix);
    updateGeometry();
    update();
}

QSize TQrCodeView::minimumSizeHint() const {
    // A 21-module symbol asks for at least (21 + 8) * 2 = 58 pixels a side, and sizeHint for 29 *
    // 8 = 232.
    const int side = (m_matrix.Width + 2 * kQrQuietZone) * kMinModulePixels;
    return {side, side};
}

QSize TQrCodeView::sizeHint() const {
    const int side = (m_matrix.Width + 2 * kQrQuietZone) * kPreferredModulePixels;
    return {side, side};
}

void TQrCodeView::paintEvent(QPaintEvent*) {
    // An empty matrix paints nothing at all, not even the white ground.
    if (m_matrix.Width == 0) {
        return;
    }
    const int modules = m_matrix.Width + 2 * kQrQuietZone;
    // Whole pixels per module keep every edge sharp for the camera.
    const int modulePixels = std::max(1, std::min(width(), height()) / modules);
    const int side = modules * modulePixels;
    const QPoint origin((width() - side) / 2, (height() - side) / 2);

    QPainter painter(this);
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    const QPoint symbol = origin + QPoint(kQrQuietZone, kQrQuietZone) * modulePixels;
    for (int y = 0; y < m_matrix.Width; ++y) {
        for (int x = 0; x < m_matrix.Width; ++x) {
            if (m_matrix.IsDark(x, y)) {
                painter.fillRect(
                    QRect(symbol + QPoint(x, y) * modulePixels, QSize(modulePixels, modulePixels)),
                    Qt::black);
            }
        }
    }
}

}  // namespace larkvault
