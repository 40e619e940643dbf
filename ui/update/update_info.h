#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace larkvault {

// What the update-information file says: the published version ("#version=a.b.c.d")
// and where it can be downloaded ("#download=URL", one line per address; only http
// and https addresses count). Other lines are left alone.
struct TUpdateInfo {
    std::vector<int> Version;
    std::vector<QUrl> Downloads;
};

// The information file's content, or the reason why it is none: no "#version" line,
// two of them, or a version that is not one to four numbers of 0 to 65535.
struct TUpdateInfoParse {
    std::optional<TUpdateInfo> Info;
    QString Error;
};
TUpdateInfoParse ParseUpdateInfo(const QByteArray& content);

// A version text ("1.2.3.4") as its numbers, or nothing when it is none.
std::optional<std::vector<int>> ParseVersion(const QString& text);
QString VersionText(const std::vector<int>& version);

// Compares number by number, a missing number counting as 0: below 0 when a is
// older, 0 when the same, above 0 when newer.
int CompareVersions(const std::vector<int>& a, const std::vector<int>& b);

// The address to offer when the file names a newer version than current and at
// least one download (the first), else nothing.
std::optional<QUrl> OfferedDownload(const TUpdateInfo& info, const std::vector<int>& current);

}  // namespace larkvault
