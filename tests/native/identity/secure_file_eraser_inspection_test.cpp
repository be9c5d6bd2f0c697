// The eraser's local target inspection on a real temporary tree: through the dispatcher and the
// worker pool, with the exact entries it reports.

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "identity/secure_file_eraser_inspection.h"
#include "json/read.h"
#include "json/write.h"
#include "support/recorded_agent_calls.h"
#include "support/temp_tree.h"

namespace warderlyn::testing {
namespace {

namespace fs = std::filesystem;
using std::nullopt;

// The tests compare written JSON text, so key spelling and an explicit null for an absent error
// both count. Leaving the key out would not match.
Json entry(const std::string& path, std::uint64_t size, const std::string& type, bool exists,
           bool link, std::optional<std::string> error) {
  Json out = Json::object();
  out["path"] = path;
  out["size_bytes"] = size;
  out["target_type"] = type;
  out["exists"] = exists;
  out["is_symlink"] = link;
  out["error"] = error ? Json(*error) : Json(nullptr);
  return out;
}
// Derives the link flag from the type, so a row cannot contradict itself. A dangling link counts
// as found too: the link exists, whatever it points to.
Json found(const std::string& path, std::uint64_t size, const std::string& type) {
  return entry(path, size, type, true, type == "symlink", nullopt);
}
// Every failure has the same shape: size 0, type "missing" and exists false. That covers a path
// that is there but cannot be read, so the error text is the one thing that tells the causes
// apart.
Json refused(const std::string& path, const std::string& error) {
  return entry(path, 0, "missing", false, false, error);
}

// The settled value of one inspection through the dispatcher, written compactly.
std::string inspect_through_command(const std::shared_ptr<AppState>& state, const Json& targets) {
  // The list is nested as {"request":{"targets":[...]}}, the shape the command takes from its
  // caller. Writing it with dump() escapes quotes and control characters, which lets the row with
  // a NUL byte inside its path through.
  Json arguments = Json::object();
  arguments["request"] = Json::object();
  arguments["request"]["targets"] = targets;
  return settled_text(invoke_command(
      state, invoke_message("inspect_secure_file_eraser_targets", arguments.dump())));
}

// Expected entries go through the project's own writer, so a test can compare the whole reply as
// one string, including the order of the entries.
std::string response_text(const Json& entries) {
  Json response = Json::object();
  response["targets"] = entries;
  return json::write_json(response);
}

using SecureFileEraserInspectionTest = RecordedAgentCallsTest;

TEST_F(SecureFileEraserInspectionTest, EachTargetIsReportedInRequestOrder) {
  TempTree tree;
  ASSERT_TRUE(tree.made());
  tree.file("report.txt", "hello");
  tree.file("folder/a.bin", "abc");
  tree.file("folder/nested/b.bin", "1234567");
  tree.link("folder/to-etc", "/etc");  // not followed, so /etc adds nothing
  tree.link("folder/nested/to-report", "../../report.txt");
  // A pipe inside the folder must add nothing to its total. Opening one for reading with no writer
  // would also block, so an inspection has to judge it by its status.
  ASSERT_TRUE(tree.pipe("folder/queue"));
  tree.folder("empty");
  tree.link("link-to-folder", tree.path("folder"));
  tree.link("dangling", tree.path("nowhere"));
  ASSERT_TRUE(tree.pipe("pipe"));
  const std::string file = tree.path("report.txt");

  struct Row {
    std::string target;
    Json expected;
  };
  // The folder's 10 bytes are 3 for a.bin and 7 for b.bin; its two links and its pipe add 0.
  // Surrounding blanks are cut from the reported path, U+3000 and U+00A0 included, but a trailing
  // slash stays. The second row for the same file shows that duplicates are answered again, not
  // merged. "~" is not expanded, so it counts as relative. The name of 300 characters exceeds the
  // 255 bytes Linux allows, and the path with a NUL is refused with a message that carries no
  // system error number.
  const std::vector<Row> rows = {
      {file, found(file, 5, "file")},
      {"  " + file + "\t", found(file, 5, "file")},
      {"\xE3\x80\x80" + file + "\xC2\xA0", found(file, 5, "file")},
      {tree.path("folder"), found(tree.path("folder"), 10, "directory")},
      {tree.path("folder") + "/", found(tree.path("folder") + "/", 10, "directory")},
      {tree.path("empty"), found(tree.path("empty"), 0, "directory")},
      {tree.path("link-to-folder"), found(tree.path("link-to-folder"), 0, "symlink")},
      {tree.path("dangling"), found(tree.path("dangling"), 0, "symlink")},
      {tree.path("pipe"), found(tree.path("pipe"), 0, "other")},
      {file, found(file, 5, "file")},
      {"", refused("", "target path cannot be empty")},
      {" \t\n ", refused("", "target path cannot be empty")},
      {"folder/a.bin", refused("folder/a.bin", "target path must be absolute")},
      {"~/report.txt", refused("~/report.txt", "target path must be absolute")},
      {tree.path("none"),
       refused(tree.path("none"),
               "target metadata unavailable: No such file or directory (os error 2)")},
      {file + "/inside",
       refused(file + "/inside", "target metadata unavailable: Not a directory (os error 20)")},
      {"/" + std::string(300, 'n'),
       refused("/" + std::string(300, 'n'),
               "target metadata unavailable: File name too long (os error 36)")},
      {file + std::string(1, '\0') + "x",
       refused(file + std::string(1, '\0') + "x",
               "target metadata unavailable: file name contained an unexpected NUL byte")},
  };
  // Both lists are filled in one loop, so entry n of the reply has to answer target n. A refused
  // target must not stop the ones after it.
  Json targets = Json::array();
  Json expected = Json::array();
  for (const Row& row : rows) {
    targets.push_back(row.target);
    expected.push_back(row.expected);
  }
  EXPECT_EQ(inspect_through_command(state, targets), response_text(expected));
  // An empty list is a valid request and settles to an empty list, not to an error.
  EXPECT_EQ(inspect_through_command(state, Json::array()), response_text(Json::array()));
  EXPECT_TRUE(agent.requests().empty());
}

TEST_F(SecureFileEraserInspectionTest, RequestShapes) {
  // Errors in the shape of the arguments reject the whole call with this text in front, unlike a
  // bad path, which spoils just its own entry.
  const std::string prefix =
      "invalid args `request` for command `inspect_secure_file_eraser_targets`: ";
  struct Case {
    const char* arguments;
    std::string settled;
  };
  // In [["x"]] the outer list stands for the request's fields by position, so the inner list is
  // the targets and "x" is judged as a path. With ["/a", 1] the wrong type of the second element
  // fails the call, and no entry comes back for "/a". An empty outer list lacks its one field and
  // is reported by length, while {} is reported by the missing field's name.
  const std::vector<Case> cases = {
      // The array form, and unknown keys beside the list.
      {R"({"request":[["x"]]})",
       response_text(Json::array({refused("x", "target path must be absolute")}))},
      {R"({"request":{"targets":[""],"unknown":{"x":1}}})",
       response_text(Json::array({refused("", "target path cannot be empty")}))},
      {"{}", "error: " + prefix +
                 "command inspect_secure_file_eraser_targets missing required key request"},
      {R"({"request":{}})", "error: " + prefix + "missing field `targets`"},
      {R"({"request":{"targets":["/a", 1]}})",
       "error: " + prefix + "invalid type: integer `1`, expected a string"},
      {R"({"request":{"targets":"/a"}})",
       "error: " + prefix + "invalid type: string \"/a\", expected a sequence"},
      {R"({"request":[]})",
       "error: " + prefix +
           "invalid length 0, expected struct SecureFileEraserInspectRequest with 1 element"},
      {R"({"request":null})",
       "error: " + prefix + "invalid type: null, expected struct SecureFileEraserInspectRequest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(settled_text(invoke_command(
                  state, invoke_message("inspect_secure_file_eraser_targets", c.arguments))),
              c.settled);
  }
}

