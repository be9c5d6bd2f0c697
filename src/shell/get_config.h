/*
 * Defines the configuration record together with its JSON form, and the function that fills it
 * from the application state and the build context.
 */
#pragma once
// `get_config`: the addresses and version the interface starts with.

#include <string>

#include "common/result.h"
#include "framework/app.h"
#include "json/record.h"
#include "shell/app_state.h"

namespace warderlyn::shell {

struct AppConfig {
  std::string agent_url;
  std::string gateway_url;
  std::string app_version;

  // The quoted keys are the JSON names, so renaming a member leaves the JSON unchanged while
  // changing a key does not.
  static constexpr auto json_shape() {
    return json::record("AppConfig", json::required("agent_url", &AppConfig::agent_url),
                        json::required("gateway_url", &AppConfig::gateway_url),
                        json::required("app_version", &AppConfig::app_version));
  }
};

Result<AppConfig> get_config(const AppState& state, framework::AppHandle& app);

}  // namespace warderlyn::shell
