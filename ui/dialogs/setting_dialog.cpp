/*
 * Edits the settings held in TDMCommon: key size, AES mode, key encoding, padding, output-folder
 * policy with its suffixes or fixed folder, file-time keeping and the password rule. The
 * constructor builds the controls, then FormShow copies the module's fields into them.
 * ApplyOutputOption keeps the dependent controls enabled to match the ticked output option. Save
 * runs Validate, writes every control back into the module and calls SaveIniSetting; a refused
 * input or a failed write keeps the dialog open. Cancel rejects without touching the module.
 */
#include "ui/dialogs/setting_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <system_error>

#include "cipher/key_text.h"
#include "core/config/output_policy.h"
#include "core/config/output_suffix.h"
#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/list/display_path.h"
#include "ui/widgets/radio_group.h"
#include "ui/window_prompts.h"

namespace larkvault {

namespace {

// The dialog's minimum width; its height comes from the fixed-size layout.
constexpr int kClientWidth = 394;
constexpr int kSuffixWidth = 50;
constexpr int kOutputPathWidth = 274;
// Counted in QString characters, so a 9-character suffix such as "abcdefghi" is refused.
constexpr int kMaxSuffixChars = 8;
constexpr int kIndent = 8;

// Used only to write the flags into the log line.
const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// The error_code overload makes a missing or unreadable path give false instead of throwing. The
// text is converted with PathBytes, the same conversion the save stores.
bool IsFolder(const QString& text) {
    std::error_code error;
    return std::filesystem::is_directory(PathBytes(text), error);
}

}  // namespace

TfrmSetting::TfrmSetting(TDMCommon& module, TWindowPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_module(module),
      m_prompts(prompts) {
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(tr("Setting"));
    // CreateControls must come first: FormShow writes into the controls it creates.
    CreateControls();
    FormShow();
}

void TfrmSetting::CreateControls() {
    srdgrpKeyBit = new TRadioGroup(tr("&KeyBit"), {tr("128 bit"), tr("192 bit"), tr("256 bit")}, 3, this);
    srdgrpKeyBit->setObjectName(QStringLiteral("srdgrpKeyBit"));
    slblKeyBytes = new QLabel(this);
    slblKeyBytes->setTextFormat(Qt::PlainText);
    slblKeyBytes->setObjectName(QStringLiteral("slblKeyBytes"));
    slblKeyBytes->setWordWrap(true);
    // The bytes line follows the ticked key size, whether ticked by the user or by FormShow.
    connect(srdgrpKeyBit, &TRadioGroup::ItemIndexChanged, this, &TfrmSetting::ShowKeyBytes);
    srdgrpMode = new TRadioGroup(tr("AES&Mode"), {tr("ECB"), tr("CBC")}, 2, this);
    srdgrpMode->setObjectName(QStringLiteral("srdgrpMode"));
    srdgrpKeyEncoding = new TRadioGroup(tr("Key&Encoding"), {tr("ASCII"), tr("UTF8")}, 2, this);
    srdgrpKeyEncoding->setObjectName(QStringLiteral("srdgrpKeyEncoding"));
    srdgrpPadding = new TRadioGroup(tr("P&adding"), {tr("ZeroPadding"), tr("PKCS7Padding")}, 2, this);
    srdgrpPadding->setObjectName(QStringLiteral("srdgrpPadding"));

    sgrpbxOutput = new QGroupBox(tr("Output folder"), this);
    sgrpbxOutput->setObjectName(QStringLiteral("sgrpbxOutput"));
    srdbtnSelectOutput = new QRadioButton(tr("Select output folder &before processing"), sgrpbxOutput);
    srdbtnSelectOutput->setObjectName(QStringLiteral("srdbtnSelectOutput"));
    srdbtnUseOriginal = new QRadioButton(tr("Use &original folder as output folder"), sgrpbxOutput);
    srdbtnUseOriginal->setObjectName(QStringLiteral("srdbtnUseOriginal"));
    slblEncSuffix = new QLabel(tr("E&ncrypt file name suffix"), sgrpbxOutput);
    slblEncSuffix->setObjectName(QStringLiteral("slblEncSuffix"));
    sedtEncSuffix = new QLineEdit(sgrpbxOutput);
    sedtEncSuffix->setObjectName(QStringLiteral("sedtEncSuffix"));
    slblDecSuffix = new QLabel(tr("&Decrypt file name suffix"), sgrpbxOutput);
    slblDecSuffix->setObjectName(QStringLiteral("slblDecSuffix"));
    sedtDecSuffix = new QLineEdit(sgrpbxOutput);
    sedtDecSuffix->setObjectName(QStringLiteral("sedtDecSuffix"));
    srdbtnUseafixPath = new QRadioButton(tr("Use &fixed folder"), sgrpbxOutput);
    srdbtnUseafixPath->setObjectName(QStringLiteral("srdbtnUseafixPath"));
    sedtOutputPath = new QLineEdit(sgrpbxOutput);
    sedtOutputPath->setObjectName(QStringLiteral("sedtOutputPath"));
    sedtOutputPath->setAccessibleName(tr("Fixed folder"));
    sbtnPath = new QPushButton(tr("B&rowse"), sgrpbxOutput);
    sbtnPath->setObjectName(QStringLiteral("sbtnPath"));
    // Without auto-default, Enter in a field still presses Save, the default button, and not
    // Browse.
    sbtnPath->setAutoDefault(false);
    schkKeepFileTime = new QCheckBox(tr("Keep the files' modification &times"), sgrpbxOutput);
    schkKeepFileTime->setObjectName(QStringLiteral("schkKeepFileTime"));
    slblEncSuffix->setBuddy(sedtEncSuffix);
    slblDecSuffix->setBuddy(sedtDecSuffix);
    for (QLineEdit* suffix : {sedtEncSuffix, sedtDecSuffix}) {
        suffix->setFixedWidth(kSuffixWidth);
    }
    sedtOutputPath->setMinimumWidth(kOutputPathWidth);

    // The dependent controls follow the ticked option however it was ticked (a
    // click, a key, or FormShow).
    for (QRadioButton* option : {srdbtnSelectOutput, srdbtnUseOriginal, srdbtnUseafixPath}) {
        // toggled fires for the button being unticked and for the one being ticked, so a switch
        // runs ApplyOutputOption twice. Each run reads the current states, so the second run
        // leaves the same result.
        connect(option, &QRadioButton::toggled, this, &TfrmSetting::ApplyOutputOption);
    }
    connect(sbtnPath, &QPushButton::clicked, this, &TfrmSetting::sbtnPathClick);

    // Column 0 is the indent, 1 the labels, 2 the suffix boxes and 3 takes the spare width; the
    // option rows span all four.
    auto* output = new QGridLayout(sgrpbxOutput);
    output->addWidget(srdbtnSelectOutput, 0, 0, 1, 4);
    output->addWidget(srdbtnUseOriginal, 1, 0, 1, 4);
    // The dependent controls stand indented under their option.
    output->setColumnMinimumWidth(0, kIndent);
    output->addWidget(slblEncSuffix, 2, 1);
    output->addWidget(sedtEncSuffix, 2, 2);
    output->addWidget(slblDecSuffix, 3, 1);
    output->addWidget(sedtDecSuffix, 3, 2);
    output->addWidget(srdbtnUseafixPath, 4, 0, 1, 4);
    auto* path = new QHBoxLayout;
    path->addWidget(sedtOutputPath, 1);
    path->addWidget(sbtnPath);
    output->addLayout(path, 5, 1, 1, 3);
    // Whatever the folder: every output is dated as its source, or as written.
    output->addWidget(schkKeepFileTime, 6, 0, 1, 4);
    // Only column 3 stretches, so the suffix boxes keep their place beside the labels.
    output->setColumnStretch(3, 1);

    sgrpbxPswRule = new QGroupBox(tr("Password Rule"), this);
    sgrpbxPswRule->setObjectName(QStringLiteral("sgrpbxPswRule"));
    schkbxLowcase = new QCheckBox(tr("&Lowcase"), sgrpbxPswRule);
    schkbxLowcase->setObjectName(QStringLiteral("schkbxLowcase"));
    schkbxNumber = new QCheckBox(tr("N&umber"), sgrpbxPswRule);
    schkbxNumber->setObjectName(QStringLiteral("schkbxNumber"));
    schkbxUppercase = new QCheckBox(tr("U&ppercase"), sgrpbxPswRule);
    schkbxUppercase->setObjectName(QStringLiteral("schkbxUppercase"));
    auto* rule = new QHBoxLayout(sgrpbxPswRule);
    rule->addWidget(schkbxLowcase);
    rule->addWidget(schkbxNumber);
    rule->addWidget(schkbxUppercase);
    rule->addStretch(1);

    sbtnSave = new QPushButton(tr("&Save"), this);
    sbtnSave->setObjectName(QStringLiteral("sbtnSave"));
    sbtnSave->setDefault(true);
    sbtnCancel = new QPushButton(tr("&Cancel"), this);
    sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
    sbtnCancel->setAutoDefault(false);
    connect(sbtnSave, &QPushButton::clicked, this, &TfrmSetting::sbtnSaveClick);
    connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sbtnSave);
    buttons->addWidget(sbtnCancel);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);
    column->addWidget(srdgrpKeyBit);
    column->addWidget(slblKeyBytes);
    column->addWidget(srdgrpMode);
    column->addWidget(srdgrpKeyEncoding);
    column->addWidget(srdgrpPadding);
    column->addWidget(sgrpbxOutput);
    column->addWidget(sgrpbxPswRule);
    column->addLayout(buttons);
    // Fixed border: as wide as the form was designed, as high as its rows need (the
    // key-bytes line and a translation's longer texts included).
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Sets only the width; the fixed-size constraint above sets the height.
    setMinimumWidth(kClientWidth);

