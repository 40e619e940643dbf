#pragma once

#include <QFont>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "ui/language/language_choice.h"
#include "ui/language/language_table.h"

class QTranslator;
class QWidget;

namespace larkvault {

// The interface language of the application: reads the language file, gives the
// registered messages their texts, and translates every window, those open when the
// language is applied and each later one as it first shows (before it is seen), so
// that no dialog has to ask for it. Qt's own texts (message-box buttons, file
// pickers) follow through Qt's translations. One per application, on the interface
// thread.
class TLanguageManager : public QObject {
    Q_OBJECT
public:
    explicit TLanguageManager(QObject* parent = nullptr);
    ~TLanguageManager() override;

    // Makes the language of index the current one, from its file in the first of
    // folders that has a readable one. Without one the built-in English texts stay
    // (and the reason is logged); returns whether a file was read.
    bool Apply(int index, const QStringList& folders = LanguageFolders());

    int LanguageIndex() const { return m_index; }

    // The index of the language the application's manager (a child of the
    // application object) has applied; 0, the built-in English, without one.
    static int InUse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives form its texts in the current language now, once for good.
    void Translate(QWidget& form);
    bool Load(int index, const QStringList& folders);
    void InstallQtTranslations(int index);
    void ApplyFont(int index);
    // The type names of the system's file types and Qt's number texts follow the
    // interface language rather than the system's.
    void ApplyLocale(int index);

    int m_index = 0;
    QString m_fileName;
    TLanguageTable m_table;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QFont m_builtInFont;
    QLocale m_builtInLocale;
};

}  // namespace larkvault
