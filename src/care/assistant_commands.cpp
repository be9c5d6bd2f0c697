/*
 * Carries the assistant commands to the local agent over its HTTP paths. Message arguments arrive
 * by the keys in the table, ids are trimmed and set into the path, and the JSON body is passed on
 * without being inspected here. Changes go out as POST, reads as GET, and the handler returns the
 * agent call's result as it is, errors included.
 */
#include "care/assistant_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::care {

using namespace agent;

namespace {

// The limit goes through clamp_limit with the bound kept for this command, so each list here can
// have a different one.
Async<Result<json::JsonText>> agent_assistant_sessions(const AppState& state,
                                                       std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/assistant/sessions?limit=",
                                    clamp_limit(limit, limits::agent_assistant_sessions)));
}

// The request is read as Json, so the key must be present but its value may be null.
Async<Result<json::JsonText>> agent_assistant_create_session(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/assistant/sessions", request);
}

Async<Result<json::JsonText>> agent_assistant_session(const AppState& state,
                                                      std::string session_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/assistant/sessions/", trimmed_segment(session_id)));
}

// The id sits between two fixed parts: for the session id " s1 " the message is posted to
// /v1/local-agent/assistant/sessions/s1/messages.
Async<Result<json::JsonText>> agent_assistant_send_message(const AppState& state,
                                                           std::string session_id, Json request) {
  return agent_post(
      state,
      path_with("/v1/local-agent/assistant/sessions/", trimmed_segment(session_id), "/messages"),
      request);
}

Async<Result<json::JsonText>> agent_assistant_notifications(const AppState& state,
                                                            std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/assistant/notifications?limit=",
                                    clamp_limit(limit, limits::agent_assistant_notifications)));
}

// The path names only the notification and ends in /status; what to set is left to the body.
Async<Result<json::JsonText>> agent_assistant_update_notification_status(
    const AppState& state, std::string notification_id, Json request) {
  return agent_post(state,
                    path_with("/v1/local-agent/assistant/notifications/",
                              trimmed_segment(notification_id), "/status"),
                    request);
}

Async<Result<json::JsonText>> agent_assistant_control_room(const AppState& state,
                                                           std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/assistant/control-room?limit=",
                                    clamp_limit(limit, limits::agent_assistant_control_room)));
}

// The path picks the approval, and the decision itself is left to the body, which is posted as
// received.
Async<Result<json::JsonText>> agent_assistant_decide_approval(const AppState& state,
                                                              std::string approval_id,
                                                              Json request) {
  return agent_post(
      state,
      path_with("/v1/local-agent/assistant/approvals/", trimmed_segment(approval_id), "/decision"),
      request);
}

}  // namespace

std::span<const command::CommandEntry> assistant_commands() {
  // Keys stand in the order of the handler's parameters after state, so for
  // agent_assistant_send_message sessionId comes before request.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_assistant_sessions, "limit"),
      WARDERLYN_COMMAND(agent_assistant_create_session, "request"),
      WARDERLYN_COMMAND(agent_assistant_session, "sessionId"),
      WARDERLYN_COMMAND(agent_assistant_send_message, "sessionId", "request"),
      WARDERLYN_COMMAND(agent_assistant_notifications, "limit"),
      WARDERLYN_COMMAND(agent_assistant_update_notification_status, "notificationId", "request"),
      WARDERLYN_COMMAND(agent_assistant_control_room, "limit"),
      WARDERLYN_COMMAND(agent_assistant_decide_approval, "approvalId", "request"),
  };
  return commands;
}

}  // namespace warderlyn::care
