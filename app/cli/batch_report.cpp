#include "app/cli/batch_report.h"

#include "app/cli/interrupt.h"
#include "app/cli/json_writer.h"

namespace larkvault {

BatchReport::BatchReport(CommandIo& io, const std::vector<SourceFile>& sources, Style style)
    : m_io(io), m_sources(sources), m_style(std::move(style)) {}

BatchReport::~BatchReport() = default;

void BatchReport::BatchStarted(const std::string& /*Title*/, std::int32_t /*Style*/, std::size_t Total) {
    if (m_style.json || m_style.quiet || m_io.errTerminalFd < 0 || Total == 0) {
        return;
    }
    std::uint64_t totalBytes = 0;
    for (const SourceFile& source : m_sources) {
        totalBytes += source.size;
    }
    m_progress = std::make_unique<ProgressBar>(m_io.err, m_io.errTerminalFd, totalBytes,
                                               static_cast<std::int64_t>(Total));
}

void BatchReport::RowFinished(const TRowResult& Row) {
    const bool stoppedBatch = Row.Status == TRowStatus::None;
    m_rowsDone += stoppedBatch ? 0 : 1;
    if (stoppedBatch) {
        m_stoppedSource = Row.Source;
        m_stoppedError = Row.Error;
    }
    m_anyRowFailed = m_anyRowFailed || stoppedBatch || !Row.Error.empty();
    if (m_progress && Row.Index < m_sources.size()) {
        m_progress->fileDone(m_sources[Row.Index].size);
    }
    if (m_style.json) {
        JsonLine line;
        line.add("source", Row.Source);
        line.add("output", Row.Output);
        line.add("status", stoppedBatch ? m_style.failedStatusText : Row.StatusText);
        if (!Row.Error.empty()) {
            line.add("error", Row.Error);
        }
        m_io.out << line.str() << '\n';
        m_io.out.flush();
    } else if (!Row.Error.empty() && !stoppedBatch) {
        // The error that stopped a batch is reported once, where the batch raises it.
        printError(WithFileName(Row.Source, Row.Error));
    }
}

void BatchReport::SetTaskMsg(const std::string& /*Msg*/) {
    // The progress bar counts the files itself.
}

void BatchReport::SetFileMsg(const std::string& /*Msg*/) {
    // One line has no room for file names; failed files are named in their errors.
}

void BatchReport::FileProgress(std::int64_t Position, std::int64_t /*Max*/) {
    if (m_progress) {
        m_progress->setFilePosition(Position);
    }
}

bool BatchReport::CancelRequested() {
    return InterruptRequested();
}

void BatchReport::printError(const std::string& message) {
    const std::string line = "error: " + message;
    if (m_progress) {
        m_progress->printLine(line);
        return;
    }
    m_io.err << line << '\n';
    m_io.err.flush();
}

std::string WithFileName(const std::string& fileName, const std::string& message) {
    if (fileName.empty() || message.find(fileName) != std::string::npos) {
        return message;
    }
    return fileName + ": " + message;
}

void BatchReport::finish() {
    m_progress.reset();
}

}  // namespace larkvault
