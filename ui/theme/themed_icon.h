#pragma once

#include <QIcon>
#include <QString>

namespace larkvault {

// The picture :/icons/icons/<name>.svg, drawn from :/icons/icons/dark/<name>.svg
// while the application's palette is dark, where there is one: the variant is
// chosen each time the icon is drawn, so a theme change reaches it at once.
QIcon ThemedIcon(const QString& name);

}  // namespace larkvault
