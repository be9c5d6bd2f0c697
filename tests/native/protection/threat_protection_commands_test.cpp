// Scan, quarantine, anti-malware, threat intelligence, machine-learning, ransomware and incident
// response commands, called through the dispatcher as the page calls them, against a recording
// peer standing in for the agent.

#include <gtest/gtest.h>

#include <vector>

#include "protection/protection_call_tables.h"

namespace warderlyn::testing {

// Visible outside this file for the coverage check, like the network table. Some commands here
// pass their request on unchanged, while others build the query or body from named arguments, so
// their rows also pin down defaults, limits and key names.
std::vector<SentCall> threat_protection_calls() {
  // The scan job id is encoded but not trimmed: " a b/c " keeps its outer spaces and becomes
  // %20a%20b%2Fc%20. Text inside a body is left alone, so the exclusion path /tmp/x y keeps its
  // plain space.
  const std::string agent = "/v1/local-agent";
  // The limit defaults to 20 and is held between 1 and 100: 0 becomes 1, and both 500 and
  // 4294967295 become 100. Verdict and device id are trimmed, and one that is null or blank is
  // dropped; the tab and no-break space of the last scan row count as blank. The pairs come in the
  // fixed order limit, verdict, device_id, even where the message puts limit last. Inner spaces
  // become +, and a&b=c becomes a%26b%3Dc so that it stays one value.
  const std::string scans = agent + "/anti-malware/scans";
  // The limit works as for the scans but with its own numbers: 8 when absent, at least 1 and at
  // most 50. The rows with 49, 50 and 99 show both sides of the upper edge, 99 being sent as 50.
  const std::string explanations = agent + "/threat/ml/explanations";
  // The body is built by the command, not taken from a request argument, so it is sent even when
  // the message has no arguments. An absent or null forceRefresh means false. The argument is read
  // under its camel-case name alone: with forceRefresh false and force_refresh true, false is
  // sent.
  const std::string verify = agent + "/threat-intelligence/artifacts/verify";
  // An incident id with ? or # would otherwise end the path early: r?1 becomes r%3F1 and r#1
  // becomes r%231, while the hyphen in r-1 stays as it is. The recover row shows that an empty
  // array is a valid request and is not replaced by an empty object.
  const std::string ransomware = agent + "/ransomware/incidents";
  // A percent sign in an id is escaped again, not read as an existing escape, so e%1 becomes
  // e%251. Where two ids share a path, each is encoded alone: e/1 and step 2 give e%2F1 and
  // step%202, with the slashes between segments untouched. In the query, * - . _ stay plain but ~
  // becomes %7E, which is how form encoding differs from the usual path rules.
  const std::string executions = agent + "/incident-response/executions";
  return {
      {"agent_scan_quick", R"({"request":{"paths":["/home"],"deep":false}})", "POST",
       agent + "/scan/quick", R"({"paths":["/home"],"deep":false})"},
      {"agent_scan_quick", R"({"request":null})", "POST", agent + "/scan/quick", "null"},
      {"agent_scan_full", R"({"request":{}})", "POST", agent + "/scan/full", "{}"},
      {"agent_scan_job", R"({"jobId":"job-1"})", "GET", agent + "/scan/jobs/job-1", std::nullopt},
      {"agent_scan_job", R"({"jobId":" a b/c "})", "GET", agent + "/scan/jobs/%20a%20b%2Fc%20",
       std::nullopt},
      {"agent_quarantine_list", "{}", "GET", agent + "/quarantine", std::nullopt},
      {"agent_quarantine_restore", R"({"itemId":"a/b","request":{}})", "POST",
       agent + "/quarantine/a%2Fb/restore", "{}"},
      {"agent_antivirus_exclusions", "{}", "GET", agent + "/antivirus/exclusions", std::nullopt},
      {"agent_antivirus_exclusions_update", R"({"request":{"paths":["/tmp/x y"]}})", "PUT",
       agent + "/antivirus/exclusions", R"({"paths":["/tmp/x y"]})"},
      {"agent_anti_malware_policy", "{}", "GET", agent + "/anti-malware/policy", std::nullopt},
      {"agent_anti_malware_scans", "{}", "GET", scans + "?limit=20", std::nullopt},
      {"agent_anti_malware_scans", R"({"limit":0})", "GET", scans + "?limit=1", std::nullopt},
      {"agent_anti_malware_scans", R"({"limit":100})", "GET", scans + "?limit=100", std::nullopt},
      {"agent_anti_malware_scans", R"({"limit":500})", "GET", scans + "?limit=100", std::nullopt},
      {"agent_anti_malware_scans", R"({"limit":4294967295})", "GET", scans + "?limit=100",
       std::nullopt},
      {"agent_anti_malware_scans", R"({"verdict":" malicious ","deviceId":"two words"})", "GET",
       scans + "?limit=20&verdict=malicious&device_id=two+words", std::nullopt},
      {"agent_anti_malware_scans", R"({"verdict":"   ","deviceId":"d-1","limit":7})", "GET",
       scans + "?limit=7&device_id=d-1", std::nullopt},
      {"agent_anti_malware_scans", R"({"verdict":"needs review","deviceId":null})", "GET",
       scans + "?limit=20&verdict=needs+review", std::nullopt},
      {"agent_anti_malware_scans", R"({"verdict":"a&b=c","deviceId":"\t\u00a0"})", "GET",
       scans + "?limit=20&verdict=a%26b%3Dc", std::nullopt},
      {"agent_anti_malware_evaluate", R"({"request":{"sha256":"ab","size":3}})", "POST",
       agent + "/anti-malware/scan/evaluate", R"({"sha256":"ab","size":3})"},
      {"agent_threat_intel_stats", "{}", "GET", agent + "/threat-intelligence/stats", std::nullopt},
      {"agent_threat_intel_indicators", "{}", "GET", agent + "/threat-intelligence/indicators",
       std::nullopt},
      {"agent_threat_intel_feed", "{}", "GET", agent + "/threat-intelligence/feed", std::nullopt},
      {"agent_threat_intel_feed_sync", R"({"request":{"force":true}})", "POST",
       agent + "/threat-intelligence/feed/sync", R"({"force":true})"},
      {"agent_threat_artifacts_verify", "{}", "POST", verify, R"({"force_refresh":false})"},
      {"agent_threat_artifacts_verify", R"({"forceRefresh":null})", "POST", verify,
       R"({"force_refresh":false})"},
      {"agent_threat_artifacts_verify", R"({"forceRefresh":true})", "POST", verify,
       R"({"force_refresh":true})"},
      {"agent_threat_artifacts_verify", R"({"forceRefresh":false,"force_refresh":true})", "POST",
       verify, R"({"force_refresh":false})"},
      {"agent_ml_explanations", "{}", "GET", explanations + "?limit=8", std::nullopt},
      {"agent_ml_explanations", R"({"limit":0})", "GET", explanations + "?limit=1", std::nullopt},
      {"agent_ml_explanations", R"({"limit":49})", "GET", explanations + "?limit=49", std::nullopt},
      {"agent_ml_explanations", R"({"limit":50})", "GET", explanations + "?limit=50", std::nullopt},
      {"agent_ml_explanations", R"({"limit":99})", "GET", explanations + "?limit=50", std::nullopt},
      {"agent_ml_feedback", R"({"request":{"verdict_id":"v","label":"benign"}})", "POST",
       agent + "/threat/ml/feedback", R"({"verdict_id":"v","label":"benign"})"},
      {"agent_ransomware_policy", "{}", "GET", agent + "/ransomware/policy", std::nullopt},
      {"agent_ransomware_incidents", "{}", "GET", ransomware, std::nullopt},
      {"agent_ransomware_contain", R"({"incidentId":"r?1","request":{"isolate":true}})", "POST",
       ransomware + "/r%3F1/contain", R"({"isolate":true})"},
      {"agent_ransomware_recover", R"({"incidentId":"r-1","request":[]})", "POST",
       ransomware + "/r-1/recover", "[]"},
      {"agent_ransomware_resolve", R"({"incidentId":"r#1","request":{"note":"done"}})", "POST",
       ransomware + "/r%231/resolve", R"({"note":"done"})"},
      {"agent_threat_incidents", R"({"query":{"status":"open","limit":12}})", "GET",
       agent + "/threats/incidents?status=open&limit=12", std::nullopt},
      {"agent_threat_incidents", "{}", "GET", agent + "/threats/incidents", std::nullopt},
      {"agent_threat_incidents", R"({"query":{}})", "GET", agent + "/threats/incidents",
       std::nullopt},
      {"agent_incident_response_executions",
       R"({"query":{"open":true,"score":0.5,"playbook":"p*-._~"}})", "GET",
       executions + "?open=true&score=0.5&playbook=p*-._%7E", std::nullopt},
      {"agent_incident_response_executions", R"({"query":null})", "GET", executions, std::nullopt},
      {"agent_incident_response_execution", R"({"executionId":"e%1"})", "GET",
       executions + "/e%251", std::nullopt},
      {"agent_incident_response_execute", R"({"request":{"playbook":"isolate"}})", "POST",
       executions, R"({"playbook":"isolate"})"},
      {"agent_incident_response_resolve_action",
       R"({"executionId":"e/1","actionRunId":"step 2","request":{"outcome":"done"}})", "POST",
       executions + "/e%2F1/actions/step%202/resolve", R"({"outcome":"done"})"},
  };
}

namespace {

using ThreatProtectionCommandsTest = RecordedAgentCallsTest;

// A change to a default, a limit or the order of the query pairs shows up here as a different
// target, so the rows have to change along with the command.
TEST_F(ThreatProtectionCommandsTest, EachSendsItsRequestAndPassesTheReplyThrough) {
  expect_sent(threat_protection_calls());
}

// The number rows fix where refusing ends and clamping begins. -1 and 4294967296 do not fit a u32
// and are refused, whereas 0 and 4294967295 fit and are brought into range, as the table above
// shows. The type check therefore comes before the clamp.
TEST_F(ThreatProtectionCommandsTest, RefusedBeforeSending) {
  // Shared by bad path segments and bad query members. Unlike the argument errors, it gives no
  // hint of which value was at fault.
  const std::string unavailable = "local-agent unavailable";
  // An absent or null forceRefresh is accepted, but a string is not read as a boolean. For the
  // resolve action, executionId is read before actionRunId: an empty message names the first, and
  // a message lacking just the second names that. Either id can refuse the call, as the row with a
  // good executionId and an actionRunId of two dots shows. A null inside a query object refuses
  // the call, although a null query as a whole counts as none.
  expect_refused({
      {"agent_threat_artifacts_verify", R"({"forceRefresh":"yes"})",
       "invalid args `forceRefresh` for command `agent_threat_artifacts_verify`: invalid type: "
       "string "
       "\"yes\", expected a boolean"},
      {"agent_ml_explanations", R"({"limit":-1})",
       "invalid args `limit` for command `agent_ml_explanations`: invalid value: integer `-1`, "
       "expected u32"},
      {"agent_ml_explanations", R"({"limit":1.5})",
       "invalid args `limit` for command `agent_ml_explanations`: invalid type: floating point "
       "`1.5`, "
       "expected u32"},
      {"agent_anti_malware_scans", R"({"limit":4294967296})",
       "invalid args `limit` for command `agent_anti_malware_scans`: invalid value: integer "
       "`4294967296`, "
       "expected u32"},
      // The keys are read in order: the verdict fails before the limit is looked at.
      {"agent_anti_malware_scans", R"({"verdict":5,"limit":-1})",
       "invalid args `verdict` for command `agent_anti_malware_scans`: invalid type: integer `5`, "
       "expected a "
       "string"},
      {"agent_scan_quick", "{}",
       "invalid args `request` for command `agent_scan_quick`: command agent_scan_quick missing "
       "required key "
       "request"},
      {"agent_incident_response_resolve_action", "{}",
       "invalid args `executionId` for command `agent_incident_response_resolve_action`: command "
       "agent_incident_response_resolve_action missing required key executionId"},
      {"agent_incident_response_resolve_action", R"({"executionId":"e","request":{}})",
       "invalid args `actionRunId` for command `agent_incident_response_resolve_action`: command "
       "agent_incident_response_resolve_action missing required key actionRunId"},
      // Values that cannot stand for a path segment of their own.
      {"agent_scan_job", R"({"jobId":""})", unavailable},
      {"agent_scan_job", R"({"jobId":".."})", unavailable},
      {"agent_ransomware_contain", R"({"incidentId":".","request":{}})", unavailable},
      {"agent_incident_response_resolve_action",
       R"({"executionId":"e","actionRunId":"..","request":{}})", unavailable},
      // Query members that cannot be written as a pair.
      {"agent_threat_incidents", R"({"query":{"status":"open","tags":["a"]}})", unavailable},
      {"agent_incident_response_executions", R"({"query":{"since":null}})", unavailable},
  });
}

// The two error texts depend on how a command makes its target. The scan list reports the bad URL
// as such, while the explanations command, which also sends a limit in its query, fails with the
// general text like a command without any query.
TEST_F(ThreatProtectionCommandsTest, OnlyTheParsedQueryReportsAnInvalidBaseUrl) {
  // The peer is listening on that port: a guessed scheme would reach it.
  auto schemeless = make_app_state("127.0.0.1:" + std::to_string(agent.port()), agent.base_url());
  // The calls go through the state built here instead of the fixture's own. The peer must still
  // see no request, so a command that added a missing scheme itself would fail the test.
  expect_refused(schemeless, {
                                 {"agent_anti_malware_scans", R"({"verdict":"malicious"})",
                                  "invalid local-agent url"},
                                 {"agent_anti_malware_policy", "{}", "local-agent unavailable"},
                                 {"agent_ml_explanations", "{}", "local-agent unavailable"},
                             });
}

}  // namespace
}  // namespace warderlyn::testing
