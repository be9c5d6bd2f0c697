/*
 * Checks the choice between GPU and software compositing against a temporary device directory and
 * a made-up environment, so the machine's own devices and variables play no part.
 */
#include "framework/render_mode.h"

#include <gtest/gtest.h>

#include <map>

#include "support/temp_tree.h"

namespace warderlyn::framework {
namespace {

// The lambda holds its own copy of the map, and an unset name gives nullopt, distinct from one set
// to an empty string.
auto environment(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

TEST(RenderMode, CompositesOnTheGpuOnlyWhereARenderNodeIsAndSoftwareIsNotAskedFor) {
  testing::TempTree dri;
  dri.file("card0", "");
  EXPECT_FALSE(composites_on_gpu(dri.path(), environment({}))) << "a display node alone";
  EXPECT_FALSE(composites_on_gpu(dri.path("missing"), environment({})));

  // Added only after the checks that need it absent; from here on just the variable changes.
  dri.file("renderD128", "");
  EXPECT_TRUE(composites_on_gpu(dri.path(), environment({})));
  EXPECT_TRUE(composites_on_gpu(dri.path(), environment({{"LIBGL_ALWAYS_SOFTWARE", "0"}})));
  EXPECT_TRUE(composites_on_gpu(dri.path(), environment({{"LIBGL_ALWAYS_SOFTWARE", ""}})));
  EXPECT_FALSE(composites_on_gpu(dri.path(), environment({{"LIBGL_ALWAYS_SOFTWARE", "1"}})));
  EXPECT_FALSE(composites_on_gpu(dri.path(), environment({{"LIBGL_ALWAYS_SOFTWARE", "true"}})));
}

}  // namespace
}  // namespace warderlyn::framework
