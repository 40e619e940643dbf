/*
 * Wraps a light icon and an optional dark icon in one QIcon whose engine picks between them on
 * every paint, pixmap and size query. It decides by reading the application palette through
 * IsDarkPalette. It keeps no state besides the two icons, so a palette change needs no
 * notification.
 */
#include "ui/theme/themed_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include "ui/theme/theme_palettes.h"

namespace larkvault {

namespace {

class TThemedIconEngine final : public QIconEngine {
public:
    TThemedIconEngine(QIcon light, QIcon dark) : m_light(std::move(light)), m_dark(std::move(dark)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Current().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Current().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Current().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Current().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Current().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new TThemedIconEngine(m_light, m_dark); }
    QString key() const override { return QStringLiteral("larkvault-themed"); }

private:
    // Falls back to the light icon whenever there is no dark variant, even under a dark palette.
    const QIcon& Current() const {
        return !m_dark.isNull() && IsDarkPalette(QGuiApplication::palette()) ? m_dark : m_light;
    }

    QIcon m_light;
    QIcon m_dark;
};

}  // namespace

QIcon ThemedIcon(const QString& name) {
    const QString darkPath = QStringLiteral(":/icons/icons/dark/%1.svg").arg(name);
    // A missing dark file leaves the dark icon null, so Current never picks it.
    return QIcon(new TThemedIconEngine(QIcon(QStringLiteral(":/icons/icons/%1.svg").arg(name)),
                                       QFile::exists(darkPath) ? QIcon(darkPath) : QIcon()));
}

}  // namespace larkvault
