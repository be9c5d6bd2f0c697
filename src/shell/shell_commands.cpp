#include "shell/shell_commands.h"

#include <string>

#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "framework/app.h"
#include "json/record.h"
#include "shell/autostart.h"
#include "shell/external_address.h"

namespace warderlyn::shell {

namespace {

// The addresses and version the interface starts with.
struct AppConfig {
  std::string agent_url;
  std::string gateway_url;
  std::string app_version;

  static constexpr auto json_shape() {
    return json::record("AppConfig", json::required("agent_url", &AppConfig::agent_url),
                        json::required("gateway_url", &AppConfig::gateway_url),
                        json::required("app_version", &AppConfig::app_version));
  }
};

Result<AppConfig> get_config(const AppState& state, framework::AppHandle& app) {
  return AppConfig{
      .agent_url = state.agent_base_url,
      .gateway_url = state.gateway_base_url,
      .app_version = std::string(app.build_context().version),
  };
}

// The menu-bar icon's tooltip, set to the text unchanged (the page sends several lines joined by
// line feeds).
Result<void> set_tray_tooltip(framework::AppHandle& app, const std::string& tooltip) {
  return app.tray().set_tooltip(tooltip);
}

// Start at login as the settings view sees it: whether the launch agent exists (the autostart
// entry is brought in step with it on the way).
Result<bool> autostart_status() { return autostart::status(autostart::this_host()); }

// Writes or removes the autostart entry and the launch agent; answers whether the agent exists
// afterwards.
Result<bool> set_autostart(bool enabled) {
  return autostart::set_enabled(autostart::this_host(), enabled);
}

Async<Result<void>> open_external_url(const std::string& url) { return open_external_address(url); }

}  // namespace

std::span<const command::CommandEntry> shell_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(get_config),
      WARDERLYN_COMMAND(set_tray_tooltip, "tooltip"),
      WARDERLYN_COMMAND(autostart_status),
      WARDERLYN_COMMAND(set_autostart, "enabled"),
      WARDERLYN_COMMAND(open_external_url, "url"),
  };
  return commands;
}

}  // namespace warderlyn::shell
