/*
 * Forwards three breach-protection commands to the local agent's endpoints: two reads that take an
 * optional query, and one action posted for a single rotation prompt. The handlers are private to
 * this file and reachable only through the table that breach_protection_commands returns. Each
 * hands back the agent call's pending result as it is, so failures arrive through the Result.
 */
#include "identity/breach_protection_commands.h"

#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::path_with;
using agent::query_object;

namespace {

Async<Result<json::JsonText>> agent_breach_credential_compromises(const AppState& state,
                                                                  std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/identity-risk/breach-protection/compromises",
                   query_object(query));
}

Async<Result<json::JsonText>> agent_breach_credential_rotation_prompts(const AppState& state,
                                                                       std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/identity-risk/breach-protection/rotation-prompts",
                   query_object(query));
}

// The prompt's id becomes part of the path, between the collection and "/action", while `request`
// travels as the body.
Async<Result<json::JsonText>> agent_breach_credential_rotation_prompt_action(const AppState& state,
                                                                             std::string prompt_id,
                                                                             Json request) {
  return agent_post(state,
                    path_with("/v1/local-agent/identity-risk/breach-protection/rotation-prompts/",
                              prompt_id, "/action"),
                    request);
}

}  // namespace

std::span<const command::CommandEntry> breach_protection_commands() {
  // Static, because the returned span only points at the array. The strings name the handler's
  // parameters after `state`, in order: "promptId" for prompt_id, then "request".
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_breach_credential_compromises, "query"),
      WARDERLYN_COMMAND(agent_breach_credential_rotation_prompts, "query"),
      WARDERLYN_COMMAND(agent_breach_credential_rotation_prompt_action, "promptId", "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
