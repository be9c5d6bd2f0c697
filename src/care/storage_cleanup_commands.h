#pragma once
// The agent's storage cleanup: policy, recommendations, runs with their results, and the delete
// job. Run and job ids go into the path as received, without trimming.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> storage_cleanup_commands();

}  // namespace warderlyn::care
