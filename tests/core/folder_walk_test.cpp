/*
 * Tests WalkFolder against real trees built in a scratch folder, comparing its Files, SpecialFiles
 * and Unreadable lists with exact, ordered expectations. The fixture's Make builds entries, and
 * Path and Root spell the absolute paths the walk is expected to report. The cases cover name
 * order across nested folders, relative roots, the program's unfinished outputs, symbolic links,
 * fifos and sockets, an excluded output folder, and failures that are recorded while the walk goes
 * on. Tests that change the working directory or permissions restore them before checking
 * anything.
 */
#include "core/files/folder_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "too_deep_tree.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::TooDeepTree;
using test::TScratchFolder;
using test::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a fresh scratch folder; every path it builds or expects lies below that folder.
class FolderWalkTest : public ::testing::Test {
protected:
    // A file (or, with a trailing "/", a folder) below the scratch folder, with
    // its parents.
    std::string Make(const std::string& relative) {
        // The relative part may hold "." or "..", which only the returned string has removed.
        const fs::path path = m_scratch.Path() / relative;
        // A trailing slash makes a folder, which a walk lists only through the files inside it.
        if (relative.ends_with('/')) {
            fs::create_directories(path);
        } else {
            fs::create_directories(path.parent_path());
            WriteFileBytes(path, "x");
        }
        // lexically_normal drops "." and ".." parts, so the returned string can be compared
        // directly with the walk's normalized absolute paths.
        return path.lexically_normal().string();
    }
    std::string Path(const std::string& relative) const { return (m_scratch.Path() / relative).string(); }
    std::string Root() const { return m_scratch.Path().string(); }

    TScratchFolder m_scratch;
};

// Reduces skipped entries to their paths so ElementsAre can compare them with plain strings.
std::vector<std::string> PathsOf(const std::vector<TWalkSkip>& skips) {
    std::vector<std::string> paths;
    for (const TWalkSkip& skip : skips) {
        paths.push_back(skip.Path);
    }
    return paths;
}

// The expected order is case-sensitive and follows byte values: '.' sorts before 'B', and 'B'
// before 'a'. So ".hidden", "B.txt", then the files under "a" sorted among themselves, then
// "b.txt" and "c.txt"; the empty folder adds nothing.
TEST_F(FolderWalkTest, NameOrderWithSubFolderFilesWhereTheFolderComes) {
    Make("b.txt");
    Make("a/z.txt");
    Make("a/deep/m.txt");
    Make("a/b.txt");
    Make(".hidden");
    Make("B.txt");
    Make("c.txt");
    Make("empty/");

    const TFolderWalk walk = WalkFolder(Root());

    EXPECT_THAT(walk.Files, ElementsAre(Path(".hidden"), Path("B.txt"), Path("a/b.txt"), Path("a/deep/m.txt"),
                                        Path("a/z.txt"), Path("b.txt"), Path("c.txt")));
    EXPECT_THAT(walk.SpecialFiles, IsEmpty());
    EXPECT_THAT(walk.Unreadable, IsEmpty());
}

TEST_F(FolderWalkTest, RelativeOrSeparatorEndedFolderGivesAbsolutePaths) {
    const std::string file = Make("tree/a.txt");
    const fs::path before = fs::current_path();
    // Relative roots resolve against the working directory, which is set back before any check so
    // the rest of the suite runs from where it started.
    fs::current_path(m_scratch.Path());
    const TFolderWalk relative = WalkFolder("tree");
    const TFolderWalk dotted = WalkFolder("./tree/");
    fs::current_path(before);

    EXPECT_THAT(relative.Files, ElementsAre(file));
    EXPECT_THAT(dotted.Files, ElementsAre(file));
}

TEST_F(FolderWalkTest, ProgramsUnfinishedOutputsAreNoSources) {
    // Hidden names ending in ".lvtmp" are expected to be dropped at the top and in a subfolder
    // alike.
    Make(".report.pdf.1f2e3d4c5b6a7980.lvtmp");
    Make("sub/.a.txt.0000000000000000.lvtmp");
    // Only a hidden name with that ending is one of ours.
    const std::string visible = Make("notes.lvtmp");
    const std::string hidden = Make(".lvtmp.txt");

    const TFolderWalk walk = WalkFolder(Root());

    // ".lvtmp.txt" comes first because '.' sorts before 'n'.
    EXPECT_THAT(walk.Files, ElementsAre(hidden, visible));
}

TEST_F(FolderWalkTest, LinkToFileCountsAsThatFileUnderTheLinksName) {
    const std::string target = Make("data/real.txt");
    // The link is reported under its own path rather than the target's, so the target appears
    // twice in effect; "data/real.txt" precedes "link.txt" since 'd' < 'l'.
    fs::create_symlink(target, Path("link.txt"));

    const TFolderWalk walk = WalkFolder(Root());

    EXPECT_THAT(walk.Files, ElementsAre(target, Path("link.txt")));
}

