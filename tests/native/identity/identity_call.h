#pragma once
// Calls an identity command through the dispatcher, as the page does, against a recording peer
// standing in for the agent, and checks what went over the wire.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "shell/app_state.h"
#include "support/agent_state.h"
#include "support/loopback_peer.h"

namespace warderlyn::testing {

// One call and the request it must produce.
struct SentCall {
  std::string command;
  std::string arguments;  // the invoke arguments, as JSON text
  std::string method;
  std::string target;                 // raw request target, ids encoded, query included
  std::optional<std::string> body;    // none: no body and no content type
  std::optional<std::string> step_up = std::nullopt;  // the step-up header's value, none: absent
};

// The invoke message of `command` with `arguments` (JSON object text).
Json invoke_message(const std::string& command, const std::string& arguments);

// How a call was settled: the value written compactly, or "error: " and the text.
std::string settled_text(const InvokeOutcome& outcome);

class IdentityCallTest : public ::testing::Test {
 protected:
  LoopbackPeer agent;
  std::shared_ptr<AppState> state = make_app_state(agent.base_url(), "http://gateway.invalid");

  // Each call sends exactly its request, and its value is the agent's reply, unchanged.
  void expect_sent(const std::vector<SentCall>& calls);
  // Each call settles with `error` and sends nothing.
  void expect_refused(const std::vector<SentCall>& calls, const std::string& error);
};

}  // namespace warderlyn::testing
