/*
 * Checks that lock_window_to_fixed_size makes its window changes in a fixed order and stops at the
 * first one that fails, passing on that error. Each case names the change the fake window refuses
 * and the changes it should have recorded by then.
 */
#include "window/window_lock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_app.h"

namespace warderlyn::window {
namespace {

using testing::FakeWindow;

struct LockCase {
  std::string name;
  // Only the bare name, such as "set_min_size", while `changes` holds the name with its arguments.
  std::optional<std::string> failing;  // window change that fails
  std::vector<std::string> changes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LockCase.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class LockTable : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockTable, StepsRunInOrderUntilTheFirstFailure) {
  const LockCase& c = GetParam();
  FakeWindow window;
  if (c.failing) window.fail(*c.failing, c.name + " refused");

  Result<void> locked = lock_window_to_fixed_size(window);

  EXPECT_EQ(window.changes, c.changes);
  if (c.failing) {
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error(), c.name + " refused");
  } else {
    EXPECT_TRUE(locked);
  }
}

const std::vector<std::string> kLockSteps = {"set_resizable false", "set_min_size 1120x720",
                                             "set_max_size 1120x720", "set_size 1120x720",
                                             "center"};

// The refused change is recorded too, so a failure at step n expects n entries: refusing
// "set_max_size" gives first_steps(3), which ends with "set_max_size 1120x720". `count` must not
// exceed the five steps.
std::vector<std::string> first_steps(std::size_t count) {
  return {kLockSteps.begin(), kLockSteps.begin() + static_cast<std::ptrdiff_t>(count)};
}

INSTANTIATE_TEST_SUITE_P(Steps, LockTable,
                         ::testing::Values(LockCase{"all_succeed", std::nullopt, kLockSteps},
                                           LockCase{"resizable", "set_resizable", first_steps(1)},
                                           LockCase{"minimum", "set_min_size", first_steps(2)},
                                           LockCase{"maximum", "set_max_size", first_steps(3)},
                                           LockCase{"size", "set_size", first_steps(4)},
                                           LockCase{"centre", "center", first_steps(5)}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace warderlyn::window
