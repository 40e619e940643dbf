// Where and how outputs are created: relative to the output folder without
// following links inside it, private while written, with the source's permission
// bits; copies in steps that can be stopped; temporary files of dead runs removed,
// those of other machines and containers only when a day old.
#include "core/files/output_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher_errors.h"
#include "core/data_module.h"
#include "core/files/file_copy.h"
#include "core/files/file_transforms.h"
#include "core/files/output_tree.h"
#include "core/files/temporary_names.h"
#include "file_test_support.h"
#include "io/stream_errors.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::HasTemporaryFiles;
using test::ReadFileBytes;
using test::TScratchFolder;
using test::WriteFileBytes;
using ::testing::HasSubstr;

const bool kUsesMemoryTempFolder = test::PreferMemoryTempFolder();

const TCipherArgs kCipher{"password",
                          TKeyEncoding::UTF8,
                          TKeySize::AES128,
                          TDMCommon::AESInitVector,
                          TPaddingMode::PKCS7Padding,
                          TChainingMode::CBC};

// Makes the output of src as each kind of row does, in dest's folder.
enum class Kind { Whole, Fast, Decrypt, Copy };

void MakeOutput(Kind kind, const std::string& src, TOutputTree& tree, const std::string& dest) {
    if (kind == Kind::Copy) {
        ASSERT_TRUE(CopyWholeFile(src, tree, dest, nullptr));
        return;
    }
    const TTransformKind transform = kind == Kind::Whole  ? TTransformKind::EncryptWhole
                                     : kind == Kind::Fast ? TTransformKind::EncryptFast
                                                          : TTransformKind::DecryptWhole;
    TransformInto(transform, src, tree, dest, kCipher, nullptr)->Commit();
}

// Outputs go through named temporary files while it lives, as on file systems
// that cannot make a file without a name.
class TNamedTemporaryFiles {
public:
    explicit TNamedTemporaryFiles(bool named) { UseNamedTemporaryFiles(named); }
    ~TNamedTemporaryFiles() { UseNamedTemporaryFiles(false); }
};

