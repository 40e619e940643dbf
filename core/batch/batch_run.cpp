/*
 * Drives one batch in one direction. The constructor registers every source with the output-name
 * table; Plan reserves names and reports what each row would become without writing; Run
 * transforms the rows and commits them in list order. Each row in RunInOrder goes PlanJob, then
 * the transformer, then FinishRow, which calls CommitRow. Run has to come first in a run because
 * it sets m_observer, the key and m_logCopies, which the other members read. TRunState carries the
 * counts, the rows done and the bytes committed from row to row, and the observer is polled for
 * cancellation.
 */
#include "core/batch/batch_run.h"

#include <sys/stat.h>

#include <cstdint>
#include <exception>

#include "cipher/cipher_errors.h"
#include "core/batch/batch_stopped.h"
#include "core/files/path_text.h"
#include "core/text/messages.h"
#include "io/stream_errors.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

namespace {

TCipherArgs CipherArgsFrom(const TBatchSettings& Settings) {
    TCipherArgs args;
    args.KeySize = Settings.KeySize;
    args.Mode = Settings.Mode;
    args.KeyEncoding = Settings.KeyEncoding;
    args.Padding = Settings.Padding;
    // The IV text is always the constant, whatever the settings hold.
    args.IVText = kAESInitVector;
    return args;
}

// The counter of FileStat a finished row counts in.
std::int64_t& CounterOf(TFileStat& FileStat, TRowStatus Status) {
    // Unencrypt, Undecrypt and None all count as NotDone, so an encrypt-list copy, whose status is
    // Unencrypt, is counted as not done rather than ignored.
    switch (Status) {
        case TRowStatus::Ignored:
            return FileStat.Ignored;
        case TRowStatus::Encrypted:
        case TRowStatus::Decrypted:
            return FileStat.Done;
        default:
            return FileStat.NotDone;
    }
}

// The message table's key of a failed row's message: a wrong password is told in
// the current language. Empty for anything else, which shows as raised (those
// messages name the file).
std::string_view RowErrorKey(const std::exception& Error) {
    // Only a wrong password is mapped to a key; every other error keeps its own what() text.
    if (dynamic_cast<const EAESWrongPassword*>(&Error) != nullptr) {
        return SCnLangErrWrongPassword;
    }
    return {};
}

}  // namespace

// Gives the message-table key as a C string; None and any unlisted value give an empty string.
const char* RowStatusKey(TRowStatus Status) {
    switch (Status) {
        case TRowStatus::Encrypted:
            return SCnLangStatusEncrypted.data();
        case TRowStatus::Unencrypt:
            return SCnLangStatusUnencrypt.data();
        case TRowStatus::Ignored:
            return SCnLangStatusIgnored.data();
        case TRowStatus::Decrypted:
            return SCnLangStatusDecrypted.data();
        case TRowStatus::Undecrypt:
            return SCnLangStatusUndecrypt.data();
        case TRowStatus::None:
            break;
    }
    return "";
}

TBatchRun::TBatchRun(const TBatchSettings& Settings, TBatchDirection Direction,
                     const std::vector<TFileRow>& Rows, const std::string& DestPath)
    : m_direction(Direction),
      m_cipher(CipherArgsFrom(Settings)),
      m_names(DestPath, Direction == TBatchDirection::Encrypt ? Settings.EncSuffix : Settings.DecSuffix),
      m_destPath(DestPath),
      m_jobs(Settings.Jobs),
      m_keepExistingOnRestore(Settings.KeepExistingOnRestore),
      m_keepFileTimes(Settings.KeepFileTime) {
    // Every source is registered before any name is reserved, so Reserve can refuse a source's
    // name even for a row that is planned earlier.
    for (const TFileRow& row : Rows) {
        m_names.AddSource(row.FileName);
    }
}

TBatchRun::TRowWork TBatchRun::PlanRow(const TFileRow& Row, const TBatchRule& Rule) {
    TRowDecision decision = DecideRow(m_direction, Rule, Row.FileName);
    // Reserve marks the name taken in m_names, so each call hands a row a name that no earlier
    // call on this object has handed out.
    std::string output = m_names.Reserve(Row.FileName, Row.BasePath, decision.NewExt);
    return {std::move(decision), std::move(output)};
}

std::vector<TPlannedRow> TBatchRun::Plan(const std::vector<TFileRow>& Rows, const TBatchRule& Rule) {
    std::vector<TPlannedRow> plan;
    plan.reserve(Rows.size());
    for (const TFileRow& row : Rows) {
        TRowWork work = PlanRow(row, Rule);
        struct stat info {};
        // exists is true only when something already answers to the output name on disk at
        // planning time.
        const bool exists = ::stat(work.Output.c_str(), &info) == 0;
        plan.push_back(
            {row.FileName, std::move(work.Output), work.Decision.Action, Rule.EncryptMethod, exists});
    }
    return plan;
}

