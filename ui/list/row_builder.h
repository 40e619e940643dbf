#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

#include "ui/list/file_facts.h"
#include "ui/list/list_row.h"

namespace larkvault {

// Builds the rows of the file list: the facts of each file, its type name and its
// icon, with the caches that make a list of many files of few types cheap.
class TRowBuilder {
public:
    // The row of the file at path (the system's bytes), added under basePath (empty
    // for a file on its own); nothing, with error naming the file, when it cannot be
    // read, so no half-built row reaches the list.
    std::optional<TListRow> Build(std::string path, const QByteArray& basePath, QString& error);

private:
    TFileFactsReader m_facts;
    TIconList m_icons;
};

}  // namespace larkvault
