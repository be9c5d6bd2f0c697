#pragma once
// The agent's device diagnostics: policy, support diagnostics runs and the support case opened
// from a run. The run id goes into the path as received, without trimming.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> device_diagnostics_commands();

}  // namespace warderlyn::care
