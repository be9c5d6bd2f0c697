/*
 * Relays the page's safe web commands to the local agent, covering the policy, the rules, past
 * decisions and new evaluations. The handlers only choose the method and path and pass bodies on
 * unread, so checking a policy or rule is not done at this level. No copy of the policy or rules
 * is held here, and a read after an update goes to the agent again.
 */
#include "identity/safe_web_commands.h"

#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::path_with;

namespace {

Async<Result<json::JsonText>> agent_safe_web_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/safe-web/policy");
}

Async<Result<json::JsonText>> agent_safe_web_policy_update(const AppState& state, Json request) {
  // Reading and updating share one path; only PUT instead of GET makes this a change.
  return agent_put(state, "/v1/local-agent/safe-web/policy", request);
}

Async<Result<json::JsonText>> agent_safe_web_rules(const AppState& state) {
  return agent_get(state, "/v1/local-agent/safe-web/rules");
}

Async<Result<json::JsonText>> agent_safe_web_rules_upsert(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/safe-web/rules/upsert", request);
}

Async<Result<json::JsonText>> agent_safe_web_rule_disable(const AppState& state,
                                                          std::string rule_id) {
  // The rule id is all this call needs, so it is posted without a body: id r7 gives a path ending
  // in rules/r7/disable.
  return agent_post(state, path_with("/v1/local-agent/safe-web/rules/", rule_id, "/disable"));
}

Async<Result<json::JsonText>> agent_safe_web_decisions(const AppState& state) {
  return agent_get(state, "/v1/local-agent/safe-web/decisions");
}

Async<Result<json::JsonText>> agent_safe_web_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/safe-web/evaluate", request);
}

}  // namespace

std::span<const command::CommandEntry> safe_web_commands() {
  // The rows hold names only for what the page supplies; state is a handler parameter but is not
  // listed.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_safe_web_policy),
      WARDERLYN_COMMAND(agent_safe_web_policy_update, "request"),
      WARDERLYN_COMMAND(agent_safe_web_rules),
      WARDERLYN_COMMAND(agent_safe_web_rules_upsert, "request"),
      WARDERLYN_COMMAND(agent_safe_web_rule_disable, "ruleId"),
      WARDERLYN_COMMAND(agent_safe_web_decisions),
      WARDERLYN_COMMAND(agent_safe_web_evaluate, "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
