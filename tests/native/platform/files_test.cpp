// Replacing and removing small files without following links, and reading only regular files.

#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_tree.h"

namespace warderlyn::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// Lists the entries themselves, so a dangling link still appears by name. Directory order is
// unspecified, and sorting lets callers compare with a fixed list.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Four starting states share one folder: a regular file, a link to a file outside it, a link to
// nothing, and a free name. Each must end as a regular file with its own text.
TEST(ReplaceFile, PutsANewRegularFileInPlaceOfWhateverFileOrLinkIsThere) {
  TempTree tree;
  tree.file("elsewhere/target", "keep me");
  tree.file("dir/old", "old bytes");
  tree.link("dir/link", tree.path("elsewhere/target"));
  tree.link("dir/dangling", tree.path("nowhere/at/all"));

  for (const char* name : {"old", "link", "dangling", "new"}) {
    const std::string path = tree.path(std::string("dir/") + name);
    ASSERT_TRUE(replace_file(path, std::string("fresh ") + name)) << name;
    // This looks at the path itself. Reading the new text back through a surviving link would
    // otherwise look like success.
    EXPECT_FALSE(fs::is_symlink(path)) << name;
    EXPECT_EQ(read_regular_file(path), std::string("fresh ") + name) << name;
    // The mask leaves only the nine permission bits, which must be rw-r--r--, even where a file
    // with other bits stood before.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read)
        << name;
  }
  EXPECT_EQ(read_file(tree.path("elsewhere/target")), "keep me") << "never written through a link";
  // Four names went through the loop, so a fifth entry here would be a leftover from one of the
  // replacements.
  EXPECT_EQ(names_in(tree.path("dir")),
            (std::vector<std::string>{"dangling", "link", "new", "old"}))
      << "no temporary file is left";
}

// The two failures differ: in the first the target is a folder with something in it, in the second
// the parent folder is missing and is not created. The listing after the first shows that a failed
// replacement also clears up after itself.
TEST(ReplaceFile, AFailureLeavesWhatWasThereAndNoTemporary) {
  TempTree tree;
  tree.file("dir/in the way/inside", "x");
  EXPECT_FALSE(replace_file(tree.path("dir/in the way"), "new")) << "a folder is not replaced";
  EXPECT_EQ(read_file(tree.path("dir/in the way/inside")), "x");
  EXPECT_EQ(names_in(tree.path("dir")), std::vector<std::string>{"in the way"});
  EXPECT_FALSE(replace_file(tree.path("missing folder/file"), "new"));
}

// Success means that nothing is at the path afterwards, so a missing name counts as removed.
TEST(RemoveFile, RemovesFilesAndLinksThemselvesButNeverFolders) {
  TempTree tree;
  tree.file("target", "keep me");
  tree.file("dir/file", "x");
  tree.link("dir/link", tree.path("target"));
  tree.folder("dir/folder");

  EXPECT_TRUE(remove_file(tree.path("dir/file")));
  EXPECT_TRUE(remove_file(tree.path("dir/link")));
  EXPECT_TRUE(remove_file(tree.path("dir/never there"))) << "nothing there is what was asked";
  // Here a parent of the path is a regular file, so nothing can exist below it. The system reports
  // this differently from a missing name, but the result must be the same, and the file serving as
  // parent stays.
  EXPECT_TRUE(remove_file(tree.path("target/below a file")));
  EXPECT_FALSE(remove_file(tree.path("dir/folder")));
  EXPECT_EQ(names_in(tree.path("dir")), std::vector<std::string>{"folder"});
  EXPECT_EQ(read_file(tree.path("target")), "keep me");
}

// Links are followed here, and what they lead to decides: a link to a file is read, a link to a
// folder gives nullopt just as the folder does.
TEST(ReadFile, ReadsARegularFileThroughALinkAndNothingElse) {
  TempTree tree;
  tree.file("file", "bytes");
  tree.link("link", tree.path("file"));
  tree.folder("folder");
  tree.link("link to folder", tree.path("folder"));
  // Without the pipe, the check below would pass merely because the path is missing. An ordinary
  // blocking open of a pipe for reading waits for a writer, so a regression there would show as a
  // hang.
  ASSERT_TRUE(tree.pipe("pipe"));

  EXPECT_EQ(read_file(tree.path("file")), "bytes");
  EXPECT_EQ(read_file(tree.path("link")), "bytes");
  EXPECT_EQ(read_file(tree.path("folder")), std::nullopt) << "and without throwing";
  EXPECT_EQ(read_file(tree.path("link to folder")), std::nullopt);
  EXPECT_EQ(read_file(tree.path("pipe")), std::nullopt) << "and without waiting for a writer";
  EXPECT_EQ(read_file(tree.path("missing")), std::nullopt);
}

// The first text is longer than its replacement, so reading back exactly "new" proves that the old
// tail was cut off. A missing file is created, but a missing parent folder is not.
TEST(WriteFile, WritesRegularFilesAndRefusesAnythingElseWithoutWaiting) {
  TempTree tree;
  tree.file("file", "old and longer");
  tree.folder("folder");
  ASSERT_TRUE(tree.pipe("pipe"));

  EXPECT_TRUE(write_file(tree.path("file"), "new"));
  EXPECT_EQ(read_file(tree.path("file")), "new");
  EXPECT_TRUE(write_file(tree.path("created"), "made"));
  EXPECT_EQ(read_file(tree.path("created")), "made");
  EXPECT_FALSE(write_file(tree.path("folder"), "x"));
  EXPECT_FALSE(write_file(tree.path("pipe"), "x")) << "and without waiting for a reader";
  EXPECT_FALSE(write_file(tree.path("missing/file"), "x"));
}

// Unlike read_file, this refuses a link even when it leads to a regular file. The content has a
// zero byte in the middle, and the length 14 (5 + 1 + 8) keeps what follows it, so a reader that
// stopped at the zero would fail.
TEST(ReadRegularFile, ReadsOnlyARegularFileAtThePathItself) {
  TempTree tree;
  tree.file("file", std::string("bytes\0and more", 14));
  tree.link("link", tree.path("file"));
  tree.folder("folder");
  ASSERT_TRUE(tree.pipe("pipe"));

  EXPECT_EQ(read_regular_file(tree.path("file")), std::string("bytes\0and more", 14));
  EXPECT_EQ(read_regular_file(tree.path("link")), std::nullopt);
  EXPECT_EQ(read_regular_file(tree.path("folder")), std::nullopt);
  EXPECT_EQ(read_regular_file(tree.path("pipe")), std::nullopt)
      << "and without waiting for a writer";
  EXPECT_EQ(read_regular_file(tree.path("missing")), std::nullopt);
}

}  // namespace
}  // namespace warderlyn::platform
