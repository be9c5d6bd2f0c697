#pragma once
// The setup wizard's native side: the setup status, the bootstrap of the bundle's components and
// the System Settings panes where the user gives the approvals macOS reserves for the user.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::installer {

std::span<const command::CommandEntry> native_setup_commands();

}  // namespace warderlyn::installer
