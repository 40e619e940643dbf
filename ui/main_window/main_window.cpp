/*
 * Builds the main window and routes the user's commands. The constructor creates the actions
 * first, because the menus, tool bar, top panel and file list all use the act* pointers. It then
 * builds the widgets from top to bottom and connects the worker and the model. CreateFileList must
 * run before CreateDetailsLine, which listens to the view's selection model. Geometry, column
 * widths, theme, remembered password and rule list wait for the first show. The event filter
 * reroutes paste and select-all from the password box, stores the rule when its box is really
 * left, and takes drops of local files.
 */
#include "ui/main_window/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/language_manager.h"
#include "ui/list/clipboard_files.h"
#include "ui/list/display_path.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/window_geometry.h"
#include "ui/run/batch_worker.h"
#include "ui/run/run_report_bar.h"
#include "ui/secrets/remembered_password.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed_icon.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/password_facts.h"
#include "ui/widgets/status_panel.h"
#include "ui/window_prompts.h"

// The pictures are compiled into this static library, whose resources are not
// registered before someone asks.
static void InitIcons() {
    // This runs in the constructor before any ":/icons" path is loaded.
    Q_INIT_RESOURCE(icons);
}

namespace larkvault {

namespace {

// One status-bar panel: its caption, its width in pixels, and how its text is aligned.
struct TPanelLayout {
    const char* Text;
    int Width;
    Qt::Alignment Align;
};

// Caption panels alternate with the empty panels that hold their values; the last empty panel is
// the spacer.
constexpr std::array<TPanelLayout, TfrmMain::kPanelCount> kPanels{{
    {"List", 50, Qt::AlignHCenter},
    {"", 70, Qt::AlignHCenter},
    {"Total", 50, Qt::AlignHCenter},
    {"", 70, Qt::AlignRight},
    {"Ignored", 60, Qt::AlignHCenter},
    {"", 70, Qt::AlignRight},
    {"Encrypted", 70, Qt::AlignHCenter},
    {"", 70, Qt::AlignRight},
    {"Unencrypted", 90, Qt::AlignHCenter},
    {"", 70, Qt::AlignRight},
    {"", 50, Qt::AlignLeft},
}};

// In TColumn order: Name, Status, Size, Type, Date Modified, Path.
constexpr std::array<int, TFileListModel::ColumnCount> kColumnWidths{150, 70, 60, 150, 150, 300};

constexpr int kPasswordWidth = 257;
constexpr int kPasswordMinWidth = 90;
constexpr int kRuleMinWidth = 70;
// The rule box stays wide enough for this many characters while the window has room.
constexpr int kRuleMinChars = 14;

// The rule box's drop-down, another window or the menu bar take the focus only for a
// while: the user has not left the box, so its choice is not stored yet.
bool IsRealFocusMove(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

// A button bound to a command is named after the command's caption, in every
// language the caption comes in.
void FollowCaption(QWidget& button, QAction& action) {
    // iconText is the caption as a button shows it. The connection renews the name whenever the
    // action changes, for example after a new caption, and it lasts as long as the button.
    button.setAccessibleName(action.iconText());
    QObject::connect(&action, &QAction::changed, &button,
                     [&button, &action] { button.setAccessibleName(action.iconText()); });
}

bool ClipboardHoldsTextOnly() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Local file URIs on the clipboard count as files even when the clipboard also carries text.
    return data != nullptr && data->hasText() && MimeFileList(data).empty();
}

}  // namespace

TfrmMain::TfrmMain(TDMCommon& module, TWindowPrompts* prompts, QWidget* parent)
    : QMainWindow(parent), m_module(module), m_prompts(prompts) {
    // Without prompts from the caller, the window owns dialog-based ones, so m_prompts is never
    // null after this.
    if (m_prompts == nullptr) {
        m_ownPrompts = std::make_unique<TDialogPrompts>();
        m_prompts = m_ownPrompts.get();
    }
    InitIcons();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lark Vault"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/icons/larkvault.svg")));
    // The model and the worker are children of the window and are destroyed with it.
    m_files = new TFileListModel(this);
    m_worker = new TBatchWorker(this);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateTopPanel());
    spnlNotice = new TNoticeBar(central);
    layout->addWidget(spnlNotice);
    spnlRunReport = new TRunReportBar(central);
    layout->addWidget(spnlRunReport);
    CreateFileList();
    layout->addWidget(slstvwFiles, 1);
    layout->addWidget(CreateDetailsLine());
    setCentralWidget(central);
    CreateStatusBar();

    // Top to bottom, as the controls stand.
    setTabOrder(sedtPassword, sbtnGet);
    setTabOrder(sbtnGet, schkbxRemember);
    setTabOrder(schkbxRemember, schkbxShowPsw);
    setTabOrder(schkbxShowPsw, scbbRule);
    setTabOrder(scbbRule, slstvwFiles);

    // Each finished row and the end of the batch come back through these slots.
    connect(m_worker, &TBatchWorker::RowFinished, this, &TfrmMain::RowFinished);
    connect(m_worker, &TBatchWorker::Finished, this, &TfrmMain::BatchFinished);
    connect(spnlRunReport, &TRunReportBar::ShowFailedClicked, this, &TfrmMain::ShowFailedRows);
    connect(spnlRunReport, &TRunReportBar::RetryFailedClicked, this, &TfrmMain::RetryFailedRows);
    // A run's rows stand for list rows by their place, which a removal changes.
    connect(m_files, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::ForgetRunRows);
    // A reset empties the list, so the run's rows are dropped just as they are after a removal.
    connect(m_files, &QAbstractItemModel::modelReset, this, &TfrmMain::ForgetRunRows);

    // The client area (tool bar and status bar included) is 944 x 541.
    resize(944, 541 + menuBar()->sizeHint().height());
    // Restoring the defaults gives every window the platform's look back.
    m_module.OnSkinOff = [this] { ApplyStoredTheme(); };
    Log().InfoFmt("Main form created, languageIndex=%d", {TLanguageManager::InUse()});
}

