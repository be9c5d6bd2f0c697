#pragma once
// The agent's memory cleaner: its state and the reclaim job. The job id goes into the path as
// received, without trimming.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> memory_cleaner_commands();

}  // namespace warderlyn::care
