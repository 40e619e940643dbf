#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cipher/aes_stream.h"
#include "core/files/output_file.h"
#include "core/files/output_tree.h"
#include "io/stream_errors.h"

namespace larkvault {

// The IV text of every file transform; CBC chains every file (and every Fast
// head) from it afresh.
inline constexpr std::string_view kAESInitVector = "tq5rmaz7kdwe9huo";

enum class TTransformKind { EncryptWhole, DecryptWhole, EncryptFast, DecryptFast };

struct TCipherArgs {
    std::string_view KeyText;
    TKeyEncoding KeyEncoding = TKeyEncoding::UTF8;
    TKeySize KeySize = TKeySize::AES128;
    std::string_view IVText;
    TPaddingMode Padding = TPaddingMode::ZeroPadding;
    TChainingMode Mode = TChainingMode::ECB;
};

// A Fast transform's source shorter than the head it takes (16 bytes to encrypt,
// 32 to decrypt): the stream read error, told apart so that a restore by signature
// can pass such a file on, as it can be no file a Fast encryption wrote.
class ESourceShorterThanHead : public EStreamError {
public:
    ESourceShorterThanHead() : EStreamError("Stream read error") {}
};

// Opens the source, creates the output of DestFileName (a file of tree) and runs
// the transform into it, leaving the caller to commit it (under DestFileName or
// another name in its folder) or to drop it, which leaves nothing behind. A caller
// whose OnProgress stops the run must drop the output: it is incomplete. OnProgress
// is called every progressInterval bytes, as AESEncryptStream calls it; for Fast
// transforms it follows the copy of the plain rest in steps of CopyStepBytes. A
// source that changed while it was read fails. Every failure raises.
std::unique_ptr<TOutputFile> TransformInto(TTransformKind kind, const std::string& SrcFileName,
                                           TOutputTree& tree, const std::string& DestFileName,
                                           const TCipherArgs& args, const TAESProgressEvent& OnProgress,
                                           std::uint64_t progressInterval = kAesProgressEveryBlock);

// One file on its own: the output is written to a temporary file in the folder of
// DestFileName (which must exist) and renamed onto DestFileName only when complete;
// on failure or cancel nothing is left and an older DestFileName survives. False
// when OnProgress stopped the run before its end, true when the file is done; every
// failure raises (the file-open and file-create errors name the file).
bool TransformFile(TTransformKind kind, const std::string& SrcFileName, const std::string& DestFileName,
                   const TCipherArgs& args, const TAESProgressEvent& OnProgress);

}  // namespace larkvault