TfrmMain::~TfrmMain() {
    // The module is held by reference and the callback captures this, so the callback is cleared
    // before the window goes away.
    m_module.OnSkinOff = nullptr;
}

QAction* TfrmMain::NewAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                             const QString& icon) {
    // The action is owned by the window and added to it, so its shortcut reaches the window even
    // when no menu or button shows it.
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The shortcuts belong to the window, whichever control has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // An empty icon name leaves the action with text only.
    if (!icon.isEmpty()) {
        action->setIcon(ThemedIcon(icon));
    }
    addAction(action);
    return action;
}

void TfrmMain::CreateActions() {
    // Every caption carries a mnemonic for the menus; tool buttons show it without.
    actNew = NewAction("actNew", tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    actEncryptFiles =
        NewAction("actEncryptFiles", tr("&Encrypt"), QKeySequence(Qt::Key_F7), QStringLiteral("lock"));
    actDecryptFiles =
        NewAction("actDecryptFiles", tr("&Decrypt"), QKeySequence(Qt::Key_F8), QStringLiteral("lock_open"));
    actPreview = NewAction("actPreview", tr("&Preview"));
    actReadDefaultSettings = NewAction("actReadDefaultSettings", tr("&Read Default Settings"));
    actExit = NewAction("actExit", tr("E&xit"));
    actSaveReport = NewAction("actSaveReport", tr("Sa&ve Report..."));
    actPaste = NewAction("actPaste", tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                         QStringLiteral("paste_plain"));
    actSelectAll = NewAction("actSelectAll", tr("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    actWinTheme = NewAction("actWinTheme", tr("&Original"));
    actLightTheme = NewAction("actLightTheme", tr("&Light"));
    actDarkTheme = NewAction("actDarkTheme", tr("&Dark"));
    actSetting = NewAction("actSetting", tr("&Setting"));
    actRule = NewAction("actRule", tr("&Rule"));
    actHelp = NewAction("actHelp", tr("&Help"), QKeySequence(Qt::Key_F1));
    actCheckUpdate = NewAction("actCheckUpdate", tr("&Check Update On Startup"));
    actContactMe = NewAction("actContactMe", tr("C&ontact Me"));
    actAbout = NewAction("actAbout", tr("&About"));
    actAddFiles = NewAction("actAddFiles", tr("&Add Files"), QKeySequence(Qt::CTRL | Qt::Key_O),
                            QStringLiteral("folder_add"));
    actRemove = NewAction("actRemove", tr("&Remove"), QKeySequence(Qt::Key_Delete), QStringLiteral("delete"));
    // Delete belongs to the list: in the password box it deletes a character.
    actRemove->setShortcutContext(Qt::WidgetShortcut);
    actGetPassword = NewAction("actGetPassword", tr("&Get Password"), QKeySequence(Qt::CTRL | Qt::Key_G));
    actCheckSum = NewAction("actCheckSum", tr("Check &Sum"), QKeySequence(Qt::CTRL | Qt::Key_M),
                            QStringLiteral("calculator"));

    // Only one theme is checked at a time; checking another unchecks the rest.
    m_themes = new QActionGroup(this);
    m_themes->setExclusive(true);
    for (QAction* theme : {actWinTheme, actLightTheme, actDarkTheme}) {
        theme->setCheckable(true);
        m_themes->addAction(theme);
    }
    // Check Update On Startup is a toggle, and it is set from the module at first show.
    actCheckUpdate->setCheckable(true);
    actCheckSum->setEnabled(false);
    actRemove->setEnabled(false);
    // Enabled once a run has rows to report.
    actSaveReport->setEnabled(false);

    // Menu entries, tool buttons and shortcuts share these actions, so each handler runs the same
    // way wherever the command came from.
    connect(actNew, &QAction::triggered, this, &TfrmMain::actNewExecute);
    connect(actEncryptFiles, &QAction::triggered, this, &TfrmMain::actEncryptFilesExecute);
    connect(actDecryptFiles, &QAction::triggered, this, &TfrmMain::actDecryptFilesExecute);
    connect(actPreview, &QAction::triggered, this, &TfrmMain::actPreviewExecute);
    connect(actReadDefaultSettings, &QAction::triggered, this, &TfrmMain::actReadDefaultSettingsExecute);
    connect(actExit, &QAction::triggered, this, &TfrmMain::actExitExecute);
    connect(actSaveReport, &QAction::triggered, this, &TfrmMain::actSaveReportExecute);
    connect(actPaste, &QAction::triggered, this, &TfrmMain::actPasteExecute);
    connect(actSelectAll, &QAction::triggered, this, &TfrmMain::actSelectAllExecute);
    connect(actHelp, &QAction::triggered, this, &TfrmMain::actHelpExecute);
    connect(actAddFiles, &QAction::triggered, this, &TfrmMain::actAddFilesExecute);
    connect(actRemove, &QAction::triggered, this, &TfrmMain::actRemoveExecute);
    connect(actGetPassword, &QAction::triggered, this, &TfrmMain::actGetPasswordExecute);
    connect(actSetting, &QAction::triggered, this, &TfrmMain::actSettingExecute);
    connect(actCheckSum, &QAction::triggered, this, &TfrmMain::btnCheckSumClick);
    // The three theme commands share SwitchTheme and differ only in the theme they pass.
    connect(actWinTheme, &QAction::triggered, this, [this] { SwitchTheme(TTheme::Original); });
    connect(actLightTheme, &QAction::triggered, this, [this] { SwitchTheme(TTheme::Light); });
    connect(actDarkTheme, &QAction::triggered, this, [this] { SwitchTheme(TTheme::Dark); });
    connect(actCheckUpdate, &QAction::triggered, this, &TfrmMain::actCheckUpdateExecute);
    connect(actRule, &QAction::triggered, this, &TfrmMain::actRuleExecute);
    connect(actContactMe, &QAction::triggered, this, &TfrmMain::actContactMeExecute);
    connect(actAbout, &QAction::triggered, this, &TfrmMain::actAboutExecute);
}

void TfrmMain::CreateMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mniFile"));
    file->addAction(actNew);
    file->addAction(actAddFiles);
    file->addSeparator();
    file->addAction(actEncryptFiles);
    file->addAction(actDecryptFiles);
    file->addAction(actPreview);
    file->addAction(actSaveReport);
    file->addSeparator();
    file->addAction(actCheckSum);
    file->addSeparator();
    file->addAction(actReadDefaultSettings);
    file->addSeparator();
    file->addAction(actExit);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("mniEdit"));
    edit->addAction(actPaste);
    edit->addSeparator();
    edit->addAction(actSelectAll);
    edit->addAction(actRemove);
    edit->addSeparator();
    edit->addAction(actGetPassword);

    QMenu* theme = menuBar()->addMenu(tr("&Theme"));
    theme->setObjectName(QStringLiteral("mniTheme"));
    // The theme menu lists the group's actions in the order they were added: Original, Light,
    // Dark.
    theme->addActions(m_themes->actions());

    QMenu* option = menuBar()->addMenu(tr("&Option"));
    option->setObjectName(QStringLiteral("mniOption"));
    option->addAction(actSetting);
    option->addSeparator();
    option->addAction(actRule);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mniHelp"));
    help->addAction(actHelp);
    help->addSeparator();
    help->addAction(actCheckUpdate);
    help->addSeparator();
    help->addAction(actContactMe);
    help->addAction(actAbout);
}

void TfrmMain::CreateToolBar() {
    stlbrMain = addToolBar(tr("Main"));
    stlbrMain->setObjectName(QStringLiteral("stlbrMain"));
    stlbrMain->setMovable(false);
    stlbrMain->setFloatable(false);
    stlbrMain->setIconSize(QSize(32, 32));
    stlbrMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    stlbrMain->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each tool button gets an object name, a minimum size of 95 by 38, and a spoken name that
    // follows its command's caption.
    const auto addButton = [this](QAction* action, const char* name) {
        stlbrMain->addAction(action);
        // widgetForAction returns the button the tool bar created for the action, so it can be
        // named and sized.
        QWidget* button = stlbrMain->widgetForAction(action);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(95, 38);
        FollowCaption(*button, *action);
    };
    addButton(actEncryptFiles, "btnEncrypt");
    addButton(actDecryptFiles, "btnDecrypt");
    stlbrMain->addSeparator();
    addButton(actAddFiles, "btnAddFiles");
    addButton(actPaste, "btnPaste");
    stlbrMain->addSeparator();
    addButton(actCheckSum, "btnCheckSum");
    addButton(actRemove, "btnRemove");
    // The button that shows the commands a narrow window has no room for.
    if (auto* more = stlbrMain->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        // This is reached only when the tool bar has this child; the overflow button then gets a
        // spoken name and a tooltip.
        more->setAccessibleName(tr("More commands"));
        more->setToolTip(tr("More commands"));
    }
}

QWidget* TfrmMain::CreateTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("spnlTop"));
    panel->setMinimumHeight(41);
    // The password row, and under the password box what the typed password is worth.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // Column 1 takes all the extra width; column 0 holds only the password label.
    grid->setColumnStretch(1, 1);
    auto* row = new QHBoxLayout;

    auto* passwordLabel = new QLabel(tr("&Password:"), panel);
    passwordLabel->setObjectName(QStringLiteral("slblPassword"));
    sedtPassword = new QLineEdit(panel);
    sedtPassword->setObjectName(QStringLiteral("sedtPassword"));
    // 257 wide when the window has room, narrower when it has not.
    sedtPassword->setMinimumWidth(kPasswordMinWidth);
    sedtPassword->setMaximumWidth(kPasswordWidth);
    // The box grows sideways between its minimum and maximum width but keeps a fixed height.
    sedtPassword->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sedtPassword->setEchoMode(QLineEdit::Password);
    sedtPassword->setAccessibleName(tr("Password"));
    // The label's mnemonic moves the focus to the password box.
    passwordLabel->setBuddy(sedtPassword);
    // Ctrl+V and Ctrl+A in the password box act on the file list, as everywhere.
    sedtPassword->installEventFilter(this);

    sbtnGet = new QToolButton(panel);
    sbtnGet->setObjectName(QStringLiteral("sbtnGet"));
    sbtnGet->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button runs the Get Password command and takes its caption, enabled state and shortcut
    // from it.
    sbtnGet->setDefaultAction(actGetPassword);
    sbtnGet->setFocusPolicy(Qt::StrongFocus);
    FollowCaption(*sbtnGet, *actGetPassword);

    schkbxRemember = new QCheckBox(tr("Remember"), panel);
    schkbxRemember->setObjectName(QStringLiteral("schkbxRemember"));
    schkbxShowPsw = new QCheckBox(tr("Show Password"), panel);
    schkbxShowPsw->setObjectName(QStringLiteral("schkbxShowPsw"));
    // Created after the password box and both check boxes, which it binds; m_prompts is already
    // set by this point.
    m_rememberedPassword =
        new TRememberedPassword(m_module, *sedtPassword, *schkbxRemember, *schkbxShowPsw, *m_prompts, *this);

    auto* ruleLabel = new QLabel(tr("&Rule:"), panel);
    ruleLabel->setObjectName(QStringLiteral("slblRule"));
    scbbRule = new QComboBox(panel);
    scbbRule->setObjectName(QStringLiteral("scbbRule"));
    // The box widens to fit its longest rule.
    scbbRule->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // At least the usual 129 while the window has room; narrower when it has not.
    scbbRule->setMinimumContentsLength(kRuleMinChars);
    scbbRule->setMinimumWidth(kRuleMinWidth);
    scbbRule->setAccessibleName(tr("Rule"));
    ruleLabel->setBuddy(scbbRule);
    // Its focus-out goes through the window's event filter, which stores the choice.
    scbbRule->installEventFilter(this);

    m_passwordFacts = new TPasswordFacts(panel);
    m_passwordFacts->setObjectName(QStringLiteral("spnlPasswordFacts"));
    connect(sedtPassword, &QLineEdit::textChanged, this, &TfrmMain::UpdatePasswordFacts);
    connect(sedtPassword, &QLineEdit::returnPressed, this, &TfrmMain::sedtPasswordReturnPressed);

    grid->addWidget(passwordLabel, 0, 0);
    grid->addLayout(row, 0, 1);
    // The facts sit in row 1 of the same column as the password row, so they appear under the
    // password box.
    grid->addWidget(m_passwordFacts, 1, 1);
    // The password box takes the room first, up to its usual width.
    row->addWidget(sedtPassword, 1000);
    row->addWidget(sbtnGet);
    row->addSpacing(8);
    row->addWidget(schkbxRemember);
    row->addWidget(schkbxShowPsw);
    row->addSpacing(8);
    row->addWidget(ruleLabel);
    row->addWidget(scbbRule);
    // The trailing stretch keeps the row's controls packed at the left.
    row->addStretch(1);
    return panel;
}

