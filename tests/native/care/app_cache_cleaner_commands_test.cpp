// App cache cleaner: the inventory's fixed limit, the executions' limit with its endpoint filter,
// and a job id placed as received (not trimmed).

#include "care/care_call_tables.h"

namespace warderlyn::testing {

// Each row gives the command, its arguments as JSON, the method, the raw target and the body, with
// nullopt for no body. Limits are clamped, not refused: inventory defaults to 120 and keeps within
// 1 to 1000, so 0 becomes 1 and 1001 becomes 1000; executions default to 20 and stop at 200. The
// endpoint filter is trimmed and form-encoded, " Mac Book/1 " giving `Mac+Book%2F1`, and is left
// out when blank or null. A job id is a path segment, where a space becomes %20 instead of a plus.
std::vector<SentCall> app_cache_cleaner_calls() {
  return {
      {"agent_app_cache_cleaner_policy", "{}", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/policy", std::nullopt},
      {"agent_app_cache_cleaner_policy_update",
       R"({"request":{"base_version":3,"policy":{"min_size_bytes":1}}})", "PUT",
       "/v1/local-agent/device-optimization/app-cache-cleaner/policy",
       R"({"base_version":3,"policy":{"min_size_bytes":1}})"},
      {"agent_app_cache_cleaner_inventory", "{}", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/inventory?limit=120", std::nullopt},
      {"agent_app_cache_cleaner_inventory", R"({"limit":0})", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/inventory?limit=1", std::nullopt},
      {"agent_app_cache_cleaner_inventory", R"({"limit":1001})", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/inventory?limit=1000", std::nullopt},
      {"agent_app_cache_cleaner_plan",
       R"({"request":{"endpoint_id":"e","dry_run":true,"entries":[]}})", "POST",
       "/v1/local-agent/device-optimization/app-cache-cleaner/plan",
       R"({"endpoint_id":"e","dry_run":true,"entries":[]})"},
      {"agent_app_cache_cleaner_start_job",
       R"({"request":{"plan_id":"p","actions":[{"action_id":"a"}]}})", "POST",
       "/v1/local-agent/device-optimization/app-cache-cleaner/jobs",
       R"({"plan_id":"p","actions":[{"action_id":"a"}]})"},
      {"agent_app_cache_cleaner_job", R"({"jobId":" j 1 "})", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/jobs/%20j%201%20", std::nullopt},
      {"agent_app_cache_cleaner_executions", "{}", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/executions?limit=20", std::nullopt},
      {"agent_app_cache_cleaner_executions", R"({"endpointId":" Mac Book/1 ","limit":0})", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/"
       "executions?limit=1&endpoint_id=Mac+Book%2F1",
       std::nullopt},
      {"agent_app_cache_cleaner_executions", R"({"endpointId":"   ","limit":201})", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/executions?limit=200", std::nullopt},
      {"agent_app_cache_cleaner_executions", R"({"endpointId":null,"limit":200})", "GET",
       "/v1/local-agent/device-optimization/app-cache-cleaner/executions?limit=200", std::nullopt},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

// The table function stays outside the unnamed namespace because the family-wide coverage test
// links against it as well.
TEST_F(CareCommandsTest, AppCacheCleaner) {
  expect_sent(app_cache_cleaner_calls());
  // The first three rows fail while arguments are decoded, and the text names the key and the
  // command. The job id "." decodes as a valid string but fails later, when the path is built: as
  // a segment it would mean the current directory and vanish when the URL is resolved. That
  // failure has only the general text.
  expect_refused({
      {"agent_app_cache_cleaner_inventory", R"({"limit":1.5})",
       "invalid args `limit` for command `agent_app_cache_cleaner_inventory`: invalid type: "
       "floating point `1.5`, "
       "expected u32"},
      {"agent_app_cache_cleaner_executions", R"({"endpointId":["e"]})",
       "invalid args `endpointId` for command `agent_app_cache_cleaner_executions`: invalid type: "
       "sequence, expected "
       "a string"},
      {"agent_app_cache_cleaner_job", "{}",
       "invalid args `jobId` for command `agent_app_cache_cleaner_job`: command "
       "agent_app_cache_cleaner_job missing "
       "required key jobId"},
      {"agent_app_cache_cleaner_job", R"({"jobId":"."})", "local-agent unavailable"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
