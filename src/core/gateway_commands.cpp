/*
 * Serves two commands about the gateway. One times a plain GET of /healthz and turns every
 * outcome, a failed transfer included, into a successful result that describes it; the other
 * leaves its request to gateway_get. Callers reach both only through the table returned at the
 * end.
 */
#include "core/gateway_commands.h"

#include <chrono>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "core/core_records.h"

namespace warderlyn::core {

using namespace agent;

namespace {

// Whether the gateway answers at all and how fast; never fails, never reads the reply body.
Async<Result<GatewayHealthResponse>> gateway_health(const AppState& state) {
  const auto started = std::chrono::steady_clock::now();
  framework::HttpRequest request{"GET", endpoint_url(state.gateway_base_url, "/healthz")};
  request.read_body = false;
  return state.http_client.send(std::move(request))
      .then([started](framework::HttpOutcome outcome) -> Result<GatewayHealthResponse> {
        if (!outcome)
          return GatewayHealthResponse{false, "unreachable", std::nullopt, std::nullopt};
        // Measured when the outcome is handed over, on the steady clock, so a change of the wall
        // clock cannot skew it.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        const std::uint16_t status = outcome->status;
        const bool online = is_success_status(status);
        // A 503 gives offline, "HTTP 503", 503 and the elapsed time; only an unreachable gateway
        // leaves the last two fields empty.
        return GatewayHealthResponse{online, online ? "healthy" : "HTTP " + std::to_string(status),
                                     status, static_cast<std::uint64_t>(elapsed.count())};
      });
}

Async<Result<PlatformStatusResponse>> platform_status(const AppState& state) {
  return gateway_get<PlatformStatusResponse>(state, "/v1/platform/status");
}

}  // namespace

std::span<const command::CommandEntry> gateway_commands() {
  // Static because the returned span points into it.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(gateway_health),
      WARDERLYN_COMMAND(platform_status),
  };
  return commands;
}

}  // namespace warderlyn::core
