// The pipeline end to end against a loopback agent that records the raw request: what is sent,
// what is refused before sending, and how every kind of reply becomes a value or an error text.

#include "agent/agent_request.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/core_records.h"
#include "platform/memory_file.h"
#include "support/agent_state.h"
#include "support/await_async.h"
#include "support/loopback_peer.h"

namespace warderlyn::agent {
namespace {

using core::StatusResponse;
using std::nullopt;
using testing::await;
using testing::LoopbackPeer;
using testing::make_app_state;
using testing::RecordedRequest;
using testing::ScriptedReply;
using namespace std::chrono_literals;

// Error text of a failed call, or the value written compactly.
template <class T>
std::string outcome_text(Result<T> result) {
  // The prefix keeps a failure apart from a body that happens to hold the same words, so one
  // string comparison covers both outcomes.
  if (!result) return "error: " + result.error();
  // The branch is picked at compile time because the three kinds of value need different calls: a
  // Json is written directly, a JsonText has to be parsed first, and a record has to be turned
  // into a Json.
  if constexpr (std::is_same_v<T, Json>) {
    return json::write_json(*result);
  } else if constexpr (std::is_same_v<T, json::JsonText>) {
    // Parsing and writing again brings the text to one compact form, so the tests can compare
    // values without regard to white space: a body of " {\"a\":1} " comes out as {"a":1}. A test
    // that cares about the exact bytes has to look at text() itself.
    auto value = json::parse_json(result->text());
    return value ? json::write_json(*value) : "unreadable text: " + value.error();
  } else {
    return json::write_json(json::write_value(*result));
  }
}

// Each test gets its own loopback agent and an app state aimed at it, so recorded requests and
// scripted replies do not carry over from one test to the next.
class AgentRequestTest : public ::testing::Test {
 protected:
  LoopbackPeer agent;
  // Initialised from agent.base_url(), so this member must stay declared after agent. The gateway
  // host ends in .invalid, a reserved name that does not resolve, so a call sent to the gateway by
  // mistake cannot succeed.
  std::shared_ptr<AppState> state = make_app_state(agent.base_url(), "http://gateway.invalid");

