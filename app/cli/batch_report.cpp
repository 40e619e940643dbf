/*
 * Implements the batch observer the command line uses. The constructor seeds one result per source
 * row, so Results always has every row in list order. RowFinished fills those results in as rows
 * end and keeps the failed flag and the done count. BatchStarted builds a progress bar that counts
 * bytes; BatchProgress moves it forward and Finish removes it. PrintError draws error lines above
 * the bar when there is one. Two free helpers report the entries the folder walk passed over and
 * put a file name in front of a message.
 */
#include "app/cli/batch_report.h"

#include <sys/stat.h>

#include "app/cli/interrupt.h"
#include "app/cli/json_writer.h"
#include "log/log.h"

namespace larkvault {

// Index and Source are filled in now, so a row the batch never reaches still names its source in
// the report.
BatchReport::BatchReport(CommandIo& io, const std::vector<TFileRow>& rows, Style style)
    : m_io(io), m_rows(rows), m_style(std::move(style)), m_results(rows.size()) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_results[i].Index = i;
        m_results[i].Source = rows[i].FileName;
    }
}

BatchReport::~BatchReport() = default;

void BatchReport::BatchStarted(const std::string& /*Title*/, std::int32_t /*Style*/, std::size_t Total) {
    // No bar for JSON, for --quiet, when standard error is not a terminal, or for an empty batch.
    if (m_style.json || m_style.quiet || m_io.errTerminalFd < 0 || Total == 0) {
        return;
    }
    std::uint64_t totalBytes = 0;
    for (const TFileRow& row : m_rows) {
        // A file that cannot be measured fails in its row; here it weighs nothing.
        struct stat facts {};
        totalBytes +=
            ::stat(row.FileName.c_str(), &facts) == 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
    }
    // The bar writes to the raw stream because the printable stream would escape its control
    // sequences.
    std::ostream& terminal = m_io.rawErr != nullptr ? *m_io.rawErr : m_io.err;
    m_progress = std::make_unique<ProgressBar>(terminal, m_io.errTerminalFd, totalBytes,
                                               static_cast<std::int64_t>(Total));
}

void BatchReport::RowFinished(const TRowResult& Row) {
    // A row with status None is the one that stopped a list batch. It is not counted as done, it
    // counts as a failure, and it is shown with the failed status text.
    const bool stoppedBatch = Row.Status == TRowStatus::None;
    m_rowsDone += stoppedBatch ? 0 : 1;
    m_anyRowFailed = m_anyRowFailed || stoppedBatch || !Row.Error.empty();
    if (m_progress && !stoppedBatch) {
        m_progress->FileDone();
    }
    // A result whose index is outside the source list is left out of Results but still shown
    // below.
    if (Row.Index < m_results.size()) {
        m_results[Row.Index] = Row;
        if (stoppedBatch) {
            m_results[Row.Index].StatusText = m_style.failedStatusText;
        }
    }
    if (m_style.json) {
        JsonLine line;
        line.Add("source", Row.Source);
        line.Add("output", Row.Output);
        line.Add("status", stoppedBatch ? m_style.failedStatusText : Row.StatusText);
        if (!Row.Error.empty()) {
            line.Add("error", Row.Error);
        }
        m_io.out << line.str() << '\n';
        m_io.out.flush();
    } else if (!Row.Error.empty() && !stoppedBatch) {
        // The error that stopped a batch is reported once, where the batch raises it.
        PrintError(WithFileName(Row.Source, Row.Error));
    }
}

void BatchReport::SetTaskMsg(const std::string& /*Msg*/) {}

void BatchReport::SetFileMsg(const std::string& /*Msg*/) {}

// The bar counts the batch's bytes, which BatchProgress tells.
void BatchReport::FileProgress(std::int64_t /*Position*/, std::int64_t /*Max*/) {}

void BatchReport::BatchProgress(const TBatchProgress& Progress) {
    if (m_progress) {
        m_progress->SetBytesDone(Progress.BytesDone);
    }
}

// Cancellation follows Ctrl+C, as InterruptRequested reports it.
bool BatchReport::CancelRequested() {
    return InterruptRequested();
}

// Without a bar, the line goes straight to standard error and is flushed at once.
void BatchReport::PrintError(const std::string& message) {
    const std::string line = "error: " + message;
    if (m_progress) {
        m_progress->PrintLine(line);
        return;
    }
    m_io.err << line << '\n';
    m_io.err.flush();
}

// --quiet hides the skipped lines, but unreadable entries are always printed, because they make
// the run end with status 1.
void ReportPassedOver(CommandIo& io, const PathSources& sources, bool quiet, const std::string& operation) {
    for (const TWalkSkip& skip : sources.skipped) {
        Log().InfoFmt("%s: skipped, file=%s kind=%s", {operation, skip.Path, skip.Reason});
        if (!quiet) {
            io.err << "skipped: " << skip.Path << ": " << skip.Reason << '\n';
        }
    }
    for (const TWalkSkip& entry : sources.unreadable) {
        Log().WarnFmt("%s: cannot read, file=%s error=%s", {operation, entry.Path, entry.Reason});
        io.err << "error: " << entry.Path << ": " << entry.Reason << '\n';
    }
    io.err.flush();
}

// For example, ("a.txt", "cannot open") gives "a.txt: cannot open". A message that already
// contains "a.txt", or an empty file name, leaves the message unchanged.
std::string WithFileName(const std::string& fileName, const std::string& message) {
    if (fileName.empty() || message.find(fileName) != std::string::npos) {
        return message;
    }
    return fileName + ": " + message;
}

void BatchReport::Finish() {
    m_progress.reset();
}

}  // namespace larkvault
