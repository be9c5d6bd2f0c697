#pragma once
// Account, onboarding, starter profiles, expertise, settings events and the two agent summaries.
// Request bodies always go out in the record's fixed shape; the onboarding, profile and expertise
// replies pass through untyped.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::core {

std::span<const command::CommandEntry> account_commands();

}  // namespace warderlyn::core
