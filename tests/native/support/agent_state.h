#pragma once
// The application state of a test: its own client aimed at loopback peers, and a way to call a
// registered command the way the page does, through the dispatcher.

#include <memory>
#include <optional>
#include <string>

#include "command/app_state.h"
#include "framework/http_client.h"
#include "json/json.h"

namespace warderlyn::testing {

std::shared_ptr<AppState> make_app_state(std::string agent_base_url, std::string gateway_base_url,
                                         framework::HttpClientOptions options = {});

// How an invoke message was settled: exactly one of the two is set.
struct InvokeOutcome {
  std::optional<Json> value;
  std::optional<std::string> error;
};

// Dispatches `message` ("cmd" and the arguments) with `state` managed and waits for it to settle.
InvokeOutcome invoke_command(const std::shared_ptr<AppState>& state, Json message);

}  // namespace warderlyn::testing
