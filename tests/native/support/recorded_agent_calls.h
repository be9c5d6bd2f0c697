#pragma once
// Agent commands called through the dispatcher as the page calls them, against a recording
// loopback peer that stands in for the agent: what each call sends and how it settles.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command/app_state.h"
#include "json/json.h"
#include "support/agent_state.h"
#include "support/loopback_peer.h"

namespace warderlyn::testing {

// One call and the one request it must send.
struct SentCall {
  std::string command;
  std::string arguments;  // the message's argument keys, as a JSON object
  std::string method;
  std::string target;               // raw, as in the request line: ids encoded, query included
  std::optional<std::string> body;  // none: neither a body nor a content type
  std::optional<std::string> step_up = std::nullopt;  // the step-up header's value; none: absent
};

// One call that must settle with `error` before anything reaches the agent.
struct RefusedCall {
  std::string command;
  std::string arguments;
  std::string error;
};

// One call that the agent answers with `reply`, which must settle it with `error`.
struct FailedReply {
  std::string command;
  std::string arguments;
  ScriptedReply reply;
  std::string error;
};

// The invoke message of `command` with `arguments` (a JSON object's text) as its keys.
Json invoke_message(const std::string& command, const std::string& arguments = "{}");

// How a call was settled: its value written compactly, or "error: " and the text.
std::string settled_text(const InvokeOutcome& outcome);

// An area's call tables, with the commands its other tests cover, reach exactly the commands of
// the area's registered tables (app::registered_area), every one of them asynchronous.
void expect_tables_reach_every_command(std::string_view area,
                                       std::initializer_list<std::vector<SentCall>> tables,
                                       std::set<std::string> covered_elsewhere = {});

class RecordedAgentCallsTest : public ::testing::Test {
 protected:
  // Each call sends exactly its request and settles with the agent's reply unchanged.
  void expect_sent(const std::vector<SentCall>& calls);
  // Each call settles with its error while the agent sees neither a request nor a connection,
  // though a reply is ready for it; `from` aims the calls at another base URL.
  void expect_refused(const std::vector<RefusedCall>& calls) { expect_refused(state, calls); }
  void expect_refused(const std::shared_ptr<AppState>& from, const std::vector<RefusedCall>& calls);
  // Each call, answered with its reply, settles with its error.
  void expect_failed_replies(const std::vector<FailedReply>& calls);

  LoopbackPeer agent;
  // Nothing here may reach the gateway: a call sent there fails instead of looking right.
  std::shared_ptr<AppState> state = make_app_state(agent.base_url(), "http://gateway.invalid");
};

}  // namespace warderlyn::testing