void TBatchRun::PlanJob(TRowJob& Job, std::size_t Index, const std::vector<TFileRow>& Rows,
                        const TBatchRule& Rule) {
    // Job.Row points into Rows, so Rows must outlive the job.
    TRowWork work = PlanRow(Rows[Index], Rule);
    Job.Index = Index;
    Job.Row = &Rows[Index];
    Job.Decision = std::move(work.Decision);
    Job.Output = std::move(work.Output);
}

bool TBatchRun::CommitRow(TRowJob& Job, TRowResult& Result) {
    const TFileRow& row = *Job.Row;
    // The held log lines are written first, so a row's transform log comes before anything logged
    // about its commit or failure.
    WriteHeldLines(Job.HeldLog);
    if (Job.Failure) {
        // A transform failure is raised here and handled by FinishRow's catch.
        std::rethrow_exception(Job.Failure);
    }
    if (Job.Stopped) {
        return false;
    }
    if (Job.Copied) {
        if (m_logCopies) {
            // m_logCopies is set only for an encrypt run of the IgnList variant, which is why the
            // line names that variant.
            Log().DebugFmt("EncryptFilesIgnList: skip & copy %s", {row.FileName});
        }
        Result.Status = Job.CopyStatus;
        if (Job.Made) {
            try {
                Job.Made->Commit();
                Result.Output = Job.Output;
            } catch (const EStreamError& e) {
                Job.CopyError = e.what();
                Job.CopyErrorCode = e.Code();
            }
        }
        // A failed copy keeps the row's status, but the front end is told.
        Result.Error = Job.CopyError;
        return true;
    }
    const TRowStatus done =
        m_direction == TBatchDirection::Encrypt ? TRowStatus::Encrypted : TRowStatus::Decrypted;
    // An empty RestoreExt means the output is committed under its planned name.
    if (Job.RestoreExt.empty()) {
        Job.Made->Commit();
        Result.Status = done;
        Result.Output = Job.Output;
        return true;
    }
    // The planned name is the row's own: a signature that gives back the extension
    // the file has keeps it.
    const std::string restored =
        m_names.Reserve(row.FileName, row.BasePath, Job.RestoreExt, m_keepExistingOnRestore, Job.Output);
    Job.Made->CommitAs(restored);
    Result.Status = done;
    Result.Output = restored;
    // KeptExisting is non-empty only when this reservation passed over an existing file, which the
    // note then names.
    if (!m_names.KeptExisting().empty()) {
        Result.Note = FormatMsg(SCnLangFmtKeptExisting, {m_names.KeptExisting(), restored});
    }
    return true;
}

bool TBatchRun::FinishRow(TRowJob& Job, const TBatchRule& Rule, TRunState& State) {
    const TFileRow& row = *Job.Row;
    // Only the All variant logs each row, and only when debug logging is on, so the arguments are
    // not formatted otherwise.
    if (Rule.Variant == TBatchVariant::All && Log().MinLevel() <= TLogLevel::llDebug) {
        Log().DebugFmt(State.VariantName + ": [%d/%d] %s -> %s",
                       {Job.Index + 1, State.Total, row.FileName, Job.Output});
    }
    TRowResult result{Job.Index, row.FileName, {}, TRowStatus::None, {}, {}, {}};
    try {
        if (!CommitRow(Job, result)) {
            return false;
        }
    } catch (const std::exception& e) {
        const std::string_view errorKey = RowErrorKey(e);
        result.Error = errorKey.empty() ? std::string(e.what()) : Msg(errorKey);
        // A list variant tells the observer of the row first and then raises EBatchStopped, so the
        // row is not counted, Done does not advance, and Run's FileStat is never assigned.
        if (Rule.Variant != TBatchVariant::All) {
            m_observer->RowFinished(result);
            throw EBatchStopped(row.FileName, std::string(errorKey), std::current_exception(), e.what());
        }
        Log().LogException(&e, FormatText(State.VariantName + ": %s", {row.FileName}));
        // In the All variant a failed row is logged, marked not done, and the batch goes on.
        result.Status =
            m_direction == TBatchDirection::Encrypt ? TRowStatus::Unencrypt : TRowStatus::Undecrypt;
    }
    if (Job.Copied && !Job.CopyError.empty()) {
        // Whichever variant asked for the copy: the log names every file a run could
        // not handle, and why.
        Log().WarnFmt(State.VariantName + ": copy failed, file=%s code=%d error=%s",
                      {row.FileName, Job.CopyErrorCode, Job.CopyError});
    }
    result.StatusText = Msg(RowStatusKey(result.Status));
    ++CounterOf(State.Counts, result.Status);
    m_observer->RowFinished(result);
    ++State.Done;
    // Size is the Max that the progress callback last stored for this job.
    State.BytesCommitted += Job.Size.load(std::memory_order_relaxed);
    if (State.ShowsMessages) {
        m_observer->SetTaskMsg(FormatMsg(SCnLangFmtTaskMsg, {State.Done, State.Total}));
    }
    return true;
}

