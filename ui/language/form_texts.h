#pragma once

#include <QString>
#include <optional>

class QObject;

namespace larkvault {

// The texts of a form's objects as the language files name them, after the object:
// "Caption" (a window's title; the text of a label, button, check box, radio
// button, group box, command or menu), "Hint" (tool tip), "Text" (a text box's
// placeholder), "AccessibleName", "AccessibleDescription", and the items of
// collections: "Columns.N.Caption" (column N of a list), "Panels.N.Text" (panel N of
// a status bar, the bar's label named after it, "sstsbrMainPanel0"), "Items.N"
// (choice N of a choice group or drop-down list).

// The text that property names on object, or nothing when the object has no such
// text (a button bound to a command has the command's texts, not its own).
std::optional<QString> ReadFormText(QObject& object, const QString& property);

// Sets the text that property names on object; false when the object has none.
bool WriteFormText(QObject& object, const QString& property, const QString& value);

}  // namespace larkvault
