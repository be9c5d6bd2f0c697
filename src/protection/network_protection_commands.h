#pragma once
// Firewall, intrusion detection and prevention, Wi-Fi security and vulnerability management: one
// agent request each, the agent's JSON reply passed through.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::protection {

std::span<const command::CommandEntry> network_protection_commands();

}  // namespace warderlyn::protection
