#include "care/assistant_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::care {

using namespace agent;

Async<Result<Json>> agent_assistant_sessions(const AppState& state,
                                             std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/assistant/sessions?limit=",
                                    clamp_limit(limit, limits::agent_assistant_sessions)));
}

Async<Result<Json>> agent_assistant_create_session(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/assistant/sessions", request);
}

Async<Result<Json>> agent_assistant_session(const AppState& state, std::string session_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/assistant/sessions/", trimmed_segment(session_id)));
}

Async<Result<Json>> agent_assistant_send_message(const AppState& state, std::string session_id,
                                                 Json request) {
  return agent_post(
      state,
      path_with("/v1/local-agent/assistant/sessions/", trimmed_segment(session_id), "/messages"),
      request);
}

Async<Result<Json>> agent_assistant_notifications(const AppState& state,
                                                  std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/assistant/notifications?limit=",
                                    clamp_limit(limit, limits::agent_assistant_notifications)));
}

Async<Result<Json>> agent_assistant_update_notification_status(const AppState& state,
                                                               std::string notification_id,
                                                               Json request) {
  return agent_post(state,
                    path_with("/v1/local-agent/assistant/notifications/",
                              trimmed_segment(notification_id), "/status"),
                    request);
}

Async<Result<Json>> agent_assistant_control_room(const AppState& state,
                                                 std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/assistant/control-room?limit=",
                                    clamp_limit(limit, limits::agent_assistant_control_room)));
}

Async<Result<Json>> agent_assistant_decide_approval(const AppState& state, std::string approval_id,
                                                    Json request) {
  return agent_post(
      state,
      path_with("/v1/local-agent/assistant/approvals/", trimmed_segment(approval_id), "/decision"),
      request);
}

}  // namespace warderlyn::care
