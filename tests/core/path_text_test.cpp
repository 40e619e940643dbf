/*
 * Checks the path-text helpers against std::filesystem. NormalPathText must give what absolute
 * plus lexically_normal gives, with the trailing separator dropped, and the part functions split,
 * join and compare normal paths.
 */
#include "core/files/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace larkvault {
namespace {

namespace fs = std::filesystem;

// std::filesystem is the reference: absolute, lexically normal, no trailing separator.
std::string ReferenceNormal(const std::string& name) {
    fs::path path = fs::absolute(fs::path(name.empty() ? "." : name)).lexically_normal();
    // A path ending in a separator has an empty filename after normalising, so taking its parent
    // drops the separator: "/a/b/" becomes "/a/b". The root has no relative path and stays "/".
    if (path.has_relative_path() && !path.has_filename()) {
        path = path.parent_path();
    }
    return path.string();
}

TEST(PathText, NormalPathsMatchTheFileSystemLibrary) {
    for (const std::string name :
         {"/a/b", "/a//b/", "/a/./b/../c", "/a/b/..", "/a/b/../..", "/..", "/../a", "/", "/.",
          "/a/.hidden/..dots/...", "/a/b.c/", "", ".", "./", "rel/x", "../x", "rel/../../y", "a/./b//"}) {
        SCOPED_TRACE(name);
        // Relative names, and the empty name read as ".", are made absolute against the current
        // folder on both sides.
        EXPECT_EQ(NormalPathText(name), ReferenceNormal(name));
    }
    // The library keeps a leading "//" apart; on Linux it is the root like "/".
    EXPECT_EQ(NormalPathText("//"), "/");
    EXPECT_EQ(NormalPathText("//a//b"), "/a/b");
}

TEST(PathText, PartsAndPlacesOfNormalPaths) {
    EXPECT_EQ(FolderOfPath("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(FolderOfPath("/c.txt"), "/");
    EXPECT_EQ(FileNameOfPath("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(FileNameOfPath("c.txt"), "c.txt");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");

    struct Case {
        std::string_view folder, base;
        bool below;
        std::string_view relative;
    };
    // Being below is decided by whole components: "/ab/c" shares the text "/a" but is not below
    // it, and a folder is below itself with an empty relative part.
    for (const Case& c :
         {Case{"/a/b/c", "/a", true, "b/c"}, Case{"/a", "/a", true, ""}, Case{"/ab/c", "/a", false, ""},
          Case{"/a", "/a/b", false, ""}, Case{"/x/y", "/", true, "x/y"}, Case{"/", "/", true, ""}}) {
        SCOPED_TRACE(std::string(c.folder) + " below " + std::string(c.base));
        // The preset value means a case that is below must overwrite it. For the other cases it is
        // not checked.
        std::string_view relative = "unset";
        EXPECT_EQ(RelativeBelow(c.folder, c.base, relative), c.below);
        if (c.below) {
            EXPECT_EQ(relative, c.relative);
        }
    }
}

}  // namespace
}  // namespace larkvault
