/*
 * Checks the digests computed from files. GetFileMD5 gives the upper-case MD5 of a named file, and
 * DigestFile gives MD5 and SHA-256 from one pass over an open FileStream. DigestFile reports the
 * bytes read through TDigestControl and gives nothing when told to stop. Each case writes its
 * content to a scratch file before reading it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/data_module.h"
#include "core/files/file_digests.h"
#include "io/file_stream.h"
#include "io/stream_errors.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using test::TScratchFolder;
using test::WriteFileBytes;

// RFC 1321's test suite, plus a file longer than one read.
TEST(FileMD5, DigestsInUpperCaseHex) {
    const struct {
        std::string content;
        std::string md5;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {std::string(3 * 1024 * 1024 + 5, 'a'), "902BC2DE25C939532F3AC35AC514222A"},
    };
    // One scratch file is rewritten for each row.
    TScratchFolder folder;
    const TDMCommon module;
    for (const auto& row : cases) {
        // Failures name the content length, since the long content is too large to print.
        SCOPED_TRACE(row.content.size());
        WriteFileBytes(folder.File("f"), row.content);
        EXPECT_EQ(module.GetFileMD5(folder.File("f")), row.md5);
    }
}

TEST(FileMD5, AFileThatCannotBeOpenedRaisesTheOpenErrorNamingIt) {
    TScratchFolder folder;
    const TDMCommon module;
    try {
        module.GetFileMD5(folder.File("missing"));
        ADD_FAILURE() << "no error raised";
    } catch (const EFOpenError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(folder.File("missing")));
    }
}

// One reading gives both digests; SHA-256 as sha256sum prints it. The long
// content spans several chunks.
TEST(FileDigests, GivesMD5AndSHA256OfOneReading) {
    const struct {
        std::string content;
        std::string md5;
        std::string sha256;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(3 * 1024 * 1024 + 5, 'a'), "902BC2DE25C939532F3AC35AC514222A",
         "aff2c7498aae939dfb2fb1dc6c0c83fa3708b069428e51338801af7f5dc2bf0f"},
    };
    TScratchFolder folder;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.content.size());
        WriteFileBytes(folder.File("f"), row.content);
        FileStream file(folder.File("f"), FileStream::Mode::Read);
        TDigestControl control;
        const std::optional<TFileDigests> digests = DigestFile(file, true, &control);
        ASSERT_TRUE(digests.has_value());
        // MD5 stays upper case while SHA-256 is lower case, each in the format shown in the table.
        EXPECT_EQ(digests->MD5, row.md5);
        EXPECT_EQ(digests->SHA256, row.sha256);
        // BytesRead must count every byte of the file once, including zero for empty content.
        EXPECT_EQ(control.BytesRead.load(), row.content.size());
    }
}

TEST(FileDigests, AStoppedReadingGivesNothing) {
    TScratchFolder folder;
    WriteFileBytes(folder.File("f"), std::string(3 * 1024 * 1024, 'x'));
    FileStream file(folder.File("f"), FileStream::Mode::Read);
    TDigestControl control;
    // With Stop set before the call, nothing is read and no digests come back.
    control.Stop = true;
    EXPECT_FALSE(DigestFile(file, true, &control).has_value());
    EXPECT_EQ(control.BytesRead.load(), 0u);
}

}  // namespace
}  // namespace larkvault
