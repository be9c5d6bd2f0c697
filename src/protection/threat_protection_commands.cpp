/*
 * Turns each threat protection command into one request under /v1/local-agent/ and returns the
 * helper's pending result untouched. Most functions only choose the method and the path; the ones
 * with ids let path_with place them between fixed segments. List sizes pass through clamp_limit
 * with a bound chosen per command, and free-form filters go through query_object. Nothing is kept
 * between calls, so steps that belong together, such as those on one ransomware incident, are not
 * tied to each other here. The closing table pairs the functions with their argument names.
 */
#include "protection/threat_protection_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "agent/list_limits.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::protection {

using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::clamp_limit;
using agent::path_with;
using agent::query_object;
using agent::query_pairs;
namespace limits = agent::limits;

namespace {

// The quick and the full scan differ only in the last path segment; what to scan, if it is given
// at all, is in `request`.
Async<Result<json::JsonText>> agent_scan_quick(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/scan/quick", request);
}

Async<Result<json::JsonText>> agent_scan_full(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/scan/full", request);
}

// Reads one job by its id: "42" gives "/v1/local-agent/scan/jobs/42". It asks once and does not
// wait for the job to end.
Async<Result<json::JsonText>> agent_scan_job(const AppState& state, std::string job_id) {
  return agent_get(state, path_with("/v1/local-agent/scan/jobs/", job_id));
}

Async<Result<json::JsonText>> agent_quarantine_list(const AppState& state) {
  return agent_get(state, "/v1/local-agent/quarantine");
}

// The item is named by the path and `request` is sent as the body, so both are needed even when
// the body has little to say.
Async<Result<json::JsonText>> agent_quarantine_restore(const AppState& state, std::string item_id,
                                                       Json request) {
  return agent_post(state, path_with("/v1/local-agent/quarantine/", item_id, "/restore"), request);
}

Async<Result<json::JsonText>> agent_antivirus_exclusions(const AppState& state) {
  return agent_get(state, "/v1/local-agent/antivirus/exclusions");
}

// Sent with put to the path agent_antivirus_exclusions reads, so the two have to keep the same
// path.
Async<Result<json::JsonText>> agent_antivirus_exclusions_update(const AppState& state,
                                                                Json request) {
  return agent_put(state, "/v1/local-agent/antivirus/exclusions", request);
}

Async<Result<json::JsonText>> agent_anti_malware_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/anti-malware/policy");
}

// All three filters may be missing. They arrive as separate arguments, not as one query object, so
// the limit can be bounded before it is sent.
Async<Result<json::JsonText>> agent_anti_malware_scans(const AppState& state,
                                                       std::optional<std::string> verdict,
                                                       std::optional<std::string> device_id,
                                                       std::optional<std::uint32_t> limit) {
  // The limit is the first argument of query_pairs and the text filters follow as key and optional
  // value. The keys sent are "verdict" and "device_id", while the command's own argument is called
  // "deviceId".
  return agent_get(state, "/v1/local-agent/anti-malware/scans",
                   query_pairs(clamp_limit(limit, limits::agent_anti_malware_scans),
                               {{"verdict", verdict}, {"device_id", device_id}}));
}

Async<Result<json::JsonText>> agent_anti_malware_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/anti-malware/scan/evaluate", request);
}

Async<Result<json::JsonText>> agent_threat_intel_stats(const AppState& state) {
  return agent_get(state, "/v1/local-agent/threat-intelligence/stats");
}

// Takes no limit and no filter, unlike the anti-malware scans, so the caller cannot narrow the
// list.
Async<Result<json::JsonText>> agent_threat_intel_indicators(const AppState& state) {
  return agent_get(state, "/v1/local-agent/threat-intelligence/indicators");
}

Async<Result<json::JsonText>> agent_threat_intel_feed(const AppState& state) {
  return agent_get(state, "/v1/local-agent/threat-intelligence/feed");
}

// A post to a path below the feed; agent_threat_intel_feed reads the feed itself and starts no
// sync.
Async<Result<json::JsonText>> agent_threat_intel_feed_sync(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/threat-intelligence/feed/sync", request);
}

// The one command here that builds its body itself. A missing flag is sent as false, so the body
// names force_refresh in either case.
Async<Result<json::JsonText>> agent_threat_artifacts_verify(const AppState& state,
                                                            std::optional<bool> force_refresh) {
  return agent_post(state, "/v1/local-agent/threat-intelligence/artifacts/verify",
                    Json{{"force_refresh", force_refresh.value_or(false)}});
}

// The limit is part of the path text, after "?limit=", so the parameter is sent even when the
// caller gives none; clamp_limit supplies the value. A limit of 25, if within the bound, ends the
// path in "?limit=25".
Async<Result<json::JsonText>> agent_ml_explanations(const AppState& state,
                                                    std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/threat/ml/explanations?limit=",
                                    clamp_limit(limit, limits::agent_ml_explanations)));
}

