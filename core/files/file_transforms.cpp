// The four file transforms, on a file of their own or into a batch's output.
#include "core/files/file_transforms.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "cipher/cipher_errors.h"
#include "core/files/file_copy.h"
#include "io/memory_stream.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

namespace {

constexpr std::size_t kFastPlainHead = 16;
constexpr std::size_t kFastPaddedHead = 32;

using TStreamRunner = void (*)(ByteStream*, ByteStream*, std::string_view, TKeyEncoding, TKeySize,
                               std::string_view, TPaddingMode, TChainingMode, const TAESProgressEvent&,
                               std::uint64_t);

void RunCipher(TStreamRunner runner, ByteStream& in, ByteStream& out, const TCipherArgs& args,
               const TAESProgressEvent& onProgress, std::uint64_t progressInterval) {
    runner(&in, &out, args.KeyText, args.KeyEncoding, args.KeySize, args.IVText, args.Padding, args.Mode,
           onProgress, progressInterval);
}

std::unique_ptr<FileStream> OpenSource(TTransformKind kind, const std::string& SrcFileName) {
    try {
        return std::make_unique<FileStream>(SrcFileName, FileStream::Mode::Read);
    } catch (const std::exception& e) {
        if (kind == TTransformKind::DecryptWhole) {
            Log().LogException(&e, FormatText("AESDecryptFile: open input %s", {SrcFileName}));
        }
        throw;
    }
}

std::unique_ptr<TOutputFile> CreateOutput(const FileStream& source, TOutputTree& tree,
                                          const std::string& DestFileName) {
    return std::make_unique<TOutputFile>(tree.FolderOf(DestFileName), DestFileName, source,
                                         tree.KeepFileTimes());
}

std::unique_ptr<TOutputFile> WholeInto(TStreamRunner runner, FileStream& source, TOutputTree& tree,
                                       const std::string& DestFileName, const TCipherArgs& args,
                                       const TAESProgressEvent& OnProgress, std::uint64_t progressInterval) {
    auto output = CreateOutput(source, tree, DestFileName);
    RunCipher(runner, source, output->Stream(), args, OnProgress, progressInterval);
    return output;
}

std::vector<std::uint8_t> ReadHead(FileStream& source, std::size_t count) {
    std::vector<std::uint8_t> head(count);
    if (source.read(head.data(), count) != count) {
        throw ESourceShorterThanHead();
    }
    return head;
}

// The cipher turns the head read from the source into the output's head; the
// bytes after it are copied unchanged by the kernel.
std::unique_ptr<TOutputFile> FastInto(TStreamRunner runner, FileStream& source, TOutputTree& tree,
                                      const std::string& DestFileName, std::size_t headIn,
                                      std::size_t headOut, const TCipherArgs& args,
                                      const TAESProgressEvent& OnProgress) {
    MemoryStream plainHead(ReadHead(source, headIn));
    auto output = CreateOutput(source, tree, DestFileName);
    MemoryStream cipherHead;
    RunCipher(runner, plainHead, cipherHead, args, nullptr, kAesProgressEveryBlock);
    std::vector<std::uint8_t> head = cipherHead.Contents();
    // Zero padding strips a head's trailing zero bytes on the way back; the head's
    // length is known, so they are put back and the file returns exactly.
    if (headOut != 0) {
        head.resize(headOut, 0);
    }
    output->Stream().write(head.data(), head.size());
    CopyFileTail(source, headIn, output->Stream().Handle(), head.size(), DestFileName, OnProgress);
    return output;
}

}  // namespace

std::unique_ptr<TOutputFile> TransformInto(TTransformKind kind, const std::string& SrcFileName,
                                           TOutputTree& tree, const std::string& DestFileName,
                                           const TCipherArgs& args, const TAESProgressEvent& OnProgress,
                                           std::uint64_t progressInterval) {
    const auto source = OpenSource(kind, SrcFileName);
    const bool zeroPadding = args.Padding == TPaddingMode::ZeroPadding;
    std::unique_ptr<TOutputFile> output;
    switch (kind) {
        case TTransformKind::EncryptWhole:
            output =
                WholeInto(&AESEncryptStream, *source, tree, DestFileName, args, OnProgress, progressInterval);
            break;
        case TTransformKind::DecryptWhole:
            output =
                WholeInto(&AESDecryptStream, *source, tree, DestFileName, args, OnProgress, progressInterval);
            break;
        case TTransformKind::EncryptFast:
            output =
                FastInto(&AESEncryptStream, *source, tree, DestFileName, kFastPlainHead, 0, args, OnProgress);
            break;
        case TTransformKind::DecryptFast:
            // Fast encryption under zero padding writes a 16-byte head, so that is
            // what comes back; under PKCS7Padding the head carries a padding block.
            output = FastInto(&AESDecryptStream, *source, tree, DestFileName,
                              zeroPadding ? kFastPlainHead : kFastPaddedHead,
                              zeroPadding ? kFastPlainHead : 0, args, OnProgress);
            break;
    }
    if (!output) {
        throw std::invalid_argument("unknown transform");
    }
    source->CheckUnchanged();
    return output;
}

bool TransformFile(TTransformKind kind, const std::string& SrcFileName, const std::string& DestFileName,
                   const TCipherArgs& args, const TAESProgressEvent& OnProgress) {
    bool cancelled = false;
    TAESProgressEvent watch;
    if (OnProgress) {
        watch = [&](bool& Cancel, std::int64_t Min, std::int64_t Max, std::int64_t Position) {
            OnProgress(Cancel, Min, Max, Position);
            // A stop asked at the last block comes after the output is complete.
            cancelled = Cancel && Position < Max;
        };
    }
    // Called with a destination of its own, the output goes into the folder it
    // names, which must exist.
    TOutputTree tree(std::filesystem::path(DestFileName).parent_path().string(), false);
    auto output = TransformInto(kind, SrcFileName, tree, DestFileName, args, watch);
    if (cancelled) {
        return false;
    }
    output->Commit();
    return true;
}

}  // namespace larkvault
