#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <string>

namespace larkvault {

// One row of the file list: the name, then the five sub-items, plus the folder the
// row was added under and the error of its last run. Paths are kept as the
// system's bytes; the texts are for display only.
struct TListRow {
    QString Name;
    QString Status;
    QString Size;
    QString Type;
    QString Modified;
    std::string Path;
    // Empty for a file added on its own; shared by every row of one folder.
    QByteArray BasePath;
    // Why the row failed in the last run; shown as the status cell's tooltip.
    QString Error;
    QIcon Icon;
};

}  // namespace larkvault