  // Serves each scripted reply at its own path.
  void serve(std::map<std::string, ScriptedReply> replies) {
    // The map is moved into the handler because the handler runs after serve() has returned.
    // Lookup is by the full request target, query included, and a target without a script gets a
    // 404, so a mistyped path shows up as an error text.
    agent.respond([replies = std::move(replies)](const RecordedRequest& request) {
      auto it = replies.find(request.target);
      return it == replies.end() ? ScriptedReply::with_status(404) : it->second;
    });
  }
};

// Sends the same path twice per base address, once plain and once with parsed query pairs, because
// the two ways of building the URL notice a bad base at different points.
TEST_F(AgentRequestTest, BaseUrlIsJoinedAsPlainText) {
  const std::string port = std::to_string(agent.port());
  struct Case {
    std::string base;
    std::string plain;   // what a command without a parsed query gives
    std::string parsed;  // what a parsed-pairs command gives
    std::optional<std::string> target;
  };
  const std::vector<Case> cases = {
      {agent.base_url(), "{}", "{}", "/v1/local-agent/status"},
      {agent.base_url() + "/", "{}", "{}", "//v1/local-agent/status"},
      {"127.0.0.1:" + port, "error: local-agent unavailable", "error: invalid local-agent url",
       nullopt},
      {"", "error: local-agent unavailable", "error: invalid local-agent url", nullopt},
      {"localhost:" + port, "error: local-agent unavailable", "error: local-agent unavailable",
       nullopt},
      {"file://" + agent.base_url().substr(7), "error: local-agent unavailable",
       "error: local-agent unavailable", nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    // Forgets the previous case's requests; without this the emptiness check at the end of the
    // loop would see them.
    agent.clear();
    auto at = make_app_state(c.base, "");
    EXPECT_EQ(outcome_text(await(agent_get(*at, "/v1/local-agent/status"))), c.plain);
    // Checked before the second call, which adds "?limit=20" and would then be the last request.
    if (c.target) {
      EXPECT_EQ(agent.last_request().target, *c.target);
    }
    EXPECT_EQ(outcome_text(await(agent_get(*at, "/v1/local-agent/status", query_pairs(20, {})))),
              c.parsed);
    if (!c.target) {
      EXPECT_TRUE(agent.requests().empty());
    }
  }
}

// Compares the whole request target as the agent received it, so encoding, order of parameters and
// clamping are checked together.
TEST_F(AgentRequestTest, QueriesAndPathValuesOnTheWire) {
  struct Case {
    const char* name;
    AgentPath path;
    RequestOptions options;
    std::string target;
  };
  // A typed empty optional, standing for a caller that gave no limit; clamp_limit then falls back
  // on the rule's default, such as 24 for the incidents case.
  const std::optional<std::uint32_t> no_limit;
  // The options stay empty where the query is already part of the path, and carry it where it is
  // added later. "  Open " is trimmed and lower-cased to "open", a blank status is dropped, and so
  // is the pair whose value is nullopt. A space becomes "+" in a query but "%20" in a path
  // segment, where the slash is encoded as well, so "a b/c" stays one segment.
  const std::vector<Case> cases = {
      {"fixed limit clamped",
       path_with("/v1/local-agent/ml/explanations?limit=",
                 clamp_limit(9999u, limits::agent_ml_explanations)),
       {},
       "/v1/local-agent/ml/explanations?limit=50"},
      {"fixed limit of zero",
       path_with("/v1/x?limit=", clamp_limit(0u, limits::agent_assistant_sessions)),
       {},
       "/v1/x?limit=1"},
      {"joined parts",
       path_with("/v1/local-agent/dlp/incidents?",
                 join_query_parts(clamp_limit(no_limit, limits::agent_dlp_incidents), "  Open ")),
       {},
       "/v1/local-agent/dlp/incidents?limit=24&status=open"},
      {"joined parts with a blank status",
       path_with("/v1/d?", join_query_parts(24, "   ")),
       {},
       "/v1/d?limit=24"},
      {"parsed pairs", "/v1/local-agent/anti-malware/scans",
       query_pairs(clamp_limit(no_limit, limits::agent_anti_malware_scans),
                   {{"verdict", "needs review"}, {"device_id", nullopt}}),
       "/v1/local-agent/anti-malware/scans?limit=20&verdict=needs+review"},
      {"query object", "/v1/t",
       query_object(Json::parse(R"({"severity":"high","limit":5,"open":true})")),
       "/v1/t?severity=high&limit=5&open=true"},
      {"empty query object", "/v1/t", query_object(Json::object()), "/v1/t"},
      {"endpoint filter",
       path_with("/v1/e?limit=", clamp_limit(no_limit, limits::agent_app_cache_cleaner_executions),
                 extra_query_pair("endpoint_id", " mac 1 ")),
       {},
       "/v1/e?limit=20&endpoint_id=mac+1"},
      {"one path segment",
       path_with("/v1/local-agent/scans/", std::string("a b/c")),
       {},
       "/v1/local-agent/scans/a%20b%2Fc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to stop the test on failure: a call that sent nothing would leave the previous case's
    // request as the last one, and the comparison would be about the wrong request.
    ASSERT_TRUE(await(agent_get(*state, c.path, c.options)).ok());
    EXPECT_EQ(agent.last_request().target, c.target);
  }
}

// Values that cannot be put into a request unchanged must fail before a connection is opened, with
// the same text as an unreachable agent.
TEST_F(AgentRequestTest, RefusalsSendNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each call is made
    // when the loop reaches its case, with the state passed in.
    Async<Result<json::JsonText>> (*call)(const AppState&);
  };
  const std::vector<Case> cases = {
      {"empty path value",
       [](const AppState& s) { return agent_get(s, path_with("/v1/q/", std::string())); }},
      {"dot path value",
       [](const AppState& s) { return agent_get(s, path_with("/v1/q/", std::string("."))); }},
      {"dot-dot path value",
       [](const AppState& s) {
         // Left as it is, "/v1/q/../restore" could be resolved to "/v1/restore", a different
         // endpoint.
         return agent_post(s, path_with("/v1/q/", std::string(".."), "/restore"), Json::object());
       }},
      {"trimmed to dot-dot",
       [](const AppState& s) {
         // The dots are hidden behind blanks, so the refusal has to look at the value after
         // trimming.
         return agent_get(s, path_with("/v1/q/", trimmed_segment(" .. ")));
       }},
      {"array in the query object",
       [](const AppState& s) {
         return agent_get(s, "/v1/t", query_object(Json::parse(R"({"a":[1]})")));
       }},
      {"control character in the step-up token",
       [](const AppState& s) {
         return agent_post(s, "/v1/p", Json::object(), optional_step_up_header("a\x01z"));
       }},
      {"line break inside the step-up token",
       [](const AppState& s) {
         // Trimming takes off the outer blanks but not the break in the middle, which would
         // otherwise end the header and start a second one named "x".
         return agent_post(s, "/v1/p", Json::object(), required_step_up_header(" a\r\nx: y "));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome_text(await(c.call(*state))), "error: local-agent unavailable");
  }
  // Looked at once after the loop, so it covers all the cases together. The connection count is
  // the stricter check: it would also catch a connection that was opened and then dropped without
  // a request.
  EXPECT_TRUE(agent.requests().empty());
  EXPECT_EQ(agent.connections_accepted(), 0);
}

// A blank token is treated differently by the two helpers: the required one still sends the
// header, with an empty value, while the optional one leaves the header out.
TEST_F(AgentRequestTest, StepUpHeaderPresentEmptyOrAbsent) {
  struct Case {
    const char* name;
    RequestOptions options;
    // An empty string means the header is there without a value; nullopt means it is not there at
    // all.
    std::optional<std::string> header;
  };
  const std::vector<Case> cases = {
      {"required and blank", required_step_up_header("   "), ""},
      {"required and trimmed", required_step_up_header("  tok "), "tok"},
      {"optional and blank", optional_step_up_header("   "), nullopt},
      {"optional and absent", optional_step_up_header(nullopt), nullopt},
      {"optional and trimmed", optional_step_up_header("\ttok\n"), "tok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        await(agent_post(*state, "/v1/local-agent/password-manager/x", Json::object(), c.options))
            .ok());
    const RecordedRequest seen = agent.last_request();
    EXPECT_EQ(seen.header("x-password-manager-step-up"), c.header);
    // The parsed header does not show how it was spelled or spaced, so the raw request is searched
    // as well: "tok" must appear as ": tok" and the empty value as ":" directly followed by the
    // line end.
    if (c.header) {
      // Sent in lower case as written, with nothing after the colon when empty.
      EXPECT_NE(seen.raw.find("\r\nx-password-manager-step-up:" +
                              std::string(c.header->empty() ? "" : " ") + *c.header + "\r\n"),
                std::string::npos);
    }
  }
}

TEST_F(AgentRequestTest, BodiesAreCompactJsonInMemberOrder) {
  ASSERT_TRUE(await(agent_post(*state, "/v1/a",
                               Json::parse(R"({"b":1, "a":[1,2.5,"\u00e9"], "c":{"x":null}})")))
                  .ok());
  RecordedRequest seen = agent.last_request();
  EXPECT_EQ(seen.body, "{\"b\":1,\"a\":[1,2.5,\"\xC3\xA9\"],\"c\":{\"x\":null}}");
  EXPECT_EQ(seen.header("content-type"), "application/json");

  // A DELETE can carry a body too, and it is written in the same way as for a POST.
  ASSERT_TRUE(await(agent_delete(*state, "/v1/d", Json::parse(R"({"reason":"x"})"))).ok());
  seen = agent.last_request();
  EXPECT_EQ(seen.request_line, "DELETE /v1/d HTTP/1.1");
  EXPECT_EQ(seen.body, "{\"reason\":\"x\"}");

  // No body is not the same as an empty object: nothing is written and no content type is claimed,
  // but the length is still stated as 0.
  ASSERT_TRUE(await(agent_post(*state, "/v1/empty")).ok());
  seen = agent.last_request();
  EXPECT_EQ(seen.request_line, "POST /v1/empty HTTP/1.1");
  EXPECT_EQ(seen.body, "");
  EXPECT_EQ(seen.header("content-type"), nullopt);
  EXPECT_EQ(seen.header("content-length"), "0");
}

// An error reply is quoted when its body holds a complete envelope; anything less falls back to
// the status code with its reason phrase.
TEST_F(AgentRequestTest, ErrorRepliesGiveTheEnvelopeOrTheStatusLine) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::string expected;
  };
  const std::string envelope =
      R"({"error":{"code":"not_found","message":"no such job","requestId":"r-1"}})";
  // The head is written out by hand to get a redirect without a Location. There is nowhere to
  // follow it to, so it is reported by its status like any other failure.
  ScriptedReply no_location;
  no_location.head = "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n";
  // Code, message and requestId must all be present, and a requestId of 1 fails because it is not
  // text. Unknown members are skipped, but a second "error" member spoils the envelope. The array
  // form is read by position: the outer array holds the error, the inner one its code, message and
  // requestId. The body is decoded before it is parsed, so the latin1 byte E9 arrives as C3 A9, a
  // malformed byte becomes the replacement character and a byte-order mark is dropped.
  const std::vector<Case> cases = {
      {"envelope", ScriptedReply::json(404, envelope), "not_found: no such job (requestId r-1)"},
      {"envelope without requestId",
       ScriptedReply::json(404, R"({"error":{"code":"not_found","message":"no such job"}})"),
       "local-agent error (404 Not Found)"},
      {"requestId not text",
       ScriptedReply::json(404, R"({"error":{"code":"c","message":"m","requestId":1}})"),
       "local-agent error (404 Not Found)"},
      {"extra members at both levels",
       ScriptedReply::json(
           500, R"({"trace":1,"error":{"requestId":"r","x":[],"message":"m","code":"c"}})"),
       "c: m (requestId r)"},
      {"array form", ScriptedReply::json(400, R"([["c","m","r"]])"), "c: m (requestId r)"},
      {"error twice",
       ScriptedReply::json(
           400,
           R"({"error":{"code":"a","message":"m","requestId":"r"},"error":{"code":"b","message":"m","requestId":"r"}})"),
       "local-agent error (400 Bad Request)"},
      {"trailing text", ScriptedReply::json(404, envelope + " x"),
       "local-agent error (404 Not Found)"},
      {"empty body", ScriptedReply::with_status(401), "local-agent error (401 Unauthorized)"},
      {"teapot", ScriptedReply::with_status(418, "short and stout"),
       "local-agent error (418 I'm a teapot)"},
      {"unknown status", ScriptedReply::with_status(599),
       "local-agent error (599 <unknown status code>)"},
      {"HTML page",
       ScriptedReply::with_status(409, "<html><body>Conflict</body></html>",
                                  {"Content-Type: text/html"}),
       "local-agent error (409 Conflict)"},
      {"redirect without a location", no_location, "local-agent error (302 Found)"},
      {"latin1 envelope",
       ScriptedReply::with_status(
           401, "{\"error\":{\"code\":\"auth\",\"message\":\"caf\xE9\",\"requestId\":\"r\"}}",
           {"Content-Type: application/json; charset=iso-8859-1"}),
       "auth: caf\xC3\xA9 (requestId r)"},
      {"malformed utf-8 replaced",
       ScriptedReply::json(
           401, "{\"error\":{\"code\":\"auth\",\"message\":\"x\xFFy\",\"requestId\":\"r\"}}"),
       "auth: x\xEF\xBF\xBDy (requestId r)"},
      {"byte-order mark", ScriptedReply::json(404, "\xEF\xBB\xBF" + envelope),
       "not_found: no such job (requestId r-1)"},
  };
  std::map<std::string, ScriptedReply> replies;
  // The case's index is its path, so case 3 is served at "/e/3"; the loop below builds the same
  // path from the same index.
  for (std::size_t i = 0; i < cases.size(); ++i)
    replies["/e/" + std::to_string(i)] = cases[i].reply;
  serve(replies);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcome_text(await(agent_get(*state, path_with("/e/", i)))),
              "error: " + cases[i].expected);
  }
}

