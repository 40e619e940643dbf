#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>

namespace larkvault {

// The status bar's notice of a newer version: a link whose colour follows the
// palette of the current theme. Clicking it emits linkActivated; nothing is fetched.
class TUpdateLink : public QLabel {
    Q_OBJECT
public:
    explicit TUpdateLink(QWidget* parent = nullptr);

    void SetUpdate(const QString& text, const QUrl& download);
    const QUrl& Download() const { return m_download; }

protected:
    // A link's colour is fixed when its text is laid out: a new palette lays it out anew.
    void changeEvent(QEvent* event) override;

private:
    void ShowText();

    QString m_text;
    QUrl m_download;
};

}  // namespace larkvault