// Runs `inspect` on a thread of its own whose file-system identity is an unprivileged user, so
// permission bits apply even when the tests run as root (root passes them all). Only that thread
// changes: Linux keeps the file-system user per thread.
template <class F>
void as_unprivileged_user(F inspect) {
  // Joining before the return keeps the captured references valid and makes the checks inside
  // `inspect` finish before the test goes on.
  std::thread([&] {
    // Another user needs no change, since permission bits already apply to it. For root, moving
    // the file-system user away from 0 also drops the capabilities that pass over those bits.
    if (geteuid() == 0) {
      setfsgid(65534);
      setfsuid(65534);
      // setfsuid reports no failure; it returns the previous identity either way. Asking for the
      // invalid id -1 changes nothing and so reads back the one now in force.
      if (setfsuid(static_cast<uid_t>(-1)) != 65534) {
        // The skip returns from this lambda alone: `inspect` does not run, but the calling test
        // carries on after the join.
        GTEST_SKIP() << "running as root and cannot take an unprivileged file-system identity";
      }
    }
    inspect();
  }).join();
}

TEST_F(SecureFileEraserInspectionTest, FoldersThatCannotBeReadAreReportedWithTheirError) {
  TempTree tree;
  ASSERT_TRUE(tree.made());
  tree.file("readable.txt", "ok");
  tree.file("guarded/first.txt", "12");
  tree.folder("guarded/locked");
  tree.file("guarded/locked/secret.txt", "xyz");
  // Access is taken away after the file inside is written, because a user other than root could
  // not create it in a locked folder.
  tree.restrict("guarded/locked", fs::perms::none);
  // Listable but not searchable: the names can be read, their status cannot.
  tree.file("listable/item.txt", "1");
  tree.restrict("listable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const std::string denied = "Permission denied (os error 13)";
  struct Row {
    std::string target;
    Json expected;
  };
  // The three messages mark three stages. The locked folder's own status is readable through its
  // parent, so it fails when listed. The file inside fails at its status, because its folder
  // cannot be searched. In "listable" the names come back but the status of item.txt does not. For
  // "guarded" the 2 readable bytes of first.txt are not given as a partial total: one unreadable
  // subfolder refuses the whole tree.
  const std::vector<Row> rows = {
      {tree.path("readable.txt"), found(tree.path("readable.txt"), 2, "file")},
      {tree.path("guarded"), refused(tree.path("guarded"), "failed to read directory: " + denied)},
      {tree.path("guarded/locked"),
       refused(tree.path("guarded/locked"), "failed to read directory: " + denied)},
      {tree.path("guarded/locked/secret.txt"),
       refused(tree.path("guarded/locked/secret.txt"), "target metadata unavailable: " + denied)},
      {tree.path("listable"),
       refused(tree.path("listable"), "failed to inspect nested target: " + denied)},
  };
  as_unprivileged_user([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.target);
      // Called directly and not as a command, so the look-up runs on the very thread whose
      // identity was changed.
      const identity::SecureFileEraserTargetInspection inspection =
          identity::inspect_secure_file_eraser_target(row.target);
      EXPECT_EQ(json::write_json(json::write_value(inspection)), json::write_json(row.expected));
    }
  });
  // The rest of the process kept its own identity.
  EXPECT_EQ(settled_text(invoke_command(
                state, invoke_message(
                           "inspect_secure_file_eraser_targets",
                           R"({"request":{"targets":[")" + tree.path("readable.txt") + R"("]}})"))),
            response_text(Json::array({found(tree.path("readable.txt"), 2, "file")})));
}

