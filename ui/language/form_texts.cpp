/*
 * Maps a property path from a language file to a read/write pair on one Qt object, so the language
 * code can get or set a text without knowing the object's type. FindSlot splits the path on dots.
 * A one-part name ("Caption", "Hint", "Text", "AccessibleName", "AccessibleDescription") picks a
 * slot by the object's type. "Columns.N.Caption", "Panels.N.Text" and "Items.N" parse N and bind
 * to a header, a status-bar label or a choice item. ReadFormText and WriteFormText build a slot
 * and use it at once; an empty optional means the object has no such text.
 */
#include "ui/language/form_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

#include "ui/widgets/radio_group.h"

namespace larkvault {

namespace {

// Where one text of an object is read and written.
struct TTextSlot {
    // Both functions capture raw pointers into the object, so a slot is only good for the one read
    // or write that found it.
    std::function<QString()> Get;
    std::function<bool(const QString&)> Set;  // false: the object refused it
};

// Chinese captions carry their access key after the words, "加密(&E)"; a tool
// button shows the words alone, as the English ones show without the "&".
QString IconTextOf(const QString& caption) {
    // Matches optional spaces, then "(&" with a single character other than ")", then ")" at the
    // very end; being static, it is compiled once.
    static const QRegularExpression kTrailingAccessKey(QStringLiteral("\\s*\\(&[^)]\\)$"));
    // Example: "加密(&E)" becomes "加密" and is returned. "Open" is left unchanged, so the result is
    // empty.
    QString words = caption;
    words.remove(kTrailingAccessKey);
    // Empty: Qt derives the icon text from the caption itself.
    return words == caption ? QString() : words;
}

std::optional<TTextSlot> CaptionSlot(QObject& object) {
    // The tests go from the most specific type. A QAction is not a widget, and a QMenu is a popup
    // window, so testing it before the window fallback at the end makes its Caption the menu
    // title.
    if (auto* action = qobject_cast<QAction*>(&object)) {
        return TTextSlot{[action] { return action->text(); },
                         [action](const QString& text) {
                             action->setText(text);
                             // The icon text is set with every caption, so a tool button showing
                             // this action shows the words without the "(&X)" access key.
                             action->setIconText(IconTextOf(text));
                             return true;
                         }};
    }
    if (auto* menu = qobject_cast<QMenu*>(&object)) {
        return TTextSlot{[menu] { return menu->title(); },
                         [menu](const QString& text) {
                             menu->setTitle(text);
                             return true;
                         }};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&object)) {
        return TTextSlot{[button] { return button->text(); },
                         [button](const QString& text) {
                             button->setText(text);
                             return true;
                         }};
    }
    if (auto* group = qobject_cast<QGroupBox*>(&object)) {
        return TTextSlot{[group] { return group->title(); },
                         [group](const QString& text) {
                             group->setTitle(text);
                             return true;
                         }};
    }
    if (auto* label = qobject_cast<QLabel*>(&object)) {
        return TTextSlot{[label] { return label->text(); },
                         [label](const QString& text) {
                             label->setText(text);
                             return true;
                         }};
    }
    // A plain widget has a Caption only when it is a window (its title). An inner widget of any
    // other type gets nothing here.
    auto* widget = qobject_cast<QWidget*>(&object);
    if (widget != nullptr && widget->isWindow()) {
        return TTextSlot{[widget] { return widget->windowTitle(); },
                         [widget](const QString& text) {
                             widget->setWindowTitle(text);
                             return true;
                         }};
    }
    return std::nullopt;
}

// Any widget has a tool tip, so every widget resolves; of the non-widgets, only actions do.
std::optional<TTextSlot> HintSlot(QObject& object) {
    if (auto* action = qobject_cast<QAction*>(&object)) {
        return TTextSlot{[action] { return action->toolTip(); },
                         [action](const QString& text) {
                             action->setToolTip(text);
                             return true;
                         }};
    }
    if (auto* widget = qobject_cast<QWidget*>(&object)) {
        return TTextSlot{[widget] { return widget->toolTip(); },
                         [widget](const QString& text) {
                             widget->setToolTip(text);
                             return true;
                         }};
    }
    return std::nullopt;
}

// Only these four editor types qualify, and "Text" always means their placeholder, never their
// content.
std::optional<TTextSlot> PlaceholderSlot(QObject& object) {
    if (auto* edit = qobject_cast<QLineEdit*>(&object)) {
        return TTextSlot{[edit] { return edit->placeholderText(); },
                         [edit](const QString& text) {
                             edit->setPlaceholderText(text);
                             return true;
                         }};
    }
    if (auto* edit = qobject_cast<QTextEdit*>(&object)) {
        return TTextSlot{[edit] { return edit->placeholderText(); },
                         [edit](const QString& text) {
                             edit->setPlaceholderText(text);
                             return true;
                         }};
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(&object)) {
        return TTextSlot{[edit] { return edit->placeholderText(); },
                         [edit](const QString& text) {
                             edit->setPlaceholderText(text);
                             return true;
                         }};
    }
    if (auto* box = qobject_cast<QComboBox*>(&object)) {
        return TTextSlot{[box] { return box->placeholderText(); },
                         [box](const QString& text) {
                             box->setPlaceholderText(text);
                             return true;
                         }};
    }
    return std::nullopt;
}

// The name flag picks between the two accessible texts; an object that is not a widget has
// neither.
std::optional<TTextSlot> AccessibleSlot(QObject& object, bool name) {
    auto* widget = qobject_cast<QWidget*>(&object);
    if (widget == nullptr) {
        return std::nullopt;
    }
    if (name) {
        return TTextSlot{[widget] { return widget->accessibleName(); },
                         [widget](const QString& text) {
                             widget->setAccessibleName(text);
                             return true;
                         }};
    }
    return TTextSlot{[widget] { return widget->accessibleDescription(); },
                     [widget](const QString& text) {
                         widget->setAccessibleDescription(text);
                         return true;
                     }};
}

// The column must be below the model's column count; ItemNumber has already ruled out negatives. A
// view with no model yields nothing.
std::optional<TTextSlot> ColumnSlot(QObject& object, int column) {
    auto* view = qobject_cast<QAbstractItemView*>(&object);
    QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
    if (model == nullptr || column >= model->columnCount()) {
        return std::nullopt;
    }
    // The setter returns setHeaderData's result, so a model that does not store header data makes
    // the write report false. This is the only slot that can refuse.
    return TTextSlot{
        [model, column] { return model->headerData(column, Qt::Horizontal).toString(); },
        [model, column](const QString& text) { return model->setHeaderData(column, Qt::Horizontal, text); }};
}

// The label is found by name among the bar's children: bar "sstsbrMain" and panel 0 look for
// "sstsbrMainPanel0".
std::optional<TTextSlot> PanelSlot(QObject& object, int panel) {
    auto* bar = qobject_cast<QStatusBar*>(&object);
    QLabel* label =
        bar != nullptr
            ? bar->findChild<QLabel*>(bar->objectName() + QStringLiteral("Panel") + QString::number(panel))
            : nullptr;
    if (label == nullptr) {
        return std::nullopt;
    }
    return TTextSlot{[label] { return label->text(); },
                     [label](const QString& text) {
                         label->setText(text);
                         // The accessible name follows the shown text, so both change together.
                         label->setAccessibleName(text);
                         return true;
                     }};
}

std::optional<TTextSlot> ItemSlot(QObject& object, int item) {
    // Choice groups are tried before drop-down lists, and in both cases the index must be below
    // the item count.
    if (auto* group = qobject_cast<TRadioGroup*>(&object); group != nullptr && item < group->Count()) {
        return TTextSlot{[group, item] { return group->Item(item); },
                         [group, item](const QString& text) {
                             group->SetItem(item, text);
                             return true;
                         }};
    }
    if (auto* box = qobject_cast<QComboBox*>(&object); box != nullptr && item < box->count()) {
        return TTextSlot{[box, item] { return box->itemText(item); },
                         [box, item](const QString& text) {
                             box->setItemText(item, text);
                             return true;
                         }};
    }
    return std::nullopt;
}

// A collection item's number: digits only, never a sign.
std::optional<int> ItemNumber(const QString& part) {
    // Examples: "2" gives 2; "-1" fails the sign test; "+1" is refused by the startsWith test; "x"
    // sets ok to false.
    bool ok = false;
    const int number = part.toInt(&ok);
    return ok && number >= 0 && !part.startsWith(QLatin1Char('+')) ? std::optional<int>(number)
                                                                   : std::nullopt;
}

// A tool button with a default action shows that action's texts, so FindSlot gives it no one-part
// properties; the action is translated under its own name instead.
bool IsBoundToCommand(const QObject& object) {
    const auto* button = qobject_cast<const QToolButton*>(&object);
    return button != nullptr && button->defaultAction() != nullptr;
}

std::optional<TTextSlot> FindSlot(QObject& object, const QString& property) {
    // Example: "Columns.0.Caption" becomes ["Columns", "0", "Caption"]; "Caption" stays a single
    // part.
    const QStringList parts = property.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        if (IsBoundToCommand(object)) {
            return std::nullopt;
        }
        if (property == QLatin1String("Caption")) {
            return CaptionSlot(object);
        }
        if (property == QLatin1String("Hint")) {
            return HintSlot(object);
        }
        if (property == QLatin1String("Text")) {
            return PlaceholderSlot(object);
        }
        if (property == QLatin1String("AccessibleName") ||
            property == QLatin1String("AccessibleDescription")) {
            return AccessibleSlot(object, property == QLatin1String("AccessibleName"));
        }
        return std::nullopt;
    }
    // Past the one-part case, split gives at least two parts. Any path whose second part is not a
    // number, such as "Items.x", fails here.
    const std::optional<int> number = parts.size() >= 2 ? ItemNumber(parts[1]) : std::nullopt;
    if (!number) {
        return std::nullopt;
    }
    // Only the three shapes below are known; for example "Items.0.Caption" has the wrong length
    // and falls through to nothing.
    if (parts.size() == 3 && parts[0] == QLatin1String("Columns") && parts[2] == QLatin1String("Caption")) {
        return ColumnSlot(object, *number);
    }
    if (parts.size() == 3 && parts[0] == QLatin1String("Panels") && parts[2] == QLatin1String("Text")) {
        return PanelSlot(object, *number);
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("Items")) {
        return ItemSlot(object, *number);
    }
    return std::nullopt;
}

}  // namespace

// Reads through the slot's getter, or returns nothing when no slot fits.
std::optional<QString> ReadFormText(QObject& object, const QString& property) {
    const std::optional<TTextSlot> slot = FindSlot(object, property);
    return slot ? std::optional<QString>(slot->Get()) : std::nullopt;
}

bool WriteFormText(QObject& object, const QString& property, const QString& value) {
    const std::optional<TTextSlot> slot = FindSlot(object, property);
    // Without a slot, Set is never called and the result is false.
    return slot && slot->Set(value);
}

}  // namespace larkvault
