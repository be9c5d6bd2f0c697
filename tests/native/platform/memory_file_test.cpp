// The memory file a large reply arrives in: it holds exactly what went in, and once sealed nobody
// can change it, neither here nor in a process that maps it through its descriptor.

#include "platform/memory_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace warderlyn::platform {
namespace {

TEST(MemoryFile, ASealedFileReadsBackWhatWentIn) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  } cases[] = {
      {"nothing", {}},
      {"empty pieces", {"", ""}},
      {"pieces of every size", {"[", std::string(3 << 20, 'x'), "", "\"\xC3\xA9\"", "]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = MemoryFile::create();
    ASSERT_TRUE(file) << file.error();
    std::string expected;
    for (const std::string& piece : c.pieces) {
      ASSERT_TRUE(file->append(piece));
      expected += piece;
    }
    EXPECT_EQ(file->size(), expected.size());
    auto sealed = SealedText::seal(std::move(file).value());
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ((*sealed)->text(), expected);
    std::string read;
    std::size_t pieces = 0;
    EXPECT_TRUE((*sealed)->read_in_pieces([&](std::string_view piece) {
      read += piece;
      ++pieces;
      return true;
    }));
    EXPECT_EQ(read, expected);
    if (expected.size() > (1 << 20)) {
      EXPECT_GT(pieces, 1u);
      // A reader that stops is told so, and given nothing more.
      int calls = 0;
      EXPECT_FALSE((*sealed)->read_in_pieces([&](std::string_view) { return ++calls, false; }));
      EXPECT_EQ(calls, 1);
    }
  }
  auto copied = SealedText::of("{\"a\":[1,2]}");
  ASSERT_TRUE(copied);
  EXPECT_EQ((*copied)->text(), "{\"a\":[1,2]}");
}

TEST(MemoryFile, ASealedFileCannotChangeForAnyoneHoldingItsDescriptor) {
  auto sealed = SealedText::of("[1,2,3]");
  ASSERT_TRUE(sealed);
  // What another process gets: its own descriptor of the same file.
  const int other = dup((*sealed)->descriptor());
  ASSERT_GE(other, 0);
  EXPECT_LT(pwrite(other, "9", 1, 1), 0);
  EXPECT_LT(write(other, "9", 1), 0);
  EXPECT_NE(ftruncate(other, 2), 0);
  EXPECT_EQ(mmap(nullptr, 7, PROT_READ | PROT_WRITE, MAP_SHARED, other, 0), MAP_FAILED);
  void* view = mmap(nullptr, 7, PROT_READ, MAP_SHARED, other, 0);
  ASSERT_NE(view, MAP_FAILED);
  EXPECT_EQ(std::string(static_cast<const char*>(view), 7), "[1,2,3]");
  munmap(view, 7);
  close(other);
  EXPECT_EQ((*sealed)->text(), "[1,2,3]");
}

}  // namespace
}  // namespace warderlyn::platform
