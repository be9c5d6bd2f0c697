// Assistant: ids are trimmed of Unicode white space before they are encoded, so an id of blanks
// (or of "." or ".." with blanks) places no segment and nothing is sent; the limits are fixed
// queries with their own defaults and maxima.

#include "care/care_call_tables.h"

namespace warderlyn::testing {

std::vector<SentCall> assistant_calls() {
  return {
      {"agent_assistant_sessions", "{}", "GET", "/v1/local-agent/assistant/sessions?limit=8",
       std::nullopt},
      {"agent_assistant_sessions", R"({"limit":0})", "GET",
       "/v1/local-agent/assistant/sessions?limit=1", std::nullopt},
      {"agent_assistant_sessions", R"({"limit":500})", "GET",
       "/v1/local-agent/assistant/sessions?limit=50", std::nullopt},
      {"agent_assistant_create_session",
       R"({"request":{"title":"Brief","surface":"desktop_suite","opening_message":"hi"}})", "POST",
       "/v1/local-agent/assistant/sessions",
       R"({"title":"Brief","surface":"desktop_suite","opening_message":"hi"})"},
      {"agent_assistant_session", R"({"sessionId":" lane 7/a "})", "GET",
       "/v1/local-agent/assistant/sessions/lane%207%2Fa", std::nullopt},
      {"agent_assistant_session", R"({"sessionId":"AZaz09-._~"})", "GET",
       "/v1/local-agent/assistant/sessions/AZaz09-._~", std::nullopt},
      {"agent_assistant_send_message",
       R"({"sessionId":"\u00a0s-1\t\n","request":{"content":"Why?"}})", "POST",
       "/v1/local-agent/assistant/sessions/s-1/messages", R"({"content":"Why?"})"},
      {"agent_assistant_notifications", "{}", "GET",
       "/v1/local-agent/assistant/notifications?limit=8", std::nullopt},
      {"agent_assistant_notifications", R"({"limit":0})", "GET",
       "/v1/local-agent/assistant/notifications?limit=1", std::nullopt},
      {"agent_assistant_notifications", R"({"limit":500})", "GET",
       "/v1/local-agent/assistant/notifications?limit=100", std::nullopt},
      {"agent_assistant_update_notification_status",
       R"({"notificationId":" n 1 ","request":{"status":"seen"}})", "POST",
       "/v1/local-agent/assistant/notifications/n%201/status", R"({"status":"seen"})"},
      {"agent_assistant_control_room", "{}", "GET",
       "/v1/local-agent/assistant/control-room?limit=8", std::nullopt},
      {"agent_assistant_control_room", R"({"limit":0})", "GET",
       "/v1/local-agent/assistant/control-room?limit=1", std::nullopt},
      {"agent_assistant_control_room", R"({"limit":51})", "GET",
       "/v1/local-agent/assistant/control-room?limit=50", std::nullopt},
      {"agent_assistant_decide_approval",
       R"({"approvalId":"\u3000ap-1 ","request":{"decision":"approved","reason":"desktop_suite_approved"}})",
       "POST", "/v1/local-agent/assistant/approvals/ap-1/decision",
       R"({"decision":"approved","reason":"desktop_suite_approved"})"},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

// Run once per area; the same table also feeds the coverage test for the whole family, so a new
// assistant command needs a row in it.
TEST_F(CareCommandsTest, Assistant) {
  expect_sent(assistant_calls());
  // The first three rows stop at decoding: a limit sent as text is not converted to a number, and
  // a missing key is named. The other four have well-formed arguments, and those that need a
  // request get an empty object, so the id alone causes the refusal. After trimming, the ids are
  // "", ".", "" and "..", none of which can stand as a path segment, and the reply is the general
  // text rather than an argument error.
  expect_refused({
      {"agent_assistant_sessions", R"({"limit":"8"})",
       "invalid args `limit` for command `agent_assistant_sessions`: invalid type: string \"8\", "
       "expected u32"},
      {"agent_assistant_session", "{}",
       "invalid args `sessionId` for command `agent_assistant_session`: command "
       "agent_assistant_session missing "
       "required key sessionId"},
      {"agent_assistant_send_message", R"({"sessionId":"s"})",
       "invalid args `request` for command `agent_assistant_send_message`: command "
       "agent_assistant_send_message "
       "missing required key request"},
      {"agent_assistant_session", R"({"sessionId":"   "})", "local-agent unavailable"},
      {"agent_assistant_send_message", R"({"sessionId":" . ","request":{}})",
       "local-agent unavailable"},
      {"agent_assistant_update_notification_status", R"({"notificationId":"","request":{}})",
       "local-agent unavailable"},
      {"agent_assistant_decide_approval", R"({"approvalId":"\t..\n","request":{}})",
       "local-agent unavailable"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