class TUmask {
public:
    explicit TUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~TUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

mode_t ModeOf(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

// Plaintext is never easier to read than its source: a private source gives a
// private output, whatever the umask lets new files be.
TEST(OutputFile, TakesTheSourcesPermissionsAsTheUmaskAllows) {
    const struct {
        mode_t source;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {0600, 022, 0600}, {0644, 022, 0644}, {0644, 077, 0600}, {0640, 002, 0640}, {0755, 022, 0755},
    };
    for (const auto& c : cases) {
        for (const bool named : {false, true}) {
            const TNamedTemporaryFiles way(named);
            for (const Kind kind : {Kind::Whole, Kind::Fast, Kind::Decrypt, Kind::Copy}) {
                SCOPED_TRACE(::testing::Message()
                             << std::oct << "source " << c.source << " umask " << c.umask << " kind "
                             << static_cast<int>(kind) << " named " << named);
                TScratchFolder folder;
                const std::string src = folder.File("src");
                TOutputTree tree(folder.Path().string());
                WriteFileBytes(src, std::string(64, 'x'));
                if (kind == Kind::Decrypt) {
                    WriteFileBytes(folder.File("plain"), std::string(64, 'x'));
                    MakeOutput(Kind::Whole, folder.File("plain"), tree, src);
                }
                ::chmod(src.c_str(), c.source);
                TUmask mask(c.umask);
                MakeOutput(kind, src, tree, folder.File("out"));
                EXPECT_EQ(ModeOf(folder.File("out")), c.expected);
            }
        }
    }
}

// A link inside the output tree never carries an output outside it; the output
// folder the user named may itself be a link.
TEST(OutputFile, NeverPassesALinkInsideTheOutputFolder) {
    TScratchFolder folder;
    fs::create_directories(folder.File("out/real"));
    fs::create_directories(folder.File("elsewhere"));
    fs::create_directory_symlink("../elsewhere", folder.File("out/sub"));
    fs::create_directory_symlink("../../elsewhere", folder.File("out/real/deeper"));
    fs::create_directory_symlink("out", folder.File("named-link"));
    const std::string src = folder.File("src.txt");
    WriteFileBytes(src, "private plaintext");

    TOutputTree tree(folder.File("out"));
    for (const std::string& dest : {folder.File("out/sub/a.txt"), folder.File("out/sub/new/a.txt"),
                                    folder.File("out/real/deeper/a.txt")}) {
        SCOPED_TRACE(dest);
        for (const Kind kind : {Kind::Whole, Kind::Fast}) {
            try {
                MakeOutput(kind, src, tree, dest);
                ADD_FAILURE() << "no error raised";
            } catch (const EFCreateError& e) {
                EXPECT_THAT(e.what(), HasSubstr("\"" + dest + "\""));
                EXPECT_THAT(e.what(), HasSubstr("symbolic link"));
            }
        }
        try {
            MakeOutput(Kind::Copy, src, tree, dest);
            ADD_FAILURE() << "no error raised";
        } catch (const ECopyError& e) {
            EXPECT_THAT(e.what(), HasSubstr("symbolic link"));
            EXPECT_EQ(e.Code(), ELOOP);
        }
    }
    EXPECT_TRUE(fs::is_empty(folder.File("elsewhere")));

    // Through the link the user named, and into a new folder below it.
    TOutputTree named(folder.File("named-link"));
    MakeOutput(Kind::Copy, src, named, folder.File("named-link/new/a.txt"));
    EXPECT_EQ(ReadFileBytes(folder.File("out/new/a.txt")), "private plaintext");

    // A link in the output's own place is replaced, not followed.
    WriteFileBytes(folder.File("victim"), "untouched");
    fs::create_symlink("../victim", folder.File("out/b.txt"));
    MakeOutput(Kind::Copy, src, tree, folder.File("out/b.txt"));
    EXPECT_FALSE(fs::is_symlink(folder.File("out/b.txt")));
    EXPECT_EQ(ReadFileBytes(folder.File("victim")), "untouched");
}

TEST(OutputFile, AnOutputOutsideTheTreeIsRefused) {
    TScratchFolder folder;
    WriteFileBytes(folder.File("src"), "content");
    TOutputTree tree(folder.File("out"));
    EXPECT_THROW(MakeOutput(Kind::Whole, folder.File("src"), tree, folder.File("out/../escaped")),
                 EFCreateError);
    EXPECT_FALSE(fs::exists(folder.File("escaped")));
}

// An output folder that is missing is named as missing, not as a file that
// could not be opened; one that cannot be made says why (a read-only disk
// refuses it as a file in the way of its parent does here).
TEST(OutputFile, AMissingOutputFolderIsNamedAsMissing) {
    struct Case {
        const char* root;
        bool create;
        const char* says;
    };
    const Case cases[] = {
        {"plain/out", true, "\" does not exist and cannot be created. Not a directory"},
        {"missing/out", false, "\" does not exist"},
    };
    TScratchFolder folder;
    WriteFileBytes(folder.File("src"), "content");
    WriteFileBytes(folder.File("plain"), "a file where a folder should be");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        const std::string root = folder.File(c.root);
        TOutputTree tree(root, c.create);
        try {
            MakeOutput(Kind::Copy, folder.File("src"), tree, root + "/a.txt");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr("The output folder \"" + root + c.says));
            EXPECT_THAT(error.what(), HasSubstr(root + "/a.txt"));
        }
        EXPECT_FALSE(fs::exists(root));
    }
}

// A folder below the output folder that cannot be opened is named as a folder.
TEST(OutputFile, AFolderThatCannotBeOpenedIsNamedAsAFolder) {
    TScratchFolder folder;
    WriteFileBytes(folder.File("src"), "content");
    TOutputTree tree(folder.File("out"));
    const std::string sub = folder.File("out/" + std::string(300, 'n'));
    try {
        MakeOutput(Kind::Copy, folder.File("src"), tree, sub + "/a.txt");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("Cannot open folder \"" + sub + "\". File name too long"));
    }
}