    // Top to bottom, left to right, as the controls stand.
    const std::array<QWidget*, 17> order{
        srdgrpKeyBit,      srdgrpMode,       srdgrpKeyEncoding, srdgrpPadding,     srdbtnSelectOutput,
        srdbtnUseOriginal, sedtEncSuffix,    sedtDecSuffix,     srdbtnUseafixPath, sedtOutputPath,
        sbtnPath,          schkKeepFileTime, schkbxLowcase,     schkbxNumber,      schkbxUppercase,
        sbtnSave,          sbtnCancel};
    // Sixteen calls chain the seventeen widgets in pairs; the key-bytes label takes no focus and
    // is not in the chain.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TfrmSetting::FormShow() {
    Log().Debug("Setting dialog opened");
    srdgrpKeyBit->SetItemIndex(m_module.KeyBitIdx);
    // Read from the group, not from KeyBitIdx, so the line matches the index the group actually
    // ended with.
    ShowKeyBytes(srdgrpKeyBit->ItemIndex());
    srdgrpMode->SetItemIndex(m_module.ModeIdx);
    srdgrpKeyEncoding->SetItemIndex(m_module.KeyEncodingIdx);
    srdgrpPadding->SetItemIndex(m_module.PaddingModeIdx);
    // Any other policy leaves the design state.
    const QList<QRadioButton*> options{srdbtnSelectOutput, srdbtnUseOriginal, srdbtnUseafixPath};
    // OutputIndex 0, 1 and 2 tick the three options in order; any other value, say 7, ticks the
    // first.
    options.value(m_module.OutputIndex, srdbtnSelectOutput)->setChecked(true);
    // Called directly because setChecked on an already ticked button emits no toggled.
    ApplyOutputOption();
    sedtEncSuffix->setText(QString::fromStdString(m_module.EncSuffix));
    sedtDecSuffix->setText(QString::fromStdString(m_module.DecSuffix));
    // An edit box, read back when saved: the text itself, never its display escape.
    sedtOutputPath->setText(QString::fromStdString(m_module.CustomPath));
    schkKeepFileTime->setChecked(m_module.KeepFileTime);
    schkbxLowcase->setChecked(m_module.PswLow);
    schkbxNumber->setChecked(m_module.PswNum);
    schkbxUppercase->setChecked(m_module.PswUpper);
}

