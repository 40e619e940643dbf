/*
 * Switches the application between the platform's own style and palette and two themes drawn with
 * Fusion and fixed palettes. The original look is captured on the first call to ApplyTheme, so it
 * is kept only if nothing has changed the look before then.
 */
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>

#include "ui/theme/theme_palettes.h"

namespace larkvault {

namespace {

// The platform's look, kept before the first theme replaces it.
struct TOriginalLook {
    QString StyleName;
    QPalette Palette;
};

const TOriginalLook& OriginalLook() {
    // A function-local static, captured once on first use and kept for the program's life.
    static const TOriginalLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

void SetStyle(const QString& name) {
    // Names compare case-insensitively, and an unchanged style is not created again; a name the
    // factory does not know leaves the current style.
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0) {
        return;
    }
    if (QStyle* style = QStyleFactory::create(name)) {
        QApplication::setStyle(style);
    }
}

}  // namespace

TTheme ThemeFromSkinIndex(int skinIndex) {
    // Only the Light and Dark values map through; every other index, out-of-range ones included,
    // falls back to Original.
    switch (skinIndex) {
        case static_cast<int>(TTheme::Light):
            return TTheme::Light;
        case static_cast<int>(TTheme::Dark):
            return TTheme::Dark;
        default:
            return TTheme::Original;
    }
}

void ApplyTheme(TTheme theme) {
    const TOriginalLook& original = OriginalLook();
    switch (theme) {
        case TTheme::Original:
            SetStyle(original.StyleName);
            QApplication::setPalette(original.Palette);
            break;
        case TTheme::Light:
            SetStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(LightPalette());
            break;
        case TTheme::Dark:
            SetStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(DarkPalette());
            break;
    }
}

}  // namespace larkvault
