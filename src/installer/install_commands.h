#pragma once
// Putting the payload in place and starting it, and taking the installation away again.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::installer {

std::span<const command::CommandEntry> install_commands();

}  // namespace warderlyn::installer