// A QTreeView shows the flat table, with no root decoration and nothing to expand.
void TfrmMain::CreateFileList() {
    slstvwFiles = new QTreeView(this);
    slstvwFiles->setObjectName(QStringLiteral("slstvwFiles"));
    slstvwFiles->setAccessibleName(tr("Files"));
    // The selection model exists only once the model is set, so the connections that use it must
    // come after this.
    slstvwFiles->setModel(m_files);
    slstvwFiles->setRootIsDecorated(false);
    slstvwFiles->setItemsExpandable(false);
    // Every row the same height, so a list of 100,000 rows lays out at once.
    slstvwFiles->setUniformRowHeights(true);
    // Whole rows are selected, Shift and Ctrl extend the selection, and cells are never edited in
    // place.
    slstvwFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    slstvwFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    slstvwFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    slstvwFiles->setIconSize(QSize(16, 16));
    slstvwFiles->setAllColumnsShowFocus(true);
    slstvwFiles->header()->setStretchLastSection(false);
    slstvwFiles->header()->setSectionsMovable(false);
    // Drags arrive at the viewport, not the view itself, so the viewport accepts them and the
    // window's event filter handles them.
    slstvwFiles->viewport()->setAcceptDrops(true);
    slstvwFiles->viewport()->installEventFilter(this);
    // A long path shows its start and its file name.
    slstvwFiles->setTextElideMode(Qt::ElideMiddle);
    // Delete removes the selected rows while the list has the focus.
    slstvwFiles->addAction(actRemove);
    connect(slstvwFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMain::SelectionChanged);
}

