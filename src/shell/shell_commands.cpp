#include "shell/shell_commands.h"

#include "shell/autostart_commands.h"
#include "shell/get_config.h"
#include "shell/open_external_url.h"
#include "shell/tray_tooltip.h"

namespace warderlyn::shell {

std::span<const CommandEntry> shell_commands() {
  static constexpr CommandEntry commands[] = {
      WARDERLYN_COMMAND(get_config),
      WARDERLYN_COMMAND(set_tray_tooltip, "tooltip"),
      WARDERLYN_COMMAND(autostart_status),
      WARDERLYN_COMMAND(set_autostart, "enabled"),
      WARDERLYN_COMMAND(open_external_url, "url"),
  };
  return commands;
}

}  // namespace warderlyn::shell
