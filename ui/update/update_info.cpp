/*
 * Reads the update-information file into a version and a list of download addresses, and decides
 * which address, if any, to offer. ParseUpdateInfo scans lines through EntryValue and keeps the
 * single #version text for ParseVersion at the end. It collects acceptable #download addresses in
 * file order. OfferedDownload then weighs the version against the running one with
 * CompareVersions.
 */
#include "ui/update/update_info.h"

#include <QList>
#include <algorithm>

namespace larkvault {

namespace {

constexpr int kMaxVersionParts = 4;
constexpr int kMaxVersionNumber = 65535;

// The value of a "#key=value" line whose key matches, spaces around it dropped.
std::optional<QString> EntryValue(const QString& line, QLatin1String key) {
    // Only the first '=' splits, so a value may hold '=' itself, as a query string does. "#Version
    // = 1.2" matches the key #version with the value "1.2".
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return line.mid(equals + 1).trimmed();
}

}  // namespace

std::optional<std::vector<int>> ParseVersion(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    // An empty text splits into one empty part, which the digit test below rejects; "1..2" fails
    // the same way.
    if (parts.size() > kMaxVersionParts) {
        return std::nullopt;
    }
    std::vector<int> version;
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // Digits only: toInt would take "+1" or " 1" too.
        const bool digits =
            !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        // An overlong digit run makes toInt fail, and 65536 and above fail the bound.
        if (!ok || !digits || number > kMaxVersionNumber) {
            return std::nullopt;
        }
        version.push_back(number);
    }
    return version;
}

QString VersionText(const std::vector<int>& version) {
    QStringList parts;
    for (const int number : version) {
        parts.append(QString::number(number));
    }
    return parts.join(QLatin1Char('.'));
}

int CompareVersions(const std::vector<int>& a, const std::vector<int>& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int left = i < a.size() ? a[i] : 0;
        const int right = i < b.size() ? b[i] : 0;
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}

TUpdateInfoParse ParseUpdateInfo(const QByteArray& content) {
    TUpdateInfo info;
    std::optional<QString> versionText;
    for (const QString& rawLine : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        // Trimming also drops the '\r' of files with CRLF line ends.
        const QString line = rawLine.trimmed();
        if (const auto version = EntryValue(line, QLatin1String("#version"))) {
            // A second #version fails at once, before the first one is checked.
            if (versionText) {
                return {std::nullopt, QStringLiteral("more than one #version line")};
            }
            versionText = *version;
        } else if (const auto download = EntryValue(line, QLatin1String("#download"))) {
            const QUrl url(*download, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            // Bad or hostless addresses are skipped without error, so a file can parse with no
            // downloads at all.
            if (url.isValid() && !url.host().isEmpty() &&
                (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
                info.Downloads.push_back(url);
            }
        }
    }
    if (!versionText) {
        return {std::nullopt, QStringLiteral("no #version line")};
    }
    const auto version = ParseVersion(*versionText);
    if (!version) {
        return {std::nullopt, QStringLiteral("#version=%1 is not a version").arg(*versionText)};
    }
    info.Version = *version;
    return {info, QString()};
}

std::optional<QUrl> OfferedDownload(const TUpdateInfo& info, const std::vector<int>& current) {
    // An equal version offers nothing, and so does a newer one without a download address.
    if (info.Downloads.empty() || CompareVersions(info.Version, current) <= 0) {
        return std::nullopt;
    }
    return info.Downloads.front();
}

}  // namespace larkvault
