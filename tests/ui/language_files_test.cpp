// The shipped language files against the forms and the message table: every key
// names something that exists, English gives every text the program has, Chinese
// gives the same keys, and no translated format text breaks its placeholders.

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QStatusBar>
#include <functional>
#include <memory>
#include <set>

#include "core/text/messages.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/checksum_dialog.h"
#include "ui/dialogs/qr_code_dialog.h"
#include "ui/dialogs/rule_dialog.h"
#include "ui/dialogs/setting_dialog.h"
#include "ui/language/form_texts.h"
#include "ui/language/form_translation.h"
#include "ui/language/language_table.h"
#include "ui/language/message_translation.h"
#include "ui/run/preview_dialog.h"
#include "ui/run/progress_dialog.h"
#include "ui/widgets/radio_group.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// One form of the program: how to make it beside the main window, and the objects
// texts that code fills in at run time (from the message table or with data), which
// the language files leave alone: a whole object ("slblTask") or one kind of text of
// it ("scbbRule.Items", the rule names).
struct TFormCase {
    const char* ClassName;
    std::function<QWidget*(TWindowFixture& f)> Make;
    // Entries are either an object name, which skips every property of that object, or
    // "object.Property", where Property is compared with the first dot-separated section of a
    // property; so "scbbRule.Items" drops Items.0, Items.1 and so on, but keeps that object's
    // Caption.
    QStringList FilledByCode;
};

// Every form there is; a new dialog is one line here.
const std::vector<TFormCase>& Forms() {
    // Built once on the first call and shared by every test. The lambdas capture nothing, so the
    // same list serves whatever fixture a test passes in.
    static const std::vector<TFormCase> kForms{
        {"TfrmMain",
         [](TWindowFixture& f) -> QWidget* { return f.Window.get(); },
         {"scbbRule.Items", "slblDetails", "slblNotice", "slblRunReport"}},
        {"TfrmProgress",
         [](TWindowFixture& f) -> QWidget* { return new TfrmProgress(f.Window->Worker(), f.Window.get()); },
         {"slblFile", "slblTask", "slblRate"}},
        {"TfrmPreview",
         [](TWindowFixture& f) -> QWidget* {
             // A callback that returns an empty vector for any direction, plus a default-built
             // second argument, is enough to build the form; only its built-in texts matter here.
             return new TfrmPreview([](TBatchDirection) { return std::vector<TPlannedRow>{}; }, {},
                                    f.Window.get());
         },
         {"slblOutputFolder", "slblSummary"}},
        {"TfrmSetting",
         [](TWindowFixture& f) -> QWidget* { return new TfrmSetting(f.Module, f.Prompts, f.Window.get()); },
         {"slblKeyBytes", "sedtEncSuffix", "sedtDecSuffix", "sedtOutputPath"}},
        {"TfrmRule",
         [](TWindowFixture& f) -> QWidget* { return new TfrmRule(f.Module, f.Window.get()); },
         {"slstbxRule", "slblMethodMeaning", "slblRuleProblem"}},
        {"TfrmChecksum",
         [](TWindowFixture& f) -> QWidget* { return new TfrmChecksum(f.Window.get()); },
         {"sedtFileName", "sedtMD5", "sedtSHA256", "slblChecksumState"}},
        {"TAboutBox",
         [](TWindowFixture& f) -> QWidget* { return new TAboutBox(f.Window.get()); },
         {"slblVersion"}},
        {"TfrmQRCode",
         [](TWindowFixture& f) -> QWidget* { return new TfrmQRCode(f.Prompts, f.Window.get()); },
         {"slblContactUrl"}},
    };
    return kForms;
}

// Reads a shipped file from the folder compiled in as LARKVAULT_LANG_DIR. On failure it logs the
// file name with the reader's problem text and returns an empty table, so a missing file turns
// into failing checks rather than a crash.
TLanguageTable ReadShipped(const char* name) {
    QString problem;
    auto table = ReadLanguageFile(QStringLiteral(LARKVAULT_LANG_DIR "/") + QLatin1String(name), problem);
    if (!table) {
        qWarning("%s: %s", name, qPrintable(problem));
        return {};
    }
    return *table;
}

// The keys of the table that belong to the form class.
TLanguageTable OfClass(const TLanguageTable& table, const QString& className) {
    TLanguageTable part;
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        // The trailing dot keeps "TfrmMain.Caption" but not a key of a class whose name merely
        // begins the same way, such as "TfrmMainX.Caption".
        if (entry.key().startsWith(className + QLatin1Char('.'))) {
            part.insert(entry.key(), entry.value());
        }
    }
    return part;
}

