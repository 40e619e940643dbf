#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/command.h"
#include "app/cli/path_arguments.h"
#include "app/cli/progress_bar.h"
#include "core/batch/batch_observer.h"
#include "core/batch/file_row.h"

namespace larkvault {

// How the command line shows a running batch: one JSON line per row with
// --json, otherwise a progress bar on a terminal and the errors of failed files.
// It also answers the batch's cancel question with the state of Ctrl+C.
class BatchReport final : public TBatchObserver {
public:
    struct Style {
        bool json = false;
        bool quiet = false;
        // The status a row that stopped a list batch is shown with.
        std::string failedStatusText;
    };

    BatchReport(CommandIo& io, const std::vector<TFileRow>& rows, Style style);
    ~BatchReport() override;
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;

    void BatchStarted(const std::string& Title, std::int32_t Style, std::size_t Total) override;
    void RowFinished(const TRowResult& Row) override;
    void SetTaskMsg(const std::string& Msg) override;
    void SetFileMsg(const std::string& Msg) override;
    void FileProgress(std::int64_t Position, std::int64_t Max) override;
    void BatchProgress(const TBatchProgress& Progress) override;
    // One line has no room for them: the bar counts the files, errors name them.
    bool ShowsMessages() const override { return false; }
    bool CancelRequested() override;

    // An error line on standard error, drawn above the progress bar if there is one.
    void PrintError(const std::string& message);
    // Removes the progress bar before the summary is printed.
    void Finish();

    bool AnyRowFailed() const { return m_anyRowFailed; }
    // Rows the batch finished with a status (not the one that stopped a list batch).
    std::size_t RowsDone() const { return m_rowsDone; }
    // Every row's result so far, in list order; a row not reached has its source only.
    const std::vector<TRowResult>& Results() const { return m_results; }

private:
    CommandIo& m_io;
    const std::vector<TFileRow>& m_rows;
    const Style m_style;
    std::unique_ptr<ProgressBar> m_progress;
    bool m_anyRowFailed = false;
    std::size_t m_rowsDone = 0;
    std::vector<TRowResult> m_results;
};

// Names on standard error, and in the log, every entry the folder walks passed
// over: "skipped: <path>: <kind>" for special files (not with `quiet`) and
// "error: <path>: <reason>" for entries that could not be read. `operation`
// ("Encrypt", "Decrypt") begins the log lines.
void ReportPassedOver(CommandIo& io, const PathSources& sources, bool quiet, const std::string& operation);

// "<file>: <message>", unless the message names the file already.
std::string WithFileName(const std::string& fileName, const std::string& message);

}  // namespace larkvault
