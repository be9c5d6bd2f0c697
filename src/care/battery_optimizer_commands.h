#pragma once
// The agent's battery and performance optimizer: policy, telemetry, the evaluation history and the
// optimization job. The job id goes into the path as received, without trimming.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> battery_optimizer_commands();

}  // namespace warderlyn::care
