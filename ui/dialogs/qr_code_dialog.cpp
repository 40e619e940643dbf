/*
 * Shows the build's contact address twice, as a QR code and as a clickable link, with a Cancel
 * button that rejects the dialog. The constructor encodes the UTF-8 bytes of ContactUrl into a
 * TQrMatrix and hands it to a TQrCodeView. When that matrix comes back empty it logs an error, and
 * the view then paints nothing. A click on the link goes through the TWindowPrompts given at
 * construction, not through Qt's own link opening.
 */
#include "ui/dialogs/qr_code_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "log/log.h"
#include "ui/dialogs/qr_code_view.h"
#include "ui/window_prompts.h"

namespace larkvault {

TfrmQRCode::TfrmQRCode(TWindowPrompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    setObjectName(QStringLiteral("frmQRCode"));
    setWindowTitle(tr("Scan the QR code of our QQ group"));
    // CustomizeWindowHint with only the title and close hints asks for a title bar whose one
    // button is close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* tsGrpBoxTop = new QFrame(this);
    tsGrpBoxTop->setObjectName(QStringLiteral("tsGrpBoxTop"));
    tsGrpBoxTop->setFrameShape(QFrame::StyledPanel);
    tsimgQRCode = new TQrCodeView(tsGrpBoxTop);
    tsimgQRCode->setObjectName(QStringLiteral("tsimgQRCode"));
    // An address too long for any version gives Width 0. The view then paints nothing and asks for
    // just the quiet zone: (0 + 2 * 4) * 2 = 16 pixels.
    tsimgQRCode->SetMatrix(EncodeQrCode(ContactUrl().toUtf8()));
    tsimgQRCode->setAccessibleName(tr("QR code of the contact page"));
    // Read back from the view, so the log reflects the matrix that is actually shown.
    if (tsimgQRCode->Matrix().Width == 0) {
        Log().ErrorFmt("QRCode: the contact address does not fit a QR code, url=%s",
                       {ContactUrl().toStdString()});
    }

    // Beneath the picture rather than over its edge, so that it never covers the quiet zone.
    tslblAddMe = new QLabel(tr("Scan to join the users' group"), tsGrpBoxTop);
    tslblAddMe->setObjectName(QStringLiteral("tslblAddMe"));
    tslblAddMe->setAlignment(Qt::AlignCenter);
    tslblAddMe->setWordWrap(true);
    QFont bold = tslblAddMe->font();
    bold.setPointSize(14);
    bold.setBold(true);
    tslblAddMe->setFont(bold);

    auto* frameLayout = new QVBoxLayout(tsGrpBoxTop);
    // Stretch 1 gives the code the frame's spare height, since the view draws as large as it fits.
    frameLayout->addWidget(tsimgQRCode, 1);
    frameLayout->addWidget(tslblAddMe);

    slblContactUrl = new QLabel(this);
    slblContactUrl->setObjectName(QStringLiteral("slblContactUrl"));
    slblContactUrl->setTextFormat(Qt::RichText);
    // The label is rich text, so the address is escaped in both the href and the shown text; a &
    // or < in it would otherwise be read as markup.
    slblContactUrl->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(ContactUrl().toHtmlEscaped(), ContactUrl().toHtmlEscaped()));
    slblContactUrl->setAlignment(Qt::AlignCenter);
    slblContactUrl->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external opening off, a click only emits linkActivated, and the lambda below opens the
    // address through m_prompts.
    slblContactUrl->setOpenExternalLinks(false);
    slblContactUrl->setAccessibleName(ContactUrl());
    connect(slblContactUrl, &QLabel::linkActivated, this,
            [this](const QString& link) { OpenInBrowser(m_prompts, this, QUrl(link)); });

    sbtnCancel = new QPushButton(tr("&Cancel"), this);
    sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
    // As the default button, Enter closes the dialog.
    sbtnCancel->setDefault(true);
    connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tsGrpBoxTop, 1);
    layout->addWidget(slblContactUrl);
    layout->addLayout(buttons);
    resize(424, 641);
    Log().Debug("QRCode dialog created");
}

// Each call builds a new QString from the compile-time constant, read as UTF-8.
QString TfrmQRCode::ContactUrl() {
    return QString::fromUtf8(LARKVAULT_CONTACT_URL);
}

}  // namespace larkvault
