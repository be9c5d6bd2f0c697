// Firewall, IDS/IPS, Wi-Fi security and vulnerability commands, called through the dispatcher as
// the page calls them, against a recording peer standing in for the agent.

#include <gtest/gtest.h>

#include <vector>

#include "protection/protection_call_tables.h"

namespace warderlyn::testing {

// Kept outside the unnamed namespace because the coverage test reaches it through the shared
// header. A row holds the command, its arguments as JSON, the method, the raw target and the body.
// A request of null is still a body and goes out as the text null, whereas std::nullopt marks the
// GET rows, which carry none.
std::vector<SentCall> network_protection_calls() {
  // Firewall rows. The version goes into the path as a plain signed number, so 0 and -2 are passed
  // on as they are, down to -2147483648, the lowest value an i32 holds. The first update row has z
  // before a and y before b, so a body whose members were sorted on the way would not match. The
  // policy row carries an argument the command does not know, which must not change the request.
  const std::string firewall = "/v1/local-agent/network-security/firewall";
  const std::string ids_ips = "/v1/local-agent/security-perimeter/ids-ips";
  // A query that is absent, null or empty leaves the target without a question mark. Otherwise its
  // members become pairs in the order of the message, here trusted=false before limit=5, with the
  // boolean and the number in their JSON spelling.
  const std::string wifi = "/v1/local-agent/network-security/wifi-security";
  // Queries and path segments are encoded differently: a space in since or owner becomes +, while
  // the spaces of the finding id become %20. Commas and colons in query values turn into %2C and
  // %3A. An offset of 0 is sent, not taken for unset.
  const std::string vulnerabilities = "/v1/local-agent/hardening/vulnerabilities";
  return {
      {"agent_firewall_summary", "{}", "GET", firewall + "/summary", std::nullopt},
      {"agent_firewall_policy", R"({"unrelated":1})", "GET", firewall + "/policy", std::nullopt},
      {"agent_firewall_policy_update", R"({"request":{"z":1,"a":[{"y":null,"b":"x"}]}})", "PUT",
       firewall + "/policy", R"({"z":1,"a":[{"y":null,"b":"x"}]})"},
      {"agent_firewall_policy_update", R"({"request":null})", "PUT", firewall + "/policy", "null"},
      {"agent_firewall_policy_versions", "{}", "GET", firewall + "/policy/versions", std::nullopt},
      {"agent_firewall_policy_version", R"({"version":7})", "GET", firewall + "/policy/7",
       std::nullopt},
      {"agent_firewall_policy_version", R"({"version":0})", "GET", firewall + "/policy/0",
       std::nullopt},
      {"agent_firewall_policy_version", R"({"version":-2})", "GET", firewall + "/policy/-2",
       std::nullopt},
      {"agent_firewall_policy_version", R"({"version":-2147483648})", "GET",
       firewall + "/policy/-2147483648", std::nullopt},
      {"agent_firewall_policy_rollback", R"({"request":{"version":3}})", "POST",
       firewall + "/policy/rollback", R"({"version":3})"},
      {"agent_ids_ips_summary", "{}", "GET", ids_ips + "/summary", std::nullopt},
      {"agent_ids_ips_policy", "{}", "GET", ids_ips + "/policy", std::nullopt},
      {"agent_ids_ips_policy_update", R"({"request":[1,"two"]})", "PUT", ids_ips + "/policy",
       R"([1,"two"])"},
      {"agent_ids_ips_policy_versions", "{}", "GET", ids_ips + "/policy/versions", std::nullopt},
      {"agent_ids_ips_policy_rollback", R"({"request":"v2"})", "POST", ids_ips + "/policy/rollback",
       R"("v2")"},
      {"agent_ids_ips_alerts", "{}", "GET", ids_ips + "/alerts", std::nullopt},
      {"agent_ids_ips_alert_status", R"({"alertId":"a/b?c","request":{"status":"acknowledged"}})",
       "POST", ids_ips + "/alerts/a%2Fb%3Fc/status", R"({"status":"acknowledged"})"},
      {"agent_ids_ips_alert_status", R"({"alertId":"#%\u00e9 ","request":{}})", "POST",
       ids_ips + "/alerts/%23%25%C3%A9%20/status", "{}"},
      {"agent_wifi_security_control_plane", "{}", "GET", wifi + "/control-plane", std::nullopt},
      {"agent_wifi_security_policy", "{}", "GET", wifi + "/policy", std::nullopt},
      {"agent_wifi_security_policy_update", R"({"request":{"block_open":true}})", "PUT",
       wifi + "/policy", R"({"block_open":true})"},
      {"agent_wifi_security_posture", "{}", "GET", wifi + "/posture", std::nullopt},
      {"agent_wifi_security_networks", "{}", "GET", wifi + "/networks", std::nullopt},
      {"agent_wifi_security_networks", R"({"query":null})", "GET", wifi + "/networks",
       std::nullopt},
      {"agent_wifi_security_networks", R"({"query":{}})", "GET", wifi + "/networks", std::nullopt},
      {"agent_wifi_security_networks", R"({"query":{"trusted":false,"limit":5}})", "GET",
       wifi + "/networks?trusted=false&limit=5", std::nullopt},
      {"agent_vulnerability_posture_summary", "{}", "GET", vulnerabilities + "/posture/summary",
       std::nullopt},
      {"agent_vulnerability_findings",
       R"({"query":{"status":"open,in_progress,reopened","limit":20,"offset":0}})", "GET",
       vulnerabilities + "/findings?status=open%2Cin_progress%2Creopened&limit=20&offset=0",
       std::nullopt},
      {"agent_vulnerability_findings", "{}", "GET", vulnerabilities + "/findings", std::nullopt},
      {"agent_vulnerability_history", R"({"findingId":" f 1 "})", "GET",
       vulnerabilities + "/findings/%20f%201%20/history", std::nullopt},
      {"agent_vulnerability_history",
       R"({"findingId":"cve-1","query":{"since":"2024-01-01 00:00","score":7.5}})", "GET",
       vulnerabilities + "/findings/cve-1/history?since=2024-01-01+00%3A00&score=7.5",
       std::nullopt},
      {"agent_vulnerability_remediation_queue", R"({"query":{"owner":"it ops"}})", "GET",
       vulnerabilities + "/remediation/queue?owner=it+ops", std::nullopt},
  };
}

namespace {

using NetworkProtectionCommandsTest = RecordedAgentCallsTest;

// The same rows feed this test and the coverage check, so a new command of this area needs a row
// in the table above.
TEST_F(NetworkProtectionCommandsTest, EachSendsItsRequestAndPassesTheReplyThrough) {
  expect_sent(network_protection_calls());
}

// Several rows sit just beside an accepted one: 2147483648 is one past the highest i32, and a
// request key left out is refused although a request of null is sent.
TEST_F(NetworkProtectionCommandsTest, RefusedBeforeSending) {
  // Bad path segments and bad query members share this text, which does not name the key as the
  // argument errors do.
  const std::string unavailable = "local-agent unavailable";
  // Arguments are read in order: without any, the alert status command names alertId, and once
  // that is given it names request. 2.5 is not rounded and "3" is not converted. One unusable
  // member refuses the whole query, so limit 5 is not sent without band.
  expect_refused({
      {"agent_firewall_policy_version", R"({"version":2.5})",
       "invalid args `version` for command `agent_firewall_policy_version`: invalid type: floating "
       "point "
       "`2.5`, expected i32"},
      {"agent_firewall_policy_version", R"({"version":"3"})",
       "invalid args `version` for command `agent_firewall_policy_version`: invalid type: string "
       "\"3\", "
       "expected i32"},
      {"agent_firewall_policy_version", R"({"version":2147483648})",
       "invalid args `version` for command `agent_firewall_policy_version`: invalid value: integer "
       "`2147483648`, expected i32"},
      {"agent_firewall_policy_update", "{}",
       "invalid args `request` for command `agent_firewall_policy_update`: command "
       "agent_firewall_policy_update missing required key request"},
      {"agent_ids_ips_alert_status", "{}",
       "invalid args `alertId` for command `agent_ids_ips_alert_status`: command "
       "agent_ids_ips_alert_status "
       "missing required key alertId"},
      {"agent_ids_ips_alert_status", R"({"alertId":"a"})",
       "invalid args `request` for command `agent_ids_ips_alert_status`: command "
       "agent_ids_ips_alert_status "
       "missing required key request"},
      {"agent_vulnerability_history", R"({"findingId":null})",
       "invalid args `findingId` for command `agent_vulnerability_history`: invalid type: null, "
       "expected a "
       "string"},
      // Values that cannot stand for a path segment of their own.
      {"agent_ids_ips_alert_status", R"({"alertId":"","request":{}})", unavailable},
      {"agent_ids_ips_alert_status", R"({"alertId":"..","request":{}})", unavailable},
      {"agent_vulnerability_history", R"({"findingId":"."})", unavailable},
      // Query members that cannot be written as a pair.
      {"agent_vulnerability_findings", R"({"query":{"status":["open"]}})", unavailable},
      {"agent_wifi_security_networks", R"({"query":{"limit":5,"band":null}})", unavailable},
      {"agent_vulnerability_remediation_queue", R"({"query":{"filter":{"a":1}}})", unavailable},
  });
}

}  // namespace
}  // namespace warderlyn::testing
