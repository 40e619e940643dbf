/*
 * Checks TryWriteAll on raw descriptors. Without an offset it writes at the descriptor's position
 * and moves that position past the bytes; with an offset it writes there and leaves the position
 * alone. It returns 0 on success and the errno value when the write fails.
 */
#include "io/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "scratch_folder.h"

namespace larkvault {
namespace {

struct TPlacedWriteCase {
    const char* name;
    const char* before;
    off_t position;
    // When set, the bytes go at this offset and the position placed by lseek must stay where it
    // was.
    std::optional<std::uint64_t> offset;
    const char* bytes;
    const char* after;
    off_t positionAfter;
};

class TPlacedWriteTest : public ::testing::TestWithParam<TPlacedWriteCase> {};

TEST_P(TPlacedWriteTest, LandsWhereAskedAndMovesThePositionOnlyWithoutOffset) {
    const TPlacedWriteCase& c = GetParam();
    test::TScratchFolder folder;
    const std::string file = folder.File("target");
    // The file holds `before`, is opened write-only and is placed at c.position before the write.
    test::WriteFileBytes(file, c.before);
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, c.position, SEEK_SET), c.position);
    const std::string bytes = c.bytes;

    EXPECT_EQ(TryWriteAll(fd, bytes.data(), bytes.size(), c.offset), 0);
    // lseek with offset 0 from SEEK_CUR reads the position without moving it, showing whether the
    // write did.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), c.positionAfter);
    ::close(fd);
    EXPECT_EQ(test::ReadFileBytes(file), c.after);
}

// AtAnOffset puts two bytes at offset 1 of "abcdef", giving "aXYdef" with the position still 5;
// AtAnOffsetPastTheEnd extends "ab" to "abXY" with the position still 0.
INSTANTIATE_TEST_SUITE_P(
    WriteAll, TPlacedWriteTest,
    ::testing::Values(TPlacedWriteCase{"AtThePosition", "abcdef", 2, std::nullopt, "XY", "abXYef", 4},
                      TPlacedWriteCase{"PastTheEnd", "abc", 3, std::nullopt, "XYZ", "abcXYZ", 6},
                      TPlacedWriteCase{"AtAnOffset", "abcdef", 5, 1, "XY", "aXYdef", 5},
                      TPlacedWriteCase{"AtAnOffsetPastTheEnd", "ab", 0, 2, "XY", "abXY", 0},
                      TPlacedWriteCase{"Nothing", "abc", 1, std::nullopt, "", "abc", 1}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct TFailedWriteCase {
    const char* name;
    const char* target;  // nullptr: a descriptor that is not open
    std::optional<std::uint64_t> offset;
    int error;
};

class TFailedWriteTest : public ::testing::TestWithParam<TFailedWriteCase> {};

TEST_P(TFailedWriteTest, ReturnsTheSystemsReason) {
    const TFailedWriteCase& c = GetParam();
    // A descriptor of -1 is never open, so writing on it fails with EBADF.
    const int fd = c.target == nullptr ? -1 : ::open(c.target, O_WRONLY);
    ASSERT_TRUE(c.target == nullptr || fd >= 0);
    const std::string bytes(100, 'x');

    EXPECT_EQ(TryWriteAll(fd, bytes.data(), bytes.size(), c.offset), c.error);
    if (fd >= 0) {
        ::close(fd);
    }
}

// Writes to /dev/full fail with ENOSPC, and the result must be the same whether or not an offset
// is given.
INSTANTIATE_TEST_SUITE_P(WriteAll, TFailedWriteTest,
                         ::testing::Values(TFailedWriteCase{"FullDevice", "/dev/full", std::nullopt, ENOSPC},
                                           TFailedWriteCase{"FullDeviceAtAnOffset", "/dev/full", 0, ENOSPC},
                                           TFailedWriteCase{"NotOpen", nullptr, std::nullopt, EBADF},
                                           TFailedWriteCase{"NotOpenAtAnOffset", nullptr, 7, EBADF}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace larkvault
