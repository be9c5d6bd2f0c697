/*
 * Passes the page's password vault requests on to the local agent and lists the handlers as one
 * command table. A handler turns its arguments into an agent path, adds a body or a step-up header
 * where it has one, and returns the outcome of that agent call unchanged. Nothing is remembered
 * between calls: a step-up token reaches a command only as that command's own argument, so the
 * page has to supply it again each time.
 */
#include "identity/password_vault_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_delete;
using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::clamp_limit;
using agent::optional_step_up_header;
using agent::path_with;
using agent::required_step_up_header;
namespace limits = agent::limits;

namespace {

Async<Result<json::JsonText>> agent_password_manager_entries(const AppState& state,
                                                             std::optional<std::uint32_t> limit) {
  // The page's number goes through clamp_limit with this list's own setting, so it is not put into
  // the query as it came.
  return agent_get(state, path_with("/v1/local-agent/password-manager/entries?limit=",
                                    clamp_limit(limit, limits::agent_password_manager_entries)));
}

Async<Result<json::JsonText>> agent_password_manager_entry(const AppState& state,
                                                           std::string entry_id) {
  return agent_get(state, path_with("/v1/local-agent/password-manager/entries/", entry_id));
}

Async<Result<json::JsonText>> agent_password_manager_create(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/password-manager/entries", request);
}

Async<Result<json::JsonText>> agent_password_manager_update(const AppState& state,
                                                            std::string entry_id, Json request) {
  // The path alone selects the entry to change; the body is handed on unread, so an id inside it
  // plays no part here.
  return agent_put(state, path_with("/v1/local-agent/password-manager/entries/", entry_id),
                   request);
}

Async<Result<json::JsonText>> agent_password_manager_delete(const AppState& state,
                                                            std::string entry_id, Json request) {
  // This delete carries a JSON body, so the page has to send a request along with the id.
  return agent_delete(state, path_with("/v1/local-agent/password-manager/entries/", entry_id),
                      request);
}

Async<Result<json::JsonText>> agent_password_manager_step_up(const AppState& state, Json request) {
  // Nothing is picked out of the reply or stored here; whatever later commands need from it has to
  // come back through their stepUpToken argument.
  return agent_post(state, "/v1/local-agent/password-manager/step-up/session", request);
}

Async<Result<json::JsonText>> agent_password_manager_reveal(
    const AppState& state, std::string entry_id, Json request,
    std::optional<std::string> step_up_token) {
  // The token may be absent and the request is made either way; no check here refuses it first.
  return agent_post(state,
                    path_with("/v1/local-agent/password-manager/entries/", entry_id, "/reveal"),
                    request, optional_step_up_header(step_up_token));
}

Async<Result<json::JsonText>> agent_password_manager_autofill_lookup(
    const AppState& state, Json request, std::optional<std::string> step_up_token) {
  return agent_post(state, "/v1/local-agent/password-manager/autofill/lookup", request,
                    optional_step_up_header(step_up_token));
}

Async<Result<json::JsonText>> agent_password_manager_sync_changes(
    const AppState& state, std::optional<std::uint64_t> cursor, std::optional<std::uint32_t> limit,
    std::optional<bool> include_secrets, std::optional<std::string> step_up_token) {
  // Missing arguments get fixed values: without a cursor and include_secrets the query has
  // cursor=0 and include_secrets=false, so secrets are asked for only on an explicit true. With
  // cursor 42 and true it has cursor=42 and include_secrets=true.
  return agent_get(
      state,
      path_with("/v1/local-agent/password-manager/sync/changes?cursor=", cursor.value_or(0),
                "&limit=", clamp_limit(limit, limits::agent_password_manager_sync_changes),
                "&include_secrets=", include_secrets.value_or(false) ? "true" : "false"),
      optional_step_up_header(step_up_token));
}

// The token is a plain string here, not an optional one as in the reveal, autofill and sync
// handlers, so key rotation cannot be called without that argument.
Async<Result<json::JsonText>> agent_password_manager_rotate_keys(const AppState& state,
                                                                 Json request,
                                                                 std::string step_up_token) {
  return agent_post(state, "/v1/local-agent/password-manager/keys/rotate", request,
                    required_step_up_header(step_up_token));
}

}  // namespace

std::span<const command::CommandEntry> password_vault_commands() {
  // The quoted names follow the order of each handler's parameters after state, and a changed
  // signature needs its row changed too. The array is static because the returned span only points
  // at it.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_password_manager_entries, "limit"),
      WARDERLYN_COMMAND(agent_password_manager_entry, "entryId"),
      WARDERLYN_COMMAND(agent_password_manager_create, "request"),
      WARDERLYN_COMMAND(agent_password_manager_update, "entryId", "request"),
      WARDERLYN_COMMAND(agent_password_manager_delete, "entryId", "request"),
      WARDERLYN_COMMAND(agent_password_manager_step_up, "request"),
      WARDERLYN_COMMAND(agent_password_manager_reveal, "entryId", "request", "stepUpToken"),
      WARDERLYN_COMMAND(agent_password_manager_autofill_lookup, "request", "stepUpToken"),
      WARDERLYN_COMMAND(agent_password_manager_sync_changes, "cursor", "limit", "includeSecrets",
                        "stepUpToken"),
      WARDERLYN_COMMAND(agent_password_manager_rotate_keys, "request", "stepUpToken"),
  };
  return commands;
}

}  // namespace warderlyn::identity