// Copies go in steps with a report after each; a stop before the end leaves
// nothing and keeps the older destination.
TEST(OutputFile, CopiesReportEachStepAndStopPromptly) {
    const std::uint64_t size = 2 * kCopyStepBytes + 100;
    for (const Kind kind : {Kind::Copy, Kind::Fast}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TScratchFolder folder;
        const std::string src = folder.File("src");
        WriteFileBytes(src, "0123456789abcdef-the-head");
        fs::resize_file(src, size);
        TOutputTree tree(folder.Path().string());
        const std::string dest = folder.File("dest");
        const std::int64_t tail =
            kind == Kind::Fast ? static_cast<std::int64_t>(size) - 16 : static_cast<std::int64_t>(size);
        const auto run = [&](const TAESProgressEvent& progress) {
            if (kind == Kind::Copy) {
                return CopyWholeFile(src, tree, dest, progress);
            }
            TransformInto(TTransformKind::EncryptFast, src, tree, dest, kCipher, progress)->Commit();
            return true;
        };

        std::vector<std::int64_t> positions;
        ASSERT_TRUE(run([&](bool&, std::int64_t, std::int64_t Max, std::int64_t Position) {
            EXPECT_EQ(Max, tail);
            positions.push_back(Position);
        }));
        const auto step = static_cast<std::int64_t>(kCopyStepBytes);
        EXPECT_EQ(positions, (std::vector<std::int64_t>{0, step, 2 * step, tail}));
        EXPECT_EQ(fs::file_size(dest), kind == Kind::Fast ? size + 16 : size);

        if (kind == Kind::Copy) {
            WriteFileBytes(dest, "older file");
            int calls = 0;
            EXPECT_FALSE(run([&](bool& Cancel, std::int64_t, std::int64_t, std::int64_t Position) {
                ++calls;
                Cancel = Position > 0;
            }));
            EXPECT_EQ(calls, 2) << "the copy stops at the first step";
            EXPECT_EQ(ReadFileBytes(dest), "older file");
            EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
        }
    }
}

TEST(OutputFile, ACopysErrorCarriesTheSystemsCode) {
    TScratchFolder folder;
    TOutputTree tree(folder.Path().string());
    try {
        CopyWholeFile(folder.File("missing"), tree, folder.File("dest"), nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const ECopyError& e) {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_THAT(e.what(), HasSubstr(folder.File("missing")));
    }
}

pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A temporary name of this process, with the pid and the random part given.
std::string OwnTemporary(const std::string& name, const std::string& pid,
                         const std::string& random = "0123456789abcdef") {
    return "." + name + "." + std::string(OwnTemporaryTag()) + "." + pid + "." + random + ".lvtmp";
}

// Where files cannot be made without a name, a killed run leaves a temporary file;
// a later run removes those of processes that are gone, and only those. A pid is
// judged only in names of this machine and process namespace (the tag): another
// machine or container sharing the folder may be writing the others, which are
// removed only once unchanged for a day.
TEST(OutputFile, TemporaryFilesOfDeadProcessesAreRemoved) {
    TScratchFolder folder;
    const std::string dead = std::to_string(DeadPid());
    const std::string self = std::to_string(::getpid());
    const std::string live = std::to_string(::getppid());
    const std::string otherTag = OwnTemporaryTag() == "0123456789ab" ? "ba9876543210" : "0123456789ab";
    struct Case {
        std::string name;
        bool dayOld;
        bool removed;
    };
    const std::vector<Case> cases{
        {OwnTemporary("a.txt", dead), false, true},
        {OwnTemporary("archive.tar.gz", dead, "fedcba9876543210"), false, true},
        {OwnTemporary("b.txt", self), true, false},  // this process is writing it
        {OwnTemporary("c.txt", live), true, false},  // so may that one
        {".d.txt." + otherTag + "." + live + ".0123456789abcdef.lvtmp", false, false},
        {".e.txt." + otherTag + "." + dead + ".0123456789abcdef.lvtmp", false, false},
        {".f.txt." + otherTag + "." + live + ".0123456789abcdef.lvtmp", true, true},
        // Names without a tag, as older versions wrote them.
        {".g.txt." + dead + ".0123456789abcdef.lvtmp", false, false},
        {".h.txt." + live + ".0123456789abcdef.lvtmp", true, true},
        {".i.txt.0123456789abcdef.lvtmp", true, false},              // no process named
        {"j.txt." + dead + ".0123456789abcdef.lvtmp", true, false},  // not hidden: a user's file
        {OwnTemporary("k.txt", dead) + ".bak", true, false},
        {".notes.lvtmp", true, false},
        {"a.txt", true, false},
    };
    const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 60 * 60;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        WriteFileBytes(folder.File(c.name), "x");
        if (c.dayOld) {
            const struct timespec times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, folder.File(c.name).c_str(), times, 0), 0) << c.name;
        }
        if (!c.removed) {
            expected.push_back(c.name);
        }
    }
    const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
    RemoveStaleTemporaryFiles(fd);
    ::close(fd);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
}