QWidget* TfrmMain::CreateDetailsLine() {
    slblDetails = new TElidedLabel(this);
    slblDetails->setObjectName(QStringLiteral("slblDetails"));
    slblDetails->setMargin(3);
    const auto update = [this] { UpdateDetails(); };
    // The details line is renewed when the current row moves, a row's data changes, the list is
    // reset, or rows are removed.
    connect(slstvwFiles->selectionModel(), &QItemSelectionModel::currentChanged, this, update);
    connect(m_files, &QAbstractItemModel::dataChanged, this, update);
    connect(m_files, &QAbstractItemModel::modelReset, this, update);
    connect(m_files, &QAbstractItemModel::rowsRemoved, this, update);
    return slblDetails;
}

void TfrmMain::UpdateDetails() {
    const QModelIndex current = slstvwFiles->currentIndex();
    // The row check guards against a current index that no longer has a row behind it.
    if (!current.isValid() || current.row() >= m_files->Count()) {
        slblDetails->clear();
        return;
    }
    const TListRow& row = m_files->Row(current.row());
    const QString path = DisplayPath(row.Path);
    // Without an error, only the path is shown; with an error, the line reads "status: reason —
    // path".
    slblDetails->setText(row.Error.isEmpty() ? path
                                             : tr("%1: %2 \u2014 %3").arg(row.Status, row.Error, path));
}

