#pragma once
// Rows of care commands called through the dispatcher as the page calls them, against a recording
// loopback peer standing in for the agent.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_state.h"
#include "support/agent_state.h"
#include "support/loopback_peer.h"

namespace warderlyn::testing {

// A call that must reach the agent as exactly this request, and settle with the agent's reply.
struct SentRow {
  const char* command;
  const char* arguments;  // the message's argument keys, as a JSON object
  const char* method;
  std::string target;               // the raw request target
  std::optional<std::string> body;  // none: no body and no content type
};

// A call that must settle with `error` while nothing reaches the agent.
struct RefusedRow {
  const char* command;
  const char* arguments;
  std::string error;
};

class CareCommandsTest : public ::testing::Test {
 protected:
  LoopbackPeer agent;
  std::shared_ptr<AppState> state = make_app_state(agent.base_url(), "http://gateway.invalid");

  void expect_sent(const std::vector<SentRow>& rows);
  void expect_refused(const std::vector<RefusedRow>& rows);
  void expect_refused(const std::shared_ptr<AppState>& at, const std::vector<RefusedRow>& rows);
};

}  // namespace warderlyn::testing
