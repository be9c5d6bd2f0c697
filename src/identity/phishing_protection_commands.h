#pragma once
// Phishing protection: its policy, recent assessments and evaluations.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> phishing_protection_commands();

}  // namespace warderlyn::identity
