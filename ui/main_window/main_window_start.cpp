#include <QLineEdit>

#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/main_window/main_window.h"

namespace larkvault {

void TfrmMain::TakeStart(const TWindowStart& start) {
    if (IsRunning()) {
        // The list is the run's until it ends; BatchFinished adds these then.
        m_pendingStarts.push_back(start);
        Log().InfoFmt("Start: %d path(s) handed over during a run, added when it ends", {start.Paths.size()});
        return;
    }
    if (!start.Paths.empty()) {
        AddPaths(start.Paths);
    }
    if (start.Command) {
        PreChooseCommand(*start.Command);
    }
}

void TfrmMain::TakePendingStarts() {
    std::vector<TWindowStart> pending;
    pending.swap(m_pendingStarts);
    for (const TWindowStart& start : pending) {
        TakeStart(start);
    }
}

void TfrmMain::PreChooseCommand(TBatchDirection direction) {
    m_preChosen = direction;
    const bool encrypt = direction == TBatchDirection::Encrypt;
    sedtPassword->setPlaceholderText(
        MsgText(encrypt ? SCnLangHintEnterToEncrypt : SCnLangHintEnterToDecrypt));
    Log().InfoFmt("Start: %s chosen, run on Enter in the password box", {encrypt ? "Encrypt" : "Decrypt"});
    activateWindow();
    sedtPassword->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::sedtPasswordReturnPressed() {
    if (!m_preChosen || IsRunning()) {
        return;
    }
    StartRun(*m_preChosen);
    // Chosen for one run: once it runs, Enter in the box runs nothing until a new
    // start chooses again. A run that did not start (no password yet) leaves it.
    if (IsRunning()) {
        m_preChosen.reset();
        sedtPassword->setPlaceholderText({});
    }
}

}  // namespace larkvault
