#pragma once
// Safe web: its policy, rules and decisions, and URL evaluations.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> safe_web_commands();

}  // namespace warderlyn::identity
