/*
 * Drives a MemoryStream and a FileStream through one shared sequence of writes, seeks, reads and
 * size changes in Exercise, then checks what each kind keeps afterwards. The file tests also
 * reopen the written file for reading and check that its permission bits are 0644 minus the
 * process umask. They also check that failed opens and creates raise EFOpenError or EFCreateError,
 * with a message naming the file and the system's reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "io/file_stream.h"
#include "io/memory_stream.h"
#include "io/stream_errors.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The same sequence of operations on both streams gives the same results.
void Exercise(ByteStream& stream) {
    const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(stream.write(hello.data(), hello.size()), 5u);
    EXPECT_EQ(stream.position(), 5u);
    EXPECT_EQ(stream.size(), 5u);

    stream.seek(1);
    Bytes two(2);
    EXPECT_EQ(stream.read(two.data(), 2), 2u);
    EXPECT_EQ(two, (Bytes{'e', 'l'}));

    // Overwrite across the end, then read past it.
    stream.seek(3);
    const Bytes tail = {'P', '!', '?'};
    // Writing three bytes at 3 overwrites 'l' and 'o' and adds '?', so the size grows from 5 to 6
    // only by the byte past the old end.
    stream.write(tail.data(), tail.size());
    EXPECT_EQ(stream.size(), 6u);
    stream.seek(0);
    Bytes all(10);
    // Asking for 10 bytes returns only the 6 that exist; a further read at the end returns 0
    // rather than failing.
    EXPECT_EQ(stream.read(all.data(), all.size()), 6u);
    all.resize(6);
    EXPECT_EQ(all, (Bytes{'h', 'e', 'l', 'P', '!', '?'}));
    EXPECT_EQ(stream.read(all.data(), 1), 0u);

    // Writing after a gap fills it with zeros; shrinking cuts the end.
    stream.seek(8);
    // Position 8 lies two bytes past the end at 6, so the write leaves bytes 6 and 7 as zeros and
    // the size becomes 9.
    stream.write("x", 1);
    EXPECT_EQ(stream.size(), 9u);
    stream.seek(6);
    Bytes gap(3);
    stream.read(gap.data(), 3);
    EXPECT_EQ(gap, (Bytes{0, 0, 'x'}));
    stream.setSize(2);
    EXPECT_EQ(stream.size(), 2u);
}

TEST(ByteStream, MemoryStream) {
    MemoryStream stream;
    Exercise(stream);
    EXPECT_EQ(stream.Contents(), (Bytes{'h', 'e'}));
    // A stream built from given bytes starts at position 0, so reads begin at its first byte.
    MemoryStream given(Bytes{1, 2, 3});
    EXPECT_EQ(given.size(), 3u);
    EXPECT_EQ(given.position(), 0u);
}

TEST(ByteStream, FileStream) {
    const test::TScratchFolder dir;
    const std::string name = (dir.Path() / "data.bin").string();
    {
        // Text left in the file beforehand makes the zero size below show that Create empties an
        // existing file.
        std::ofstream old(name);
        old << "old content that must go";
    }
    {
        FileStream stream(name, FileStream::Mode::Create);
        EXPECT_EQ(stream.size(), 0u);  // created streams start empty
        EXPECT_GE(stream.Handle(), 0);
        EXPECT_EQ(stream.FileName(), name);
        Exercise(stream);
    }
    // Reopening after the writer's scope has ended shows that the cut to 2 bytes reached the file
    // itself.
    FileStream reader(name, FileStream::Mode::Read);
    Bytes back(2);
    EXPECT_EQ(reader.read(back.data(), 2), 2u);
    EXPECT_EQ(back, (Bytes{'h', 'e'}));
    EXPECT_THROW(reader.write("x", 1), EStreamError);

    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // The umask can only be read by setting it, so the old mask is put back straight away.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
}

TEST(ByteStream, FileErrorsNameTheFileAndTheReason) {
    const test::TScratchFolder dir;
    const std::string missing = (dir.Path() / "no-such-folder" / "x").string();
    struct Case {
        std::string name;
        FileStream::Mode mode;
        std::string message;
    };
    // Each expected message joins the quoted name with the system's text for the failure; a folder
    // opened for reading fails with "Is a directory".
    const Case cases[] = {
        {missing, FileStream::Mode::Read, "Cannot open file \"" + missing + "\". No such file or directory"},
        {missing, FileStream::Mode::Create,
         "Cannot create file \"" + missing + "\". No such file or directory"},
        {(dir.Path() / "").string(), FileStream::Mode::Read,
         "Cannot open file \"" + (dir.Path() / "").string() + "\". Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            FileStream stream(c.name, c.mode);
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (const EFOpenError& e) {
            // A Read case that raised EFCreateError, or a Create case that raised EFOpenError,
            // fails this mode check.
            EXPECT_EQ(c.mode, FileStream::Mode::Read);
            EXPECT_EQ(e.what(), c.message);
        } catch (const EFCreateError& e) {
            EXPECT_EQ(c.mode, FileStream::Mode::Create);
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(ByteStream, CreateInAReadOnlyFolderIsRefused) {
    // The superuser is not stopped by permission bits, so the create would succeed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write anywhere";
    }
    const test::TScratchFolder dir;
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    // Read and execute without write let the owner look into the folder but not add entries to it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string name = (locked / "x").string();
    try {
        FileStream stream(name, FileStream::Mode::Create);
        ADD_FAILURE() << "created " << name;
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + name + "\". Permission denied");
    }
    // Write permission comes back so that the folder's entries can be removed afterwards.
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace larkvault
