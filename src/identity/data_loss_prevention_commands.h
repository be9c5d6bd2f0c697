#pragma once
// Data loss prevention: the transfer policy with its versions, the incidents, and evaluations.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> data_loss_prevention_commands();

}  // namespace warderlyn::identity
