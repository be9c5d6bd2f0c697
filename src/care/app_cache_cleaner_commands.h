#pragma once
// The agent's app cache cleaner: policy, inventory, plans, the delete job and the execution
// history. The job id goes into the path as received, without trimming.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> app_cache_cleaner_commands();

}  // namespace warderlyn::care
