#pragma once
// The agent's assistant: sessions and their messages, notifications, the control room and
// approval decisions. Unlike the other care commands, these trim their ids before placing them.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> assistant_commands();

}  // namespace warderlyn::care
