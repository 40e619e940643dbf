#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class QTreeWidget;

namespace larkvault {

class TDMCommon;
class TRadioGroup;

// Shows the rules of the rule file, read-only: their names in file order and, for
// the rule the user picks, its method, its encrypt list with the replacement
// extensions and its ignore list, split as the runs split them. A rule the runs
// refuse says why in a line of the dialog. The rule file is read afresh on every
// showing and every pick; a pick shows the rule at its row's place in the file
// (of two rules of one name, each its own), and says so when the file changed
// and another rule is there now.
class TfrmRule : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRule(const TDMCommon& module, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillRuleList();
    void ShowRule(const QModelIndex& current);
    void ShowDesignState();

    const TDMCommon& m_module;
    // Set while the list is filled: highlighting the first rule shows no details.
    bool m_filling = false;
    // The row whose details are shown, or -1.
    int m_shownRow = -1;

    QListWidget* slstbxRule = nullptr;
    TRadioGroup* srdgrpEncryptMethod = nullptr;
    QLabel* slblMethodMeaning = nullptr;
    QCheckBox* schckbxEncrypt = nullptr;
    QTreeWidget* slstvwEncrypt = nullptr;
    QCheckBox* schckbxIgnore = nullptr;
    QTreeWidget* slstvwIgnore = nullptr;
    QLabel* slblRuleProblem = nullptr;
    QPushButton* sbtnOK = nullptr;
};

}  // namespace larkvault