// Suffix label and boxes are enabled only for the original folder, path and Browse only for the
// fixed folder; with Select output ticked all of them are disabled.
void TfrmSetting::ApplyOutputOption() {
    const bool suffixes = srdbtnUseOriginal->isChecked();
    for (QWidget* control :
         std::array<QWidget*, 4>{slblEncSuffix, sedtEncSuffix, slblDecSuffix, sedtDecSuffix}) {
        control->setEnabled(suffixes);
    }
    const bool folder = srdbtnUseafixPath->isChecked();
    sedtOutputPath->setEnabled(folder);
    sbtnPath->setEnabled(folder);
}

void TfrmSetting::ShowKeyBytes(int keyBitIdx) {
    // Only indexes 0 to 2 map to a key size; any other index, -1 included, leaves the line empty.
    if (keyBitIdx < 0 || keyBitIdx > 2) {
        slblKeyBytes->clear();
        return;
    }
    // The line shows bits as bytes * 8: a length of 24 shows as 192 bits and 24 bytes.
    const std::size_t bytes = KeyBlockLength(static_cast<TKeySize>(keyBitIdx));
    slblKeyBytes->setText(QString::fromStdString(FormatMsg(SCnLangFmtKeyBytes, {bytes * 8, bytes})));
}

// Returns the message id of the first failing check, or an empty view. The suffix checks apply
// only under the original folder, the folder checks only under the fixed folder. The check that a
// suffix leaves the folder runs on both suffixes always.
std::string_view TfrmSetting::Validate() const {
    if (srdbtnUseOriginal->isChecked()) {
        for (const QLineEdit* suffix : {sedtEncSuffix, sedtDecSuffix}) {
            if (suffix->text().isEmpty()) {
                return SCnLangInfoInputSuffix;
            }
            // The encrypt suffix is checked first: when both suffixes are empty, the message is
            // about the encrypt one.
            if (suffix->text().size() > kMaxSuffixChars) {
                return SCnLangInfoNotExceed;
            }
        }
    }
    if (srdbtnUseafixPath->isChecked()) {
        if (sedtOutputPath->text().isEmpty()) {
            return SCnLangInfoNoDir;
        }
        // The folder must exist at save time; a path removed later is not caught here.
        if (!IsFolder(sedtOutputPath->text())) {
            return SCnLangInfoDirNotExists;
        }
    }
    // Stored whatever the policy: a name that equals its source takes the suffix
    // under every policy, and the settings file would refuse it when read.
    for (const QLineEdit* suffix : {sedtEncSuffix, sedtDecSuffix}) {
        if (SuffixLeavesFolder(suffix->text().toStdString())) {
            return SCnLangInfoSuffixFolder;
        }
    }
    // sbtnSaveClick treats empty as valid.
    return {};
}

