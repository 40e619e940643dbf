#pragma once

class QFrame;
class QLabel;
class QString;
class QToolButton;
class QWidget;

namespace larkvault {

// What the lines above the file list (the notice, the run report) share: the
// tool-tip colours that set them apart from the list, the warning icon, the close
// button, and the alert a screen reader announces as they appear.
void StyleAsWarningBar(QFrame& bar);
QLabel* NewWarningIcon(QWidget& bar);
QToolButton* NewBarCloseButton(QWidget& bar, const QString& objectName, const QString& text);
void AnnounceAsAlert(QWidget& bar);

}  // namespace larkvault
