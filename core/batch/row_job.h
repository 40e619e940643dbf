#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_rule.h"
#include "core/batch/file_row.h"
#include "core/files/file_transforms.h"
#include "core/files/output_file.h"
#include "core/files/output_tree.h"
#include "log/log.h"

namespace larkvault {

// One row of a running batch: planned on the batch's thread, transformed on any
// thread into an output that has no name yet, and committed on the batch's thread
// in list order, which alone names outputs, reports rows and logs them.
struct TRowJob {
    std::size_t Index = 0;
    const TFileRow* Row = nullptr;
    TRowDecision Decision;
    // The output's name as planned.
    std::string Output;

    // Left by the transform for the commit.
    // The complete output, not yet in place; null when the row left none.
    std::unique_ptr<TOutputFile> Made;
    // The row is a copy, with CopyStatus (asked for by the rule, or a file to
    // restore that is passed on as it is).
    bool Copied = false;
    TRowStatus CopyStatus = TRowStatus::Ignored;
    // A copy that failed keeps its status but tells why.
    std::string CopyError;
    int CopyErrorCode = 0;
    // A restore whose content's signature gave an extension of the type list.
    std::string RestoreExt;
    // Why the row failed; the commit raises it.
    std::exception_ptr Failure;
    // The batch stopped the row before its end: its output is incomplete.
    bool Stopped = false;
    // What the transform logged, for the commit to write in list order.
    std::vector<THeldLogLine> HeldLog;

    // The bytes of the file done and to do, as its last progress report said;
    // read by the batch's thread while the row runs.
    std::atomic<std::int64_t> Position{0};
    std::atomic<std::int64_t> Size{0};
    std::atomic<bool> Running{false};
    std::atomic<bool> Finished{false};
};

// A file at least this large is worth waking another thread for the rows after it.
inline constexpr std::int64_t kRowWorthAThread = std::int64_t{1} << 20;

// What every row's transform works with; the cipher's key text must outlive the batch.
struct TRowContext {
    TBatchDirection Direction = TBatchDirection::Encrypt;
    TCipherArgs Cipher;
    const TBatchRule* Rule = nullptr;
    std::string DestPath;
    // Outputs take their sources' modification times (the KeepFileTime setting).
    bool KeepFileTimes = true;
};

// Runs planned rows into outputs without naming them; one per thread, as it keeps
// the output folder's tree open.
class TRowTransformer final {
public:
    explicit TRowTransformer(const TRowContext& Context);

    // Leaves the row's result in Job and never raises. Stopped is set by Progress
    // when the batch stops the row before its end.
    void Transform(TRowJob& Job, const TAESProgressEvent& Progress, bool& Stopped);

private:
    void Copy(TRowJob& Job, TRowStatus Status, const TAESProgressEvent& Progress, bool& Stopped);
    void Run(TRowJob& Job, const TAESProgressEvent& Progress, bool& Stopped);

    const TRowContext& m_context;
    TOutputTree m_tree;
};

}  // namespace larkvault
