#pragma once
// The agent's assistant: sessions and their messages, notifications, the control room and
// approval decisions. Unlike the other care commands, these trim their ids before placing them.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_assistant_sessions(const AppState& state,
                                             std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_assistant_create_session(const AppState& state, Json request);
Async<Result<Json>> agent_assistant_session(const AppState& state, std::string session_id);
Async<Result<Json>> agent_assistant_send_message(const AppState& state, std::string session_id,
                                                 Json request);
Async<Result<Json>> agent_assistant_notifications(const AppState& state,
                                                  std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_assistant_update_notification_status(const AppState& state,
                                                               std::string notification_id,
                                                               Json request);
Async<Result<Json>> agent_assistant_control_room(const AppState& state,
                                                 std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_assistant_decide_approval(const AppState& state, std::string approval_id,
                                                    Json request);

}  // namespace warderlyn::care
