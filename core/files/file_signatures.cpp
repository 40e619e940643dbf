#include "core/files/file_signatures.h"

#include "core/data_module.h"
#include "core/text/hex_text.h"
#include "io/file_stream.h"
#include "io/stream_errors.h"

namespace larkvault {

std::string FileExtByHeader(ByteStream& Stream) {
    for (const TFileHeader& header : kFileHeaders) {
        const std::size_t count = header.Signature.size() / 2;
        std::vector<std::uint8_t> bytes(count);
        Stream.seek(0);
        if (Stream.read(bytes.data(), count) != count) {
            throw EStreamError("Stream read error");
        }
        if (ToHex(bytes) == header.Signature) {
            return std::string(header.Ext);
        }
    }
    return {};
}

void TDMCommon::GetFileExtByHeader(const std::string& FileName, std::string& Ext) {
    Ext.clear();
    FileStream file(FileName, FileStream::Mode::Read);
    Ext = FileExtByHeader(file);
}

void TDMCommon::StreamToHex(const MemoryStream& Stream, std::string& Hex) {
    Hex = ToHex(Stream.Contents());
}

}  // namespace larkvault
