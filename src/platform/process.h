#pragma once
// Runs another program and waits for it: the arguments go to it as its argument vector (never
// through a shell), it inherits the environment, reads nothing (standard input is /dev/null) and
// both its outputs are captured. It runs in a process group of its own, which is killed when the
// time limit passes.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace warderlyn::platform {

inline constexpr std::string_view kTimedOut = "timed out";
inline constexpr std::chrono::milliseconds kToolTimeLimit{60000};

struct ProcessRun {
  std::string program;  // a path; a name without "/" is looked up on PATH
  std::vector<std::string> arguments;
  std::chrono::milliseconds time_limit = kToolTimeLimit;
};

struct ProcessOutcome {
  bool exited = false;  // false: ended by a signal
  int exit_status = 0;  // when exited
  std::string standard_output;
  std::string standard_error;

  bool succeeded() const { return exited && exit_status == 0; }
};

// Fails with the system's words when the program cannot be started, and with "timed out" when it
// was still running at the limit. Output written by processes it leaves behind after it ends is
// not waited for.
Result<ProcessOutcome> run_process(const ProcessRun& run);

}  // namespace warderlyn::platform
