#pragma once

#include <QWidget>

#include "ui/dialogs/qr_matrix.h"

namespace larkvault {

// Draws a QR code as large as it fits, in whole pixels per module, with its quiet
// zone: dark modules on a light ground whatever the theme, as readers expect.
class TQrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit TQrCodeView(QWidget* parent = nullptr);

    void SetMatrix(TQrMatrix matrix);
    const TQrMatrix& Matrix() const { return m_matrix; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TQrMatrix m_matrix;
};

}  // namespace larkvault
