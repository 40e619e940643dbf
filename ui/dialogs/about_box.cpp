/*
 * Builds the About dialog: a fixed-size window with the program's picture beside a column of
 * labels, and an OK button that accepts it. The version and Qt version labels are only filled in
 * showEvent, so each opening reads the build information and the running Qt library afresh and
 * logs them.
 */
#include "ui/dialogs/about_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"

namespace larkvault {

namespace {

// Side in pixels of the square picture; the label is fixed to this size and the SVG is rendered at
// it.
constexpr int kPictureSize = 96;

// Makes a named label whose text can be selected with the mouse; the font is copied and changed
// only when a point size above zero or bold is asked for, so a plain label keeps the dialog's
// font.
QLabel* NewLabel(const QString& text, const char* name, QWidget* parent, int pointSize = 0,
                 bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (pointSize > 0 || bold) {
        QFont font = label->font();
        if (pointSize > 0) {
            font.setPointSize(pointSize);
        }
        font.setBold(bold);
        label->setFont(font);
    }
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title and the close
    // button listed here appear.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    simgICON = new QLabel(this);
    simgICON->setObjectName(QStringLiteral("simgICON"));
    simgICON->setFixedSize(kPictureSize, kPictureSize);
    // Rendered at the device pixel ratio, so the picture stays sharp on scaled screens.
    simgICON->setPixmap(QIcon(QStringLiteral(":/icons/icons/larkvault.svg"))
                            .pixmap(QSize(kPictureSize, kPictureSize), devicePixelRatioF()));
    slblProdName = NewLabel(QStringLiteral("Lark Vault"), "slblProdName", this, 14, true);
    // A placeholder that showEvent replaces with the build information.
    slblVersion = NewLabel(tr("Version"), "slblVersion", this, 12, true);
    slblQtVersion = NewLabel(QString(), "slblQtVersion", this);
    tslblCopyright = NewLabel(tr("Copyright \u00a9 2026 the Lark Vault developers. Provided as is, without "
                                 "warranty of any kind, under the licence that came with it."),
                              "tslblCopyright", this);
    tslblCopyright->setWordWrap(true);
    slblComments = NewLabel(tr("Lark Vault encrypts and decrypts batches of files with AES under a password, "
                               "following rules that say which files to encrypt and how."),
                            "slblComments", this);
    slblComments->setWordWrap(true);
    slblComments->setMinimumSize(348, 64);
    slblComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    sbtnOK = new QPushButton(tr("&OK"), this);
    sbtnOK->setObjectName(QStringLiteral("sbtnOK"));
    sbtnOK->setDefault(true);
    connect(sbtnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(slblProdName);
    texts->addWidget(slblVersion);
    texts->addWidget(slblQtVersion);
    texts->addSpacing(8);
    texts->addWidget(tslblCopyright);
    // Stretch 1 gives the description any spare height and keeps the lines above it packed at the
    // top.
    texts->addWidget(slblComments, 1);
    auto* panel = new QHBoxLayout;
    panel->addWidget(simgICON, 0, Qt::AlignTop);
    panel->addSpacing(12);
    panel->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sbtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panel, 1);
    layout->addLayout(buttons);
    setMinimumWidth(516);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Log().Debug("About dialog opened");
    slblVersion->setText(QString::fromStdString(TDMCommon::GetBuildInfo()));
    slblQtVersion->setText(QString::fromStdString(FormatMsg(SCnLangFmtQtVersion, {qVersion()})));
    Log().InfoFmt("About: version=%s", {slblVersion->text().toStdString()});
}

}  // namespace larkvault
