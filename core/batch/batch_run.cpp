#include "core/batch/batch_run.h"

#include <array>
#include <filesystem>

#include "core/data_module.h"
#include "core/files/file_copy.h"
#include "core/files/file_signatures.h"
#include "log/format.h"
#include "log/log.h"
#include "core/text/messages.h"

namespace larkvault {

namespace {

// How often the cipher reports on a file: often enough for a smooth file bar and a
// prompt stop, seldom enough to cost nothing beside the cipher's own work.
constexpr std::uint64_t ProgressInterval = 256 * 1024;

class TSilentObserver final : public TBatchObserver {
public:
    void BatchStarted(const std::string&, std::int32_t, std::size_t) override {}
    void RowFinished(const TRowResult&) override {}
    void SetTaskMsg(const std::string&) override {}
    void SetFileMsg(const std::string&) override {}
    void FileProgress(std::int64_t, std::int64_t) override {}
    bool CancelRequested() override { return false; }
};

TCipherArgs CipherArgsFromSettings(const TDMCommon& Module) {
    TCipherArgs args;
    args.KeySize = Module.KeyBitIdx == 1   ? TKeySize::AES192
                   : Module.KeyBitIdx == 2 ? TKeySize::AES256
                                           : TKeySize::AES128;
    args.Mode = Module.ModeIdx == 1 ? TChainingMode::CBC : TChainingMode::ECB;
    args.KeyEncoding = Module.KeyEncodingIdx == 0 ? TKeyEncoding::ASCII : TKeyEncoding::UTF8;
    args.Padding = Module.PaddingModeIdx == 1 ? TPaddingMode::PKCS7Padding : TPaddingMode::ZeroPadding;
    args.IVText = TDMCommon::AESInitVector;
    return args;
}

// The counter of FileStat a finished row counts in: ignored, done, not done.
std::size_t CounterOf(TRowStatus Status) {
    switch (Status) {
        case TRowStatus::Ignored:
            return 0;
        case TRowStatus::Encrypted:
        case TRowStatus::Decrypted:
            return 1;
        default:
            return 2;
    }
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

std::string FileNameOnly(const std::string& path) {
    return std::filesystem::path(path).filename().string();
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

TBatchRun::TBatchRun(const TDMCommon& Module, TBatchDirection Direction,
                     const std::vector<TFileRow>& Rows, const std::string& DestPath)
    : m_direction(Direction),
      m_cipher(CipherArgsFromSettings(Module)),
      m_names(DestPath, Direction == TBatchDirection::Encrypt ? Module.EncSuffix : Module.DecSuffix),
      m_tree(DestPath) {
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
        plan.push_back({row.FileName, std::move(work.Output), work.Decision.Action, Rule.EncryptMethod});
    }
    return plan;
}

TTransformKind TBatchRun::TransformKind(std::int32_t EncryptMethod) const {
    const bool fast = EncryptMethod == EncryptMethodFast;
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
    if (Rule.EncryptMethod == EncryptMethodWhole) {
        m_observer->SetFileMsg(FormatMsg(SCnLangFmtFileMsg, {FileNameOnly(Row.FileName)}));
    }
    m_stopped = false;
    auto output = TransformInto(TransformKind(Rule.EncryptMethod), Row.FileName, m_tree, Work.Output,
                                m_cipher, m_progress, ProgressInterval);
    if (m_stopped) {
        return false;
    }
    const TRowStatus done =
        m_direction == TBatchDirection::Encrypt ? TRowStatus::Encrypted : TRowStatus::Decrypted;
    if (decision.Action != TPlanAction::RestoreBySignature) {
        output->Commit();
        Result.Status = done;
        Result.Output = Work.Output;
        return true;
    }
    const std::string ext = FileExtByHeader(output->Stream());
    if (!ext.empty() && IsOnTypeList(Rule.TypeList, ext)) {
        const std::string restored = m_names.Reserve(Row.FileName, Row.BasePath, ext);
        output->CommitAs(restored);
        Result.Status = done;
        Result.Output = restored;
        return true;
    }
    // Content of no listed type: the file is passed on still encrypted.
    output.reset();
    return CopyRow(Row, Work.Output, TRowStatus::Ignored, Result);
}

TBatchOutcome TBatchRun::Run(std::vector<TFileRow>& Rows, const std::string& Key,
                             const TBatchRule& Rule, std::vector<std::string>& FileStat,
                             TBatchObserver* Observer, std::string_view VariantName) {
    TSilentObserver silent;
    m_observer = Observer != nullptr ? Observer : &silent;
    m_progress = Observer != nullptr ? UpdateFileProgress(*Observer, m_stopped) : TAESProgressEvent{};
    m_cipher.KeyText = Key;
    m_logCopies = m_direction == TBatchDirection::Encrypt && Rule.Variant == TBatchVariant::IgnList;
    const bool encrypting = m_direction == TBatchDirection::Encrypt;
    const std::size_t total = Rows.size();

    m_observer->BatchStarted(Msg(encrypting ? SCnLangEncryptProgress : SCnLangDecryptProgress),
                             Rule.EncryptMethod, total);
    m_observer->SetTaskMsg(FormatMsg(SCnLangFmtTaskMsg, {0, total}));
    std::array<std::int64_t, 3> counters{};
    std::size_t done = 0;
    for (; done < total; ++done) {
        if (m_observer->CancelRequested()) {
            break;
        }
        TFileRow& row = Rows[done];
        const TRowWork work = PlanRow(row, Rule);
        if (Rule.Variant == TBatchVariant::All) {
            Log().DebugFmt(std::string(VariantName) + ": [%d/%d] %s -> %s",
                           {done + 1, total, row.FileName, work.Output});
        }
        TRowResult result{done, row.FileName, {}, TRowStatus::None, {}, {}};
        try {
            if (!RunRow(row, work, Rule, result)) {
                break;
            }
        } catch (const std::exception& e) {
            result.Error = e.what();
            if (Rule.Variant != TBatchVariant::All) {
                m_observer->RowFinished(result);
                throw;
            }
            Log().LogException(&e, FormatText(std::string(VariantName) + ": %s", {row.FileName}));
            result.Status = encrypting ? TRowStatus::Unencrypt : TRowStatus::Undecrypt;
        }
        result.StatusText = Msg(RowStatusKey(result.Status));
        row.Status = result.StatusText;
        ++counters[CounterOf(result.Status)];
        m_observer->RowFinished(result);
        m_observer->SetTaskMsg(FormatMsg(SCnLangFmtTaskMsg, {done + 1, total}));
    }
    for (const std::int64_t count : counters) {
        FileStat.push_back(std::to_string(count));
    }
    if (done < total) {
        Log().WarnFmt(std::string(VariantName) + ": cancelled, files done=%d/%d", {done, total});
        return TBatchOutcome::Cancelled;
    }
    return TBatchOutcome::Completed;
}

}  // namespace larkvault