// Sparse files on a memory file system make sums beyond 2^64 - 1 without using any space.
TEST_F(SecureFileEraserInspectionTest, TreeTotalsSaturate) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm to hold sparse files";
  TempTree tree("/dev/shm");
  ASSERT_TRUE(tree.made());
  // Three files are needed to pass the limit: two of 2^63 - 1 bytes add up to 2^64 - 2, which
  // still fits in 64 bits.
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  for (const char* name : {"a", "b", "c"}) {
    const int fd = open(tree.path(name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Growing by ftruncate leaves a hole and writes no data, so the huge size takes no memory.
    const bool grown = ftruncate(fd, static_cast<off_t>(kLargest)) == 0;
    // Closed before the skip below can return, so the descriptor is released on both ways out.
    close(fd);
    if (!grown) GTEST_SKIP() << "this file system does not take files of 2^63 - 1 bytes";
  }
  EXPECT_EQ(json::write_json(
                json::write_value(identity::inspect_secure_file_eraser_target(tree.path("a")))),
            json::write_json(found(tree.path("a"), kLargest, "file")));
  // The true sum is 3 * 2^63 - 3. Wrapping would report 2^63 - 3, a plausible size but far too
  // small; the total has to stop at 2^64 - 1 instead.
  EXPECT_EQ(
      json::write_json(json::write_value(identity::inspect_secure_file_eraser_target(tree.path()))),
      json::write_json(found(tree.path(), std::numeric_limits<std::uint64_t>::max(), "directory")));
}

}  // namespace
}  // namespace warderlyn::testing
