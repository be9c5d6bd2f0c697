#pragma once
// The installer's look at what is installed and where a payload comes from, and the step that
// stages a payload for the setup flow.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::installer {

std::span<const command::CommandEntry> payload_commands();

}  // namespace warderlyn::installer
