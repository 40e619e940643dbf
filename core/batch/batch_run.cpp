#include "core/batch/batch_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "cipher/cipher_errors.h"
#include "core/data_module.h"
#include "core/files/file_copy.h"
#include "core/files/file_signatures.h"
#include "core/files/path_text.h"
#include "core/text/messages.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

namespace {

// How often the cipher reports on a file: often enough for a smooth file bar and a
// prompt stop, seldom enough to cost nothing beside the cipher's own work.
constexpr std::uint64_t kProgressInterval = 256 * 1024;

TCipherArgs CipherArgsFrom(const TBatchSettings& Settings) {
    TCipherArgs args;
    args.KeySize = Settings.KeySize;
    args.Mode = Settings.Mode;
    args.KeyEncoding = Settings.KeyEncoding;
    args.Padding = Settings.Padding;
    args.IVText = TDMCommon::AESInitVector;
    return args;
}

// The counter of FileStat a finished row counts in.
std::int64_t& CounterOf(TFileStat& FileStat, TRowStatus Status) {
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

// What a failed row shows: a wrong password in the current language, anything
// else as raised (those messages name the file).
std::string RowErrorText(const std::exception& Error) {
    if (dynamic_cast<const EAESWrongPassword*>(&Error) != nullptr) {
        return Msg(SCnLangErrWrongPassword);
    }
    return Error.what();
}

// Reached every ProgressInterval bytes and at the end of a file: passes the
// position on and stops the transform when the front end asks to.
TAESProgressEvent UpdateFileProgress(TBatchObserver& Observer, bool& Stopped) {
    return [&Observer, &Stopped](bool& Cancel, std::int64_t, std::int64_t Max, std::int64_t Position) {
        Observer.FileProgress(Position, Max);
        if (Observer.CancelRequested()) {
            Cancel = true;
            // A stop asked at the end of a file comes after the output is complete.
            Stopped = Position < Max;
        }
    };
}

// The longest signature: a decrypted output at least this long is never too
// short for the lookup, so a failed read of it is an I/O error.
constexpr std::size_t kLongestSignatureBytes =
    std::max_element(
        kFileHeaders.begin(), kFileHeaders.end(),
        [](const TFileHeader& a, const TFileHeader& b) { return a.Signature.size() < b.Signature.size(); })
        ->Signature.size() /
    2;

// The extension a decrypted output's signature gives, or empty: an output too
// short for the signatures the lookup reaches has none.
std::string SignatureExt(ByteStream& Output) {
    try {
        return FileExtByHeader(Output);
    } catch (const EStreamError&) {
        if (Output.size() >= kLongestSignatureBytes) {
            throw;
        }
        return {};
    }
}

}  // namespace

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
      m_tree(DestPath),
      m_keepExistingOnRestore(Settings.KeepExistingOnRestore) {
    m_tree.SetKeepFileTimes(Settings.KeepFileTime);
    for (const TFileRow& row : Rows) {
        m_names.AddSource(row.FileName);
    }
}

TBatchRun::TRowWork TBatchRun::PlanRow(const TFileRow& Row, const TBatchRule& Rule) {
    TRowDecision decision = DecideRow(m_direction, Rule, Row.FileName);
    std::string output = m_names.Reserve(Row.FileName, Row.BasePath, decision.NewExt);
    return {std::move(decision), std::move(output)};
}

std::vector<TPlannedRow> TBatchRun::Plan(const std::vector<TFileRow>& Rows, const TBatchRule& Rule) {
    std::vector<TPlannedRow> plan;
    plan.reserve(Rows.size());
    for (const TFileRow& row : Rows) {
        TRowWork work = PlanRow(row, Rule);
        struct stat info {};
        const bool exists = ::stat(work.Output.c_str(), &info) == 0;
        plan.push_back(
            {row.FileName, std::move(work.Output), work.Decision.Action, Rule.EncryptMethod, exists});
    }
    return plan;
}

TTransformKind TBatchRun::TransformKind(std::int32_t EncryptMethod) const {
    const bool fast = EncryptMethod == kEncryptMethodFast;
    if (m_direction == TBatchDirection::Encrypt) {
        return fast ? TTransformKind::EncryptFast : TTransformKind::EncryptWhole;
    }
    return fast ? TTransformKind::DecryptFast : TTransformKind::DecryptWhole;
}

bool TBatchRun::CopyRow(const TFileRow& Row, const std::string& Output, TRowStatus Status,
                        TRowResult& Result) {
    if (m_logCopies) {
        Log().DebugFmt("EncryptFilesIgnList: skip & copy %s", {Row.FileName});
    }
    Result.Status = Status;
    m_stopped = false;
    try {
        if (!CopyWholeFile(Row.FileName, m_tree, Output, m_progress)) {
            return !m_stopped;
        }
        Result.Output = Output;
    } catch (const ECopyError& e) {
        // A failed copy keeps the row's status, but the front end is told.
        Result.Error = e.what();
        if (m_logCopies) {
            Log().WarnFmt("EncryptFilesIgnList: copy failed, file=%s code=%d", {Row.FileName, e.Code()});
        }
    }
    return true;
}

bool TBatchRun::RunRow(const TFileRow& Row, const TRowWork& Work, const TBatchRule& Rule,
                       TRowResult& Result) {
    const TRowDecision& decision = Work.Decision;
    if (decision.Action == TPlanAction::Copy) {
        return CopyRow(Row, Work.Output, decision.CopyStatus, Result);
    }
    if (Rule.EncryptMethod == kEncryptMethodWhole && m_observer->ShowsMessages()) {
        m_observer->SetFileMsg(FormatMsg(SCnLangFmtFileMsg, {std::string(FileNameOfPath(Row.FileName))}));
    }
    m_stopped = false;
    const bool restoring = decision.Action == TPlanAction::RestoreBySignature;
    // A file to restore by signature that no encryption under these settings wrote
    // (not whole blocks, a padding that does not check, shorter than a Fast head)
    // has no signature either: like one of no listed type, it is passed on as it is.
    const auto passOn = [&] { return CopyRow(Row, Work.Output, TRowStatus::Ignored, Result); };
    std::unique_ptr<TOutputFile> output;
    try {
        output = TransformInto(TransformKind(Rule.EncryptMethod), Row.FileName, m_tree, Work.Output, m_cipher,
                               m_progress, kProgressInterval);
    } catch (const EAESError&) {
        if (!restoring) {
            throw;
        }
        return passOn();
    } catch (const ESourceShorterThanHead&) {
        if (!restoring) {
            throw;
        }
        return passOn();
    }
    if (m_stopped) {
        return false;
    }
    const TRowStatus done =
        m_direction == TBatchDirection::Encrypt ? TRowStatus::Encrypted : TRowStatus::Decrypted;
    if (!restoring) {
        output->Commit();
        Result.Status = done;
        Result.Output = Work.Output;
        return true;
    }
    const std::string ext = SignatureExt(output->Stream());
    if (!ext.empty() && IsOnTypeList(Rule.TypeList, ext)) {
        const std::string restored =
            m_names.Reserve(Row.FileName, Row.BasePath, ext, m_keepExistingOnRestore);
        output->CommitAs(restored);
        Result.Status = done;
        Result.Output = restored;
        if (!m_names.KeptExisting().empty()) {
            Result.Note = FormatMsg(SCnLangFmtKeptExisting, {m_names.KeptExisting(), restored});
        }
        return true;
    }
    // Content of no listed type: the file is passed on still encrypted.
    output.reset();
    return passOn();
}

TBatchOutcome TBatchRun::Run(const std::vector<TFileRow>& Rows, std::string_view Key, const TBatchRule& Rule,
                             TFileStat& FileStat, TBatchObserver& Observer) {
    m_observer = &Observer;
    m_progress = UpdateFileProgress(Observer, m_stopped);
    m_cipher.KeyText = Key;
    m_logCopies = m_direction == TBatchDirection::Encrypt && Rule.Variant == TBatchVariant::IgnList;
    const bool encrypting = m_direction == TBatchDirection::Encrypt;
    const std::string variantName = VariantName(m_direction, Rule.Variant);
    const std::size_t total = Rows.size();

    Observer.BatchStarted(Msg(encrypting ? SCnLangEncryptProgress : SCnLangDecryptProgress),
                          Rule.EncryptMethod, total);
    const bool showsMessages = Observer.ShowsMessages();
    if (showsMessages) {
        Observer.SetTaskMsg(FormatMsg(SCnLangFmtTaskMsg, {0, total}));
    }
    TFileStat counts;
    std::size_t done = 0;
    for (; done < total; ++done) {
        if (Observer.CancelRequested()) {
            break;
        }
        const TFileRow& row = Rows[done];
        const TRowWork work = PlanRow(row, Rule);
        if (Rule.Variant == TBatchVariant::All && Log().MinLevel() <= TLogLevel::llDebug) {
            Log().DebugFmt(variantName + ": [%d/%d] %s -> %s", {done + 1, total, row.FileName, work.Output});
        }
        TRowResult result{done, row.FileName, {}, TRowStatus::None, {}, {}, {}};
        try {
            if (!RunRow(row, work, Rule, result)) {
                break;
            }
        } catch (const std::exception& e) {
            result.Error = RowErrorText(e);
            if (Rule.Variant != TBatchVariant::All) {
                Observer.RowFinished(result);
                throw;
            }
            Log().LogException(&e, FormatText(variantName + ": %s", {row.FileName}));
            result.Status = encrypting ? TRowStatus::Unencrypt : TRowStatus::Undecrypt;
        }
        result.StatusText = Msg(RowStatusKey(result.Status));
        ++CounterOf(counts, result.Status);
        Observer.RowFinished(result);
        if (showsMessages) {
            Observer.SetTaskMsg(FormatMsg(SCnLangFmtTaskMsg, {done + 1, total}));
        }
    }
    FileStat = counts;
    if (done < total) {
        Log().WarnFmt(variantName + ": cancelled, files done=%d/%d", {done, total});
        return TBatchOutcome::Cancelled;
    }
    return TBatchOutcome::Completed;
}

}  // namespace larkvault
