/*
 * Guesses a file's extension from its leading bytes. Each known signature is tried in table order
 * against the stream's start, and the file-name overload opens the file and hands the stream on.
 */
#include "core/files/file_signatures.h"

#include "core/text/hex_text.h"
#include "io/file_stream.h"
#include "io/stream_errors.h"

namespace larkvault {

std::string FileExtByHeader(ByteStream& Stream) {
    for (const TFileHeader& header : kFileHeaders) {
        // Two hex digits per byte: "377ABCAF271C" takes 6 bytes.
        const std::size_t count = header.Signature.size() / 2;
        std::vector<std::uint8_t> bytes(count);
        // Rewound on each entry, since the previous entry's read moved the stream on.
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

std::string FileExtByHeader(const std::string& FileName) {
    FileStream file(FileName, FileStream::Mode::Read);
    return FileExtByHeader(file);
}

}  // namespace larkvault
