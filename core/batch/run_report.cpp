/*
 * Turns a run's row results into a CSV report and writes it to a file. Each result is first paired
 * with its source's size as it is on disk now. Then a header line and one six-field line per row
 * are produced, each field escaped, kept from reading as a spreadsheet formula, and quoted when it
 * must be.
 */
#include "core/batch/run_report.h"

#include <sys/stat.h>

#include <initializer_list>
#include <string_view>

#include "core/files/path_text.h"
#include "core/text/escaped_text.h"
#include "io/file_descriptor.h"
#include "io/file_stream.h"
#include "io/stream_errors.h"

namespace larkvault {

namespace {

// A spreadsheet takes a field that begins with one of these for a formula (or, with
// "'", drops the mark), and a file name may begin with any of them.
constexpr std::string_view kFormulaStarts = "=+-@\t\r'";

// Non-UTF-8 bytes are escaped first, so the formula mark and the quoting apply to the text as
// written. Example: "=x.txt" becomes '=x.txt, and a,"b" becomes "a,""b""" (wrapped in quotes, each
// quote doubled).
void AppendField(std::string& csv, std::string_view text) {
    std::string escaped = EscapeNonUtf8(text);
    if (!escaped.empty() && kFormulaStarts.find(escaped.front()) != std::string_view::npos) {
        escaped.insert(escaped.begin(), '\'');
    }
    if (escaped.find_first_of(",\"\r\n") == std::string::npos) {
        csv += escaped;
        return;
    }
    csv += '"';
    for (const char c : escaped) {
        if (c == '"') {
            csv += '"';
        }
        csv += c;
    }
    csv += '"';
}

void AppendLine(std::string& csv, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            csv += ',';
        }
        first = false;
        AppendField(csv, field);
    }
    // Every line ends in CR LF, the last one included.
    csv += "\r\n";
}

}  // namespace

std::vector<TReportRow> MeasuredReportRows(const std::vector<TRowResult>& Results) {
    std::vector<TReportRow> rows;
    rows.reserve(Results.size());
    for (const TRowResult& result : Results) {
        struct stat facts {};
        std::optional<std::uint64_t> size;
        // The size stays empty when the source is gone, cannot be looked up, or is not a regular
        // file, which leaves the size field blank.
        if (::stat(result.Source.c_str(), &facts) == 0 && S_ISREG(facts.st_mode)) {
            size = static_cast<std::uint64_t>(facts.st_size);
        }
        rows.push_back({result, size});
    }
    return rows;
}

std::string RunReportCsv(const std::vector<TReportRow>& Rows) {
    std::string csv;
    AppendLine(csv, {"name", "status", "reason", "source", "output", "size"});
    for (const TReportRow& row : Rows) {
        const TRowResult& result = row.Result;
        const std::string size = row.Size ? std::to_string(*row.Size) : std::string();
        AppendLine(csv,
                   {FileNameOfPath(result.Source), result.StatusText,
                    result.Error.empty() ? result.Note : result.Error, result.Source, result.Output, size});
    }
    return csv;
}

void WriteRunReport(const std::string& FileName, const std::vector<TRowResult>& Results) {
    const std::string csv = RunReportCsv(MeasuredReportRows(Results));
    FileStream file(FileName, FileStream::Mode::Create);
    file.write(csv.data(), csv.size());
    // A failed close can be the first report of a write the disk refused.
    if (const int error = file.Close(); error != 0) {
        // The close's system code becomes the thrown error's code.
        throw EStreamError(FileErrorText("write", FileName, error), error);
    }
}

}  // namespace larkvault
