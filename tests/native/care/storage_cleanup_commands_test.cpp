// Storage cleanup: ids go into the path as received (not trimmed); recommendations carry a query
// only when a limit is given; runs always carry the joined limit and status parts.

#include "care/care_call_tables.h"

namespace warderlyn::testing {

// The two lists treat limits differently. Recommendations have no default: an absent or null limit
// leaves the query out, and a given one is held within 1 to 200, so 0 becomes 1 and 4294967295,
// the largest u32, becomes 200. Runs fall back to 20 and are held within 1 to 100, so 101 becomes
// 100. Their status is trimmed and lowercased, and a blank one is dropped; the limit is written
// first even where the arguments name the status first.
std::vector<SentCall> storage_cleanup_calls() {
  return {
      {"agent_storage_cleanup_policy", "{}", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/policy", std::nullopt},
      {"agent_storage_cleanup_recommendations", "{}", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/recommendations", std::nullopt},
      {"agent_storage_cleanup_recommendations", R"({"limit":null})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/recommendations", std::nullopt},
      {"agent_storage_cleanup_recommendations", R"({"limit":0})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/recommendations?limit=1", std::nullopt},
      {"agent_storage_cleanup_recommendations", R"({"limit":200})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/recommendations?limit=200",
       std::nullopt},
      {"agent_storage_cleanup_recommendations", R"({"limit":4294967295})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/recommendations?limit=200",
       std::nullopt},
      {"agent_storage_cleanup_runs", "{}", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/runs?limit=20", std::nullopt},
      {"agent_storage_cleanup_runs", R"({"limit":0,"status":"  Failed "})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/runs?limit=1&status=failed",
       std::nullopt},
      {"agent_storage_cleanup_runs", R"({"status":"In Progress","limit":12})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/runs?limit=12&status=in+progress",
       std::nullopt},
      {"agent_storage_cleanup_runs", R"({"status":"   ","limit":101})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/runs?limit=100", std::nullopt},
      {"agent_storage_cleanup_run", R"({"runId":"run-1"})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/runs/run-1", std::nullopt},
      {"agent_storage_cleanup_run", R"({"runId":" a b/c "})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/runs/%20a%20b%2Fc%20", std::nullopt},
      {"agent_storage_cleanup_create_run", R"({"request":{"z": 1, "a": [true, "x"]}})", "POST",
       "/v1/local-agent/device-optimization/storage-cleanup/runs", R"({"z":1,"a":[true,"x"]})"},
      {"agent_storage_cleanup_create_run", R"({"request":null})", "POST",
       "/v1/local-agent/device-optimization/storage-cleanup/runs", "null"},
      {"agent_storage_cleanup_start_job",
       R"({"request":{"run_id":"r","dry_run":false,"items":[]}})", "POST",
       "/v1/local-agent/device-optimization/storage-cleanup/jobs",
       R"({"run_id":"r","dry_run":false,"items":[]})"},
      {"agent_storage_cleanup_job", R"({"jobId":"job~1.x_y-Z"})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/jobs/job~1.x_y-Z", std::nullopt},
      {"agent_storage_cleanup_job", R"({"jobId":"\u00fc?#\t"})", "GET",
       "/v1/local-agent/device-optimization/storage-cleanup/jobs/%C3%BC%3F%23%09", std::nullopt},
      {"agent_storage_cleanup_submit_results", R"({"runId":"r/1","request":{"completed":true}})",
       "POST", "/v1/local-agent/device-optimization/storage-cleanup/runs/r%2F1/results",
       R"({"completed":true})"},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

TEST_F(CareCommandsTest, StorageCleanup) {
  expect_sent(storage_cleanup_calls());
  // A limit of -1 is refused as the argument is read, since it is no u32, and so is not lifted to
  // 1 as 0 is. An id that is empty or made of dots gets the unavailable text: "." and ".." are
  // relative steps in a URL path and would address another resource; with "." the results path
  // would shrink to runs/results.
  expect_refused({
      {"agent_storage_cleanup_recommendations", R"({"limit":-1})",
       "invalid args `limit` for command `agent_storage_cleanup_recommendations`: invalid value: "
       "integer `-1`, "
       "expected u32"},
      {"agent_storage_cleanup_runs", R"({"status":3})",
       "invalid args `status` for command `agent_storage_cleanup_runs`: invalid type: integer `3`, "
       "expected a string"},
      {"agent_storage_cleanup_run", "{}",
       "invalid args `runId` for command `agent_storage_cleanup_run`: command "
       "agent_storage_cleanup_run missing "
       "required key runId"},
      {"agent_storage_cleanup_create_run", "{}",
       "invalid args `request` for command `agent_storage_cleanup_create_run`: command "
       "agent_storage_cleanup_create_run missing required key request"},
      // The run id is read before the request.
      {"agent_storage_cleanup_submit_results", "{}",
       "invalid args `runId` for command `agent_storage_cleanup_submit_results`: command "
       "agent_storage_cleanup_submit_results missing required key runId"},
      {"agent_storage_cleanup_run", R"({"runId":""})", "local-agent unavailable"},
      {"agent_storage_cleanup_job", R"({"jobId":".."})", "local-agent unavailable"},
      {"agent_storage_cleanup_submit_results", R"({"runId":".","request":{}})",
       "local-agent unavailable"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
