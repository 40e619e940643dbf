#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/batch_observer.h"

namespace larkvault {

// One row of a run's report: the row's result and its source's size in bytes
// (none when the source cannot be measured).
struct TReportRow {
    TRowResult Result;
    std::optional<std::uint64_t> Size;
};

// The results with their sources measured now.
std::vector<TReportRow> MeasuredReportRows(const std::vector<TRowResult>& Results);

// The rows as CSV in UTF-8 (RFC 4180: lines end with CR LF, a field that holds a
// comma, a double quote or a line break is quoted, with its quotes doubled): a
// header line, then per row its name (the source's file name), status text,
// reason (why it failed, or else a note on how it was done), source path, output
// path and size. Names are escaped as EscapeNonUtf8 does, and a field that begins
// with "=", "+", "-", "@", a tab, a CR or "'" gets one "'" put in front, so that a
// spreadsheet reads it as text, not as a formula; a reader that drops that one
// leading "'" and undoes the escapes reads every file name, however strange, back
// exactly.
std::string RunReportCsv(const std::vector<TReportRow>& Rows);

// Writes RunReportCsv of the results, their sources measured now, to FileName
// (replacing a file of that name). Raises an error that names FileName when the
// file cannot be created or written.
void WriteRunReport(const std::string& FileName, const std::vector<TRowResult>& Results);

}  // namespace larkvault
