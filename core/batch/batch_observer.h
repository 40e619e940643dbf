#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace larkvault {

// What became of a row. None: the row was not finished (a list batch stopped on it).
enum class TRowStatus { None, Encrypted, Unencrypt, Ignored, Decrypted, Undecrypt };

// The message key of a row status ("SCnLangStatusEncrypted", ...); empty for None.
const char* RowStatusKey(TRowStatus Status);

struct TRowResult {
    std::size_t Index = 0;
    std::string Source;
    // The output as finally named; empty when the row left no output.
    std::string Output;
    TRowStatus Status = TRowStatus::None;
    // The status text for the row's Status column, in the current language (empty for None).
    std::string StatusText;
    // Why the row failed, with the file named (a wrong password in the current
    // language); empty when it did not fail. A copy the
    // rule asked for that could not be made keeps its status but carries an error.
    std::string Error;
    // How the row was done when that differs from what the user may expect (a
    // restored output that took a numbered name to keep an existing file), in the
    // current language; empty otherwise.
    std::string Note;
};

// Where a batch stands, for the bars: rows run beside each other, so no single file
// tells it.
struct TBatchProgress {
    // Bytes of the rows committed and of those under way, as the rows report them.
    std::int64_t BytesDone = 0;
    // Rows committed (reported through RowFinished).
    std::size_t RowsDone = 0;
    // The first row not yet committed, and the bytes done and to do of its file.
    std::size_t FirstUnfinished = 0;
    std::int64_t FirstPosition = 0;
    std::int64_t FirstSize = 0;
    // Rows under way, the first unfinished among them when it runs.
    std::size_t Running = 0;
};

// How a batch talks to its front end (the progress dialog and the list of the window,
// or the command line). Every call comes from the thread that runs the batch.
class TBatchObserver {
public:
    virtual ~TBatchObserver() = default;

    // The batch begins: dialog title, style (the rule's method: 1 shows no file bar)
    // and the number of rows.
    virtual void BatchStarted(const std::string& Title, std::int32_t Style, std::size_t Total) = 0;
    // A row is finished (or, in a list batch, failed and stopped the batch).
    virtual void RowFinished(const TRowResult& Row) = 0;
    // "Completed/Total: %d/%d"
    virtual void SetTaskMsg(const std::string& Msg) = 0;
    // "Current File: %s", set before each whole-file transform; while rows run beside
    // each other it names the first unfinished one and how many more run.
    virtual void SetFileMsg(const std::string& Msg) = 0;
    // Bytes done of the current file: Position 0 at its start, then every 256 KiB of a
    // transform or every step of a copy (the plain rest of a Fast file, a copied
    // file), and always with Position == Max at the end of a file that was not cancelled.
    // Only while rows run one at a time: beside each other, BatchProgress tells.
    virtual void FileProgress(std::int64_t Position, std::int64_t Max) = 0;
    // The batch's bytes and rows done: after every row, and while rows run at most
    // every 256 KiB of a file or every few milliseconds.
    virtual void BatchProgress(const TBatchProgress& /*Progress*/) {}
    // Whether SetTaskMsg and SetFileMsg show anything. A front end with no room for
    // those lines says no, and the batch does not make two texts per row for nothing.
    virtual bool ShowsMessages() const { return true; }
    // Polled with every FileProgress and between rows, or every few milliseconds while
    // rows run beside each other; keep it cheap (read an atomic). A stop asked during a
    // file takes effect at its next progress report.
    virtual bool CancelRequested() = 0;
};

// A front end that shows nothing and never stops the batch.
class TSilentObserver final : public TBatchObserver {
public:
    void BatchStarted(const std::string&, std::int32_t, std::size_t) override {}
    void RowFinished(const TRowResult&) override {}
    void SetTaskMsg(const std::string&) override {}
    void SetFileMsg(const std::string&) override {}
    void FileProgress(std::int64_t, std::int64_t) override {}
    bool CancelRequested() override { return false; }
};

}  // namespace larkvault
