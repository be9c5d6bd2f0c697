#pragma once
// Breach protection: the account's credential compromises and rotation prompts.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> breach_protection_commands();

}  // namespace warderlyn::identity
