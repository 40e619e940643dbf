#include "ui/dialogs/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace larkvault {

namespace {

struct TQrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

TQrMatrix EncodeQrCode(const QByteArray& text) {
    const std::unique_ptr<QRcode, TQrCodeFree> code(
        QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    TQrMatrix matrix;
    if (!code) {
        return matrix;
    }
    matrix.Width = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    matrix.Dark.resize(count);
    // Bit 0 of each byte is the module's colour; the others tell what part of the
    // symbol it belongs to.
    for (std::size_t i = 0; i < count; ++i) {
        matrix.Dark[i] = (code->data[i] & 1U) != 0;
    }
    return matrix;
}

}  // namespace larkvault
