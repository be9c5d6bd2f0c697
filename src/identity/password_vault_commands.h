#pragma once
// The password vault's agent commands. The privileged ones carry the step-up token in a header;
// bodies, secrets included, are forwarded exactly as the page sent them.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> password_vault_commands();

}  // namespace warderlyn::identity
