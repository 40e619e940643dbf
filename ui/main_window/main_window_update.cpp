// The update check: started once after the window shows, answered by a link in the
// status bar when a newer version is published.

#include <QAction>
#include <QStatusBar>
#include <chrono>

#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/main_window/main_window.h"
#include "ui/update/update_check.h"
#include "ui/update/update_info.h"
#include "ui/update/update_link.h"
#include "ui/window_prompts.h"

namespace larkvault {

namespace {

constexpr std::chrono::milliseconds kDefaultUpdateTimeout{10000};

}  // namespace

void TfrmMain::StartUpdateCheck() {
    if (!m_module.OnStartCheckUpdate || m_updateCheck != nullptr) {
        return;
    }
    const std::vector<int> current = ParseVersion(QString::fromStdString(TDMCommon::GetBuildInfo()))
                                         .value_or(std::vector<int>{0, 0, 0, 0});
    const auto timeout = m_module.UpdateTimeoutMs > 0 ? std::chrono::milliseconds(m_module.UpdateTimeoutMs)
                                                      : kDefaultUpdateTimeout;
    m_updateCheck =
        new TUpdateCheck(QUrl(QString::fromStdString(m_module.GetAUInfoFileURL())), current, timeout, this);
    connect(m_updateCheck, &TUpdateCheck::UpdateAvailable, this, &TfrmMain::ShowUpdateLink);
    m_updateCheck->Start();
}

void TfrmMain::ShowUpdateLink(const QString& version, const QUrl& download) {
    if (slblUpdate == nullptr) {
        slblUpdate = new TUpdateLink(statusBar());
        // The address goes to the user's browser; nothing of it is fetched or run here.
        connect(slblUpdate, &QLabel::linkActivated, this,
                [this] { OpenInBrowser(*m_prompts, this, slblUpdate->Download()); });
        statusBar()->addPermanentWidget(slblUpdate);
    }
    slblUpdate->SetUpdate(
        QString::fromStdString(FormatMsg(SCnLangFmtUpdateAvailable, {version.toStdString()})), download);
    slblUpdate->show();
}

void TfrmMain::actCheckUpdateExecute(bool checked) {
    m_module.SetOnStartCheckUpdate(checked);
    Log().Info(checked ? "Update: auto check on startup enabled" : "Update: auto check on startup disabled");
}

}  // namespace larkvault
