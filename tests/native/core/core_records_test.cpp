// The core records read from reply bodies and from invoke arguments, and written back.

#include "core/core_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/read.h"
#include "json/write.h"

namespace warderlyn::core {
namespace {

using Reader = std::function<std::string(const std::string&)>;

// Puts either outcome into one string, so that a row can name the expected JSON or the expected
// error in the same column. A record that was read is written back at once, so a passing row
// covers the reader and the writer together.
template <class T>
std::string written(const Result<T>& read) {
  if (!read) return "error: " + read.error();
  return json::write_json(json::write_value(*read));
}

// A reply body as the pipeline reads it.
template <class T>
Reader reply() {
  // Reads straight from the text, so that a key repeated in the body can still be noticed and
  // refused.
  return [](const std::string& body) { return written(json::read_json<T>(body)); };
}

// An invoke argument: already a JSON value when it reaches the reader.
template <class T>
Reader argument() {
  // The text is parsed first, on the test's behalf, so the inputs of these rows must be
  // well-formed JSON, and the errors they expect come from fitting the value to the record.
  return [](const std::string& text) { return written(json::read_value<T>(Json::parse(text))); };
}

// read hides the record type behind a function from text to text, which lets rows for different
// records share one table.
struct Case {
  const char* name;
  Reader read;
  std::string input;
  std::string expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mismatch does not end the loop, so one run shows all failing rows, each with its name and
    // input.
    EXPECT_EQ(c.read(c.input), c.expected) << c.input;
  }
}

// Builds an object whose one member is a nest of empty arrays: 2 gives {"extension_profile":[[]]}.
// The object is a level too, so the text is levels + 1 deep.
std::string nested_profile(int levels) {
  return R"({"extension_profile":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST(CoreRecords, RepliesAreNormalised) {
  // Both {} and [] must give this text: each member of the account may be absent, and the
  // entitlements then become an empty list, not null.
  const std::string account_nulls =
      R"({"subscription":null,"plan":null,"entitlements":[],"credit_balance_cents":null,"contact_email":null,"extension_profile":null,"sync_provider":null})";
  // An absent optional member is written as null and an undeclared one dropped, even when
  // repeated, while a repeated declared one is an error. In the array form members go by position,
  // and the count matters: two elements are too many for DisconnectResponse, with one member, and
  // too few for ConnectResponse, with three. An entitlement is text or an object whose key may be
  // null or absent, so {"other":1} becomes {"key":null}. What fits neither gets one common text,
  // which does not tell the cause, be it a number, an array or a key given twice.
  check({
      {"status with only the required keys", reply<StatusResponse>(),
       R"({"connected":true,"killswitch_enabled":false,"dns_enabled":true})",
       R"({"connected":true,"node_id":null,"endpoint":null,"killswitch_enabled":false,"dns_enabled":true,"last_error":null,"last_connected_at":null})"},
      {"status with an undeclared member, in another order", reply<StatusResponse>(),
       R"({"uptime":12,"dns_enabled":true,"node_id":"n1","killswitch_enabled":true,"connected":false})",
       R"({"connected":false,"node_id":"n1","endpoint":null,"killswitch_enabled":true,"dns_enabled":true,"last_error":null,"last_connected_at":null})"},
      {"status without dns_enabled", reply<StatusResponse>(),
       R"({"connected":true,"killswitch_enabled":false})", "error: missing field `dns_enabled`"},
      {"status with connected as text", reply<StatusResponse>(),
       R"({"connected":"true","killswitch_enabled":false,"dns_enabled":true})",
       "error: invalid type: string \"true\", expected a boolean"},
      {"repeated declared key", reply<StatusResponse>(),
       R"({"connected":true,"connected":true,"killswitch_enabled":false,"dns_enabled":true})",
       "error: duplicate field `connected`"},
      {"repeated undeclared key", reply<DisconnectResponse>(), R"({"x":1,"x":2,"status":"ok"})",
       R"({"status":"ok"})"},
      {"array form", reply<StatusResponse>(), R"([true,"n",null,false,true,null,"t"])",
       R"({"connected":true,"node_id":"n","endpoint":null,"killswitch_enabled":false,"dns_enabled":true,"last_error":null,"last_connected_at":"t"})"},
      {"array form too long", reply<DisconnectResponse>(), R"(["a","b"])",
       "error: invalid length 2, expected fewer elements in array"},
      {"array form too short", reply<ConnectResponse>(), R"(["a","b"])",
       "error: invalid length 2, expected struct ConnectResponse with 3 elements"},
      {"not an object", reply<DisconnectResponse>(), "null",
       "error: invalid type: null, expected struct DisconnectResponse"},
      {"connect without endpoint", reply<ConnectResponse>(), R"({"status":"ok","node_id":"n"})",
       "error: missing field `endpoint`"},
      {"empty account", reply<AccountSummary>(), "{}", account_nulls},
      {"empty account in the array form", reply<AccountSummary>(), "[]", account_nulls},
      {"account with null entitlements", reply<AccountSummary>(), R"({"entitlements":null})",
       "error: invalid type: null, expected a sequence"},
      {"both entitlement forms", reply<AccountSummary>(),
       R"({"entitlements":["vpn",{"key":"dns"},{"key":null},{"other":1}]})",
       R"({"subscription":null,"plan":null,"entitlements":["vpn",{"key":"dns"},{"key":null},{"key":null}],"credit_balance_cents":null,"contact_email":null,"extension_profile":null,"sync_provider":null})"},
      {"entitlement of neither form", reply<AccountSummary>(), R"({"entitlements":[3]})",
       "error: data did not match any variant of untagged enum AccountEntitlement"},
      {"entitlement as an array", reply<AccountSummary>(), R"({"entitlements":[["k"]]})",
       "error: data did not match any variant of untagged enum AccountEntitlement"},
      {"entitlement key not text", reply<AccountSummary>(), R"({"entitlements":[{"key":1}]})",
       "error: data did not match any variant of untagged enum AccountEntitlement"},
      {"entitlement key twice", reply<AccountSummary>(),
       R"({"entitlements":[{"key":"a","key":"b"}]})",
       "error: data did not match any variant of untagged enum AccountEntitlement"},
      {"full account", reply<AccountSummary>(),
       R"({"sync_provider":"icloud","credit_balance_cents":-250,"subscription":{"tier":"pro"},"plan":{"name":"Pro","key":"p"},"contact_email":"a@b","extension_profile":{"z":1,"a":[null]}})",
       R"({"subscription":{"status":null,"tier":"pro"},"plan":{"key":"p","tier":null,"name":"Pro"},"entitlements":[],"credit_balance_cents":-250,"contact_email":"a@b","extension_profile":{"z":1,"a":[null]},"sync_provider":"icloud"})"},
      {"credit with a fraction", reply<AccountSummary>(), R"({"credit_balance_cents":1.5})",
       "error: invalid type: floating point `1.5`, expected i64"},
      {"negative reconnect attempts", reply<AgentMetricsSummary>(),
       R"({"connected":true,"killswitch_enabled":true,"dns_enabled":true,"reconnect_attempts":-1})",
       "error: invalid value: integer `-1`, expected u32"},
      {"negative accepted", reply<SettingsEventsResponse>(), R"({"ok":true,"accepted":-1})",
       "error: invalid value: integer `-1`, expected u64"},
      {"secure dns with null endpoints", reply<SecureDnsSummary>(),
       R"({"version":1,"updated_at":"t","policy":{"enabled":true,"enforcement_mode":"strict","dnssec_validation":false,"doh_endpoints":null},"active_rule_count":0,"active_allow_rule_count":0,"active_block_rule_count":0,"doh_endpoint_count":0})",
       "error: invalid type: null, expected a sequence"},
  });
}

TEST(CoreRecords, ReplyBodiesAreWholeDocumentsOfLimitedDepth) {
  // These are 126 pairs of brackets; the object around them in the body makes the 127 levels of
  // the name. The string is the inner part alone, which is what the member should give back.
  const std::string levels_127 = std::string(126, '[') + std::string(126, ']');
  auto within = json::read_json<AccountSummary>(nested_profile(126));
  // The next line looks into the record, so a failed read must stop the test here.
  ASSERT_TRUE(within.ok()) << within.error();
  EXPECT_EQ(json::write_json(within->extension_profile.value()), levels_127);
  // One level more makes 128 and is refused, so the limit lies exactly between the two calls: 127
  // levels pass, 128 do not.
  EXPECT_FALSE(json::read_json<AccountSummary>(nested_profile(127)).ok());
  // White space may surround the document, as the last check shows, but other text after it is
  // refused, and so is a byte order mark before it.
  EXPECT_FALSE(json::read_json<DisconnectResponse>(R"({"status":"ok"} x)").ok());
  EXPECT_FALSE(json::read_json<DisconnectResponse>("\xEF\xBB\xBF{\"status\":\"ok\"}").ok());
  EXPECT_TRUE(json::read_json<DisconnectResponse>(" {\"status\":\"ok\"}\r\n").ok());
}

TEST(CoreRecords, PlatformStatus) {
  // Left open after the services key: a row adds the list and the closing brace, so the rows using
  // it differ only in the services they test.
  const std::string head =
      R"({"status":"degraded","updated_at":"t","summary":{"total":2,"online":1,"offline":1},"services":)";
  // The numbers sit at the edges of their types. 18446744073709551615 is the largest u64 and must
  // come back digit for digit, which a double could not do. 65536 is one past the largest u16, and
  // 4294967296 one past the largest u32, where 4294967295 still passes. A number out of range is
  // an error and is neither cut down nor wrapped. In a service, status_code and latency_ms may be
  // absent and come out as null, but url may not.
  check({
      {"service without code and latency", reply<PlatformStatusResponse>(),
       head + R"([{"service":"api","state":"up","detail":"ok","url":"https://a"}]})",
       R"({"status":"degraded","updated_at":"t","summary":{"total":2,"online":1,"offline":1},"services":[{"service":"api","state":"up","detail":"ok","status_code":null,"latency_ms":null,"url":"https://a"}]})"},
      {"largest exact latency", reply<PlatformStatusResponse>(),
       head +
           R"([{"service":"api","state":"up","detail":"ok","status_code":200,"latency_ms":18446744073709551615,"url":"u"}]})",
       R"({"status":"degraded","updated_at":"t","summary":{"total":2,"online":1,"offline":1},"services":[{"service":"api","state":"up","detail":"ok","status_code":200,"latency_ms":18446744073709551615,"url":"u"}]})"},
      {"service without url", reply<PlatformStatusResponse>(),
       head + R"([{"service":"api","state":"up","detail":"ok"}]})", "error: missing field `url`"},
      {"status code beyond 16 bits", reply<PlatformStatusResponse>(),
       head + R"([{"service":"a","state":"s","detail":"d","status_code":65536,"url":"u"}]})",
       "error: invalid value: integer `65536`, expected u16"},
      {"null services", reply<PlatformStatusResponse>(), head + "null}",
       "error: invalid type: null, expected a sequence"},
      {"negative total", reply<PlatformSummary>(), R"({"total":-1,"online":0,"offline":0})",
       "error: invalid value: integer `-1`, expected u32"},
      {"total beyond 32 bits", reply<PlatformSummary>(),
       R"({"total":4294967296,"online":0,"offline":0})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {"largest total", reply<PlatformSummary>(), R"({"total":4294967295,"online":0,"offline":0})",
       R"({"total":4294967295,"online":0,"offline":0})"},
  });
}

TEST(CoreRecords, RequestArgumentsAndTheirBodies) {
  // Absent fields follow three rules: an optional one becomes null, reset_to_recommended and
  // apply_recommended_profile become false, and a required one is an error naming the first that
  // is missing, so {} for a sign-in names email. In an array a field with a default may be left
  // off the end, so ["x"] is enough for the expertise request, but an optional one may not, and
  // [null] fails for ConnectRequest although {} passes.
  check({
      {"connect from an empty object", argument<ConnectRequest>(), "{}",
       R"({"email":null,"password":null,"region":null,"planTier":null,"routeMode":null,"enable_killswitch":null,"enable_dns":null})"},
      {"connect keeps only declared members", argument<ConnectRequest>(),
       R"({"region":"de","planTier":"pro","routeMode":"smart","enable_dns":true,"sneaky":1})",
       R"({"email":null,"password":null,"region":"de","planTier":"pro","routeMode":"smart","enable_killswitch":null,"enable_dns":true})"},
      {"connect from null", argument<ConnectRequest>(), "null",
       "error: invalid type: null, expected struct ConnectRequest"},
      {"connect with a short array", argument<ConnectRequest>(), "[null]",
       "error: invalid length 1, expected struct ConnectRequest with 7 elements"},
      {"sign-in without either field", argument<SessionAuthenticateRequest>(), "{}",
       "error: missing field `email`"},
      {"sign-in without email", argument<SessionAuthenticateRequest>(), R"({"password":"p"})",
       "error: missing field `email`"},
      {"sign-in without password", argument<SessionAuthenticateRequest>(), R"({"email":"e"})",
       "error: missing field `password`"},
      {"sign-in as an array", argument<SessionAuthenticateRequest>(), R"(["a@b"," pw "])",
       R"({"email":"a@b","password":" pw "})"},
      {"sign-in as a one-element array", argument<SessionAuthenticateRequest>(), R"(["a@b"])",
       "error: invalid length 1, expected struct SessionAuthenticateRequest with 2 elements"},
      {"sign-in as a long array", argument<SessionAuthenticateRequest>(), R"(["a","b","c"])",
       "error: invalid length 3, expected fewer elements in array"},
      {"expertise with only the level", argument<ExpertiseSetRequest>(),
       R"({"level":"expert","x":1})", R"({"level":"expert","reset_to_recommended":false})"},
      {"expertise with a null reset", argument<ExpertiseSetRequest>(),
       R"({"level":"x","reset_to_recommended":null})",
       "error: invalid type: null, expected a boolean"},
      {"expertise as a one-element array", argument<ExpertiseSetRequest>(), R"(["x"])",
       R"({"level":"x","reset_to_recommended":false})"},
      {"expertise without level", argument<ExpertiseSetRequest>(), "{}",
       "error: missing field `level`"},
      {"onboarding profile of null", argument<OnboardingProfileRequest>(), R"({"profile":null})",
       R"({"profile":null,"source_surface":null,"current_step":null})"},
      {"onboarding profile kept as sent", argument<OnboardingProfileRequest>(),
       R"({"current_step":"s2","profile":{"z":[1,{"b":2,"a":1}],"a":"\"q\\"}})",
       R"({"profile":{"z":[1,{"b":2,"a":1}],"a":"\"q\\"},"source_surface":null,"current_step":"s2"})"},
      {"onboarding profile missing", argument<OnboardingProfileRequest>(),
       R"({"current_step":"s"})", "error: missing field `profile`"},
      {"onboarding completion from an empty object", argument<OnboardingCompleteRequest>(), "{}",
       R"({"version":null,"expertise_level":null,"profile_id":null,"apply_recommended_profile":false,"source_surface":null,"current_step":null,"profile":null})"},
      {"onboarding completion with a negative version", argument<OnboardingCompleteRequest>(),
       R"({"version":-1})", "error: invalid value: integer `-1`, expected u32"},
      {"apply profile without id", argument<ApplyProfileRequest>(), R"({"base_version":3})",
       "error: missing field `profile_id`"},
      {"apply profile", argument<ApplyProfileRequest>(), R"({"base_version":-3,"profile_id":"p"})",
       R"({"profile_id":"p","base_version":-3,"expertise_level":null})"},
      {"no events", argument<SettingsEventsRequest>(), R"({"events":[]})", R"({"events":[]})"},
      {"events missing", argument<SettingsEventsRequest>(), "{}", "error: missing field `events`"},
      {"event without payload", argument<SettingsEventsRequest>(), R"({"events":[{"type":"t"}]})",
       "error: missing field `payload`"},
      {"event without type", argument<SettingsEventsRequest>(), R"({"events":[{"payload":1}]})",
       "error: missing field `type`"},
      {"events in order, payloads as sent", argument<SettingsEventsRequest>(),
       R"({"events":[{"payload":null,"type":"a","extra":1},{"type":"b","payload":{"y":1,"x":[true]}}]})",
       R"({"events":[{"type":"a","payload":null},{"type":"b","payload":{"y":1,"x":[true]}}]})"},
      {"text with control characters", argument<SessionAuthenticateRequest>(),
       R"({"email":"a\"b\\c\u0001\u00e9","password":""})",
       "{\"email\":\"a\\\"b\\\\c\\u0001\xC3\xA9\",\"password\":\"\"}"},
  });
}

TEST(CoreRecords, GatewayHealthIsWrittenInItsOrder) {
  // Absent numbers are written as null and not left out, so the reader of this value finds the
  // same four members in either case.
  EXPECT_EQ(json::write_json(json::write_value(
                GatewayHealthResponse{false, "unreachable", std::nullopt, std::nullopt})),
            R"({"online":false,"detail":"unreachable","status_code":null,"latency_ms":null})");
  // The record is filled by position, and 200 and 17 differ, so a swap of status_code and
  // latency_ms in its fields would show here.
  EXPECT_EQ(json::write_json(json::write_value(GatewayHealthResponse{true, "healthy", 200, 17})),
            R"({"online":true,"detail":"healthy","status_code":200,"latency_ms":17})");
}

}  // namespace
}  // namespace warderlyn::core