void TfrmMain::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sstsbrMain"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < kPanelCount; ++i) {
        // Captions go through tr; the empty value panels and the spacer start out blank.
        auto* panel = new TStatusPanel(tr(kPanels[i].Text), kPanels[i].Width, bar);
        panel->setObjectName(QStringLiteral("sstsbrMainPanel%1").arg(i));
        panel->setAlignment(kPanels[i].Align | Qt::AlignVCenter);
        // The panels are kept so they can be reached through TPanel.
        m_panels[i] = panel;
        // The last panel is the spacer that takes what is left.
        bar->addWidget(panel, i == kPanelCount - 1 ? 1 : 0);
    }
    // The window's minimum counts the status bar's own minimum only when the bar
    // holds it as its minimum size; otherwise a narrow window squeezes the panels
    // into each other.
    bar->layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

QString TfrmMain::PanelText(TPanel panel) const {
    return m_panels[static_cast<std::size_t>(panel)]->text();
}

void TfrmMain::SetPanel(TPanel panel, const QString& text) {
    QLabel* const label = m_panels[static_cast<std::size_t>(panel)];
    label->setText(text);
    // The accessible name follows the text, so a screen reader reads the current value.
    label->setAccessibleName(text);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show applies the stored state; later shows leave the window as it is.
    if (!m_shown) {
        m_shown = true;
        ApplyShownState();
    }
}

