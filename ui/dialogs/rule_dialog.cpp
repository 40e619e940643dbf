/*
 * Shows the rule file's rule names in a list and, for the picked rule, its method, its encrypt and
 * ignore type lists, and any problem CheckRule reports. The constructor lays out the controls and
 * clears them. Each showEvent fixes the size and column widths and calls FillRuleList, which reads
 * the names from TDMCommon afresh. A pick calls ShowRule, which reads that row's values by
 * position and name, fills the controls, or on an exception clears them and shows the message.
 * m_filling and m_shownRow decide whether a selection change or a click leads to ShowRule.
 */
#include "ui/dialogs/rule_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "core/rules/rule_check.h"
#include "core/rules/rule_type_lists.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/widgets/radio_group.h"

namespace larkvault {

namespace {

// The rule list's fixed width; every type list shares the height below as its minimum.
constexpr int kRuleListWidth = 193;
constexpr int kListHeight = 216;

// The rule's name as the rule file holds it, kept beside the text shown.
constexpr int kRuleNameRole = Qt::UserRole;

// Mouse events pass through the box and it takes no focus, so the user cannot toggle it.
// setChecked from code still works, and the box is not greyed as a disabled one would be.
QCheckBox* NewReadOnlyCheckBox(const QString& caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // It shows the rule's switch; only the rule file changes it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// A flat, single-row-select, non-editable list; width is only a minimum, so the layout may widen
// it.
QTreeWidget* NewTypeList(const QStringList& columns, const char* name, int width, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->setMinimumSize(width, kListHeight);
    return list;
}

// The second column is written only where the list has one; the one-column ignore list drops
// replaced.
void AddRow(QTreeWidget* list, const std::string& fileType, const std::string& replaced = {}) {
    auto* row = new QTreeWidgetItem(list);
    row->setText(0, QString::fromStdString(fileType));
    if (list->columnCount() > 1) {
        row->setText(1, QString::fromStdString(replaced));
    }
}

}  // namespace

TfrmRule::TfrmRule(const TDMCommon& module, QWidget* parent) : QDialog(parent), m_module(module) {
    setObjectName(QStringLiteral("frmRule"));
    setWindowTitle(tr("Rules"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    slstbxRule = new QListWidget(this);
    slstbxRule->setObjectName(QStringLiteral("slstbxRule"));
    slstbxRule->setAccessibleName(tr("Rules"));
    slstbxRule->setFixedWidth(kRuleListWidth);
    slstbxRule->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* sgrpbxRule = new QGroupBox(tr("Encrypt Rule"), this);
    sgrpbxRule->setObjectName(QStringLiteral("sgrpbxRule"));
    srdgrpEncryptMethod = new TRadioGroup(tr("EncryptMethod"), {tr("Whole"), tr("Fast")}, 2, sgrpbxRule);
    srdgrpEncryptMethod->setObjectName(QStringLiteral("srdgrpEncryptMethod"));
    // Display only: the method is the rule file's.
    srdgrpEncryptMethod->setEnabled(false);
    slblMethodMeaning = new QLabel(sgrpbxRule);
    slblMethodMeaning->setObjectName(QStringLiteral("slblMethodMeaning"));
    slblMethodMeaning->setWordWrap(true);
    slblMethodMeaning->setTextFormat(Qt::PlainText);

    schckbxEncrypt = NewReadOnlyCheckBox(tr("Encrypt Type"), "schckbxEncrypt", sgrpbxRule);
    // Minimum widths of 186 and 147 pixels; the encrypt list is wider for its second column.
    slstvwEncrypt = NewTypeList({tr("File Type"), tr("Replaced")}, "slstvwEncrypt", 186, sgrpbxRule);
    schckbxIgnore = NewReadOnlyCheckBox(tr("Ignore Type"), "schckbxIgnore", sgrpbxRule);
    slstvwIgnore = NewTypeList({tr("File Type")}, "slstvwIgnore", 147, sgrpbxRule);

    auto* encryptColumn = new QVBoxLayout;
    encryptColumn->addWidget(schckbxEncrypt);
    encryptColumn->addWidget(slstvwEncrypt, 1);
    auto* ignoreColumn = new QVBoxLayout;
    ignoreColumn->addWidget(schckbxIgnore);
    ignoreColumn->addWidget(slstvwIgnore, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(encryptColumn);
    lists->addLayout(ignoreColumn);
    auto* groupLayout = new QVBoxLayout(sgrpbxRule);
    groupLayout->addWidget(srdgrpEncryptMethod);
    groupLayout->addWidget(slblMethodMeaning);
    groupLayout->addLayout(lists, 1);

    slblRuleProblem = new QLabel(this);
    slblRuleProblem->setObjectName(QStringLiteral("slblRuleProblem"));
    slblRuleProblem->setWordWrap(true);
    slblRuleProblem->setTextFormat(Qt::PlainText);
    slblRuleProblem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    sbtnOK = new QPushButton(tr("OK"), this);
    sbtnOK->setObjectName(QStringLiteral("sbtnOK"));
    sbtnOK->setDefault(true);
    connect(sbtnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* upper = new QHBoxLayout;
    upper->addWidget(slstbxRule);
    upper->addWidget(sgrpbxRule, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(slblRuleProblem, 1);
    bottom->addWidget(sbtnOK, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper, 1);
    layout->addLayout(bottom);
    // The room of two lines of the message, so that a message moves nothing.
    slblRuleProblem->setMinimumHeight(2 * fontMetrics().lineSpacing());

    // Any change of the current rule, by mouse or keyboard, shows it; a click on the
    // rule highlighted at opening shows it too, though it changes nothing.
    connect(slstbxRule->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // FillRuleList's setCurrentRow(0) fires this signal; without the guard the first
                // rule would be read and shown at every opening.
                if (!m_filling) {
                    ShowRule(current);
                }
            });
    // After filling, row 0 is current but m_shownRow is -1, so a click on it changes nothing that
    // currentChanged sees; this catches that click. The press that changes the current row has
    // already shown the rule before clicked arrives, so the same click does not read the file
    // twice.
    connect(slstbxRule, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() != m_shownRow) {
            ShowRule(index);
        }
    });
    // The controls start cleared, before any rule file is read.
    ShowDesignState();
}

void TfrmRule::showEvent(QShowEvent* event) {
    // The usual size, or more where the texts (translated by now) need it.
    setFixedSize(QSize(545, 366).expandedTo(minimumSizeHint()));
    QDialog::showEvent(event);
    Log().Debug("Rule dialog opened");
    slstvwEncrypt->setColumnWidth(0, 100);
    slstvwEncrypt->setColumnWidth(1, 60);
    slstvwIgnore->setColumnWidth(0, 120);
    // Runs on every showing, so a changed rule file shows its current names.
    FillRuleList();
}

// Each item keeps the raw name under kRuleNameRole, apart from the shown text.
void TfrmRule::FillRuleList() {
    std::vector<std::string> rules;
    m_module.GetRuleList(rules);
    // Set before clear(), since clearing the list also changes the current index.
    m_filling = true;
    slstbxRule->clear();
    for (const std::string& rule : rules) {
        auto* item = new QListWidgetItem(QString::fromStdString(rule), slstbxRule);
        item->setData(kRuleNameRole, QByteArray::fromStdString(rule));
    }
    if (slstbxRule->count() > 0) {
        slstbxRule->setCurrentRow(0);
    }
    m_filling = false;
    // Row 0 is highlighted but not shown, so a click on it passes the check in the clicked
    // handler.
    m_shownRow = -1;
    // Clears the details left from an earlier showing.
    ShowDesignState();
}

// Method index 0, boxes unchecked, both lists and both texts empty.
void TfrmRule::ShowDesignState() {
    srdgrpEncryptMethod->SetItemIndex(0);
    slblMethodMeaning->clear();
    schckbxEncrypt->setChecked(false);
    schckbxIgnore->setChecked(false);
    slstvwEncrypt->clear();
    slstvwIgnore->clear();
    slblRuleProblem->clear();
}

void TfrmRule::ShowRule(const QModelIndex& current) {
    // With no valid row the controls keep whatever they show.
    if (!current.isValid()) {
        Log().Debug("Rule: no section selected");
        return;
    }
    // Set before the read, so after a failed read a click on the same row does not retry until
    // another row is picked.
    m_shownRow = current.row();
    const std::string name = current.data(kRuleNameRole).toByteArray().toStdString();
    Log().DebugFmt("Rule: view section %s", {name});
    TRuleValues values;
    try {
        // The rule of this row, not the first of its name.
        values = m_module.GetRuleValueAt(static_cast<std::size_t>(m_shownRow), name);
    } catch (const std::exception& e) {
        // Nothing of another rule may stay beside this rule's name.
        Log().LogException(&e, FormatText("Rule: %s", {name}));
        ShowDesignState();
        // Index -1 leaves no method ticked, so the design state's index 0 does not pass for this
        // rule's method.
        srdgrpEncryptMethod->SetItemIndex(-1);
        slblRuleProblem->setText(QString::fromStdString(e.what()));
        return;
    }
    // Both lists are emptied here because AddRow only appends.
    slstvwEncrypt->clear();
    slstvwIgnore->clear();

    // Above 1 the method shows as Fast, below 0 as none, as the rule file holds it.
    srdgrpEncryptMethod->SetItemIndex(values.EncryptMethod > kEncryptMethodFast ? kEncryptMethodFast
                                                                                : values.EncryptMethod);
    // Text only for exactly Whole or Fast; a method above Fast shows Fast ticked but no meaning
    // text.
    if (values.EncryptMethod == kEncryptMethodWhole) {
        slblMethodMeaning->setText(QString::fromStdString(Msg(SCnLangRuleWholeMeaning)));
    } else if (values.EncryptMethod == kEncryptMethodFast) {
        slblMethodMeaning->setText(QString::fromStdString(Msg(SCnLangRuleFastMeaning)));
    } else {
        slblMethodMeaning->clear();
    }

    schckbxIgnore->setChecked(values.IgnoreFileSW);
    for (const std::string& type : SplitIgnoreFileType(values.IgnoreFileType)) {
        AddRow(slstvwIgnore, type);
    }

    schckbxEncrypt->setChecked(values.EncryptFileSW);
    // Entries stop at the first empty entry, and StoppedAtEmptyEntry records that one was met.
    const TEncryptTypeSplit split = SplitEncryptFileTypeUpToEmpty(values.EncryptFileType);
    for (const TFileTypeEntry& entry : split.Entries) {
        AddRow(slstvwEncrypt, entry.FileType, entry.Replaced);
    }
    if (split.StoppedAtEmptyEntry) {
        // The empty entry shows as an empty row, and nothing after it does.
        AddRow(slstvwEncrypt, {});
    }

    // The check sees the name, method, encrypt switch and encrypt types, not the ignore list. With
    // no problem the line is cleared, so no earlier rule's message stays.
    const std::optional<std::string> problem =
        CheckRule(name, values.EncryptMethod, values.EncryptFileSW, values.EncryptFileType);
    if (problem) {
        Log().WarnFmt("Rule: %s", {*problem});
        slblRuleProblem->setText(QString::fromStdString(*problem));
    } else {
        slblRuleProblem->clear();
    }
}

}  // namespace larkvault
