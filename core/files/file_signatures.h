#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/byte_stream.h"

namespace larkvault {

// A file type known by its leading bytes: Signature is those bytes as upper-case
// hexadecimal, two digits a byte, in file order.
struct TFileHeader {
    std::string_view Ext;
    std::string_view Signature;
};

// Searched in this order; the first match wins. ".tar" carries the bare gzip magic
// behind ".gz", so a gzip stream with another third byte is taken for a tarball.
inline constexpr std::array<TFileHeader, 6> kFileHeaders{{
    {".zip", "504B0304"},
    {".rar", "52617221"},
    {".7z", "377ABCAF271C"},
    {".gz", "1F8B08"},
    {".tar", "1F8B"},
    {".exe", "4D5A90"},
}};

// The Ext of the first entry whose signature the stream begins with, or empty.
// Raises "Stream read error" when the stream is too short for an entry it reaches.
std::string FileExtByHeader(ByteStream& Stream);
// The same for the file's leading bytes; raises the file-open error when the file
// cannot be opened.
std::string FileExtByHeader(const std::string& FileName);

}  // namespace larkvault
