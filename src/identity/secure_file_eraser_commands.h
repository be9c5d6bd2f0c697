#pragma once
// The secure file eraser: its runs and secure-erase jobs at the agent, and the local inspection of
// the targets that comes before them.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> secure_file_eraser_commands();

}  // namespace warderlyn::identity
