/*
 * Finds the program for a tool name, runs it under a time limit and can search its output.
 */
#include "installer/tool_runs.h"

#include "common/utf8.h"
#include "platform/tool_location.h"

namespace warderlyn::installer {

Result<platform::ProcessOutcome> run_tool(std::string_view tool, std::vector<std::string> arguments,
                                          std::chrono::milliseconds limit) {
  platform::ProcessRun run;
  // These two go by bare name and need no tools folder; any other tool fails below when its
  // location is unknown.
  if (tool == "curl" || tool == "pkill") {
    run.program = std::string(tool);
  } else if (auto stand_in = platform::stand_in_tool(tool)) {
    run.program = std::move(*stand_in);
  } else {
    return fail("cannot start " + std::string(tool) + ": the tools folder is unknown");
  }
  run.arguments = std::move(arguments);
  run.time_limit = limit;
  return platform::run_process(run);
}

Result<bool> command_output_contains(std::string_view tool, std::vector<std::string> arguments,
                                     std::string_view needle) {
  auto ran = run_tool(tool, std::move(arguments));
  // A run that did not start or timed out is an error, not false, so "not found" means that the
  // tool's output was searched.
  if (!ran) return std::move(ran).take_error();
  const std::string output =
      to_valid_utf8(ran->standard_output) + to_valid_utf8(ran->standard_error);
  return output.find(needle) != std::string::npos;
}

}  // namespace warderlyn::installer
