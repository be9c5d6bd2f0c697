#pragma once
// The two questions asked of the service's gateway rather than the local agent.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::core {

std::span<const command::CommandEntry> gateway_commands();

}  // namespace warderlyn::core