// The tag is this process's, and what the name tells is what was written in it.
TEST(OutputFile, TemporaryNamesCarryTheTagAndThePid) {
    const std::string_view tag = OwnTemporaryTag();
    EXPECT_EQ(tag.size(), 12u);
    EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string_view::npos) << tag;
    for (const std::string& name :
         std::vector<std::string>{"a.txt", "archive.0123456789ab", std::string(255, 'n')}) {
        const std::string temporary = TemporaryName(name);
        EXPECT_LE(temporary.size(), 255u) << name;
        const auto parts = ParseTemporaryName(temporary);
        ASSERT_TRUE(parts.has_value()) << temporary;
        EXPECT_EQ(parts->Tag, tag) << temporary;
        EXPECT_EQ(parts->Pid, ::getpid()) << temporary;
    }
}

// A destination name as long as a file system allows still gets its temporary file.
TEST(OutputFile, ALongNameFitsItsTemporaryName) {
    const TNamedTemporaryFiles way(true);
    TScratchFolder folder;
    const std::string src = folder.File("src");
    WriteFileBytes(src, std::string(1024, 'p'));
    const std::string longName = std::string(251, 'n') + ".txt";
    TOutputTree tree(folder.Path().string());
    std::string seen;
    ASSERT_TRUE(
        CopyWholeFile(src, tree, folder.File(longName), [&](bool&, std::int64_t, std::int64_t, std::int64_t) {
            for (const std::string& name : folder.Entries()) {
                if (name.ends_with(".lvtmp")) {
                    seen = name;
                }
            }
        }));
    EXPECT_LE(seen.size(), 255u) << seen;
    ASSERT_TRUE(ParseTemporaryName(seen).has_value()) << seen;
    EXPECT_EQ(ParseTemporaryName(seen)->Tag, OwnTemporaryTag());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{longName, "src"}));
}

// A run killed while it replaced a destination leaves its complete output under
// a temporary name; the next output that replaces a file in that folder removes it.
TEST(OutputFile, ReplacingAFileRemovesWhatDeadRunsLeftInItsFolder) {
    TScratchFolder folder;
    const std::string src = folder.File("src");
    WriteFileBytes(src, "new content");
    WriteFileBytes(folder.File(OwnTemporary("dest", std::to_string(DeadPid()))), "output of a killed run");
    WriteFileBytes(folder.File("dest"), "older file");
    TOutputTree tree(folder.Path().string());

    ASSERT_TRUE(CopyWholeFile(src, tree, folder.File("dest"), nullptr));
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"dest", "src"}));
    EXPECT_EQ(ReadFileBytes(folder.File("dest")), "new content");
}