// nested(2) gives "[[]]", so the depth is the number of arrays inside one another.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Success bodies are read more strictly than error bodies: a byte-order mark or malformed UTF-8,
// tolerated in an error envelope, makes a success reply invalid.
TEST_F(AgentRequestTest, SuccessBodiesMustBeOneJsonDocument) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::string expected;
  };
  const std::string invalid = "error: invalid response payload";
  // The two nesting cases mark the limit: 127 levels pass and 128 fail. A repeated key keeps its
  // first place but takes its last value, so a=1, b=2, a=3 becomes a=3, b=2. The long integer is 2
  // to the power of 64, one more than an unsigned 64-bit integer can hold, so it is read as a
  // floating-point number; its expected text comes from the writer itself.
  const std::vector<Case> cases = {
      {"empty", ScriptedReply::json(200, ""), invalid},
      {"no content", ScriptedReply::with_status(204), invalid},
      {"text", ScriptedReply::json(200, "ok"), invalid},
      {"byte-order mark", ScriptedReply::json(200, "\xEF\xBB\xBF{}"), invalid},
      {"trailing text", ScriptedReply::json(200, "{} x"), invalid},
      {"two documents", ScriptedReply::json(200, "{}{}"), invalid},
      {"white space around", ScriptedReply::json(200, " \t\r\n{\"a\":1}\n "), "{\"a\":1}"},
      {"null", ScriptedReply::json(200, "null"), "null"},
      {"number", ScriptedReply::json(200, "42"), "42"},
      {"any 2xx", ScriptedReply::json(201, "[true]"), "[true]"},
      {"127 levels", ScriptedReply::json(200, nested(127)), nested(127)},
      {"128 levels", ScriptedReply::json(200, nested(128)), invalid},
      {"repeated keys", ScriptedReply::json(200, R"({"a":1,"b":2,"a":3})"), R"({"a":3,"b":2})"},
      {"member order kept", ScriptedReply::json(200, R"({"z":1,"a":2,"m":3})"),
       R"({"z":1,"a":2,"m":3})"},
      {"integer beyond 64 bits", ScriptedReply::json(200, "[18446744073709551616]"),
       json::write_json(Json::array({18446744073709551616.0}))},
      {"invalid utf-8", ScriptedReply::json(200, "\"\xFF\""), invalid},
  };
  std::map<std::string, ScriptedReply> replies;
  for (std::size_t i = 0; i < cases.size(); ++i)
    replies["/s/" + std::to_string(i)] = cases[i].reply;
  serve(replies);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcome_text(await(agent_get(*state, path_with("/s/", i)))), cases[i].expected);
  }
}

