#pragma once

#include <QByteArray>
#include <vector>

namespace larkvault {

// A QR code symbol as a square of modules, row by row; true is dark.
struct TQrMatrix {
    int Width = 0;
    std::vector<bool> Dark;

    bool IsDark(int x, int y) const { return Dark[static_cast<std::size_t>(y * Width + x)]; }
};

// The light modules a reader needs around the symbol, on every side.
inline constexpr int kQrQuietZone = 4;

// The symbol of text as libqrencode makes it: the smallest version that holds the
// bytes at error-correction level M. Empty (Width 0) when text does not fit.
TQrMatrix EncodeQrCode(const QByteArray& text);

}  // namespace larkvault
