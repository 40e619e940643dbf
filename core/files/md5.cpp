// The checksum of the checksum dialog and of the command line's md5.
#include "core/data_module.h"
#include "core/files/file_digests.h"
#include "io/file_stream.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

std::string TDMCommon::GetFileMD5(const std::string& FileName) const {
    FileStream file(FileName, FileStream::Mode::Read);
    try {
        std::string md5 = DigestFile(file, false)->MD5;
        Log().DebugFmt("GetFileMD5: file=%s md5=%s", {FileName, md5});
        return md5;
    } catch (const std::exception& e) {
        Log().LogException(&e, FormatText("GetFileMD5: %s", {FileName}));
        return {};
    }
}

}  // namespace larkvault