void TfrmSetting::sbtnPathClick() {
    // An empty result means the user cancelled, so the typed path is kept.
    const QString folder = m_prompts.PickFolder(this, sgrpbxOutput->title());
    if (!folder.isEmpty()) {
        sedtOutputPath->setText(folder);
        Log().DebugFmt("Setting: output path selected %s", {folder.toStdString()});
    }
}

// Validate runs before any module field changes, so a refused input leaves the module untouched.
// When SaveIniSetting throws, the fields below already hold the new values in memory.
void TfrmSetting::sbtnSaveClick() {
    try {
        const std::string_view problem = Validate();
        if (!problem.empty()) {
            const std::string message = Msg(problem);
            Log().WarnFmt("Setting: validation failed, msg=%s", {message});
            m_prompts.Information(this, QString::fromStdString(Msg(SCnLangInformation)),
                                  QString::fromStdString(message));
            return;
        }
        m_module.KeyBitIdx = srdgrpKeyBit->ItemIndex();
        m_module.ModeIdx = srdgrpMode->ItemIndex();
        m_module.KeyEncodingIdx = srdgrpKeyEncoding->ItemIndex();
        m_module.PaddingModeIdx = srdgrpPadding->ItemIndex();
        // FormShow always ticks one option, so the last branch stands for the fixed folder.
        m_module.OutputIndex = srdbtnSelectOutput->isChecked()  ? kOutputAsk
                               : srdbtnUseOriginal->isChecked() ? kOutputBeside
                                                                : kOutputCustomPath;
        m_module.EncSuffix = sedtEncSuffix->text().toStdString();
        m_module.DecSuffix = sedtDecSuffix->text().toStdString();
        // Stored in the same PathBytes form that IsFolder checked.
        m_module.CustomPath = PathBytes(sedtOutputPath->text());
        m_module.PswLow = schkbxLowcase->isChecked();
        m_module.PswNum = schkbxNumber->isChecked();
        m_module.PswUpper = schkbxUppercase->isChecked();
        m_module.KeepFileTime = schkKeepFileTime->isChecked();
        // Writes the settings file; a throw here lands in the catch below, before the log line and
        // accept().
        m_module.SaveIniSetting();
        Log().InfoFmt(
            "Setting saved: keyBit=%d mode=%d encoding=%d padding=%d output=%d encSuffix=%s "
            "decSuffix=%s customPath=%s pswLow=%s pswNum=%s pswUpper=%s keepFileTime=%s",
            {m_module.KeyBitIdx, m_module.ModeIdx, m_module.KeyEncodingIdx, m_module.PaddingModeIdx,
             m_module.OutputIndex, m_module.EncSuffix, m_module.DecSuffix, m_module.CustomPath,
             BoolText(m_module.PswLow), BoolText(m_module.PswNum), BoolText(m_module.PswUpper),
             BoolText(m_module.KeepFileTime)});
        // Reached only after a successful write, so the dialog closes as accepted only when the
        // file was saved.
        accept();
    } catch (const std::exception& error) {
        // The settings file cannot be written: the user keeps the dialog and the input.
        Log().LogException(&error, "Setting: save");
        // Shows the exception's own text; the input stays as typed for another try.
        m_prompts.Error(this, QString::fromStdString(error.what()));
    }
}

}  // namespace larkvault