// A large reply passed on as text is checked in the memory file it arrived in, which then goes on
// as the text itself (to the page's process, unread here again); records and error envelopes are
// read as before, and a large body that is not one JSON document fails as a small one does.
TEST_F(AgentRequestTest, LargeTextRepliesAreCheckedWhereTheyArrived) {
  // Every record ends in a comma, so the closing "{}" is needed to keep the array valid. At 41
  // bytes a record this comes to about 205,000 bytes, with a two-byte letter in each record.
  std::string records = "[";
  for (int i = 0; i < 5000; ++i) records += R"({"id":"item","n":12.5,"tags":["a","é"]},)";
  records += "{}]";
  const std::string padded_status =
      R"({"connected":true,"node_id":"n-1","killswitch_enabled":false,"dns_enabled":true,)"
      R"("padding":")" +
      std::string(200000, 'p') + R"("})";
  const std::string long_message = std::string(200000, 'm');
  // "/trailing" has text after a complete document, and "/cut" lacks the final bracket; in both
  // the fault lies at the very end, so it is found only if the whole body is checked.
  serve({{"/records", ScriptedReply::json(200, records)},
         {"/trailing", ScriptedReply::json(200, records + " x")},
         {"/cut", ScriptedReply::json(200, records.substr(0, records.size() - 1))},
         {"/status", ScriptedReply::json(200, padded_status)},
         {"/error", ScriptedReply::json(404, R"({"error":{"code":"c","message":")" + long_message +
                                                 R"(","requestId":"r"}})")}});

  auto text = await(agent_get(*state, "/records"));
  ASSERT_TRUE(text) << text.error();
  // Compared byte for byte, without outcome_text, because the text must be passed on exactly as it
  // arrived and not written anew.
  EXPECT_EQ(text->text(), records);
  // The cast succeeds only if the text is still held by a SealedText and was not copied into some
  // other store.
  EXPECT_NE(dynamic_cast<const platform::SealedText*>(text->store().get()), nullptr);
  EXPECT_FALSE(text->steps().empty());
  for (const char* path : {"/trailing", "/cut"}) {
    EXPECT_EQ(outcome_text(await(agent_get(*state, path))), "error: invalid response payload")
        << path;
  }
  auto status = await(agent_get<StatusResponse>(*state, "/status"));
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->node_id, "n-1");
  EXPECT_EQ(outcome_text(await(agent_get(*state, "/error"))),
            "error: c: " + long_message + " (requestId r)");
}

