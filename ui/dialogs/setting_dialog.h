#pragma once

#include <QDialog>
#include <string_view>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace larkvault {

class TDMCommon;
class TRadioGroup;
class TWindowPrompts;

// The cipher settings, the output-folder policy with its two file-name suffixes and
// the password rule: filled from the data module when created, checked and stored
// on Save, left unstored on Cancel.
class TfrmSetting : public QDialog {
    Q_OBJECT

public:
    // prompts shows the messages and the folder picker; the dialog keeps it.
    TfrmSetting(TDMCommon& module, TWindowPrompts& prompts, QWidget* parent = nullptr);

private:
    void CreateControls();
    void FormShow();
    void ApplyOutputOption();
    void ShowKeyBytes(int keyBitIdx);
    // The message key of the first check that fails, or empty.
    std::string_view Validate() const;
    void sbtnPathClick();
    void sbtnSaveClick();

    TDMCommon& m_module;
    TWindowPrompts& m_prompts;

    TRadioGroup* srdgrpKeyBit = nullptr;
    QLabel* slblKeyBytes = nullptr;
    TRadioGroup* srdgrpMode = nullptr;
    TRadioGroup* srdgrpKeyEncoding = nullptr;
    TRadioGroup* srdgrpPadding = nullptr;
    QGroupBox* sgrpbxOutput = nullptr;
    QRadioButton* srdbtnSelectOutput = nullptr;
    QRadioButton* srdbtnUseOriginal = nullptr;
    QLabel* slblEncSuffix = nullptr;
    QLineEdit* sedtEncSuffix = nullptr;
    QLabel* slblDecSuffix = nullptr;
    QLineEdit* sedtDecSuffix = nullptr;
    QRadioButton* srdbtnUseafixPath = nullptr;
    QLineEdit* sedtOutputPath = nullptr;
    QPushButton* sbtnPath = nullptr;
    QCheckBox* schkKeepFileTime = nullptr;
    QGroupBox* sgrpbxPswRule = nullptr;
    QCheckBox* schkbxLowcase = nullptr;
    QCheckBox* schkbxNumber = nullptr;
    QCheckBox* schkbxUppercase = nullptr;
    QPushButton* sbtnSave = nullptr;
    QPushButton* sbtnCancel = nullptr;
};

}  // namespace larkvault
