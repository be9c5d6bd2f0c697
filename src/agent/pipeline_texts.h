#pragma once
// The error texts the interface shows for a failed agent or gateway call.

#include <string_view>

namespace warderlyn::agent {

// No reply head arrived: nothing reached the agent, or it never answered in time.
inline constexpr std::string_view kLocalAgentUnavailable = "local-agent unavailable";
inline constexpr std::string_view kGatewayUnavailable = "gateway unavailable";
// A parsed-pairs query whose URL does not parse; nothing is sent.
inline constexpr std::string_view kInvalidLocalAgentUrl = "invalid local-agent url";
// A 2xx reply whose body is unreadable or not JSON of the expected kind.
inline constexpr std::string_view kInvalidResponsePayload = "invalid response payload";

}  // namespace warderlyn::agent
