/*
 * Holds the current interface language. Apply clamps the index, loads that language's table, hands
 * it to the message texts, installs Qt's translation, font and locale, and translates the open
 * top-level windows. The filter installed on the application translates each later window on its
 * first Show and marks it with a property, so each window is translated once unless Apply runs
 * again. The destructor undoes the filter, font, locale and translator while the application still
 * exists.
 */
#include "ui/language/language_manager.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/form_translation.h"
#include "ui/language/message_translation.h"

namespace larkvault {

namespace {

// Set on a window once it has its texts, so that showing it again keeps the texts
// code gave it since.
constexpr char kTranslatedProperty[] = "larkvaultTranslated";

// Han characters look different in Chinese and Japanese; left to itself fontconfig
// may pick a Japanese face for them.
const QString kChineseFont = QStringLiteral("Noto Sans CJK SC");

}  // namespace

// Keeps the font at construction, and through the default-constructed m_builtInLocale the default
// locale, so switching back to English can restore them.
TLanguageManager::TLanguageManager(QObject* parent) : QObject(parent), m_builtInFont(QApplication::font()) {
    qApp->installEventFilter(this);
}

TLanguageManager::~TLanguageManager() {
    // As a child of the application it goes when the application has gone.
    if (qApp == nullptr) {
        return;
    }
    qApp->removeEventFilter(this);
    // Restores the built-in font only if the Chinese face had been added.
    ApplyFont(0);
    QLocale::setDefault(m_builtInLocale);
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
}

bool TLanguageManager::Apply(int index, const QStringList& folders) {
    // An out-of-range index, such as -1 or 5, falls back to 0, English.
    m_index = index >= 0 && index < static_cast<int>(kLanguages.size()) ? index : 0;
    const bool loaded = Load(m_index, folders);
    ResetMessageTexts();
    TranslateMessages(m_table);
    InstallQtTranslations(m_index);
    ApplyFont(m_index);
    ApplyLocale(m_index);
    // Every open window is translated again, even one already marked; windows opened later go
    // through eventFilter.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        Translate(*window);
    }
    Log().InfoFmt("Language: %s applied, file=%s",
                  {kLanguages[static_cast<std::size_t>(m_index)].Abbreviation,
                   m_fileName.isEmpty() ? std::string("(built-in English)") : m_fileName.toStdString()});
    // All the steps above run even when no file was read, so a failed load still leaves a
    // consistent English setup.
    return loaded;
}

bool TLanguageManager::Load(int index, const QStringList& folders) {
    // Cleared first, so a failed load leaves an empty table, and Translate then leaves the
    // built-in texts in place.
    m_table.clear();
    m_fileName.clear();
    const QString name = QString::fromLatin1(kLanguages[static_cast<std::size_t>(index)].Abbreviation) +
                         QStringLiteral(".txt");
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QString problem;
        // A file that exists but cannot be read is logged, and the search goes on to the next
        // folder.
        if (auto table = ReadLanguageFile(path, problem)) {
            m_table = std::move(*table);
            m_fileName = path;
            return true;
        }
        Log().WarnFmt("Language: cannot read file=%s (%s)", {path.toStdString(), problem.toStdString()});
    }
    Log().WarnFmt("Language: no readable %s in %s, built-in English texts kept",
                  {name.toStdString(), folders.join(QStringLiteral(", ")).toStdString()});
    return false;
}

void TLanguageManager::InstallQtTranslations(int index) {
    // The previous translator is removed first, so switching to English leaves none installed.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    if (index != kChineseSimplified) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        Log().WarnFmt("Language: Qt's own texts stay English, no qtbase_zh_CN in %s", {folder.toStdString()});
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    // Held here so it outlives its installation; it is removed before it is freed, both here and
    // in the destructor.
    m_qtTranslator = std::move(translator);
}

void TLanguageManager::ApplyFont(int index) {
    if (index == kChineseSimplified) {
        // Latin letters keep the desktop's face; Han characters take the Chinese one.
        QFont font = m_builtInFont;
        // The desktop family comes first and the Chinese face is the fallback, which is what keeps
        // Latin text in the desktop face.
        font.setFamilies({m_builtInFont.family(), kChineseFont});
        QApplication::setFont(font);
    } else if (QApplication::font().families().contains(kChineseFont)) {
        QApplication::setFont(m_builtInFont);
    }
}

void TLanguageManager::ApplyLocale(int index) {
    if (index == kChineseSimplified) {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    } else if (m_builtInLocale.language() != QLocale::English) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    } else {
        QLocale::setDefault(m_builtInLocale);
    }
}

void TLanguageManager::Translate(QWidget& form) {
    form.setProperty(kTranslatedProperty, true);
    // The window is marked even with an empty table, so eventFilter does not try it again.
    if (m_table.isEmpty()) {
        return;
    }
    const QStringList unresolved = TranslateForm(form, m_table);
    if (!unresolved.isEmpty()) {
        Log().WarnFmt("Language: %d key(s) name nothing in %s, first %s",
                      {static_cast<int>(unresolved.size()), FormClassName(form).toStdString(),
                       unresolved.first().toStdString()});
    }
}

int TLanguageManager::InUse() {
    // Looks for the first manager among the application's descendants.
    const auto* manager = qApp != nullptr ? qApp->findChild<TLanguageManager*>() : nullptr;
    return manager != nullptr ? manager->LanguageIndex() : 0;
}

bool TLanguageManager::eventFilter(QObject* watched, QEvent* event) {
    // A window gets its texts before it is first seen: the show event comes before
    // the system shows it.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The mark keeps a window shown a second time from having its code-set texts overwritten.
        if (widget->isWindow() && !widget->property(kTranslatedProperty).toBool()) {
            Translate(*widget);
        }
    }
    // The event is never consumed; the window still gets its show.
    return QObject::eventFilter(watched, event);
}

}  // namespace larkvault
