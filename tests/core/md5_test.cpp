#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cipher/cipher_errors.h"
#include "core/data_module.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using testing::TScratchFolder;
using testing::WriteFileBytes;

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
    TScratchFolder folder;
    const TDMCommon module;
    for (const auto& row : cases) {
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

}  // namespace
}  // namespace larkvault
