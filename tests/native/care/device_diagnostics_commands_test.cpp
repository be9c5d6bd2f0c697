// Device diagnostics: runs without a query, and a run id placed as received (not trimmed).

#include "care/care_call_tables.h"

namespace warderlyn::testing {

// Each row holds a command, its arguments as JSON text, and the method, path and body expected at
// the agent, with std::nullopt where no body is expected. Ids are percent-encoded as one path
// segment: " diag 1 " keeps its outer spaces and becomes %20diag%201%20, and run/9 becomes
// run%2F9, since a bare slash would split it in two. Null members of a request stay in the body.
std::vector<SentCall> device_diagnostics_calls() {
  return {
      {"agent_device_diagnostics_policy", "{}", "GET", "/v1/local-agent/device-diagnostics/policy",
       std::nullopt},
      {"agent_device_diagnostics_run_create",
       R"({"request":{"idempotency_key":"desktop.diag.k","checks":[],"context":{"gateway_latency_ms":null}}})",
       "POST", "/v1/local-agent/device-diagnostics/runs",
       R"({"idempotency_key":"desktop.diag.k","checks":[],"context":{"gateway_latency_ms":null}})"},
      {"agent_device_diagnostics_runs", R"({"limit":5})", "GET",
       "/v1/local-agent/device-diagnostics/runs", std::nullopt},
      {"agent_device_diagnostics_run", R"({"runId":"diag-1"})", "GET",
       "/v1/local-agent/device-diagnostics/runs/diag-1", std::nullopt},
      {"agent_device_diagnostics_run", R"({"runId":" diag 1 "})", "GET",
       "/v1/local-agent/device-diagnostics/runs/%20diag%201%20", std::nullopt},
      {"agent_device_diagnostics_support_case_create",
       R"({"runId":"run/9","request":{"summary":"s","details":["d"],"contact_email":null}})",
       "POST", "/v1/local-agent/device-diagnostics/runs/run%2F9/support-case",
       R"({"summary":"s","details":["d"],"contact_email":null})"},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

TEST_F(CareCommandsTest, DeviceDiagnostics) {
  expect_sent(device_diagnostics_calls());
  // The first two rows fail while the arguments are read, so their texts name the key at fault.
  // The ids ".." and "" are readable strings, but as path segments the one would step up a level
  // and the other would leave a gap, and both give the unavailable text instead.
  expect_refused({
      {"agent_device_diagnostics_support_case_create", R"({"runId":"r"})",
       "invalid args `request` for command `agent_device_diagnostics_support_case_create`: command "
       "agent_device_diagnostics_support_case_create missing required key request"},
      {"agent_device_diagnostics_run", R"({"runId":7})",
       "invalid args `runId` for command `agent_device_diagnostics_run`: invalid type: integer "
       "`7`, expected a string"},
      {"agent_device_diagnostics_run", R"({"runId":".."})", "local-agent unavailable"},
      {"agent_device_diagnostics_support_case_create", R"({"runId":"","request":{}})",
       "local-agent unavailable"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
