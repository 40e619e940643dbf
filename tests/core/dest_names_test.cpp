/*
 * Checks how output file names are chosen. TDestNames is first given every source with AddSource,
 * then Reserve is asked, row by row, for each source's output path, given an optional base folder
 * and an optional replacement extension. Real files are written to a scratch folder, because the
 * choice depends on which paths name the same file, including hard links and symbolic links.
 * TDMCommon::GetDestFileName is checked for mirroring folders and creating them, and FileExtOf for
 * splitting off the extension.
 */
#include "core/batch/dest_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::TScratchFolder;
using test::WriteFileBytes;

// One source: the path of the file, its base folder, a replacement extension (empty keeps the
// source's own) and the path Reserve must return.
struct TNameRow {
    std::string file;  // below the scratch folder
    std::string base;  // below the scratch folder; empty for a single file
    std::string newExt;
    std::string expected;  // below the scratch folder
};

// One case: a new TDestNames is built for each case from the output folder and the suffix.
struct TNameCase {
    const char* name;
    std::string dest;  // below the scratch folder
    std::string suffix;
    std::vector<TNameRow> rows;
};

// The cases trace the rules. A file under its base is mirrored below the output folder, and a file
// outside it goes straight into that folder. A name that would hit a source takes the suffix
// before its last dot, so archive.tar.gz becomes archive.tar_encpt.gz. A name already reserved
// gets a number instead: y/a.txt becomes out/a_encpt_2.txt. The output never takes the source's
// own name, even when the suffix is empty.
TEST(DestNames, OutputNames) {
    const TNameCase cases[] = {
        {"folders are mirrored below the output folder",
         "out/",
         "_encpt",
         {{"data/sub/deeper/a.txt", "data", "", "out/sub/deeper/a.txt"},
          {"data/b.txt", "data", "", "out/b.txt"},
          {"data/sub/c.txt", "data/", "", "out/sub/c.txt"}}},
        {"an output beside its source takes the suffix",
         "data",
         "_encpt",
         {{"data/sub/a.txt", "data", "", "data/sub/a_encpt.txt"}}},
        {"single files beside themselves",
         "pick/",
         "_encpt",
         {{"pick/a.txt", "", "", "pick/a_encpt.txt"},
          {"pick/archive.tar.gz", "", "", "pick/archive.tar_encpt.gz"},
          {"pick/Makefile", "", "", "pick/Makefile_encpt"}}},
        {"two sources to one name",
         "out",
         "_encpt",
         {{"x/a.txt", "", "", "out/a.txt"},
          {"y/a.txt", "", "", "out/a_encpt_2.txt"},
          {"z/a.txt", "", "", "out/a_encpt_3.txt"}}},
        {"the suffixed name is itself a source",
         "pick",
         "_encpt",
         {{"pick/a.txt", "", "", "pick/a_encpt_2.txt"},
          {"pick/a_encpt.txt", "", "", "pick/a_encpt_encpt.txt"}}},
        {"another source lies in the output folder",
         "out",
         "_encpt",
         {{"in/a.txt", "", "", "out/a_encpt.txt"}, {"out/a.txt", "", "", "out/a_encpt_2.txt"}}},
        {"the same file listed twice",
         "pick",
         "_encpt",
         {{"pick/a.txt", "", "", "pick/a_encpt.txt"}, {"pick/./a.txt", "", "", "pick/a_encpt_2.txt"}}},
        {"a file outside its base folder goes straight into the output folder",
         "out",
         "_encpt",
         {{"other/deep/b.txt", "data", "", "out/b.txt"},
          {"data/../escape.txt", "data", "", "out/escape.txt"}}},
        {"a replaced extension comes after the suffix",
         "pick",
         "_encpt",
         {{"pick/report.doc", "", ".dat", "pick/report_encpt.dat"},
          {"pick/notes", "", ".dat", "pick/notes_encpt.dat"}}},
        {"a replaced extension elsewhere",
         "out",
         "_decpt",
         {{"pick/report.doc", "", ".dat", "out/report.dat"},
          {"pick/report.dat", "", "", "out/report_decpt_2.dat"}}},
        {"an empty suffix still never gives the source's name",
         "pick",
         "",
         {{"pick/a.txt", "", "", "pick/a_2.txt"}}},
    };
    // Each case gets its own scratch folder, so files left by an earlier case cannot cause a
    // clash.
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFolder folder;
        // Maps a name relative to the case onto the scratch folder. A trailing "/", as in "out/",
        // is kept in the path.
        const auto at = [&](const std::string& name) { return (folder.Path() / name).string(); };
        TDestNames names(at(c.dest), c.suffix);
        // Every source is written and registered before any name is reserved. A later row's source
        // must already count as taken, as pick/a_encpt.txt does when the name for pick/a.txt is
        // chosen.
        for (const TNameRow& row : c.rows) {
            fs::create_directories(fs::path(at(row.file)).parent_path());
            WriteFileBytes(at(row.file), "source");
            names.AddSource(at(row.file));
        }
        for (const TNameRow& row : c.rows) {
            SCOPED_TRACE(row.file);
            // An empty base is passed as "" rather than as the scratch folder itself, which marks
            // the row as a single file.
            EXPECT_EQ(names.Reserve(at(row.file), row.base.empty() ? "" : at(row.base), row.newExt),
                      at(row.expected));
        }
    }
}