TEST_F(AgentRequestTest, OversizedBodiesAreUnreadable) {
  framework::HttpClientOptions options;
  // "[1,2,3,4,5,6,7,8]" is 8 digits, 7 commas and 2 brackets, 17 bytes in all, so it just fits;
  // adding ",9" makes 19. The error envelope is longer still, so it cannot be read and its status
  // line is given instead.
  options.max_body_bytes = 17;
  auto small = make_app_state(agent.base_url(), "", options);
  serve({{"/ok", ScriptedReply::json(200, "[1,2,3,4,5,6,7,8]")},
         {"/big", ScriptedReply::json(200, "[1,2,3,4,5,6,7,8,9]")},
         {"/big-error",
          ScriptedReply::json(404, R"({"error":{"code":"c","message":"m","requestId":"r"}})")}});
  EXPECT_EQ(outcome_text(await(agent_get(*small, "/ok"))), "[1,2,3,4,5,6,7,8]");
  EXPECT_EQ(outcome_text(await(agent_get(*small, "/big"))), "error: invalid response payload");
  EXPECT_EQ(outcome_text(await(agent_get(*small, "/big-error"))),
            "error: local-agent error (404 Not Found)");
}

// The real six-second limit; the three slow replies run side by side.
TEST_F(AgentRequestTest, SlowRepliesAgainstTheSixSecondLimit) {
  ScriptedReply late_head = ScriptedReply::json(200, "{}");
  // One second past the limit. Where the delay falls decides the text: with no head there is no
  // status and the agent counts as unavailable, a 200 whose body is late has an invalid payload,
  // and a 404 whose body is late is still known by its status.
  late_head.head_delay = 7s;
  ScriptedReply late_body = ScriptedReply::json(200, "{}");
  late_body.body_delay = 7s;
  ScriptedReply late_error_body =
      ScriptedReply::json(404, R"({"error":{"code":"c","message":"m","requestId":"r"}})");
  late_error_body.body_delay = 7s;
  serve({{"/late-head", late_head},
         {"/late-body", late_body},
         {"/late-error-body", late_error_body}});
  // All three calls are made before the first await; awaiting each one before making the next
  // would add up their limits to about eighteen seconds.
  auto head = agent_get<StatusResponse>(*state, "/late-head");
  auto body = agent_get<StatusResponse>(*state, "/late-body");
  auto error_body = agent_get<StatusResponse>(*state, "/late-error-body");
  EXPECT_EQ(outcome_text(await(std::move(head))), "error: local-agent unavailable");
  EXPECT_EQ(outcome_text(await(std::move(body))), "error: invalid response payload");
  EXPECT_EQ(outcome_text(await(std::move(error_body))), "error: local-agent error (404 Not Found)");
}

