#pragma once
// Safe SMS: its policy, the events of linked devices, and message evaluations.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> safe_sms_commands();

}  // namespace warderlyn::identity
