#pragma once
// The commands of the desktop shell itself.

#include <span>

#include "shell/command_entry.h"

namespace warderlyn::shell {

std::span<const CommandEntry> shell_commands();

}  // namespace warderlyn::shell