void TfrmMain::ApplyShownState() {
    Log().Info("Main form shown");
    // The header does not stretch its last section, so these widths stay until the user drags
    // them.
    for (int i = 0; i < TFileListModel::ColumnCount; ++i) {
        slstvwFiles->setColumnWidth(i, kColumnWidths[i]);
    }
    if (QScreen* screen = this->screen()) {
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        // The frame's thickness on each side is taken from the frame and client geometry now that
        // the window has a frame.
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        // FitToScreen receives the client size, the minimum size, the frame margins and the
        // screen's free area, and returns the client rectangle set here.
        setGeometry(FitToScreen(size(), minimumSize(), margins, screen->availableGeometry()));
    }
    ApplyStoredTheme();

    m_rememberedPassword->Load();

    std::vector<std::string> rules;
    m_module.GetRuleList(rules);
    scbbRule->clear();
    for (const std::string& rule : rules) {
        scbbRule->addItem(QString::fromStdString(rule));
    }
    // A stored index outside the list selects nothing: RuleIdx 3 with two rules gives -1.
    scbbRule->setCurrentIndex(m_module.RuleIdx >= 0 && m_module.RuleIdx < scbbRule->count() ? m_module.RuleIdx
                                                                                            : -1);

    actCheckUpdate->setChecked(m_module.OnStartCheckUpdate);
    // Start-up found these in the settings file and logged them; the user hears of them once.
    for (const std::string& warning : m_module.SettingsWarnings) {
        // Each warning becomes one notice in the notice bar.
        spnlNotice->AddNotice(QString::fromStdString(FormatMsg(SCnLangWnSettingsProblem, {warning})));
    }
    Log().InfoFmt("Main form ready, ruleCount=%d currentRule=%s skinIndex=%d",
                  {scbbRule->count(), scbbRule->currentText().toStdString(), m_module.SkinIdx});
}