// The way file systems without nameless files take: the hidden temporary file
// is private while written, replaces an older destination when complete, is
// removed on failure and stop, and the first output in a folder removes what
// dead runs left there.
TEST(OutputFile, NamedTemporaryFilesLeaveNothingBehindEither) {
    const TNamedTemporaryFiles way(true);
    TScratchFolder folder;
    const std::string src = folder.File("src");
    WriteFileBytes(src, std::string(20 * 1024 * 1024 + 1, 'p'));  // not whole blocks: decryption fails
    ::chmod(src.c_str(), 0600);
    const std::string leftover = OwnTemporary("dest", std::to_string(DeadPid()));
    WriteFileBytes(folder.File(leftover), "partial plaintext of a killed run");
    WriteFileBytes(folder.File("dest"), "older file");
    TOutputTree tree(folder.Path().string());

    std::vector<std::string> seen;
    mode_t modeWhileWritten = 0;
    EXPECT_FALSE(CopyWholeFile(src, tree, folder.File("dest"),
                               [&](bool& Cancel, std::int64_t, std::int64_t, std::int64_t Position) {
                                   for (const std::string& name : folder.Entries()) {
                                       if (name.ends_with(".lvtmp")) {
                                           seen.push_back(name);
                                           modeWhileWritten = ModeOf(folder.File(name));
                                       }
                                   }
                                   Cancel = Position > 0;
                               }));
    ASSERT_EQ(seen.size(), 2u) << "one temporary file, present at both reports";
    EXPECT_TRUE(seen[0].starts_with(".dest." + std::string(OwnTemporaryTag()) + "." +
                                    std::to_string(::getpid()) + "."))
        << seen[0];
    EXPECT_EQ(modeWhileWritten, 0600);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"dest", "src"}));
    EXPECT_EQ(ReadFileBytes(folder.File("dest")), "older file");

    ASSERT_TRUE(CopyWholeFile(src, tree, folder.File("dest"), nullptr));
    EXPECT_EQ(fs::file_size(folder.File("dest")), fs::file_size(src));
    EXPECT_THROW(MakeOutput(Kind::Decrypt, src, tree, folder.File("bad")), EAESError);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"dest", "src"}));
}

// Rows done beside each other commit later, in list order: an output waits in its
// folder while the tree opens other folders, returns to its own, and is gone.
TEST(OutputFile, AnOutputCommitsIntoItsFolderAfterTheTreeHasMovedOn) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary files" : "nameless files");
        const TNamedTemporaryFiles way(named);
        TScratchFolder folder;
        const std::string src = folder.File("src");
        WriteFileBytes(src, "content of the source");
        const std::string root = folder.File("out");
        const std::vector<std::string> dests = {root + "/a/one", root + "/top", root + "/b/c/two",
                                                root + "/a/three"};
        std::vector<std::unique_ptr<TOutputFile>> waiting;
        {
            TOutputTree tree(root);
            for (const std::string& dest : dests) {
                waiting.push_back(
                    TransformInto(TTransformKind::EncryptWhole, src, tree, dest, kCipher, nullptr));
            }
        }
        for (std::size_t i = 0; i < dests.size(); ++i) {
            SCOPED_TRACE(dests[i]);
            EXPECT_FALSE(fs::exists(dests[i]));
            waiting[i]->Commit();
            EXPECT_TRUE(fs::is_regular_file(dests[i]));
        }
        waiting.clear();
        std::vector<std::string> inA;
        for (const auto& entry : fs::directory_iterator(root + "/a")) {
            inA.push_back(entry.path().filename().string());
        }
        std::sort(inA.begin(), inA.end());
        EXPECT_EQ(inA, (std::vector<std::string>{"one", "three"})) << "nothing else left in the folder";
    }
}

}  // namespace
}  // namespace larkvault
