#pragma once

#include <QString>
#include <QStringList>

#include "ui/language/language_table.h"

class QObject;
class QWidget;

namespace larkvault {

// The name a language file gives a form's class: Qt's class name without its
// namespace ("TfrmMain").
QString FormClassName(const QObject& form);

// Gives form and its objects (commands, menus, controls; not the windows it owns,
// which are forms of their own) the table's texts for its class: keys
// "Class.object.Property" (form_texts.h tells the properties), "Class.Property" or
// "Class.formName.Property" for the form itself. Returns the keys of the class that
// name no object of the form or no text of it.
QStringList TranslateForm(QWidget& form, const TLanguageTable& table);

}  // namespace larkvault
