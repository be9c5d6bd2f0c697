// Running another program: its argument vector arrives untouched, both outputs and the status
// come back, and neither a program that hangs nor one that leaves a child holding its output
// holds the caller beyond the limit.

#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace warderlyn::platform {
namespace {

using namespace std::chrono_literals;

TEST(RunProcess, ArgumentsReachTheProgramAsOneVectorWithoutAShell) {
  auto ran = run_process({"/bin/sh",
                          {"-c", "printf '%s|' \"$@\"; echo oops >&2; exit 3", "sh", "a b",
                           "$(touch /nonexistent)", "'q'"}});
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_TRUE(ran->exited);
  EXPECT_EQ(ran->exit_status, 3);
  EXPECT_FALSE(ran->succeeded());
  EXPECT_EQ(ran->standard_output, "a b|$(touch /nonexistent)|'q'|");
  EXPECT_EQ(ran->standard_error, "oops\n");
}

TEST(RunProcess, ANameWithoutASlashIsFoundOnThePathAndReadsNothing) {
  auto ran = run_process({"cat", {}});
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_TRUE(ran->succeeded());
  EXPECT_EQ(ran->standard_output, "");
}

TEST(RunProcess, AProgramThatCannotStartFailsWithTheSystemsWords) {
  auto ran = run_process({"/nonexistent/tool", {}});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), "cannot start /nonexistent/tool: No such file or directory");
}

TEST(RunProcess, TheLimitEndsTheProgramAndWhatItStarted) {
  auto ran = run_process({"/bin/sh", {"-c", "sleep 30 & sleep 30"}, 300ms});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), std::string(kTimedOut));
}

TEST(RunProcess, OutputOfAChildLeftRunningIsNotWaitedFor) {
  // The background sleep keeps both pipes open; the run still ends when the shell does.
  auto ran = run_process({"/bin/sh", {"-c", "sleep 30 & echo done"}, 20s});
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->standard_output, "done\n");
}

}  // namespace
}  // namespace warderlyn::platform
