// The web, identity and data protection commands as the page calls them: the request each one
// sends (method, raw target, body, content type, step-up header) and its reply passed through, then
// what each refuses before sending.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "identity/identity_call_tables.h"

namespace warderlyn::testing {

using std::nullopt;

// The limit rows fix a default and a range: missing or null gives 100, 0 is raised to 1 and 9999
// is lowered to 500, so an out-of-range number is adjusted and not refused. An entry id fills one
// path segment whatever it holds: "a b/c?d" becomes a%20b%2Fc%3Fd, so its slash and question mark
// cannot split the path or open a query. Ids keep their outer blanks, as " e1 " gives %20e1%20.
// Request bodies hold the "request" member alone, without the arguments around it.
std::vector<SentCall> password_vault_calls() {
  const std::string vault = "/v1/local-agent/password-manager";
  return {
      {"agent_password_manager_entries", "{}", "GET", vault + "/entries?limit=100", nullopt},
      {"agent_password_manager_entries", R"({"limit":0})", "GET", vault + "/entries?limit=1",
       nullopt},
      {"agent_password_manager_entries", R"({"limit":9999})", "GET", vault + "/entries?limit=500",
       nullopt},
      {"agent_password_manager_entries", R"({"limit":null})", "GET", vault + "/entries?limit=100",
       nullopt},
      {"agent_password_manager_entry", R"({"entryId":"a b/c?d"})", "GET",
       vault + "/entries/a%20b%2Fc%3Fd", nullopt},
      {"agent_password_manager_entry", R"({"entryId":" e1 "})", "GET", vault + "/entries/%20e1%20",
       nullopt},
      // Secrets go out exactly as the page sent them: surrounding blanks are part of a password.
      {"agent_password_manager_create",
       R"({"request":{"site_name":"Bank","username":"me","password":"  p@ss w0rd \t","tags":[]}})",
       "POST", vault + "/entries",
       R"({"site_name":"Bank","username":"me","password":"  p@ss w0rd \t","tags":[]})"},
      {"agent_password_manager_update",
       R"({"entryId":"e/1","request":{"base_version":3,"password":" x "}})", "PUT",
       vault + "/entries/e%2F1", R"({"base_version":3,"password":" x "})"},
      {"agent_password_manager_delete", R"({"entryId":"e1","request":{"base_version":null}})",
       "DELETE", vault + "/entries/e1", R"({"base_version":null})"},
      {"agent_password_manager_step_up", R"({"request":{"operations":["reveal"],"max_uses":2}})",
       "POST", vault + "/step-up/session", R"({"operations":["reveal"],"max_uses":2})"},
      {"agent_password_manager_reveal", R"({"entryId":"e1","request":{"reason":null}})", "POST",
       vault + "/entries/e1/reveal", R"({"reason":null})", nullopt},
      {"agent_password_manager_reveal", R"({"entryId":"e1","request":{},"stepUpToken":"  \t "})",
       "POST", vault + "/entries/e1/reveal", "{}", nullopt},
      {"agent_password_manager_reveal", R"({"entryId":"e1","request":{},"stepUpToken":null})",
       "POST", vault + "/entries/e1/reveal", "{}", nullopt},
      {"agent_password_manager_reveal", R"({"entryId":"e1","request":{},"stepUpToken":" tok-1 "})",
       "POST", vault + "/entries/e1/reveal", "{}", "tok-1"},
      {"agent_password_manager_autofill_lookup",
       R"({"request":{"origin":"bank.example","limit":8}})", "POST", vault + "/autofill/lookup",
       R"({"origin":"bank.example","limit":8})", nullopt},
      {"agent_password_manager_autofill_lookup", R"({"request":{},"stepUpToken":" "})", "POST",
       vault + "/autofill/lookup", "{}", nullopt},
      {"agent_password_manager_autofill_lookup", R"({"request":{},"stepUpToken":"\ntok\u3000"})",
       "POST", vault + "/autofill/lookup", "{}", "tok"},
      {"agent_password_manager_sync_changes", "{}", "GET",
       vault + "/sync/changes?cursor=0&limit=100&include_secrets=false", nullopt, nullopt},
      {"agent_password_manager_sync_changes",
       R"({"cursor":18446744073709551615,"limit":0,"includeSecrets":true,"stepUpToken":"s"})",
       "GET", vault + "/sync/changes?cursor=18446744073709551615&limit=1&include_secrets=true",
       nullopt, "s"},
      {"agent_password_manager_sync_changes",
       R"({"cursor":7,"limit":501,"includeSecrets":false,"stepUpToken":""})", "GET",
       vault + "/sync/changes?cursor=7&limit=500&include_secrets=false", nullopt, nullopt},
      // The required token is always sent, empty when it is blank.
      {"agent_password_manager_rotate_keys", R"({"request":{"limit":50},"stepUpToken":"   "})",
       "POST", vault + "/keys/rotate", R"({"limit":50})", ""},
      {"agent_password_manager_rotate_keys", R"({"request":{"limit":50},"stepUpToken":" r-9 "})",
       "POST", vault + "/keys/rotate", R"({"limit":50})", "r-9"},
  };
}

// The query object turns into the query string. Missing, null and {} all leave the target without
// a question mark. Members keep the order the page gave them, which is why one row has status
// before limit and another the reverse. Booleans and numbers are written as their plain text, true
// and 2.5. Two encodings meet here: in a query value a blank becomes a plus, so "my bank & co"
// gives my+bank+%26+co, while in the prompt id it becomes %20, so "p/1 x" gives p%2F1%20x. One
// shared encoder would break one of them.
std::vector<SentCall> breach_protection_calls() {
  const std::string breach = "/v1/local-agent/identity-risk/breach-protection";
  return {
      {"agent_breach_credential_compromises", "{}", "GET", breach + "/compromises", nullopt},
      {"agent_breach_credential_compromises", R"({"query":null})", "GET", breach + "/compromises",
       nullopt},
      {"agent_breach_credential_compromises", R"({"query":{}})", "GET", breach + "/compromises",
       nullopt},
      {"agent_breach_credential_compromises", R"({"query":{"status":"all","limit":40}})", "GET",
       breach + "/compromises?status=all&limit=40", nullopt},
      {"agent_breach_credential_rotation_prompts", R"({"query":{"limit":40,"status":"all"}})",
       "GET", breach + "/rotation-prompts?limit=40&status=all", nullopt},
      {"agent_breach_credential_rotation_prompts",
       R"({"query":{"label":"my bank & co","open":true,"score":2.5}})", "GET",
       breach + "/rotation-prompts?label=my+bank+%26+co&open=true&score=2.5", nullopt},
      {"agent_breach_credential_rotation_prompt_action",
       R"({"promptId":"p/1 x","request":{"action":"dismiss"}})", "POST",
       breach + "/rotation-prompts/p%2F1%20x/action", R"({"action":"dismiss"})"},
  };
}

// Runs default to a limit of 20 and stay within 1 to 100; a single run's item_limit defaults to
// 5000 and stays within 1 to 10000, so 10001 is sent as 10000. The status filter is trimmed and
// lowercased, " Blocked " becoming blocked, and is left out when nothing remains. The limit comes
// first in the target even where the arguments name status first, because this query is built in a
// fixed order, unlike the breach queries above.
std::vector<SentCall> secure_file_eraser_calls() {
  const std::string runs = "/v1/local-agent/data-hygiene/secure-file-eraser/runs";
  // Jobs live under secure-erase and runs under secure-file-eraser, so neither prefix can be
  // derived from the other.
  const std::string jobs = "/v1/local-agent/data-hygiene/secure-erase/jobs";
  return {
      {"agent_secure_file_eraser_policy", "{}", "GET",
       "/v1/local-agent/data-hygiene/secure-file-eraser/policy", nullopt},
      {"agent_secure_file_eraser_runs", "{}", "GET", runs + "?limit=20", nullopt},
      {"agent_secure_file_eraser_runs", R"({"status":null,"limit":12})", "GET", runs + "?limit=12",
       nullopt},
      {"agent_secure_file_eraser_runs", R"({"status":" Blocked ","limit":0})", "GET",
       runs + "?limit=1&status=blocked", nullopt},
      {"agent_secure_file_eraser_runs", R"({"status":"needs review&x","limit":101})", "GET",
       runs + "?limit=100&status=needs+review%26x", nullopt},
      {"agent_secure_file_eraser_runs", R"({"status":" \t "})", "GET", runs + "?limit=20", nullopt},
      {"agent_secure_file_eraser_run", R"({"runId":"r 1"})", "GET", runs + "/r%201?item_limit=5000",
       nullopt},
      {"agent_secure_file_eraser_run", R"({"runId":"r1","itemLimit":0})", "GET",
       runs + "/r1?item_limit=1", nullopt},
      {"agent_secure_file_eraser_run", R"({"runId":"r1","itemLimit":10001})", "GET",
       runs + "/r1?item_limit=10000", nullopt},
      {"agent_secure_file_eraser_create_run",
       R"({"request":{"mode":"dry_run","targets":[{"path":"/a b"}]}})", "POST", runs,
       R"({"mode":"dry_run","targets":[{"path":"/a b"}]})"},
      {"agent_secure_file_eraser_approve_run", R"({"runId":"r/1","request":{"reason":"ok"}})",
       "POST", runs + "/r%2F1/approve", R"({"reason":"ok"})"},
      {"agent_secure_file_eraser_submit_results",
       R"({"runId":"r1","request":{"completed":true,"items":[]}})", "POST", runs + "/r1/results",
       R"({"completed":true,"items":[]})"},
      {"agent_secure_file_eraser_build_report", R"({"runId":"r1","request":{"format":"csv"}})",
       "POST", runs + "/r1/report", R"({"format":"csv"})"},
      {"agent_secure_erase_start_job", R"({"request":{"dry_run":false,"passes":3}})", "POST", jobs,
       R"({"dry_run":false,"passes":3})"},
      {"agent_secure_erase_job", R"({"jobId":"j?1"})", "GET", jobs + "/j%3F1", nullopt},
  };
}

// Versions default to 12 and incidents to 24, but both stay within 1 to 100. The limit 4294967295
// is the largest value a u32 can hold: it is still read and then lowered to 100, so the range is
// applied after the type check. The status filter follows the eraser's rule, "  Open " giving open
// and blanks giving no filter. The status posted for an incident is part of the request body
// instead and goes out as given.
std::vector<SentCall> data_loss_prevention_calls() {
  const std::string dlp = "/v1/local-agent/data-protection/dlp";
  return {
      {"agent_dlp_policy", "{}", "GET", dlp + "/policy", nullopt},
      {"agent_dlp_policy_update", R"({"request":{"base_version":4,"policy":{"mode":"enforce"}}})",
       "PUT", dlp + "/policy", R"({"base_version":4,"policy":{"mode":"enforce"}})"},
      {"agent_dlp_policy_versions", "{}", "GET", dlp + "/policy/versions?limit=12", nullopt},
      {"agent_dlp_policy_versions", R"({"limit":0})", "GET", dlp + "/policy/versions?limit=1",
       nullopt},
      {"agent_dlp_policy_versions", R"({"limit":4294967295})", "GET",
       dlp + "/policy/versions?limit=100", nullopt},
      {"agent_dlp_policy_rollback", R"({"request":{"version":2}})", "POST",
       dlp + "/policy/rollback", R"({"version":2})"},
      {"agent_dlp_incidents", "{}", "GET", dlp + "/incidents?limit=24", nullopt},
      {"agent_dlp_incidents", R"({"status":"  Open ","limit":0})", "GET",
       dlp + "/incidents?limit=1&status=open", nullopt},
      {"agent_dlp_incidents", R"({"status":"   ","limit":200})", "GET",
       dlp + "/incidents?limit=100", nullopt},
      {"agent_dlp_incident_status", R"({"incidentId":"i 1/2","request":{"status":"resolved"}})",
       "POST", dlp + "/incidents/i%201%2F2/status", R"({"status":"resolved"})"},
      {"agent_dlp_evaluate", R"({"request":{"destination":"usb","bytes":1024}})", "POST",
       dlp + "/evaluate", R"({"destination":"usb","bytes":1024})"},
  };
}

// The reads here have bare targets, so a default limit added to rules or decisions would fail
// their rows. The address in the evaluate row has its own slashes and query, and it stays
// unescaped because it travels inside a JSON body; only the rule id, being part of the path, is
// encoded, with rule/7 giving rule%2F7.
std::vector<SentCall> safe_web_calls() {
  const std::string web = "/v1/local-agent/safe-web";
  return {
      {"agent_safe_web_policy", "{}", "GET", web + "/policy", nullopt},
      {"agent_safe_web_policy_update",
       R"({"request":{"base_version":1,"policy":{"enforcement_mode":"monitor"}}})", "PUT",
       web + "/policy", R"({"base_version":1,"policy":{"enforcement_mode":"monitor"}})"},
      {"agent_safe_web_rules", "{}", "GET", web + "/rules", nullopt},
      {"agent_safe_web_rules_upsert",
       R"({"request":{"rules":[{"pattern":"example.com","action":"allow"}]}})", "POST",
       web + "/rules/upsert", R"({"rules":[{"pattern":"example.com","action":"allow"}]})"},
      // No body and no content type.
      {"agent_safe_web_rule_disable", R"({"ruleId":"rule/7"})", "POST",
       web + "/rules/rule%2F7/disable", nullopt},
      {"agent_safe_web_decisions", "{}", "GET", web + "/decisions", nullopt},
      {"agent_safe_web_evaluate", R"({"request":{"urls":["https://a.example/x?y=1"]}})", "POST",
       web + "/evaluate", R"({"urls":["https://a.example/x?y=1"]})"},
  };
}

// The evaluate row mixes an empty array with a fraction: urls must stay as [] and not be dropped,
// and 12.5 must not be rounded or turned into text.
std::vector<SentCall> scam_protection_calls() {
  const std::string scam = "/v1/local-agent/scam-protection";
  return {
      {"agent_scam_protection_policy", "{}", "GET", scam + "/policy", nullopt},
      {"agent_scam_protection_assessments", "{}", "GET", scam + "/assessments", nullopt},
      {"agent_scam_protection_evaluate",
       R"({"request":{"surface":"sms","urls":[],"transaction_amount":12.5}})", "POST",
       scam + "/evaluate", R"({"surface":"sms","urls":[],"transaction_amount":12.5})"},
  };
}

// The "body" member is the message text inside the request. Its two blanks on either side must
// survive, so the trimming used for status filters and step-up tokens must not reach request
// members.
std::vector<SentCall> phishing_protection_calls() {
  const std::string phishing = "/v1/local-agent/phishing";
  return {
      {"agent_phishing_protection_policy", "{}", "GET", phishing + "/policy", nullopt},
      {"agent_phishing_protection_assessments", "{}", "GET", phishing + "/assessments", nullopt},
      {"agent_phishing_protection_evaluate",
       R"({"request":{"surface":"email","body":"  as typed  ","links":[]}})", "POST",
       phishing + "/evaluate", R"({"surface":"email","body":"  as typed  ","links":[]})"},
  };
}

// The events read takes no arguments and sends no query; only the evaluate call carries a body.
std::vector<SentCall> safe_sms_calls() {
  const std::string sms = "/v1/local-agent/mobile-security/safe-sms";
  return {
      {"agent_safe_sms_policy", "{}", "GET", sms + "/policy", nullopt},
      {"agent_safe_sms_events", "{}", "GET", sms + "/events", nullopt},
      {"agent_safe_sms_evaluate", R"({"request":{"platform":"ios","message":"Your code"}})", "POST",
       sms + "/evaluate", R"({"platform":"ios","message":"Your code"})"},
  };
}

// The sender is an object inside the request, so this row also shows that nesting survives the
// forwarding.
std::vector<SentCall> email_security_calls() {
  const std::string email = "/v1/local-agent/email-security";
  return {
      {"agent_email_security_policy", "{}", "GET", email + "/policy", nullopt},
      {"agent_email_security_assessments", "{}", "GET", email + "/assessments", nullopt},
      {"agent_email_security_analyze",
       R"({"request":{"direction":"inbound","sender":{"email":"a@b.c"}}})", "POST",
       email + "/analyze", R"({"direction":"inbound","sender":{"email":"a@b.c"}})"},
  };
}

// Delete names its snapshot in the path, while restore names it inside the body and posts to
// /restores. That is why only delete has an id to encode here, and why only delete appears among
// the id refusals further down.
std::vector<SentCall> cloud_backup_calls() {
  const std::string backup = "/v1/local-agent/resilience/cloud-backup";
  return {
      {"agent_cloud_backup_control_plane", "{}", "GET", backup + "/control-plane", nullopt},
      {"agent_cloud_backup_policy", "{}", "GET", backup + "/policy", nullopt},
      {"agent_cloud_backup_policy_update",
       R"({"request":{"base_version":2,"policy":{"provider":"vault"}}})", "PUT", backup + "/policy",
       R"({"base_version":2,"policy":{"provider":"vault"}})"},
      {"agent_cloud_backup_snapshots", "{}", "GET", backup + "/snapshots", nullopt},
      {"agent_cloud_backup_create", R"({"request":{"label":"Desktop recovery snapshot"}})", "POST",
       backup + "/snapshots", R"({"label":"Desktop recovery snapshot"})"},
      // The snapshot id is not trimmed; the DELETE carries its body.
      {"agent_cloud_backup_delete", R"({"snapshotId":" s 1 ","request":{"reason":"old"}})",
       "DELETE", backup + "/snapshots/%20s%201%20", R"({"reason":"old"})"},
      {"agent_cloud_backup_restore", R"({"request":{"snapshot_id":"s1","mode":"verify_only"}})",
       "POST", backup + "/restores", R"({"snapshot_id":"s1","mode":"verify_only"})"},
      {"agent_cloud_backup_jobs", "{}", "GET", backup + "/jobs", nullopt},
  };
}

// Ending a session with an empty request still sends the two characters {} as a JSON body, which
// is not the same as a row with nullopt. The session id keeps its trailing blank: "s 1 " gives
// s%201%20.
std::vector<SentCall> secure_browser_calls() {
  const std::string browser = "/v1/local-agent/privacy-browser/secure-browser";
  return {
      {"agent_secure_browser_control_plane", "{}", "GET", browser + "/control-plane", nullopt},
      {"agent_secure_browser_policy", "{}", "GET", browser + "/policy", nullopt},
      {"agent_secure_browser_policy_update",
       R"({"request":{"base_version":5,"policy":{"enabled":true}}})", "PUT", browser + "/policy",
       R"({"base_version":5,"policy":{"enabled":true}})"},
      {"agent_secure_browser_installations", "{}", "GET", browser + "/installations", nullopt},
      {"agent_secure_browser_installation_register", R"({"request":{"browser_family":"webkit"}})",
       "POST", browser + "/installations/register", R"({"browser_family":"webkit"})"},
      {"agent_secure_browser_sessions", "{}", "GET", browser + "/sessions", nullopt},
      {"agent_secure_browser_session_start", R"({"request":{"device_id":"d1"}})", "POST",
       browser + "/sessions/start", R"({"device_id":"d1"})"},
      {"agent_secure_browser_session_end", R"({"sessionId":"s 1 ","request":{}})", "POST",
       browser + "/sessions/s%201%20/end", "{}"},
      {"agent_secure_browser_events", "{}", "GET", browser + "/events", nullopt},
  };
}

// A false setting and an empty attendee list are both sent as given, so neither may be treated as
// missing.
std::vector<SentCall> secure_calendar_calls() {
  const std::string calendar = "/v1/local-agent/secure-calendar";
  return {
      {"agent_secure_calendar_policy", "{}", "GET", calendar + "/policy", nullopt},
      {"agent_secure_calendar_policy_update",
       R"({"request":{"base_version":1,"policy":{"enabled":false}}})", "PUT", calendar + "/policy",
       R"({"base_version":1,"policy":{"enabled":false}})"},
      {"agent_secure_calendar_events", "{}", "GET", calendar + "/events", nullopt},
      {"agent_secure_calendar_evaluate", R"({"request":{"title":"Invoice","attendees":[]}})",
       "POST", calendar + "/evaluate", R"({"title":"Invoice","attendees":[]})"},
  };
}

namespace {

using IdentityCommandsTest = RecordedAgentCallsTest;

// The same table also feeds the coverage test in identity_call_tables_test.cpp, so a command's
// rows cannot be removed with this test alone in mind.
TEST_F(IdentityCommandsTest, PasswordVault) { expect_sent(password_vault_calls()); }

TEST_F(IdentityCommandsTest, BreachProtection) {
  expect_sent(breach_protection_calls());
  // Query members that have no place in a URL.
  const std::string unavailable = "local-agent unavailable";
  // A query value must be a single string, number or boolean; arrays, objects and null are
  // refused. A null for the whole query is accepted above as no query, but a null member is not
  // skipped. In the first row status is fine and tags is not, and the whole call is refused:
  // sending just the usable part would ask the agent a wider question than the page did.
  expect_refused({
      {"agent_breach_credential_compromises", R"({"query":{"status":"all","tags":["a"]}})",
       unavailable},
      {"agent_breach_credential_compromises", R"({"query":{"status":null}})", unavailable},
      {"agent_breach_credential_rotation_prompts", R"({"query":{"filter":{"status":"all"}}})",
       unavailable},
  });
}

// inspect_secure_file_eraser_targets has no row in this table because it makes no request to
// compare; the coverage test names it as the exception.
TEST_F(IdentityCommandsTest, SecureFileEraserRuns) { expect_sent(secure_file_eraser_calls()); }

TEST_F(IdentityCommandsTest, DataLossPrevention) { expect_sent(data_loss_prevention_calls()); }

TEST_F(IdentityCommandsTest, SafeWeb) { expect_sent(safe_web_calls()); }

TEST_F(IdentityCommandsTest, ScamProtection) { expect_sent(scam_protection_calls()); }

TEST_F(IdentityCommandsTest, PhishingProtection) { expect_sent(phishing_protection_calls()); }

TEST_F(IdentityCommandsTest, SafeSms) { expect_sent(safe_sms_calls()); }

TEST_F(IdentityCommandsTest, SafeEmail) { expect_sent(email_security_calls()); }

TEST_F(IdentityCommandsTest, CloudBackup) { expect_sent(cloud_backup_calls()); }

TEST_F(IdentityCommandsTest, PrivateBrowser) { expect_sent(secure_browser_calls()); }

TEST_F(IdentityCommandsTest, SecureCalendar) { expect_sent(secure_calendar_calls()); }

// A path value that cannot stand for one segment of its own is refused before anything is sent.
TEST_F(IdentityCommandsTest, IdsThatAreNoPathSegment) {
  // Each command with the arguments it takes; ID stands for the value under test.
  const std::vector<std::pair<std::string, std::string>> templates = {
      {"agent_password_manager_entry", R"({"entryId":ID})"},
      {"agent_password_manager_update", R"({"entryId":ID,"request":{}})"},
      {"agent_password_manager_delete", R"({"entryId":ID,"request":{}})"},
      {"agent_password_manager_reveal", R"({"entryId":ID,"request":{},"stepUpToken":"t"})"},
      {"agent_breach_credential_rotation_prompt_action", R"({"promptId":ID,"request":{}})"},
      {"agent_secure_file_eraser_run", R"({"runId":ID})"},
      {"agent_secure_file_eraser_approve_run", R"({"runId":ID,"request":{}})"},
      {"agent_secure_file_eraser_submit_results", R"({"runId":ID,"request":{}})"},
      {"agent_secure_file_eraser_build_report", R"({"runId":ID,"request":{}})"},
      {"agent_secure_erase_job", R"({"jobId":ID})"},
      {"agent_dlp_incident_status", R"({"incidentId":ID,"request":{}})"},
      {"agent_safe_web_rule_disable", R"({"ruleId":ID})"},
      {"agent_cloud_backup_delete", R"({"snapshotId":ID,"request":{}})"},
      {"agent_secure_browser_session_end", R"({"sessionId":ID,"request":{}})"},
  };
  // Every template is paired with every id, 14 times 3, which gives 42 calls.
  std::vector<RefusedCall> calls;
  for (const auto& [command, text] : templates) {
    // The ids carry their own JSON quotes. An empty id would leave its segment blank, so the path
    // could mean the collection instead of one entry. The ids "." and ".." are dot segments, which
    // URL handling resolves away: /entries/.. would end up at the parent path. Percent-encoding
    // does not help, since a dot needs no escape and URL parsers also read %2e as a dot, so
    // refusal is the remaining choice.
    for (const char* id : {R"("")", R"(".")", R"("..")"}) {
      std::string arguments = text;
      // Works on a copy, as each template serves three ids. With ".." the template {"entryId":ID}
      // becomes {"entryId":".."}. The search is case-sensitive, so the "Id" in a key name does not
      // match. A new template needs the marker exactly once: without it find returns npos and
      // replace throws, and a second one would stay behind as broken JSON.
      arguments.replace(arguments.find("ID"), 2, id);
      calls.push_back({command, arguments, "local-agent unavailable"});
    }
  }
  expect_refused(calls);
}

TEST_F(IdentityCommandsTest, StepUpTokensThatAreNoHeaderValue) {
  const std::string unavailable = "local-agent unavailable";
  expect_refused({
      {"agent_password_manager_reveal", R"({"entryId":"e1","request":{},"stepUpToken":"a\u0001b"})",
       unavailable},
      {"agent_password_manager_autofill_lookup",
       R"({"request":{},"stepUpToken":"t\r\nx-other: 1"})", unavailable},
      {"agent_password_manager_sync_changes", R"({"stepUpToken":"t\u007f"})", unavailable},
      {"agent_password_manager_rotate_keys", R"({"request":{},"stepUpToken":" \u0000 "})",
       unavailable},
  });
}

// These calls fail while their arguments are being read, and their texts name the argument and the
// command. The id and token tests above differ: there the arguments are read well and the request
// cannot be built, which gives the general unavailable text.
TEST_F(IdentityCommandsTest, UnreadableArgumentsSendNothing) {
  // The detail is just the part of the message after the shared prefix; the key is the argument
  // that the prefix names.
  struct Case {
    const char* command;
    const char* arguments;
    std::string detail;
    const char* key;
  };
  // A required argument gives two different texts: left out, it is reported as missing, and given
  // as null, it is a wrong type. An integer outside the range is an invalid value, as with -1, but
  // a fraction is an invalid type. The cursor 18446744073709551616 is one above the 64-bit
  // maximum, so it is read as floating point and reported with a trailing .0; one less is accepted
  // in the vault table. Nothing is converted: "true" is no boolean and 7 is no id.
  const std::vector<Case> cases = {
      {"agent_password_manager_entry", "{}",
       "command agent_password_manager_entry missing required key entryId", "entryId"},
      {"agent_password_manager_create", "{}",
       "command agent_password_manager_create missing required key request", "request"},
      {"agent_password_manager_rotate_keys", R"({"request":{}})",
       "command agent_password_manager_rotate_keys missing required key stepUpToken",
       "stepUpToken"},
      {"agent_password_manager_rotate_keys", R"({"request":{},"stepUpToken":null})",
       "invalid type: null, expected a string", "stepUpToken"},
      {"agent_password_manager_entries", R"({"limit":-1})",
       "invalid value: integer `-1`, expected u32", "limit"},
      {"agent_password_manager_entries", R"({"limit":2.5})",
       "invalid type: floating point `2.5`, expected u32", "limit"},
      {"agent_password_manager_sync_changes", R"({"cursor":18446744073709551616})",
       "invalid type: floating point `18446744073709551616.0`, expected u64", "cursor"},
      {"agent_password_manager_sync_changes", R"({"includeSecrets":"true"})",
       "invalid type: string \"true\", expected a boolean", "includeSecrets"},
      {"agent_secure_file_eraser_runs", R"({"status":3})",
       "invalid type: integer `3`, expected a string", "status"},
      {"agent_dlp_incident_status", R"({"incidentId":"i1"})",
       "command agent_dlp_incident_status missing required key request", "request"},
      {"agent_cloud_backup_delete", R"({"snapshotId":7,"request":{}})",
       "invalid type: integer `7`, expected a string", "snapshotId"},
  };
  std::vector<RefusedCall> calls;
  for (const Case& c : cases) {
    // For the first case this gives: invalid args `entryId` for command
    // `agent_password_manager_entry`: followed by the detail. A missing key therefore shows the
    // command and the key twice in the full text. The std::string around the key is needed,
    // because a string literal and a char pointer cannot be added.
    const std::string prefix =
        "invalid args `" + std::string(c.key) + "` for command `" + c.command + "`: ";
    calls.push_back({c.command, c.arguments, prefix + c.detail});
  }
  expect_refused(calls);
}

// Here the arguments are good and the failure comes from the agent's reply, so each row pairs a
// call with a scripted reply and the text the page receives.
TEST_F(IdentityCommandsTest, FailedRepliesGiveThePipelineTexts) {
  // A success status is not enough: 204 and 200 without a body both fail, so a delete that the
  // agent carried out can still settle as an error. The two 403 rows show the order of preference.
  // With a JSON error object the text is built from its code, message and request id, giving
  // step_up_required: token spent (requestId r-4); without a body only the status is left, giving
  // 403 Forbidden in the general text.
  expect_failed_replies({
      // A bodiless delete reply is no JSON.
      {"agent_password_manager_delete", R"({"entryId":"e1","request":{}})",
       ScriptedReply::with_status(204), "invalid response payload"},
      {"agent_cloud_backup_delete", R"({"snapshotId":"s1","request":{}})",
       ScriptedReply::with_status(200), "invalid response payload"},
      {"agent_password_manager_reveal", R"({"entryId":"e1","request":{},"stepUpToken":"t"})",
       ScriptedReply::json(
           403,
           R"({"error":{"code":"step_up_required","message":"token spent","requestId":"r-4"}})"),
       "step_up_required: token spent (requestId r-4)"},
      {"agent_secure_file_eraser_approve_run", R"({"runId":"r1","request":{}})",
       ScriptedReply::with_status(403), "local-agent error (403 Forbidden)"},
  });
}

}  // namespace
}  // namespace warderlyn::testing