TEST_F(AgentRequestTest, ALargeReplyBeingProcessedDelaysNoOtherCallsLimit) {
  // The large reply's value is held (its continuation waits for the other call) for as long as
  // the other call needs to run out of time: it must run out all the same.
  ScriptedReply hanging = ScriptedReply::json(200, "{}");
  // Far longer than the 1500 ms limit set below, so this call can end in time only by running out
  // of time.
  hanging.head_delay = 60s;
  std::string large = "[";
  for (int i = 0; i < 200000; ++i) large += R"({"id":"item","n":12.5,"tags":["a","b"]},)";
  large += "{}]";
  serve({{"/large", ScriptedReply::json(200, large)}, {"/v1/local-agent/status", hanging}});
  framework::HttpClientOptions options;
  options.total_limit = 1500ms;
  auto limited = make_app_state(agent.base_url(), "http://gateway.invalid", options);

  std::promise<std::string> other_settled;
  // Shared because the result is read twice: inside the large reply's continuation and again at
  // the end of the test.
  std::shared_future<std::string> other = other_settled.get_future().share();
  std::promise<std::string> large_outcome;
  // The continuation captures locals by reference, which holds because the test waits for both
  // outcomes before it returns. It blocks on purpose until the other call has settled; if that
  // call's time limit depended on the thread blocked here, the wait would last its full 60 seconds
  // and report the hold-up.
  agent_get(*limited, "/large").on_ready([&](Result<json::JsonText> text) {
    const bool in_time = other.wait_for(60s) == std::future_status::ready;
    auto value = text ? json::parse_json(text->text()) : Result<Json>(fail(text.error()));
    large_outcome.set_value(!in_time ? "the other call was held up"
                            : !value ? value.error()
                                     : std::to_string(value->size()) + " items");
  });
  agent_get<StatusResponse>(*limited, "/v1/local-agent/status")
      .on_ready([&](Result<StatusResponse> status) {
        other_settled.set_value(outcome_text(std::move(status)));
      });
  // The 200000 records of the loop plus the closing "{}" make 200001, which shows that the large
  // reply was also read completely.
  EXPECT_EQ(large_outcome.get_future().get(), "200001 items");
  EXPECT_EQ(other.get(), "error: local-agent unavailable");
}

TEST_F(AgentRequestTest, NobodyListening) {
  int port;
  {
    // The peer is destroyed at the end of this block, which leaves a port number that was in use a
    // moment ago and now has no listener.
    LoopbackPeer gone;
    port = gone.port();
  }
  // Agent and gateway both point at the dead port, so the two calls below differ only in which
  // service their error text names.
  auto at = make_app_state("http://127.0.0.1:" + std::to_string(port),
                           "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(outcome_text(await(agent_get<StatusResponse>(*at, "/v1/local-agent/status"))),
            "error: local-agent unavailable");
  EXPECT_EQ(outcome_text(await(gateway_get(*at, "/v1/platform/status"))),
            "error: gateway unavailable");
}

}  // namespace
}  // namespace warderlyn::agent
