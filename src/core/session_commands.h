#pragma once
// Status, connect, disconnect, sign-in and sign-out: one agent request each, typed both ways.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::core {

std::span<const command::CommandEntry> session_commands();

}  // namespace warderlyn::core
