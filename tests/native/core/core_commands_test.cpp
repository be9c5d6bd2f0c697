// The core agent and gateway commands, called through the dispatcher as the page calls them,
// against loopback peers standing in for the agent and the gateway.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/agent_state.h"
#include "support/loopback_peer.h"
#include "support/recorded_agent_calls.h"

namespace warderlyn::core {
namespace {

using std::nullopt;
using testing::invoke_command;
using testing::invoke_message;
using testing::InvokeOutcome;
using testing::LoopbackPeer;
using testing::make_app_state;
using testing::RecordedRequest;
using testing::ScriptedReply;
using testing::settled_text;
using namespace std::chrono_literals;

// Adds a second peer, the gateway, to the recorded agent of the base class, so that a test can
// tell which of the two a command reaches and script their replies apart.
class CoreCommandsTest : public testing::RecordedAgentCallsTest {
 protected:
  // The base class and the gateway member are built before this body runs, so both addresses are
  // known by now.
  CoreCommandsTest() { state = make_app_state(agent.base_url(), gateway.base_url()); }

  LoopbackPeer gateway;
};

TEST_F(CoreCommandsTest, EachSendsItsRequestAndReturnsItsValue) {
  // body is what the command should send, reply what the peer answers, and value what the caller
  // gets after the reply has been read and written again; the last two differ where a record fixes
  // its members.
  struct Case {
    const char* command;
    const char* arguments;
    bool to_gateway;
    std::string request_line;
    std::optional<std::string> body;  // none: no body and no content type
    std::string reply;
    std::string value;
  };
  // Replies read into records come back with the declared members in their own order: for
  // agent_status the undeclared uptime is dropped and the absent endpoint becomes null. Request
  // bodies are rebuilt the same way, so agent_connect loses extra and sends null for what was not
  // given, while text is left alone, as with the spaces in " p w ". Replies without a fixed shape,
  // such as those for onboarding or expertise, pass through with their member order, even when
  // they are 3.25 or null.
  const std::vector<Case> cases = {
      {"agent_status", R"({"unrelated":1})", false, "GET /v1/local-agent/status", nullopt,
       R"({"connected":false,"killswitch_enabled":true,"dns_enabled":true,"node_id":"n-1","uptime":9})",
       R"({"connected":false,"node_id":"n-1","endpoint":null,"killswitch_enabled":true,"dns_enabled":true,"last_error":null,"last_connected_at":null})"},
      {"agent_connect", R"({"request":{"region":"de","planTier":"pro","extra":true}})", false,
       "POST /v1/local-agent/connect",
       R"({"email":null,"password":null,"region":"de","planTier":"pro","routeMode":null,"enable_killswitch":null,"enable_dns":null})",
       R"({"endpoint":"10.0.0.1:51820","status":"connected","node_id":"de-1","x":0})",
       R"({"status":"connected","node_id":"de-1","endpoint":"10.0.0.1:51820"})"},
      {"agent_disconnect", "{}", false, "POST /v1/local-agent/disconnect", nullopt,
       R"({"status":"idle"})", R"({"status":"idle"})"},
      {"agent_authenticate", R"({"request":{"password":" p w ","email":"A@b.c "}})", false,
       "POST /v1/local-agent/session/authenticate", R"({"email":"A@b.c ","password":" p w "})",
       R"({"status":"authenticated"})", R"({"status":"authenticated"})"},
      {"agent_clear_session", "{}", false, "POST /v1/local-agent/session/clear", nullopt,
       R"({"status":"cleared"})", R"({"status":"cleared"})"},
      {"agent_account_summary", "{}", false, "GET /v1/local-agent/account/summary", nullopt, "{}",
       R"({"subscription":null,"plan":null,"entitlements":[],"credit_balance_cents":null,"contact_email":null,"extension_profile":null,"sync_provider":null})"},
      {"agent_get_onboarding_state", "{}", false, "GET /v1/local-agent/onboarding", nullopt,
       R"({"z":1,"a":{"y":2,"b":3}})", R"({"z":1,"a":{"y":2,"b":3}})"},
      {"agent_save_onboarding_profile", R"({"request":{"profile":null,"junk":1}})", false,
       "PUT /v1/local-agent/onboarding/profile",
       R"({"profile":null,"source_surface":null,"current_step":null})", R"({"saved":true})",
       R"({"saved":true})"},
      {"agent_complete_onboarding", R"({"request":{}})", false,
       "POST /v1/local-agent/onboarding/complete",
       R"({"version":null,"expertise_level":null,"profile_id":null,"apply_recommended_profile":false,"source_surface":null,"current_step":null,"profile":null})",
       "[1,2]", "[1,2]"},
      {"agent_profiles_catalog", "{}", false, "GET /v1/local-agent/profiles/catalog", nullopt,
       R"([{"id":"p"}])", R"([{"id":"p"}])"},
      {"agent_apply_profile", R"({"request":{"profile_id":"family","base_version":4}})", false,
       "POST /v1/local-agent/profiles/apply",
       R"({"profile_id":"family","base_version":4,"expertise_level":null})", "null", "null"},
      {"agent_get_expertise", "{}", false, "GET /v1/local-agent/expertise", nullopt, "3.25",
       "3.25"},
      {"agent_set_expertise", R"({"request":{"level":"expert","undeclared":"x"}})", false,
       "POST /v1/local-agent/expertise/set", R"({"level":"expert","reset_to_recommended":false})",
       R"({"level":"expert"})", R"({"level":"expert"})"},
      {"agent_emit_settings_events", R"({"request":{"events":[]}})", false,
       "POST /v1/local-agent/settings/events", R"({"events":[]})", R"({"accepted":0,"ok":true})",
       R"({"ok":true,"accepted":0})"},
      {"agent_metrics_summary", "{}", false, "GET /metrics/summary", nullopt,
       R"({"connected":true,"killswitch_enabled":false,"dns_enabled":true,"reconnect_attempts":2})",
       R"({"connected":true,"killswitch_enabled":false,"dns_enabled":true,"reconnect_attempts":2})"},
      {"agent_secure_dns_summary", "{}", false,
       "GET /v1/local-agent/network-security/secure-dns/summary", nullopt,
       R"({"version":3,"updated_at":"t","policy":{"enabled":true,"enforcement_mode":"strict","dnssec_validation":true,"doh_endpoints":["https://d/q"]},"active_rule_count":5,"active_allow_rule_count":2,"active_block_rule_count":3,"doh_endpoint_count":1})",
       R"({"version":3,"updated_at":"t","policy":{"enabled":true,"enforcement_mode":"strict","dnssec_validation":true,"doh_endpoints":["https://d/q"]},"active_rule_count":5,"active_allow_rule_count":2,"active_block_rule_count":3,"doh_endpoint_count":1})"},
      {"platform_status", "{}", true, "GET /v1/platform/status", nullopt,
       R"({"status":"ok","updated_at":"t","summary":{"total":1,"online":1,"offline":0},"services":[{"service":"vpn","state":"up","detail":"d","url":"https://v"}]})",
       R"({"status":"ok","updated_at":"t","summary":{"total":1,"online":1,"offline":0},"services":[{"service":"vpn","state":"up","detail":"d","status_code":null,"latency_ms":null,"url":"https://v"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    LoopbackPeer& peer = c.to_gateway ? gateway : agent;
    // The peers outlive the rows, so what an earlier row recorded must go first, or the check for
    // exactly one request would count it too.
    peer.clear();
    peer.reply_always(ScriptedReply::json(200, c.reply));
    EXPECT_EQ(settled_text(invoke_command(state, invoke_message(c.command, c.arguments))), c.value);
    ASSERT_EQ(peer.requests().size(), 1u);
    const RecordedRequest seen = peer.last_request();
    EXPECT_EQ(seen.request_line, c.request_line + " HTTP/1.1");
    EXPECT_EQ(seen.body, c.body.value_or(""));
    EXPECT_EQ(seen.header("content-type"),
              c.body ? std::optional<std::string>("application/json") : nullopt);
    EXPECT_EQ(seen.header("accept"), "*/*");
  }
}

TEST_F(CoreCommandsTest, UnreadableArgumentsSendNothing) {
  // An absent request is reported as a missing key of the command, an incomplete one as a missing
  // field of the record. A record may also be given as an array of its fields in order, so ["e"]
  // is one element short of two rather than a wrong type. Null is not the same as absent:
  // reset_to_recommended may be left out, as the table of sent requests shows, but null there is
  // refused. A single event without its payload refuses the whole list.
  expect_refused({
      {"agent_authenticate", R"({"request":{"password":"p"}})",
       "invalid args `request` for command `agent_authenticate`: missing field `email`"},
      {"agent_authenticate", R"({"request":{"email":"e"}})",
       "invalid args `request` for command `agent_authenticate`: missing field `password`"},
      {"agent_authenticate", "{}",
       "invalid args `request` for command `agent_authenticate`: command agent_authenticate "
       "missing required key request"},
      {"agent_authenticate", R"({"request":["e"]})",
       "invalid args `request` for command `agent_authenticate`: invalid length 1, expected struct "
       "SessionAuthenticateRequest with 2 elements"},
      {"agent_connect", R"({"request":null})",
       "invalid args `request` for command `agent_connect`: invalid type: null, expected struct "
       "ConnectRequest"},
      {"agent_set_expertise", R"({"request":{"level":"x","reset_to_recommended":null}})",
       "invalid args `request` for command `agent_set_expertise`: invalid type: null, expected a "
       "boolean"},
      {"agent_save_onboarding_profile", R"({"request":{}})",
       "invalid args `request` for command `agent_save_onboarding_profile`: missing field "
       "`profile`"},
      {"agent_apply_profile", R"({"request":{}})",
       "invalid args `request` for command `agent_apply_profile`: missing field `profile_id`"},
      {"agent_emit_settings_events", R"({"request":{"events":[{"type":"t"}]}})",
       "invalid args `request` for command `agent_emit_settings_events`: missing field `payload`"},
      {"agent_complete_onboarding", R"({"request":{"version":-1}})",
       "invalid args `request` for command `agent_complete_onboarding`: invalid value: integer "
       "`-1`, expected u32"},
  });
}

TEST_F(CoreCommandsTest, FailedRepliesGiveThePipelineTexts) {
  // The text depends on the status first. After a 200 or 204 the body must still fit the record: a
  // connect reply without endpoint, an empty 204 or a count of -1 all give the payload text. After
  // a 401 or 409 the error object in the body is used, as in "conflict: stale draft (requestId
  // r-2)", and where the body is empty or HTML the status itself stands in for it. Even expertise,
  // which takes JSON of other shapes, refuses the bare word ok.
  expect_failed_replies({
      {"agent_connect", R"({"request":{}})",
       ScriptedReply::json(200, R"({"status":"ok","node_id":"n"})"), "invalid response payload"},
      {"agent_status", "{}",
       ScriptedReply::json(200, R"({"connected":true,"killswitch_enabled":true})"),
       "invalid response payload"},
      {"agent_disconnect", "{}", ScriptedReply::with_status(204), "invalid response payload"},
      {"agent_clear_session", "{}", ScriptedReply::with_status(204), "invalid response payload"},
      {"agent_authenticate", R"({"request":{"email":"e","password":"p"}})",
       ScriptedReply::json(
           401,
           R"({"error":{"code":"bad_credentials","message":"wrong password","requestId":"r-9"}})"),
       "bad_credentials: wrong password (requestId r-9)"},
      {"agent_authenticate", R"({"request":{"email":"e","password":"p"}})",
       ScriptedReply::with_status(401), "local-agent error (401 Unauthorized)"},
      {"agent_account_summary", "{}", ScriptedReply::json(200, R"({"entitlements":null})"),
       "invalid response payload"},
      {"agent_metrics_summary", "{}",
       ScriptedReply::json(
           200,
           R"({"connected":true,"killswitch_enabled":true,"dns_enabled":true,"reconnect_attempts":-1})"),
       "invalid response payload"},
      {"agent_get_expertise", "{}", ScriptedReply::json(200, "ok"), "invalid response payload"},
      {"agent_save_onboarding_profile", R"({"request":{"profile":{}}})",
       ScriptedReply::json(
           409, R"({"error":{"code":"conflict","message":"stale draft","requestId":"r-2"}})"),
       "conflict: stale draft (requestId r-2)"},
      {"agent_save_onboarding_profile", R"({"request":{"profile":{}}})",
       ScriptedReply::with_status(409, "<html>busy</html>", {"Content-Type: text/html"}),
       "local-agent error (409 Conflict)"},
  });
}

// The password goes again only where it was first sent: a 307 within the agent's origin is
// followed with the body, one to another origin (the gateway's port here) fails unsent.
TEST_F(CoreCommandsTest, ASignInRedirectedToAnotherOriginSendsThePasswordNowhereElse) {
  const std::string sign_in = R"({"request":{"email":"e@x.test","password":"p"}})";
  for (const bool same_origin : {true, false}) {
    SCOPED_TRACE(same_origin ? "same origin" : "another origin");
    agent.clear();
    gateway.clear();
    const std::string elsewhere = (same_origin ? agent : gateway).base_url() + "/signed-in";
    // Only the sign-in path is redirected; if the handler redirected every target, the same-origin
    // round would go in a circle. It holds elsewhere by reference, so it must not be called after
    // this round ends.
    agent.respond([&](const RecordedRequest& request) {
      if (request.target == "/v1/local-agent/session/authenticate")
        return ScriptedReply::redirect(307, elsewhere);
      return ScriptedReply::json(200, R"({"status":"authenticated"})");
    });
    // The gateway is ready to accept the sign-in, so a redirect followed there by mistake would
    // show as a success and a recorded request, not pass as an unrelated failure.
    gateway.reply_always(ScriptedReply::json(200, R"({"status":"authenticated"})"));
    const std::string settled =
        settled_text(invoke_command(state, invoke_message("agent_authenticate", sign_in)));
    if (same_origin) {
      EXPECT_EQ(settled, R"({"status":"authenticated"})");
      ASSERT_EQ(agent.requests().size(), 2u);
      EXPECT_EQ(agent.last_request().target, "/signed-in");
      EXPECT_EQ(agent.last_request().body, R"({"email":"e@x.test","password":"p"})");
    } else {
      // The refused redirect gets the same text as an agent that cannot be reached, so the caller
      // sees neither the status 307 nor the target.
      EXPECT_EQ(settled, "error: local-agent unavailable");
      EXPECT_EQ(agent.requests().size(), 1u);
      // An error alone would not prove that the password stayed put; the empty record of the
      // gateway does.
      EXPECT_TRUE(gateway.requests().empty());
    }
  }
}

TEST_F(CoreCommandsTest, NothingListening) {
  int port;
  {
    // Opening a peer yields a port number that was free, and leaving the block destroys the peer,
    // so a connection to that port should find no listener. port is declared outside because it
    // must outlive the peer.
    LoopbackPeer gone;
    port = gone.port();
  }
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(port);
  auto down = make_app_state(nowhere, nowhere);
  struct Case {
    const char* command;
    const char* arguments;
  };
  // The arguments hold just what each command needs to be readable: with less, the call would end
  // in an argument error, and the test would not see the text for a failed connection.
  const std::vector<Case> agent_cases = {
      {"agent_status", "{}"},
      {"agent_connect", R"({"request":{}})"},
      {"agent_disconnect", "{}"},
      {"agent_authenticate", R"({"request":{"email":"e","password":"p"}})"},
      {"agent_clear_session", "{}"},
      {"agent_account_summary", "{}"},
      {"agent_get_onboarding_state", "{}"},
      {"agent_save_onboarding_profile", R"({"request":{"profile":1}})"},
      {"agent_complete_onboarding", R"({"request":{}})"},
      {"agent_profiles_catalog", "{}"},
      {"agent_apply_profile", R"({"request":{"profile_id":"p"}})"},
      {"agent_get_expertise", "{}"},
      {"agent_set_expertise", R"({"request":{"level":"l"}})"},
      {"agent_emit_settings_events", R"({"request":{"events":[]}})"},
      {"agent_metrics_summary", "{}"},
      {"agent_secure_dns_summary", "{}"},
  };
  for (const Case& c : agent_cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(settled_text(invoke_command(down, invoke_message(c.command, c.arguments))),
              "error: local-agent unavailable");
  }
  // The gateway has a text of its own for a failed connection, apart from the agent's.
  EXPECT_EQ(settled_text(invoke_command(down, invoke_message("platform_status"))),
            "error: gateway unavailable");
  EXPECT_EQ(settled_text(invoke_command(down, invoke_message("gateway_health"))),
            R"({"online":false,"detail":"unreachable","status_code":null,"latency_ms":null})");
}

TEST_F(CoreCommandsTest, GatewayHealthNeverFailsAndNeverReadsTheBody) {
  // The slow probe runs while the others are checked.
  LoopbackPeer slow_gateway;
  ScriptedReply late = ScriptedReply::with_status(200);
  // The status line is held back for 7 s, longer than the probe may wait; if its time limit were
  // raised past that, this case would come back healthy and the last check would fail.
  late.head_delay = 7s;
  slow_gateway.reply_always(late);
  auto slow = make_app_state("", slow_gateway.base_url());
  // Written by the thread below and so not to be read before the join; it is declared first
  // because the thread refers to it.
  InvokeOutcome slow_outcome;
  std::thread slow_probe(
      [&] { slow_outcome = invoke_command(slow, invoke_message("gateway_health")); });

  struct Case {
    const char* name;
    ScriptedReply reply;
    bool online;
    std::string detail;
    std::uint16_t status;
  };
  ScriptedReply endless = ScriptedReply::with_status(200, "{\"never\":\"read\"}");
  // The head goes out at once and the body is held for 60 s. The row expects healthy all the same,
  // so the head has to be enough for a verdict.
  endless.body_delay = 60s;
  // A 204 is as healthy as a 200, and neither an empty body nor HTML changes that. Failed codes
  // are put into the detail, 503 giving HTTP 503, with the number kept in status_code as well.
  const std::vector<Case> cases = {
      {"service unavailable", ScriptedReply::with_status(503, "{\"down\":true}"), false, "HTTP 503",
       503},
      {"empty body", ScriptedReply::with_status(200), true, "healthy", 200},
      {"not JSON", ScriptedReply::with_status(200, "<html>ok</html>"), true, "healthy", 200},
      {"other success", ScriptedReply::with_status(204), true, "healthy", 204},
      {"not found", ScriptedReply::with_status(404), false, "HTTP 404", 404},
      {"body never sent", endless, true, "healthy", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gateway.clear();
    gateway.reply_always(c.reply);
    InvokeOutcome outcome = invoke_command(state, invoke_message("gateway_health"));
    ASSERT_TRUE(outcome.value) << settled_text(outcome);
    const Json& health = *outcome.value;
    EXPECT_EQ(health["online"], c.online);
    EXPECT_EQ(health["detail"], c.detail);
    EXPECT_EQ(health["status_code"], c.status);
    // The latency differs from run to run, so just its type is checked: an unsigned number, not
    // null, once a reply has come.
    EXPECT_TRUE(health["latency_ms"].is_number_unsigned());
    // Looking members up by name says nothing of their order, so the names are gathered in
    // sequence and compared as a list.
    std::vector<std::string> keys;
    for (const auto& [key, value] : health.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"online", "detail", "status_code", "latency_ms"}));
    EXPECT_EQ(gateway.last_request().request_line, "GET /healthz HTTP/1.1");
  }
  // Joining makes the write to slow_outcome complete and visible to this thread before it is read.
  slow_probe.join();
  EXPECT_EQ(settled_text(slow_outcome),
            R"({"online":false,"detail":"unreachable","status_code":null,"latency_ms":null})");
}

TEST_F(CoreCommandsTest, GatewayBaseWithTrailingSlashAndItsErrorTexts) {
  // The base address is joined to the path as it stands, so a base ending in / and the path
  // /v1/platform/status give the target //v1/platform/status.
  auto slashed = make_app_state(agent.base_url() + "/", gateway.base_url() + "/");
  gateway.reply_always(ScriptedReply::with_status(502));
  // Once the gateway has answered, a failed status gets the shared text, which says local-agent
  // for either peer; the gateway's own text belongs to a failed connection.
  EXPECT_EQ(settled_text(invoke_command(slashed, invoke_message("platform_status"))),
            "error: local-agent error (502 Bad Gateway)");
  EXPECT_EQ(gateway.last_request().target, "//v1/platform/status");
  // The gateway still answers 502 here, yet health settles with a value, as it turns a failed
  // status into a report.
  ASSERT_TRUE(invoke_command(slashed, invoke_message("gateway_health")).value);
  EXPECT_EQ(gateway.last_request().target, "//healthz");

  // The one service here has no url, which is required, so the whole reply is refused, not just
  // that entry.
  gateway.reply_always(ScriptedReply::json(
      200,
      R"({"status":"ok","updated_at":"t","summary":{"total":1,"online":1,"offline":0},"services":[{"service":"a","state":"up","detail":"d"}]})"));
  EXPECT_EQ(settled_text(invoke_command(state, invoke_message("platform_status"))),
            "error: invalid response payload");

  // The same reply serves both commands below: it has all that agent_status requires, but not the
  // reconnect_attempts that agent_metrics_summary needs. The second call therefore ends in an
  // error, though its request went out and its target can still be checked.
  agent.reply_always(ScriptedReply::json(
      200, R"({"connected":true,"killswitch_enabled":true,"dns_enabled":true})"));
  ASSERT_TRUE(invoke_command(slashed, invoke_message("agent_status")).value);
  EXPECT_EQ(agent.last_request().target, "//v1/local-agent/status");
  ASSERT_TRUE(invoke_command(slashed, invoke_message("agent_metrics_summary")).error);
  EXPECT_EQ(agent.last_request().target, "//metrics/summary");
}

}  // namespace
}  // namespace warderlyn::core
