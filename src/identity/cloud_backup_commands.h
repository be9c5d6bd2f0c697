#pragma once
// Cloud backup: its control plane, policy, snapshots, restores and jobs.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> cloud_backup_commands();

}  // namespace warderlyn::identity
