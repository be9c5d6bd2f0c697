// Memory cleaner: its state, the reclaim job and a job id placed as received (not trimmed).

#include "care/care_call_tables.h"

namespace warderlyn::testing {

std::vector<SentCall> memory_cleaner_calls() {
  return {
      {"agent_memory_cleaner_state", "{}", "GET",
       "/v1/local-agent/device-optimization/memory-cleaner/state", std::nullopt},
      {"agent_start_memory_cleaner",
       R"({"request":{"mode":"dry_run","target_reclaim_percent":null}})", "POST",
       "/v1/local-agent/device-optimization/memory-cleaner/jobs",
       R"({"mode":"dry_run","target_reclaim_percent":null})"},
      {"agent_memory_cleaner_job", R"({"jobId":"mem-7"})", "GET",
       "/v1/local-agent/device-optimization/memory-cleaner/jobs/mem-7", std::nullopt},
      {"agent_memory_cleaner_job", R"({"jobId":"\u00a0mem 7"})", "GET",
       "/v1/local-agent/device-optimization/memory-cleaner/jobs/%C2%A0mem%207", std::nullopt},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

TEST_F(CareCommandsTest, MemoryCleaner) {
  expect_sent(memory_cleaner_calls());
  // A null id counts as a value of the wrong type, not as a missing key, so its text differs from
  // that of an absent request. The empty id is a string and so readable, but it leaves nothing to
  // place after jobs/ and gives the unavailable text.
  expect_refused({
      {"agent_start_memory_cleaner", "{}",
       "invalid args `request` for command `agent_start_memory_cleaner`: command "
       "agent_start_memory_cleaner missing "
       "required key request"},
      {"agent_memory_cleaner_job", R"({"jobId":null})",
       "invalid args `jobId` for command `agent_memory_cleaner_job`: invalid type: null, expected "
       "a string"},
      {"agent_memory_cleaner_job", R"({"jobId":""})", "local-agent unavailable"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
