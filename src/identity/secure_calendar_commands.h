#pragma once
// Secure calendar: its policy, invitation assessments and evaluations.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> secure_calendar_commands();

}  // namespace warderlyn::identity
