/*
 * Builds the parts the warning bars share from the current style and palette, so they follow the
 * platform's theme instead of fixed colours or images.
 */
#include "ui/run/warning_bar.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace larkvault {

void StyleAsWarningBar(QFrame& bar) {
    bar.setFrameShape(QFrame::StyledPanel);
    bar.setAutoFillBackground(true);
    // The tool-tip roles come from the palette, and the background is painted because auto-fill is
    // on.
    bar.setBackgroundRole(QPalette::ToolTipBase);
    bar.setForegroundRole(QPalette::ToolTipText);
}

QLabel* NewWarningIcon(QWidget& bar) {
    auto* icon = new QLabel(&bar);
    const int iconSize = bar.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &bar);
    // The icon is drawn at the style's small-icon size for this bar.
    icon->setPixmap(bar.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &bar).pixmap(iconSize));
    return icon;
}

QToolButton* NewBarCloseButton(QWidget& bar, const QString& objectName, const QString& text) {
    auto* close = new QToolButton(&bar);
    close->setObjectName(objectName);
    close->setAutoRaise(true);
    close->setIcon(bar.style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, &bar));
    close->setToolTip(text);
    // The same text serves as tool tip and accessible name, since the button shows only an icon.
    close->setAccessibleName(text);
    return close;
}

void AnnounceAsAlert(QWidget& bar) {
    QAccessibleEvent alert(&bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace larkvault