// A settings error is shown as a notice, not as a dialog.
void TfrmMain::ReportSettingsError(const QString& error) {
    spnlNotice->AddNotice(
        QString::fromStdString(FormatMsg(SCnLangWnSettingsNotSaved, {error.toStdString()})));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (IsRunning()) {
        // The batch stops after its current block and leaves no partial output;
        // the window closes when it has.
        m_closeAfterRun = true;
        m_worker->Cancel();
        // Ignoring the event keeps the window open while the batch winds down.
        event->ignore();
        return;
    }
    // The log is flushed only on an accepted close, after any batch has ended.
    Log().Info("Main form closing, flush log");
    Log().Flush();
    event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride asks whether the box claims the key before any shortcut fires.
    if (watched == sedtPassword && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Paste and Select All are matched by the platform's standard key bindings, not by fixed
        // keys.
        const bool paste = key->matches(QKeySequence::Paste);
        // Text without files on the clipboard is what the user means to paste into
        // the box; files go to the list.
        const bool pasteIntoBox = paste && ClipboardHoldsTextOnly();
        if (!pasteIntoBox && (paste || key->matches(QKeySequence::SelectAll))) {
            // Left unaccepted, the key goes to the window's shortcut.
            event->ignore();
            // Once filtered out here, the line edit cannot claim the key for itself.
            return true;
        }
    }
    // The filter does not consume the focus-out, so the combo box still handles it after the
    // choice is stored.
    if (watched == scbbRule && event->type() == QEvent::FocusOut &&
        IsRealFocusMove(static_cast<QFocusEvent*>(event)->reason())) {
        scbbRuleExit();
    }
    // The password and rule boxes are filtered from CreateTopPanel onward, before the file list
    // exists, which is why this null check is needed.
    if (slstvwFiles != nullptr && watched == slstvwFiles->viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDropEvent*>(event);
                // A drag is accepted only while files may be added and it carries at least one
                // local file; otherwise the view shows that it cannot drop.
                if (actAddFiles->isEnabled() && !MimeFileList(drag->mimeData()).empty()) {
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                // Both drag events stop here, so the view's own drop handling never runs.
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const std::vector<std::string> paths = MimeFileList(drop->mimeData());
                // A drop with nothing usable, or one made while adding is disabled, is swallowed
                // without being accepted.
                if (actAddFiles->isEnabled() && !paths.empty()) {
                    drop->acceptProposedAction();
                    AddPaths(paths);
                }
                return true;
            }
            default:
                break;
        }
    }
    // Everything else, including the rule box's focus-out, goes on to the default handling.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace larkvault
