#include "ui/language/form_translation.h"

#include <QHash>
#include <QMenu>
#include <QWidget>

#include "ui/language/form_texts.h"

namespace larkvault {

namespace {

// The objects of a form by name, the first of each name; the search does not enter
// the windows the form owns (its dialogs), but does its menus.
void CollectNamed(QObject& parent, QHash<QString, QObject*>& named) {
    for (QObject* child : parent.children()) {
        const auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(child) == nullptr) {
            continue;
        }
        if (!child->objectName().isEmpty() && !named.contains(child->objectName())) {
            named.insert(child->objectName(), child);
        }
        CollectNamed(*child, named);
    }
}

}  // namespace

QString FormClassName(const QObject& form) {
    const QString name = QString::fromLatin1(form.metaObject()->className());
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

QStringList TranslateForm(QWidget& form, const TLanguageTable& table) {
    const QString prefix = FormClassName(form) + QLatin1Char('.');
    QStringList unresolved;
    QHash<QString, QObject*> named;
    bool collected = false;
    for (auto entry = table.lowerBound(prefix); entry != table.end() && entry.key().startsWith(prefix);
         ++entry) {
        const QString rest = entry.key().mid(prefix.size());
        // The form's own texts first ("TfrmMain.Caption"), then its objects'.
        if (WriteFormText(form, rest, entry.value())) {
            continue;
        }
        if (!collected) {
            named.insert(form.objectName(), &form);
            CollectNamed(form, named);
            collected = true;
        }
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        QObject* object = dot > 0 ? named.value(rest.left(dot)) : nullptr;
        if (object == nullptr || !WriteFormText(*object, rest.mid(dot + 1), entry.value())) {
            unresolved.append(entry.key());
        }
    }
    return unresolved;
}

}  // namespace larkvault