TEST_F(FolderWalkTest, SpecialEntriesAreNamedWithTheirKindAndNeverListed) {
    Make("keep.txt");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // Binding the socket creates a socket entry in the folder, and that entry stays after the
    // descriptor is closed.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket");
    // The address was zero-filled, so when the path is shorter than sun_path the copy keeps a
    // terminating zero after it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    // A link to a device is expected to be reported by its target's kind, "device".
    fs::create_symlink("/dev/null", Path("device"));
    // Two links that point at each other never resolve, giving a loop.
    fs::create_symlink(Path("loop-b"), Path("loop-a"));
    fs::create_symlink(Path("loop-a"), Path("loop-b"));
    // A link back to the root would make a walk that follows links endless.
    fs::create_directory_symlink(Root(), Path("up"));
    fs::create_symlink(Path("gone"), Path("dangling"));
    // A link to a fifo is reported as "FIFO", like the fifo itself.
    fs::create_symlink(Path("fifo"), Path("fifo-link"));

    const TFolderWalk walk = WalkFolder(Root());

    EXPECT_THAT(walk.Files, ElementsAre(Path("keep.txt")));
    EXPECT_THAT(walk.Unreadable, IsEmpty());
    // Listed in name order with the exact reason texts the walk must give.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"dangling", "symbolic link to nothing"},
        {"device", "device"},
        {"fifo", "FIFO"},
        {"fifo-link", "FIFO"},
        {"loop-a", "symbolic link loop"},
        {"loop-b", "symbolic link loop"},
        {"socket", "socket"},
        {"up", "symbolic link to a folder"},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of SpecialFiles.
    ASSERT_EQ(walk.SpecialFiles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(walk.SpecialFiles[i].Path, Path(expected[i].first));
        EXPECT_EQ(walk.SpecialFiles[i].Reason, expected[i].second) << expected[i].first;
    }
}

// Beyond photos/enc, the walk sees four files: a.jpg, enc/a.jpg, enc/deeper/b.jpg and
// sub/enc/c.jpg. Excluding photos/enc leaves only a.jpg and sub/enc/c.jpg.
TEST_F(FolderWalkTest, OutputFolderInsideTheSourceIsLeftOutUnderAnySpelling) {
    const std::string source = Make("photos/a.jpg");
    Make("photos/enc/a.jpg");
    Make("photos/enc/deeper/b.jpg");
    // Same name elsewhere: only the output folder itself is left out.
    const std::string other = Make("photos/sub/enc/c.jpg");

    // All three spellings name the same folder once "." and ".." are resolved, and one of them has
    // a trailing separator.
    for (const std::string& exclude :
         {Path("photos/enc"), Path("photos/sub/../enc/"), Path("photos/./enc")}) {
        const TFolderWalk walk = WalkFolder(Path("photos"), exclude);
        EXPECT_THAT(walk.Files, ElementsAre(source, other)) << exclude;
    }
    // A link that leads to the output folder must exclude it as well, so the exclusion is expected
    // to compare resolved locations.
    fs::create_directory_symlink(Path("photos/enc"), Path("out-link"));
    EXPECT_THAT(WalkFolder(Path("photos"), Path("out-link")).Files, ElementsAre(source, other));
    // An output folder not made yet leaves the walk whole.
    EXPECT_EQ(WalkFolder(Path("photos"), Path("photos/new")).Files.size(), 4u);
}

// A root that does not exist gives no files and exactly one Unreadable entry, naming the root with
// the system's error message.
TEST_F(FolderWalkTest, MissingFolderIsOneUnreadableEntry) {
    const TFolderWalk walk = WalkFolder(Path("nowhere"));

    EXPECT_THAT(walk.Files, IsEmpty());
    ASSERT_EQ(walk.Unreadable.size(), 1u);
    EXPECT_EQ(walk.Unreadable[0].Path, Path("nowhere"));
    EXPECT_EQ(walk.Unreadable[0].Reason, "No such file or directory");
}

TEST_F(FolderWalkTest, EntryThatCannotBeReadIsNamedAndTheWalkGoesOn) {
    const std::string before = Make("a.txt");
    // The tree built under "m" holds one entry the walk cannot read, reported with "File name too
    // long".
    const TooDeepTree deep(Root(), "m");
    const std::string after = Make("z.txt");

    const TFolderWalk walk = WalkFolder(Root());

    // "a.txt" and "z.txt" sort before and after "m", proving the walk carries on past the failure.
    EXPECT_THAT(walk.Files, ElementsAre(before, after));
    ASSERT_EQ(walk.Unreadable.size(), 1u);
    EXPECT_TRUE(walk.Unreadable[0].Path.starts_with(Path("m/")));
    EXPECT_EQ(walk.Unreadable[0].Reason, "File name too long");
}

TEST_F(FolderWalkTest, FolderWithoutReadPermissionIsNamedAndTheWalkGoesOn) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    Make("locked/secret.txt");
    const std::string open = Make("open/a.txt");
    // With no permissions, the folder cannot be listed, so its file is never seen.
    fs::permissions(Path("locked"), fs::perms::none);

    const TFolderWalk walk = WalkFolder(Root());
    // Permissions come back before the checks, so the scratch folder can still be removed even if
    // a check fails.
    fs::permissions(Path("locked"), fs::perms::owner_all);

    EXPECT_THAT(walk.Files, ElementsAre(open));
    EXPECT_THAT(PathsOf(walk.Unreadable), ElementsAre(Path("locked")));
}

}  // namespace
}  // namespace larkvault
