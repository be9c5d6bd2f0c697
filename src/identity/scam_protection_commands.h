#pragma once
// Scam protection: its policy, recent assessments and reviews.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> scam_protection_commands();

}  // namespace warderlyn::identity
