// The update-information file as the update check reads it. The input is the file.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "ui/update/update_info.h"

namespace larkvault::fuzz {
namespace {

// Versions the program itself may have.
const std::vector<std::vector<int>> kCurrentVersions = {{0, 1, 0, 0}, {1}, {65535, 65535, 65535, 65535}};

// Each version must have one to four numbers, each from 0 to 65535, and its VersionText must parse
// back to the same numbers, so text and parsing stay inverses: {0, 1, 0, 0} has to come back as
// {0, 1, 0, 0}.
void CheckVersion(const std::vector<int>& version) {
    Check(!version.empty() && version.size() <= 4, "a version has one to four numbers");
    for (const int number : version) {
        Check(number >= 0 && number <= 65535, "every number of a version is 0 to 65535");
    }
    const auto again = ParseVersion(VersionText(version));
    Check(again && *again == version, "a version's text reads back as the version");
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    const TUpdateInfoParse parse =
        ParseUpdateInfo(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // A parse yields Info with an empty Error, or no Info with a reason, and never both.
    Check(parse.Info.has_value() == parse.Error.isEmpty(),
          "the file gives information or a reason, not both");
    if (!parse.Info) {
        return 0;
    }
    const TUpdateInfo& info = *parse.Info;
    CheckVersion(info.Version);
    for (const QUrl& url : info.Downloads) {
        const QString scheme = url.scheme().toLower();
        Check(url.isValid() && !url.host().isEmpty() &&
                  (scheme == QLatin1String("http") || scheme == QLatin1String("https")),
              "a download address is a web address with a host");
    }
    // The current versions differ in length and include the top value, so comparing a one-number
    // version with a four-number one, and comparing against 65535, both get tested.
    for (const std::vector<int>& current : kCurrentVersions) {
        const int order = CompareVersions(info.Version, current);
        Check(order == -CompareVersions(current, info.Version), "versions compare the same both ways round");
        const auto offered = OfferedDownload(info, current);
        // An offer needs a version that is strictly newer (order > 0) and at least one download;
        // an equal version offers nothing.
        Check(offered.has_value() == (order > 0 && !info.Downloads.empty()),
              "a download is offered exactly when the version is newer");
        // When a download is offered, it is the first one listed.
        Check(!offered || *offered == info.Downloads.front(), "the first download is offered");
    }
    return 0;
}