// Whether object is the form's own and not one of a window the form owns; its menus
// are its own.
bool BelongsTo(const QObject& object, const QWidget& form) {
    // Walks from the object itself up the parent chain until it reaches the form, so the form
    // itself passes at once. Running out of parents means the object is not under the form at all.
    // A window on the way means the object lies in another window parented here, such as a dialog
    // over the main window, unless that window is a QMenu.
    for (const QObject* owner = &object; owner != &form; owner = owner->parent()) {
        const auto* widget = qobject_cast<const QWidget*>(owner);
        if (owner == nullptr ||
            (widget != nullptr && widget->isWindow() && qobject_cast<const QMenu*>(owner) == nullptr)) {
            return false;
        }
    }
    return true;
}

bool IsStatusPanel(const QObject& object) {
    const auto* bar = qobject_cast<const QStatusBar*>(object.parent());
    // A status bar's panels are children whose names begin with the bar's name plus "Panel". Their
    // texts are reached through the bar's Panels.N.Text instead, so the panels are skipped as
    // objects of their own.
    return bar != nullptr && object.objectName().startsWith(bar->objectName() + QStringLiteral("Panel"));
}

// The property names a language file may give the object, collections included.
QStringList PropertiesOf(QObject& object) {
    // Every object is offered these five names. ReadFormText decides which of them the object
    // actually has, and BuiltInTexts keeps only those that give non-blank text.
    QStringList properties{QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Text"),
                           QStringLiteral("AccessibleName"), QStringLiteral("AccessibleDescription")};
    // One Columns.N.Caption per model column; a view without a model gets none.
    if (auto* view = qobject_cast<QAbstractItemView*>(&object); view != nullptr && view->model() != nullptr) {
        for (int i = 0; i < view->model()->columnCount(); ++i) {
            properties.append(QStringLiteral("Columns.%1.Caption").arg(i));
        }
    }
    if (qobject_cast<QStatusBar*>(&object) != nullptr) {
        // Panels are counted by trying Panels.0.Text, Panels.1.Text and so on until ReadFormText
        // gives no value; a bar with three panels yields indices 0 to 2.
        for (int i = 0; ReadFormText(object, QStringLiteral("Panels.%1.Text").arg(i)); ++i) {
            properties.append(QStringLiteral("Panels.%1.Text").arg(i));
        }
    }
    // Items are counted when the form is inspected, so items that code adds later are not seen. A
    // group with two items yields Items.0 and Items.1.
    int items = 0;
    if (auto* group = qobject_cast<TRadioGroup*>(&object)) {
        items = group->Count();
    } else if (auto* box = qobject_cast<QComboBox*>(&object)) {
        items = box->count();
    }
    for (int i = 0; i < items; ++i) {
        properties.append(QStringLiteral("Items.%1").arg(i));
    }
    return properties;
}

// Every text a user can read on the form before code fills anything in, by its key.
TLanguageTable BuiltInTexts(QWidget& form, const TFormCase& formCase) {
    const QString className = QString::fromLatin1(formCase.ClassName);
    TLanguageTable texts;
    // Objects listed whole in FilledByCode, and status panels, give no keys. A single property is
    // skipped when "object.section" is listed, where section is the part of the property before
    // its first dot.
    const auto add = [&](QObject& object, const QString& keyStart) {
        if (formCase.FilledByCode.contains(object.objectName()) || IsStatusPanel(object)) {
            return;
        }
        for (const QString& property : PropertiesOf(object)) {
            if (formCase.FilledByCode.contains(object.objectName() + QLatin1Char('.') +
                                               property.section(QLatin1Char('.'), 0, 0))) {
                continue;
            }
            const std::optional<QString> text = ReadFormText(object, property);
            // Blank or whitespace-only texts are not recorded, so an empty edit field needs no key
            // in ENU.txt.
            if (text && !text->trimmed().isEmpty()) {
                texts.insert(keyStart + property, *text);
            }
        }
    };
    // The form gives keys such as "TfrmMain.Caption", and its named children give
    // "TfrmMain.<name>.<property>"; an unnamed child has no key that could address it.
    add(form, className + QLatin1Char('.'));
    // findChildren searches the whole subtree, so nested widgets and actions are included.
    // BelongsTo then drops those that lie in other windows parented to the form.
    for (QObject* object : form.findChildren<QObject*>()) {
        if (!object->objectName().isEmpty() && BelongsTo(*object, form)) {
            add(*object, className + QLatin1Char('.') + object->objectName() + QLatin1Char('.'));
        }
    }
    return texts;
}

QStringList Keys(const TLanguageTable& table) {
    return table.keys();
}

}  // namespace

class LanguageFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterLanguageStrings(); }

    void everyKeyNamesAFormTextOrAMessage_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << QStringLiteral("ENU.txt");
        QTest::newRow("Chinese") << QStringLiteral("CHS.txt");
    }
    // A key passes if it belongs to one of the forms and TranslateForm could apply it, or if it is
    // a message key. Anything else is reported as a stray.
    void everyKeyNamesAFormTextOrAMessage() {
        QFETCH(QString, file);
        const TLanguageTable table = ReadShipped(qPrintable(file));
        QVERIFY(!table.isEmpty());
        TWindowFixture f;
        std::set<QString> covered;
        for (const TFormCase& formCase : Forms()) {
            QWidget* form = formCase.Make(f);
            // A form whose class name differed from ClassName would have its keys filtered by the
            // wrong prefix, so this is checked first.
            QCOMPARE(FormClassName(*form), QString::fromLatin1(formCase.ClassName));
            const TLanguageTable ofClass = OfClass(table, FormClassName(*form));
            // TranslateForm returns the keys of ofClass that it could not match to any object and
            // property on the form.
            const QStringList unresolved = TranslateForm(*form, ofClass);
            QVERIFY2(unresolved.isEmpty(),
                     qPrintable("keys naming nothing:\n" + unresolved.join(QLatin1Char('\n'))));
            // Once TranslateForm has resolved all of a class's keys, every one of them counts as
            // covered.
            for (const QString& key : ofClass.keys()) {
                covered.insert(key);
            }
        }
        const std::vector<std::string> messageKeys = MessageKeys();
        QStringList strays;
        for (const QString& key : table.keys()) {
            const bool message =
                std::find(messageKeys.begin(), messageKeys.end(), key.toStdString()) != messageKeys.end();
            // A key starting with a class that Forms() lacks, for example, is neither a message
            // nor covered, and lands here.
            if (!message && covered.count(key) == 0) {
                strays.append(key);
            }
        }
        QVERIFY2(strays.isEmpty(), qPrintable("keys naming nothing:\n" + strays.join(QLatin1Char('\n'))));
    }

    // English must carry every text the forms and the message table show by default, each equal to
    // the built-in text.
    void englishGivesEveryBuiltInTextAsItIs() {
        const TLanguageTable english = ReadShipped("ENU.txt");
        TWindowFixture f;
        QStringList missing;
        QStringList different;
        const auto check = [&](const QString& key, const QString& builtIn) {
            const auto entry = english.constFind(key);
            if (entry == english.constEnd()) {
                // Newlines are written as <BR>, which the reader turns back into a newline, so a
                // listed line can be pasted into ENU.txt as it is.
                missing.append(key + QLatin1Char('=') + QString(builtIn).replace(QLatin1Char('\n'), "<BR>"));
            } else if (entry.value() != builtIn) {
                different.append(key);
            }
        };
        for (const TFormCase& formCase : Forms()) {
            QWidget* form = formCase.Make(f);
            const TLanguageTable texts = BuiltInTexts(*form, formCase);
            for (auto text = texts.begin(); text != texts.end(); ++text) {
                check(text.key(), text.value());
            }
        }
        for (const std::string& key : MessageKeys()) {
            // Messages are compared with BuiltInMsg for each key, the text the program itself
            // holds.
            check(QString::fromStdString(key), QString::fromStdString(std::string(BuiltInMsg(key))));
        }
        // Written out whole, as lines to copy into the file (QtTest cuts long messages).
        for (const QString& line : missing) {
            qInfo().noquote() << "ENU.txt lacks" << line;
        }
        QVERIFY2(missing.isEmpty(), "ENU.txt lacks texts (listed above)");
        QVERIFY2(different.isEmpty(),
                 qPrintable("ENU.txt differs from the built-in text:\n" + different.join(QLatin1Char('\n'))));
    }

    void chineseHasTheKeysOfEnglishAndFittingPlaceholders() {
        const TLanguageTable english = ReadShipped("ENU.txt");
        const TLanguageTable chinese = ReadShipped("CHS.txt");
        // Both files must hold exactly the same set of keys; a key missing on either side fails
        // here, before the finer checks.
        QCOMPARE(Keys(chinese), Keys(english));
        QStringList empty;
        QStringList misfits;
        // Only message keys hold format placeholders. PlaceholdersFit compares each Chinese text
        // against its key.
        for (const std::string& key : MessageKeys()) {
            const QString text = chinese.value(QString::fromStdString(key));
            if (!PlaceholdersFit(key, text)) {
                misfits.append(QString::fromStdString(key));
            }
        }
        // Empty texts are gathered for every key, form keys included.
        for (auto entry = chinese.begin(); entry != chinese.end(); ++entry) {
            if (entry.value().trimmed().isEmpty()) {
                empty.append(entry.key());
            }
        }
        QVERIFY2(misfits.isEmpty(), qPrintable("placeholders differ:\n" + misfits.join(QLatin1Char('\n'))));
        QVERIFY2(empty.isEmpty(), qPrintable("empty texts:\n" + empty.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(LanguageFilesTest)
#include "language_files_test.moc"
