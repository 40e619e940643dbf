#include "ui/run/progress_figures.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "ui/language/message_text.h"

namespace larkvault {

namespace {

// Below this the rate of the first buffer fill says nothing about the batch.
constexpr std::int64_t kMinElapsedMs = 300;

// m:ss below an hour, h:mm:ss from there.
QString Duration(std::int64_t seconds) {
    const auto twoDigits = [](std::int64_t n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    if (seconds < 3600) {
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(twoDigits(seconds % 60));
    }
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

}  // namespace

int FileBarValue(std::int64_t Position, std::int64_t Size) {
    if (Size <= 0) {
        return 0;
    }
    // In floating point: Position * FileBarRange overflows for files past 800 TiB.
    const double share =
        static_cast<double>(std::clamp<std::int64_t>(Position, 0, Size)) / static_cast<double>(Size);
    return static_cast<int>(share * kFileBarRange);
}

QString RateLine(std::int64_t BytesDone, std::int64_t BytesTotal, std::int64_t ElapsedMs) {
    if (BytesDone <= 0 || ElapsedMs < kMinElapsedMs) {
        return {};
    }
    const double bytesPerSecond = static_cast<double>(BytesDone) * 1000.0 / static_cast<double>(ElapsedMs);
    const std::int64_t left = std::max<std::int64_t>(BytesTotal - BytesDone, 0);
    const auto secondsLeft = static_cast<std::int64_t>(std::ceil(static_cast<double>(left) / bytesPerSecond));
    const QString rate =
        QLocale().formattedDataSize(static_cast<qint64>(bytesPerSecond), 1, QLocale::DataSizeIecFormat);
    return FormatMsgText(SCnLangFmtRateLine, {rate.toStdString(), Duration(secondsLeft).toStdString()});
}

}  // namespace larkvault
