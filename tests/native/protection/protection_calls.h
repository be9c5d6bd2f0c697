#pragma once
// Calls of the protection commands as the page makes them, checked against the recording peer
// that stands in for the agent.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_state.h"
#include "support/agent_state.h"
#include "support/loopback_peer.h"

namespace warderlyn::testing {

// One call and the one request it must send.
struct SentCall {
  const char* command;
  const char* arguments;  // the message's argument keys, as a JSON object
  const char* method;
  std::string target;               // raw, as in the request line
  std::optional<std::string> body;  // none: neither a body nor a content type
};

// One call that must fail with `error` before anything reaches the agent.
struct RefusedCall {
  const char* command;
  const char* arguments;
  std::string error;
};

class RecordingAgentTest : public ::testing::Test {
 protected:
  // Every call sends its request and settles with the agent's reply unchanged.
  void expect_sent_and_passed_through(const std::vector<SentCall>& calls);
  // Every call settles with its error and the agent sees no request; `from` aims the calls at
  // another base URL.
  void expect_refused_unsent(const std::vector<RefusedCall>& calls) { expect_refused_unsent(state, calls); }
  void expect_refused_unsent(const std::shared_ptr<AppState>& from, const std::vector<RefusedCall>& calls);

  LoopbackPeer agent;
  std::shared_ptr<AppState> state = make_app_state(agent.base_url(), agent.base_url());
};

// The tables of the two areas; together they must reach every command of the family.
std::vector<SentCall> network_protection_calls();
std::vector<SentCall> threat_protection_calls();

}  // namespace warderlyn::testing