// The same file by another path than the list's: a hard link, or the output
// folder reached through a symbolic link.
TEST(DestNames, TheSourceByAnotherPathTakesTheSuffix) {
    TScratchFolder folder;
    fs::create_directories(folder.Path() / "pick");
    fs::create_directories(folder.Path() / "out");
    const std::string source = folder.File("pick/a.txt");
    WriteFileBytes(source, "source");
    // out/a.txt becomes the source itself under another path, so the plain name out/a.txt must not
    // be used.
    fs::create_hard_link(source, folder.Path() / "out/a.txt");
    // link/a.txt then names the same file as pick/a.txt.
    fs::create_directory_symlink(folder.Path() / "pick", folder.Path() / "link");

    TDestNames toOut(folder.File("out"), "_encpt");
    toOut.AddSource(source);
    EXPECT_EQ(toOut.Reserve(source, ""), folder.File("out/a_encpt.txt"));

    // Found after a name of the same folder that was not in use.
    const std::string other = folder.File("pick/b.txt");
    WriteFileBytes(other, "other");
    TDestNames afterAFreeName(folder.File("out"), "_encpt");
    afterAFreeName.AddSource(other);
    afterAFreeName.AddSource(source);
    // b.txt takes its plain name. Checking it first shows that the source is still recognised
    // under another path afterwards.
    EXPECT_EQ(afterAFreeName.Reserve(other, ""), folder.File("out/b.txt"));
    EXPECT_EQ(afterAFreeName.Reserve(source, ""), folder.File("out/a_encpt.txt"));

    TDestNames toLink(folder.File("link"), "_encpt");
    toLink.AddSource(source);
    // link/a.txt would be the source reached through the link, so the suffix is added.
    EXPECT_EQ(toLink.Reserve(source, ""), folder.File("link/a_encpt.txt"));
}

TEST(DestNames, GetDestFileNameCreatesTheMirroredFolder) {
    TScratchFolder folder;
    fs::create_directories(folder.Path() / "data/sub");
    WriteFileBytes(folder.File("data/sub/a.txt"), "source");
    TDMCommon module;
    module.EncSuffix = "_encpt";
    std::string dest;
    // With base data and output out/, the sub folder is mirrored and created, so the caller can
    // write to the returned path at once.
    module.GetDestFileName(folder.File("data/sub/a.txt"), folder.File("data"), folder.File("out") + "/",
                           dest);
    EXPECT_EQ(dest, folder.File("out/sub/a.txt"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "out/sub"));

    // When the output folder is the base folder itself, the file lands beside its source and takes
    // EncSuffix.
    module.GetDestFileName(folder.File("data/sub/a.txt"), folder.File("data"), folder.File("data") + "/",
                           dest);
    EXPECT_EQ(dest, folder.File("data/sub/a_encpt.txt"));
}

// The extension runs from the last dot of the file name and includes the dot. A dot in a folder
// name does not count, a name that starts with a dot is all extension, a trailing dot gives ".",
// and case is kept.
TEST(DestNames, ExtensionIsTheTailFromTheLastDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"a.txt", ".txt"},      {"archive.tar.gz", ".gz"}, {"Makefile", ""},      {"/x/dir.d/Makefile", ""},
        {".bashrc", ".bashrc"}, {"/x/y/name.", "."},       {"PHOTO.JPG", ".JPG"},
    };
    for (const auto& [name, ext] : cases) {
        EXPECT_EQ(FileExtOf(name), ext) << name;
    }
}

}  // namespace
}  // namespace larkvault
