// The watch a running program keeps on a file another program puts in place: every file put at
// the path is told, whether renamed into place or written there, and nothing else is.

#include "framework/file_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/temp_tree.h"

namespace warderlyn::framework {
namespace {

class FileWatchTest : public ::testing::Test {
 protected:
  FileWatchTest() { g_main_context_push_thread_default(context_); }
  ~FileWatchTest() override {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  // Runs the watch's context until `done` holds; false after ten seconds.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!g_main_context_iteration(context_, FALSE)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return true;
  }

  GMainContext* context_ = g_main_context_new();
  testing::TempTree tree;
};

TEST_F(FileWatchTest, EveryFilePutAtThePathIsToldAndNothingElse) {
  tree.folder("watched");
  const std::string path = tree.path("watched/profile.json");
  // What the path held each time the watch told of it.
  std::vector<std::string> seen;
  auto watch =
      FileWatch::start(path, [&] { seen.push_back(platform::read_file(path).value_or("none")); });
  ASSERT_TRUE(watch);
  auto saw = [&](const std::string& content) {
    return run_until([&] { return !seen.empty() && seen.back() == content; });
  };

  ASSERT_TRUE(platform::replace_file(path, "renamed into place"));
  EXPECT_TRUE(saw("renamed into place"));
  ASSERT_TRUE(platform::write_file(path, "written in place"));
  EXPECT_TRUE(saw("written in place"));
  // Neither the removal nor a file beside it is told: either would have read the path empty.
  ASSERT_TRUE(platform::remove_file(path));
  ASSERT_TRUE(platform::replace_file(tree.path("watched/other.json"), "beside it"));
  ASSERT_TRUE(platform::replace_file(path, "put again"));
  EXPECT_TRUE(saw("put again"));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "none"), 0) << ::testing::PrintToString(seen);
}

TEST_F(FileWatchTest, NothingIsToldOnceTheWatchIsGone) {
  tree.folder("watched");
  const std::string path = tree.path("watched/profile.json");
  int told = 0;
  auto ended = FileWatch::start(path, [&] { ++told; });
  int kept = 0;
  auto watch = FileWatch::start(tree.path("watched/kept.json"), [&] { ++kept; });
  ASSERT_TRUE(ended && watch);
  ended.reset();
  ASSERT_TRUE(platform::replace_file(path, "{}"));
  ASSERT_TRUE(platform::replace_file(tree.path("watched/kept.json"), "{}"));
  EXPECT_TRUE(run_until([&] { return kept > 0; }));
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace warderlyn::framework
