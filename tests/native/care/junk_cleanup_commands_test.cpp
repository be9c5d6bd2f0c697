// Junk-file cleanup: its snapshot and runs, the body passed on as received.

#include "care/care_call_tables.h"

namespace warderlyn::testing {

// The snapshot has no use for arguments, so a request given to it is left out and the GET goes
// without a body. A run passes on whatever JSON value it gets: the string is sent with its quotes,
// as a JSON document of its own.
std::vector<SentCall> junk_cleanup_calls() {
  return {
      {"agent_junk_cleanup_snapshot", R"({"request":{"ignored":true}})", "GET",
       "/v1/local-agent/device-optimization/junk-file-cleanup/snapshot", std::nullopt},
      {"agent_junk_cleanup_run", R"({"request":{"dry_run":true,"categories":["temp","log"]}})",
       "POST", "/v1/local-agent/device-optimization/junk-file-cleanup/runs",
       R"({"dry_run":true,"categories":["temp","log"]})"},
      {"agent_junk_cleanup_run", R"({"request":"text"})", "POST",
       "/v1/local-agent/device-optimization/junk-file-cleanup/runs", R"("text")"},
  };
}

namespace {

using CareCommandsTest = RecordedAgentCallsTest;

TEST_F(CareCommandsTest, JunkCleanup) {
  expect_sent(junk_cleanup_calls());
  // What is refused here is an absent request; its shape is not checked, as the string row above
  // shows.
  expect_refused({
      {"agent_junk_cleanup_run", "{}",
       "invalid args `request` for command `agent_junk_cleanup_run`: command "
       "agent_junk_cleanup_run missing required "
       "key request"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
