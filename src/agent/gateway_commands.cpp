/*
 * Sends the gateway's two GET requests. The health check turns a finished outcome, including a
 * failed send, into a filled response rather than an error; the platform status is left to the
 * shared typed gateway request.
 */
#include "agent/gateway_commands.h"

#include <chrono>

#include "agent/agent_request.h"

namespace warderlyn::agent {

Async<Result<GatewayHealthResponse>> gateway_health(const AppState& state) {
  const auto started = std::chrono::steady_clock::now();
  framework::HttpRequest request{"GET", endpoint_url(state.gateway_base_url, "/healthz")};
  request.read_body = false;
  // The callback captures the start time by value, because the local may be gone when the reply
  // arrives.
  return state.http_client.send(std::move(request))
      .then([started](framework::HttpOutcome outcome) -> Result<GatewayHealthResponse> {
        // No reply means no status or latency, so both stay empty. With a reply, 503 gives offline
        // and "HTTP 503".
        if (!outcome)
          return GatewayHealthResponse{false, "unreachable", std::nullopt, std::nullopt};
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        const std::uint16_t status = outcome->status;
        const bool online = is_success_status(status);
        return GatewayHealthResponse{online, online ? "healthy" : "HTTP " + std::to_string(status),
                                     status, static_cast<std::uint64_t>(elapsed.count())};
      });
}

Async<Result<PlatformStatusResponse>> platform_status(const AppState& state) {
  return gateway_get<PlatformStatusResponse>(state, "/v1/platform/status");
}

}  // namespace warderlyn::agent
