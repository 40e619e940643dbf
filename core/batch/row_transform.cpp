// The part of a row that may run beside other rows: everything but naming and reporting.
#include <algorithm>

#include "cipher/cipher_errors.h"
#include "core/batch/row_job.h"
#include "core/files/file_copy.h"
#include "core/files/file_signatures.h"
#include "io/stream_errors.h"

namespace larkvault {

namespace {

// How often the cipher reports on a file: often enough for a smooth file bar and a
// prompt stop, seldom enough to cost nothing beside the cipher's own work.
constexpr std::uint64_t kProgressInterval = 256 * 1024;

// The longest signature: a decrypted output at least this long is never too
// short for the lookup, so a failed read of it is an I/O error.
constexpr std::size_t kLongestSignatureBytes =
    std::max_element(
        kFileHeaders.begin(), kFileHeaders.end(),
        [](const TFileHeader& a, const TFileHeader& b) { return a.Signature.size() < b.Signature.size(); })
        ->Signature.size() /
    2;

// The extension a decrypted output's signature gives, or empty: an output too
// short for the signatures the lookup reaches has none. A read the system refused
// is an error whatever the output's length, never taken for a short output.
std::string SignatureExt(ByteStream& Output) {
    try {
        return FileExtByHeader(Output);
    } catch (const EStreamError& e) {
        if (e.Code() != 0 || Output.size() >= kLongestSignatureBytes) {
            throw;
        }
        return {};
    }
}

TTransformKind TransformKind(TBatchDirection Direction, std::int32_t EncryptMethod) {
    const bool fast = EncryptMethod == kEncryptMethodFast;
    if (Direction == TBatchDirection::Encrypt) {
        return fast ? TTransformKind::EncryptFast : TTransformKind::EncryptWhole;
    }
    return fast ? TTransformKind::DecryptFast : TTransformKind::DecryptWhole;
}

}  // namespace

TRowTransformer::TRowTransformer(const TRowContext& Context) : m_context(Context), m_tree(Context.DestPath) {
    m_tree.SetKeepFileTimes(Context.KeepFileTimes);
}

void TRowTransformer::Transform(TRowJob& Job, const TAESProgressEvent& Progress, bool& Stopped) {
    try {
        if (Job.Decision.Action == TPlanAction::Copy) {
            Copy(Job, Job.Decision.CopyStatus, Progress, Stopped);
        } else {
            Run(Job, Progress, Stopped);
        }
    } catch (...) {
        Job.Made.reset();
        Job.Failure = std::current_exception();
    }
}

void TRowTransformer::Copy(TRowJob& Job, TRowStatus Status, const TAESProgressEvent& Progress,
                           bool& Stopped) {
    Job.Copied = true;
    Job.CopyStatus = Status;
    Stopped = false;
    try {
        Job.Made = CopyWholeFileInto(Job.Row->FileName, m_tree, Job.Output, Progress);
        Job.Stopped = !Job.Made && Stopped;
    } catch (const ECopyError& e) {
        Job.CopyError = e.what();
        Job.CopyErrorCode = e.Code();
    }
}

void TRowTransformer::Run(TRowJob& Job, const TAESProgressEvent& Progress, bool& Stopped) {
    const TBatchRule& rule = *m_context.Rule;
    Stopped = false;
    const bool restoring = Job.Decision.Action == TPlanAction::RestoreBySignature;
    // A file to restore by signature that no encryption under these settings wrote
    // (not whole blocks, a padding that does not check, shorter than a Fast head)
    // has no signature either: like one of no listed type, it is passed on as it is.
    std::unique_ptr<TOutputFile> output;
    try {
        output = TransformInto(TransformKind(m_context.Direction, rule.EncryptMethod), Job.Row->FileName,
                               m_tree, Job.Output, m_context.Cipher, Progress, kProgressInterval);
    } catch (const EAESError&) {
        if (!restoring) {
            throw;
        }
        return Copy(Job, TRowStatus::Ignored, Progress, Stopped);
    } catch (const ESourceShorterThanHead&) {
        if (!restoring) {
            throw;
        }
        return Copy(Job, TRowStatus::Ignored, Progress, Stopped);
    }
    if (Stopped) {
        Job.Stopped = true;
        return;
    }
    if (restoring) {
        std::string ext = SignatureExt(output->Stream());
        if (ext.empty() || !IsOnTypeList(rule.TypeList, ext)) {
            // Content of no listed type: the file is passed on still encrypted.
            output.reset();
            return Copy(Job, TRowStatus::Ignored, Progress, Stopped);
        }
        Job.RestoreExt = std::move(ext);
    }
    Job.Made = std::move(output);
}

}  // namespace larkvault
