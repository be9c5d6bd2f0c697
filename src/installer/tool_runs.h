#pragma once
// Runs the macOS tools the installer drives, with the argument lists they take on macOS. `curl`
// and `pkill` are the system's own; the others are the stand-ins of platform/tool_location.h.
// Every run has a time limit and counts as failed with "timed out" when it passes; the download
// runs as long as curl's own limit allows, and a little more.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/process.h"

namespace warderlyn::installer {

// curl's own --max-time, and how long its run may take in all.
inline constexpr int kDownloadMaxSeconds = 300;
inline constexpr std::chrono::milliseconds kDownloadRunLimit{(kDownloadMaxSeconds + 60) * 1000};

// Fails with the start error's text, or "timed out".
Result<platform::ProcessOutcome> run_tool(
    std::string_view tool, std::vector<std::string> arguments,
    std::chrono::milliseconds limit = platform::kToolTimeLimit);

// Runs the tool and says whether the needle occurs in its standard output followed by its
// standard error (invalid UTF-8 replaced); the exit status is not looked at.
Result<bool> command_output_contains(std::string_view tool, std::vector<std::string> arguments,
                                     std::string_view needle);

}  // namespace warderlyn::installer
