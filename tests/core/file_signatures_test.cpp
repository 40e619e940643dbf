/*
 * Checks TDMCommon::GetFileExtByHeader, which names a file's type from its first bytes, and the
 * hex helpers ToHex and StreamToHex. A file too short for a signature being tried raises
 * EStreamError and leaves the extension empty, while a file that cannot be opened raises
 * EFOpenError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "core/text/hex_text.h"
#include "io/stream_errors.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::TScratchFolder;
using test::WriteFileBytes;

// Builds a byte string from integer values, each narrowed to char, so values such as 0xBC fit.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The same leading pair can give different types depending on the next byte: 1F 8B followed by 08
// is .gz, anything else .tar. MZ counts as .exe only with 90 00 after it. A short file errors as
// soon as a signature needs more bytes than the file has, before a later entry could match: the
// four bytes 1F 8B 08 00 raise the error rather than give .gz.
TEST(FileSignatures, ExtensionByLeadingBytes) {
    const struct {
        std::string content;
        std::string ext;  // "error" when the lookup raises "Stream read error"
    } cases[] = {
        {Bytes({0x50, 0x4B, 0x03, 0x04, 0x14, 0x00}), ".zip"},
        {Bytes({0x52, 0x61, 0x72, 0x21, 0x1A, 0x07}), ".rar"},
        {Bytes({0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}), ".7z"},
        {Bytes({0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00}), ".gz"},
        {Bytes({0x1F, 0x8B, 0x00, 0x00, 0x00, 0x00}), ".tar"},
        {Bytes({0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00}), ".exe"},
        {Bytes({0x4D, 0x5A, 0x00, 0x00, 0x03, 0x00}), ""},
        {"plain text, longer than any signature", ""},
        // A signature is matched from the file's very start only.
        {"xx" + Bytes({0x50, 0x4B, 0x03, 0x04}), ""},
        // The short files: the entries are tried in order, each needing its length.
        {Bytes({0x50, 0x4B, 0x03, 0x04}), ".zip"},
        {Bytes({0x52, 0x61, 0x72, 0x21, 0x00}), ".rar"},
        {Bytes({0x1F, 0x8B, 0x08, 0x00}), "error"},
        {Bytes({0x4D, 0x5A, 0x90, 0x00, 0x00}), "error"},
        {Bytes({0x1F, 0x8B, 0x08}), "error"},
        {"", "error"},
    };
    TScratchFolder folder;
    const std::string file = folder.File("decrypted");
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.content));
        WriteFileBytes(file, row.content);
        // Set to "stale" so the check shows the lookup clears the extension, even when it throws.
        std::string ext = "stale";
        if (row.ext == "error") {
            try {
                TDMCommon::GetFileExtByHeader(file, ext);
                ADD_FAILURE() << "no error raised";
            } catch (const EStreamError& e) {
                EXPECT_STREQ(e.what(), "Stream read error");
            }
            EXPECT_EQ(ext, "");
        } else {
            TDMCommon::GetFileExtByHeader(file, ext);
            EXPECT_EQ(ext, row.ext);
        }
    }
}

TEST(FileSignatures, AFileThatCannotBeOpenedRaisesTheOpenError) {
    TScratchFolder folder;
    std::string ext;
    EXPECT_THROW(TDMCommon::GetFileExtByHeader(folder.File("missing"), ext), EFOpenError);
}

TEST(FileSignatures, HexIsUpperCaseTwoDigitsPerByte) {
    const std::vector<std::uint8_t> bytes{0x00, 0x0A, 0xBC, 0xFF, 0x7F};
    // An empty span gives an empty string. The subspan covers bytes 0x0A and 0xBC only.
    EXPECT_EQ(ToHex({}), "");
    EXPECT_EQ(ToHex(bytes), "000ABCFF7F");
    EXPECT_EQ(ToHex(std::span(bytes).subspan(1, 2)), "0ABC");
    std::string hex = "stale";
    // StreamToHex overwrites its output, so an empty stream clears "stale".
    TDMCommon::StreamToHex(MemoryStream(), hex);
    EXPECT_EQ(hex, "");
    TDMCommon::StreamToHex(MemoryStream(bytes), hex);
    EXPECT_EQ(hex, "000ABCFF7F");
}

}  // namespace
}  // namespace larkvault
