#pragma once
// The device care and assistant commands, as one family of the command table.

#include <span>

#include "shell/command_entry.h"

namespace warderlyn::care {

std::span<const shell::CommandEntry> care_commands();

}  // namespace warderlyn::care
