#pragma once
// The commands of the desktop shell itself: the interface's start-up configuration, the
// menu-bar tooltip, start at login and opening web and mail addresses.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::shell {

std::span<const command::CommandEntry> shell_commands();

}  // namespace warderlyn::shell
