#include "shell/shell_commands.h"

#include "shell/get_config.h"

namespace warderlyn::shell {

std::span<const CommandEntry> shell_commands() {
  static constexpr CommandEntry commands[] = {
      WARDERLYN_COMMAND(get_config),
  };
  return commands;
}

}  // namespace warderlyn::shell
