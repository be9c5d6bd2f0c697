#pragma once
// The installer's hold on its window: pinning it at the setup size, and quitting.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::installer {

std::span<const command::CommandEntry> setup_window_commands();

}  // namespace warderlyn::installer