Async<Result<json::JsonText>> agent_ml_feedback(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/threat/ml/feedback", request);
}

Async<Result<json::JsonText>> agent_ransomware_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/ransomware/policy");
}

Async<Result<json::JsonText>> agent_ransomware_incidents(const AppState& state) {
  return agent_get(state, "/v1/local-agent/ransomware/incidents");
}

// Contain, recover and resolve share this shape and differ in the last segment: incident "i7"
// gives ".../incidents/i7/contain". No order between the three is enforced here.
Async<Result<json::JsonText>> agent_ransomware_contain(const AppState& state,
                                                       std::string incident_id, Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/ransomware/incidents/", incident_id, "/contain"), request);
}

Async<Result<json::JsonText>> agent_ransomware_recover(const AppState& state,
                                                       std::string incident_id, Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/ransomware/incidents/", incident_id, "/recover"), request);
}

Async<Result<json::JsonText>> agent_ransomware_resolve(const AppState& state,
                                                       std::string incident_id, Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/ransomware/incidents/", incident_id, "/resolve"), request);
}

// Reads a list of its own at threats/incidents, apart from the one agent_ransomware_incidents
// reads, and accepts a query, which that one does not.
Async<Result<json::JsonText>> agent_threat_incidents(const AppState& state,
                                                     std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/threats/incidents", query_object(query));
}

// Shares its path with agent_incident_response_execute: a get lists executions, a post sends a new
// request.
Async<Result<json::JsonText>> agent_incident_response_executions(const AppState& state,
                                                                 std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/incident-response/executions", query_object(query));
}

// Adds the id to the list's path, which is why this prefix ends in a slash and the list's does
// not.
Async<Result<json::JsonText>> agent_incident_response_execution(const AppState& state,
                                                                std::string execution_id) {
  return agent_get(state, path_with("/v1/local-agent/incident-response/executions/", execution_id));
}

Async<Result<json::JsonText>> agent_incident_response_execute(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/incident-response/executions", request);
}

// Both ids are plain strings, so swapping them compiles but addresses something else. Execution
// "e1" and action run "a2" give ".../executions/e1/actions/a2/resolve".
Async<Result<json::JsonText>> agent_incident_response_resolve_action(const AppState& state,
                                                                     std::string execution_id,
                                                                     std::string action_run_id,
                                                                     Json request) {
  return agent_post(state,
                    path_with("/v1/local-agent/incident-response/executions/", execution_id,
                              "/actions/", action_run_id, "/resolve"),
                    request);
}

}  // namespace

// Hands out a view of a static table, so the span may be kept for as long as the program runs.
std::span<const command::CommandEntry> threat_protection_commands() {
  // The strings stand for the parameters after `state`, in order, so "executionId", "actionRunId",
  // "request" must follow the signature of agent_incident_response_resolve_action. Optional
  // parameters are listed like required ones; only the function's type tells them apart.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_scan_quick, "request"),
      WARDERLYN_COMMAND(agent_scan_full, "request"),
      WARDERLYN_COMMAND(agent_scan_job, "jobId"),
      WARDERLYN_COMMAND(agent_quarantine_list),
      WARDERLYN_COMMAND(agent_quarantine_restore, "itemId", "request"),
      WARDERLYN_COMMAND(agent_antivirus_exclusions),
      WARDERLYN_COMMAND(agent_antivirus_exclusions_update, "request"),
      WARDERLYN_COMMAND(agent_anti_malware_policy),
      WARDERLYN_COMMAND(agent_anti_malware_scans, "verdict", "deviceId", "limit"),
      WARDERLYN_COMMAND(agent_anti_malware_evaluate, "request"),
      WARDERLYN_COMMAND(agent_threat_intel_stats),
      WARDERLYN_COMMAND(agent_threat_intel_indicators),
      WARDERLYN_COMMAND(agent_threat_intel_feed),
      WARDERLYN_COMMAND(agent_threat_intel_feed_sync, "request"),
      WARDERLYN_COMMAND(agent_threat_artifacts_verify, "forceRefresh"),
      WARDERLYN_COMMAND(agent_ml_explanations, "limit"),
      WARDERLYN_COMMAND(agent_ml_feedback, "request"),
      WARDERLYN_COMMAND(agent_ransomware_policy),
      WARDERLYN_COMMAND(agent_ransomware_incidents),
      WARDERLYN_COMMAND(agent_ransomware_contain, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_ransomware_recover, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_ransomware_resolve, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_threat_incidents, "query"),
      WARDERLYN_COMMAND(agent_incident_response_executions, "query"),
      WARDERLYN_COMMAND(agent_incident_response_execution, "executionId"),
      WARDERLYN_COMMAND(agent_incident_response_execute, "request"),
      WARDERLYN_COMMAND(agent_incident_response_resolve_action, "executionId", "actionRunId",
                        "request"),
  };
  return commands;
}

}  // namespace warderlyn::protection
