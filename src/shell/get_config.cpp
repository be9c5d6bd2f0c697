/*
 * Copies both base addresses from the state and the version from the build context; nothing here
 * can fail.
 */
#include "shell/get_config.h"

namespace warderlyn::shell {

Result<AppConfig> get_config(const AppState& state, framework::AppHandle& app) {
  return AppConfig{
      .agent_url = state.agent_base_url,
      .gateway_url = state.gateway_base_url,
      .app_version = std::string(app.build_context().version),
  };
}

}  // namespace warderlyn::shell
