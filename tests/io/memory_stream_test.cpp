#include "io/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

// The memory stream keeps its bytes in a buffer that is not zero-filled as it grows:
// appends must keep every byte before them across the buffer's growth, bytes left in
// the buffer by an earlier, longer content must never come back, and the copy that
// Contents() hands out must follow every change.
namespace larkvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The chunk of a release run of the stream cipher, which appends in place a chunk at a time.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

Bytes ViewOf(const MemoryStream& stream) {
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

struct Growth {
    const char* name;
    std::size_t appended;  // bytes appended in place after a written head
    bool reserved;         // room for everything made beforehand, as a cipher run does
};

class MemoryStreamGrowth : public ::testing::TestWithParam<Growth> {};

TEST_P(MemoryStreamGrowth, AppendsKeepEveryByteBeforeThem) {
    const Growth& growth = GetParam();
    const Bytes head = Pattern(3, 200);
    const Bytes middle = Pattern(growth.appended, 7);
    const Bytes tail = Pattern(5, 100);

    MemoryStream stream;
    if (growth.reserved) {
        stream.Reserve(head.size() + middle.size() + tail.size());
    }
    stream.write(head.data(), head.size());
    for (const Bytes* part : {&middle, &tail}) {
        std::uint8_t* target = stream.AppendInPlace(part->size());
        std::copy(part->begin(), part->end(), target);
    }

    Bytes expected = head;
    expected.insert(expected.end(), middle.begin(), middle.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(stream.size(), expected.size());
    EXPECT_EQ(stream.position(), expected.size());
    EXPECT_EQ(ViewOf(stream), expected);
    EXPECT_EQ(stream.Contents(), expected);

    stream.seek(0);
    Bytes back(expected.size() + 1);
    ASSERT_EQ(stream.read(back.data(), back.size()), expected.size());
    back.pop_back();
    EXPECT_EQ(back, expected);
}

constexpr Growth kGrowths[] = {
    {"Nothing", 0, false},
    {"OneByte", 1, false},
    {"OneChunk", kChunkBytes, false},
    {"OneChunkAndOneByte", kChunkBytes + 1, false},
    {"OneChunkReserved", kChunkBytes, true},
    {"OneChunkAndOneByteReserved", kChunkBytes + 1, true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, MemoryStreamGrowth, ::testing::ValuesIn(kGrowths),
                         [](const ::testing::TestParamInfo<Growth>& param) { return param.param.name; });

// Shrinking keeps the buffer with the old bytes in it; growing again must not show them.
TEST(MemoryStream, BytesLeftByALongerContentNeverComeBack) {
    MemoryStream stream;
    const Bytes old(64, 0xAA);
    stream.write(old.data(), old.size());

    stream.setSize(4);
    stream.setSize(16);
    EXPECT_EQ(ViewOf(stream), (Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    stream.setSize(4);
    stream.seek(10);
    stream.write("x", 1);
    EXPECT_EQ(ViewOf(stream), (Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0, 0, 'x'}));
}

TEST(MemoryStream, ContentsFollowEveryChange) {
    MemoryStream stream(Bytes{1, 2, 3});
    EXPECT_EQ(stream.Contents(), (Bytes{1, 2, 3}));

    stream.seek(1);
    stream.write("\x09", 1);  // overwrites inside: the size stays
    EXPECT_EQ(stream.Contents(), (Bytes{1, 9, 3}));

    stream.seek(3);
    *stream.AppendInPlace(1) = 4;
    EXPECT_EQ(stream.Contents(), (Bytes{1, 9, 3, 4}));

    stream.setSize(2);
    EXPECT_EQ(stream.Contents(), (Bytes{1, 9}));
}

TEST(MemoryStream, AppendsOnlyAtTheEnd) {
    MemoryStream stream(Bytes{1, 2, 3});
    stream.seek(1);
    EXPECT_THROW(stream.AppendInPlace(1), std::logic_error);
    EXPECT_EQ(stream.Contents(), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace larkvault
