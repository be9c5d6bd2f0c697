/*
 * Joins the families' command tables into one, built on the first call and kept until the program
 * ends, so the reference handed out stays valid between dispatches.
 */
#include "shell/command_registry.h"

#include "agent/core_commands.h"
#include "care/care_commands.h"
#include "identity/identity_commands.h"
#include "protection/protection_commands.h"
#include "shell/shell_commands.h"

namespace warderlyn::shell {

const CommandTable& registered_commands() {
  // A new family adds its table here.
  static const CommandTable table{
      shell_commands(),
      agent::core_agent_commands(),
      care::care_commands(),
      identity::identity_commands(),
      protection::protection_commands(),
  };
  return table;
}

}  // namespace warderlyn::shell
