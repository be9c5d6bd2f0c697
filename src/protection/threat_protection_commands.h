#pragma once
// Scans, quarantine, antivirus exclusions, anti-malware, threat intelligence, machine-learning
// verdicts, ransomware and incident response: one agent request each, the agent's JSON reply
// passed through.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::protection {

std::span<const command::CommandEntry> threat_protection_commands();

}  // namespace warderlyn::protection