void TBatchRun::RunInOrder(const std::vector<TFileRow>& Rows, const TBatchRule& Rule, TRunState& State) {
    // current and stopped are shared between the loop and the progress callback: current is
    // pointed at the job before each Transform.
    TRowTransformer transformer(State.Context);
    TRowJob* current = nullptr;
    bool stopped = false;
    // Reached every ProgressInterval bytes and at the end of a file: passes the
    // position on and stops the transform when the front end asks to.
    const TAESProgressEvent progress = [this, &State, &current, &stopped](bool& Cancel, std::int64_t,
                                                                          std::int64_t Max,
                                                                          std::int64_t Position) {
        current->Size.store(Max, std::memory_order_relaxed);
        m_observer->FileProgress(Position, Max);
        TBatchProgress now;
        now.BytesDone = State.BytesCommitted + Position;
        now.RowsDone = State.Done;
        now.FirstUnfinished = State.Done;
        now.FirstPosition = Position;
        now.FirstSize = Max;
        now.Running = 1;
        m_observer->BatchProgress(now);
        if (m_observer->CancelRequested()) {
            Cancel = true;
            // A stop asked at the end of a file comes after the output is complete.
            stopped = Position < Max;
        }
    };
    // Rows are committed one at a time, so Done is also the index of the next row.
    while (State.Done < State.Total) {
        if (m_observer->CancelRequested()) {
            return;
        }
        TRowJob job;
        PlanJob(job, State.Done, Rows, Rule);
        current = &job;
        // Copied rows do not change the file line.
        if (State.ShowsFileLine && job.Decision.Action != TPlanAction::Copy) {
            m_observer->SetFileMsg(
                FormatMsg(SCnLangFmtFileMsg, {std::string(FileNameOfPath(job.Row->FileName))}));
        }
        {
            // The hold collects the log lines the transform writes, and CommitRow replays them.
            TLogHold hold;
            transformer.Transform(job, progress, stopped);
            job.HeldLog = hold.Take();
        }
        if (!FinishRow(job, Rule, State)) {
            // A stopped row leaves Done below Total, which Run reports as Cancelled.
            return;
        }
        // Between rows the progress carries only committed bytes and no running file.
        TBatchProgress now;
        now.BytesDone = State.BytesCommitted;
        now.RowsDone = State.Done;
        now.FirstUnfinished = State.Done;
        m_observer->BatchProgress(now);
    }
}

TBatchOutcome TBatchRun::Run(const std::vector<TFileRow>& Rows, std::string_view Key, const TBatchRule& Rule,
                             TFileStat& FileStat, TBatchObserver& Observer) {
    m_observer = &Observer;
    m_cipher.KeyText = Key;
    // Copies are logged only in an encrypt run of the IgnList variant.
    m_logCopies = m_direction == TBatchDirection::Encrypt && Rule.Variant == TBatchVariant::IgnList;
    const bool encrypting = m_direction == TBatchDirection::Encrypt;
    TRunState state;
    state.Context = {m_direction, m_cipher, &Rule, m_destPath, m_keepFileTimes};
    state.VariantName = VariantName(m_direction, Rule.Variant);
    state.Total = Rows.size();

    Observer.BatchStarted(Msg(encrypting ? SCnLangEncryptProgress : SCnLangDecryptProgress),
                          Rule.EncryptMethod, state.Total);
    state.ShowsMessages = Observer.ShowsMessages();
    // The file line needs both messages and the whole-file method.
    state.ShowsFileLine = state.ShowsMessages && Rule.EncryptMethod == kEncryptMethodWhole;
    if (state.ShowsMessages) {
        Observer.SetTaskMsg(FormatMsg(SCnLangFmtTaskMsg, {0, state.Total}));
    }
    // Rows run beside each other only with more than one job and more than one row; an empty list
    // goes through RunInOrder, whose loop does nothing, and the run is Completed.
    if (m_jobs > 1 && state.Total > 1) {
        RunBesideEachOther(Rows, Rule, state);
    } else {
        RunInOrder(Rows, Rule, state);
    }
    FileStat = state.Counts;
    // For example, a run stopped after 4 of 10 rows logs "files done=4/10" and returns Cancelled,
    // with FileStat holding the counts of those 4.
    if (state.Done < state.Total) {
        Log().WarnFmt(state.VariantName + ": cancelled, files done=%d/%d", {state.Done, state.Total});
        return TBatchOutcome::Cancelled;
    }
    return TBatchOutcome::Completed;
}

}  // namespace larkvault
