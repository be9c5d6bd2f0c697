// Battery optimizer: the executions query is appended to a parsed URL (status trimmed, case kept),
// so an agent URL that does not parse fails there with its own text; a job id is placed as
// received (not trimmed).

#include "care/care_call_tables.h"

namespace warderlyn::testing {

// The executions limit defaults to 20 and keeps within 1 to 100: 0 becomes 1, 250 becomes 100, and
// 15 passes as it is. It comes before the status in the query, and a status of blanks adds no
// parameter. The status "a&b=c" is sent as `a%26b%3Dc`, since a bare ampersand would start another
// parameter. The job id " b/1" keeps its leading space as %20 and its slash as %2F.
std::vector<SentCall> battery_optimizer_calls() {
  return {
      {"agent_battery_optimizer_policy", "{}", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/policy", std::nullopt},
      {"agent_battery_optimizer_policy_update",
       R"({"request":{"base_version":"v2","policy":{"enabled":false}}})", "PUT",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/policy",
       R"({"base_version":"v2","policy":{"enabled":false}})"},
      {"agent_battery_optimizer_telemetry", "{}", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/telemetry", std::nullopt},
      {"agent_battery_optimizer_executions", "{}", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/executions?limit=20",
       std::nullopt},
      {"agent_battery_optimizer_executions", R"({"status":" Needs Review ","limit":0})", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/"
       "executions?limit=1&status=Needs+Review",
       std::nullopt},
      {"agent_battery_optimizer_executions", R"({"status":"  ","limit":250})", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/executions?limit=100",
       std::nullopt},
      {"agent_battery_optimizer_executions", R"({"status":"a&b=c","limit":15})", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/"
       "executions?limit=15&status=a%26b%3Dc",
       std::nullopt},
      {"agent_battery_optimizer_start_job",
       R"({"request":{"dry_run":true,"allow_process_suspension":false,"report_results":false}})",
       "POST", "/v1/local-agent/device-optimization/battery-performance-optimizer/jobs",
       R"({"dry_run":true,"allow_process_suspension":false,"report_results":false})"},
      {"agent_battery_optimizer_job", R"({"jobId":" b/1"})", "GET",
       "/v1/local-agent/device-optimization/battery-performance-optimizer/jobs/%20b%2F1",
       std::nullopt},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

TEST_F(CareCommandsTest, BatteryOptimizer) {
  expect_sent(battery_optimizer_calls());
  // A limit of -5 is refused while decoding, because it is no u32, and so never reaches the clamp
  // that lifts 0 to 1. The job id ".." is a valid string and fails only when it is placed in the
  // path.
  expect_refused({
      {"agent_battery_optimizer_executions", R"({"limit":-5})",
       "invalid args `limit` for command `agent_battery_optimizer_executions`: invalid value: "
       "integer `-5`, expected "
       "u32"},
      {"agent_battery_optimizer_job", R"({"jobId":".."})", "local-agent unavailable"},
  });

  // An agent URL without a scheme.
  auto unparsable =
      make_app_state("127.0.0.1:" + std::to_string(agent.port()), "http://gateway.invalid");
  // Uses its own state instead of the fixture's. The port is that of the running agent, so the
  // missing scheme is what makes these calls fail. The arguments are all acceptable, with and
  // without a status, which shows that the separate text depends on the command and not on its
  // filter.
  expect_refused(unparsable,
                 {
                     {"agent_battery_optimizer_executions", "{}", "invalid local-agent url"},
                     {"agent_battery_optimizer_executions", R"({"status":"recommended","limit":3})",
                      "invalid local-agent url"},
                     {"agent_battery_optimizer_policy", "{}", "local-agent unavailable"},
                     {"agent_battery_optimizer_job", R"({"jobId":"j"})", "local-agent unavailable"},
                 });
}

}  // namespace
}  // namespace warderlyn::testing
