#pragma once
// Safe e-mail: its policy, mailbox assessments and message analyses.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> email_security_commands();

}  // namespace warderlyn::identity
