/*
 * Builds one file-list row from a path, using the shared facts reader and the shared icon cache.
 */
#include "ui/list/row_builder.h"

#include "core/files/path_text.h"
#include "ui/list/display_path.h"

namespace larkvault {

std::optional<TListRow> TRowBuilder::Build(std::string path, const QByteArray& basePath, QString& error) {
    std::optional<TFileFacts> facts = m_facts.Read(path, error);
    if (!facts) {
        return std::nullopt;
    }
    const std::string_view name = FileNameOfPath(path);
    TListRow row;
    row.Name = DisplayPath(name);
    row.Size = std::move(facts->Size);
    row.Type = std::move(facts->Type);
    row.Modified = std::move(facts->Modified);
    row.Icon = m_icons.IconFor(name);
    // Path is moved in last because name views its bytes, so Name and Icon must be filled before
    // path is moved away.
    row.Path = std::move(path);
    row.BasePath = basePath;
    return row;
}

}  // namespace larkvault
