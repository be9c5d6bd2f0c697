/*
 * Drives HttpClient against scripted peers on the loopback interface and checks both sides of each
 * exchange: the outcome the caller gets and the request the peer recorded. Most tests walk a table
 * of cases, and where a peer serves several of them its record is cleared first, so that the last
 * request belongs to the case at hand. Requests normally run one at a time, because the send()
 * helper waits for each outcome. Time limits are tested by delays in the peer that lie clearly on
 * one side of the client's limit. The tests near the end need no exchange: they check proxy
 * settings, URL parsing and cleaning, and the built-in certificates as plain values.
 */
#include "framework/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/http_url.h"
#include "framework/root_certificates.h"
#include "platform/memory_file.h"
#include "support/await_async.h"
#include "support/loopback_peer.h"
#include "support/test_client.h"

namespace warderlyn::framework {
namespace {

using testing::await;
using testing::client_with;
using testing::LoopbackPeer;
using testing::ScriptedReply;
using namespace std::chrono_literals;

HttpClientOptions short_limit(std::chrono::milliseconds limit) {
  HttpClientOptions options;
  options.total_limit = limit;
  return options;
}

// Blocks until the request has settled, so a test can look at the peer's record straight
// afterwards.
HttpOutcome send(const HttpClient& client, HttpRequest request) {
  return await(client.send(std::move(request)));
}

TEST(HttpClientRequest, SendsOnlyAcceptBesideWhatTheRequestNeeds) {
  struct Case {
    const char* name;
    const char* method;
    std::optional<std::string> body;
    std::vector<HttpHeader> headers;
    // Compared as a whole list, so a header libcurl adds by itself, such as Expect, fails the case
    // just as a missing one or another order does.
    std::vector<std::string> expected_headers;
    std::string expected_body;
  };
  const std::string large(2 << 20, 'x');  // large enough for libcurl to want Expect
  const std::vector<Case> cases = {
      {"get", "GET", std::nullopt, {}, {"Host", "Accept"}, ""},
      {"post without body", "POST", std::nullopt, {}, {"Host", "Accept", "Content-Length"}, ""},
      {"post with json",
       "POST",
       "{\"a\":1}",
       {{"Content-Type", "application/json"}},
       {"Host", "Accept", "Content-Type", "Content-Length"},
       "{\"a\":1}"},
      {"put with json",
       "PUT",
       "[]",
       {{"Content-Type", "application/json"}},
       {"Host", "Accept", "Content-Type", "Content-Length"},
       "[]"},
      {"delete with json",
       "DELETE",
       "{}",
       {{"Content-Type", "application/json"}},
       {"Host", "Accept", "Content-Type", "Content-Length"},
       "{}"},
      {"delete without body", "DELETE", std::nullopt, {}, {"Host", "Accept"}, ""},
      {"large body",
       "POST",
       large,
       {{"Content-Type", "application/json"}},
       {"Host", "Accept", "Content-Type", "Content-Length"},
       large},
      {"empty header value",
       "GET",
       std::nullopt,
       {{"x-password-manager-step-up", ""}},
       {"Host", "Accept", "x-password-manager-step-up"},
       ""},
  };
  LoopbackPeer peer;
  HttpClient client = client_with();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a request that never reached the peer could be judged by the one before it.
    peer.clear();
    HttpRequest request{c.method, peer.base_url() + "/path", c.headers, c.body};
    HttpOutcome outcome = send(client, request);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    auto seen = peer.last_request();
    EXPECT_EQ(seen.request_line, std::string(c.method) + " /path HTTP/1.1");
    EXPECT_EQ(seen.header_names(), c.expected_headers);
    EXPECT_EQ(seen.header("accept"), "*/*");
    EXPECT_EQ(seen.body, c.expected_body);
    for (const HttpHeader& header : c.headers) EXPECT_EQ(seen.header(header.name), header.value);
    // A POST without a body must still announce a length of zero. The table shows that a DELETE
    // without a body sends no Content-Length at all.
    if (!c.body && std::string(c.method) == "POST") {
      EXPECT_EQ(seen.header("content-length"), "0");
    }
  }
}

TEST(HttpClientRequest, RefusesWhatMustNotBeSentWithoutContactingAnyone) {
  LoopbackPeer peer;
  // The addresses without a usable scheme name the port of a live peer. A client that guessed
  // "http" would reach it and show up in the counts below.
  const std::string port = std::to_string(peer.port());
  struct Case {
    const char* name;
    HttpRequest request;
  };
  const std::vector<Case> cases = {
      {"scheme-less address", {"GET", "127.0.0.1:" + port + "/x"}},
      {"host:port guessed as a scheme", {"GET", "localhost:" + port + "/x"}},
      {"file URL", {"GET", "file:///etc/passwd"}},
      {"other scheme", {"GET", "ftp://127.0.0.1:" + port + "/x"}},
      {"empty URL", {"GET", ""}},
      {"blank inside the URL", {"GET", peer.base_url() + "/a b"}},
      {"line feed in a header", {"GET", peer.base_url() + "/x", {{"x-token", "a\r\nx-evil: 1"}}}},
      {"control character in a header", {"GET", peer.base_url() + "/x", {{"x-token", "a\x01"}}}},
      {"delete character in a header", {"GET", peer.base_url() + "/x", {{"x-token", "a\x7f"}}}},
  };
  HttpClient client = client_with();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(send(client, c.request).ok());
  }
  EXPECT_TRUE(peer.requests().empty());
  // Connections are counted as well as requests, since one opened and then dropped would leave no
  // request behind. This has to come before the valid request below, which does connect.
  EXPECT_EQ(peer.connections_accepted(), 0);

  // A tab is part of a valid header value.
  ASSERT_TRUE(send(client, {"GET", peer.base_url() + "/x", {{"x-token", "a\tb"}}}).ok());
  EXPECT_EQ(peer.last_request().header("x-token"), "a\tb");
}

TEST(HttpClientRequest, KeepsThePathAsWritten) {
  LoopbackPeer peer;
  HttpClient client = client_with();
  // The double slash, the escapes and the plus sign would each look different after a clean-up:
  // decoding %2F, for example, would split one path segment in two.
  ASSERT_TRUE(send(client, {"GET", peer.base_url() + "//v1/a%20b%2Fc?x=1+2&y=%2A"}).ok());
  EXPECT_EQ(peer.last_request().target, "//v1/a%20b%2Fc?x=1+2&y=%2A");
}

TEST(HttpClientReply, ReportsWhetherTheFinalHeadArrived) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    // Whether the outcome is ok at all. An ok outcome says only that the final head came, and
    // body_read says whether the whole body followed. Where no head arrives, the fields below are
    // not compared.
    bool head_arrives;
    bool body_read;
    std::uint16_t status;
    std::string body;
  };
  ScriptedReply late_head = ScriptedReply::json(200, "{}");
  late_head.head_delay = 3000ms;
  ScriptedReply late_body = ScriptedReply::json(503, "{\"late\":true}");
  late_body.body_delay = 3000ms;
  // 102 bytes in pieces of 10 make 11 pieces with 400 ms between them, about four seconds in all.
  // Bytes keep coming, yet the two-second limit still ends the transfer, and the part that did
  // arrive is not handed out.
  ScriptedReply trickle = ScriptedReply::json(200, std::string(100, ' ') + "{}");
  trickle.trickle_bytes = 10;
  trickle.trickle_pause = 400ms;
  // The reply is made for the seven bytes of {"a":1}, but only the four bytes of {"a" are sent
  // before the connection closes, so the body is cut short.
  ScriptedReply broken = ScriptedReply::json(200, "{\"a\":1}");
  broken.body = "{\"a\"";
  broken.close_after = true;
  // Two heads in a row: the 100 is only interim, so the status to report is the 201 that follows
  // it.
  ScriptedReply interim;
  interim.head = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n";
  interim.body = "[]";
  const std::vector<Case> cases = {
      {"plain reply", ScriptedReply::json(200, "{\"ok\":1}"), true, true, 200, "{\"ok\":1}"},
      {"error status is still a reply", ScriptedReply::with_status(404, "nope"), true, true, 404,
       "nope"},
      {"unknown status", ScriptedReply::with_status(599), true, true, 599, ""},
      {"head after the limit", late_head, false, false, 0, ""},
      {"body after the limit", late_body, true, false, 503, ""},
      {"body trickled past the limit", trickle, true, false, 200, ""},
      {"connection closed mid-body", broken, true, false, 200, ""},
      {"closed without a reply", ScriptedReply::hang_up(), false, false, 0, ""},
      {"interim head first", interim, true, true, 201, "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own peer and client, so a reply still held back in one case cannot disturb
    // the next.
    LoopbackPeer peer;
    peer.reply_always(c.reply);
    // What comes in time comes at once, and what is late is a second past the limit: a busy
    // machine moves neither across it.
    HttpClient client = client_with(short_limit(2000ms));
    HttpOutcome outcome = send(client, {"GET", peer.base_url() + "/x"});
    ASSERT_EQ(outcome.ok(), c.head_arrives) << (outcome.ok() ? "" : outcome.error());
    if (!outcome.ok()) continue;
    EXPECT_EQ(outcome->status, c.status);
    EXPECT_EQ(outcome->body_read, c.body_read);
    EXPECT_EQ(outcome->body, c.body);
  }
}

TEST(HttpClientReply, KeepsTheFinalHeadersAndRefusesOversizedBodies) {
  LoopbackPeer peer;
  peer.reply_always(ScriptedReply::with_status(
      200, std::string(2000, 'a'), {"Content-Type: text/plain; charset=latin1", "X-Two: 2"}));
  HttpClientOptions options;
  // One byte less than the 2000-byte body. The reply stays ok with its status and headers, and
  // only the body is refused.
  options.max_body_bytes = 1999;
  HttpClient small = client_with(options);
  HttpOutcome outcome = send(small, {"GET", peer.base_url() + "/x"});
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->body_read);
  // The peer sent "Content-Type" and "X-Two", so these lookups also show that the case of a
  // header's name does not matter.
  EXPECT_EQ(outcome->header("content-type"), "text/plain; charset=latin1");
  EXPECT_EQ(outcome->header("x-two"), "2");

  // The cap is inclusive: a body of exactly 2000 bytes is read.
  options.max_body_bytes = 2000;
  HttpClient exact = client_with(options);
  outcome = send(exact, {"GET", peer.base_url() + "/x"});
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->body_read);
  EXPECT_EQ(outcome->body.size(), 2000u);
}

// A request for a reply that is passed on unread: its large 2xx body lands in a memory file as it
// arrives, announced or not, within the same cap; anything else stays in `body`.
TEST(HttpClientReply, LargeSuccessBodiesGoToAMemoryFileWhenAsked) {
  const std::string large = "[" + std::string(kLargeBodyBytes + 1000, '1') + "]";
  // The two brackets bring this to exactly kLargeBodyBytes, the largest body that still stays in
  // memory. The one above is 1002 bytes over the threshold.
  const std::string small = "[" + std::string(kLargeBodyBytes - 2, '1') + "]";
  // No Content-Length is given, and the end of the connection ends the body. The client can find
  // out that it is large only while the pieces arrive.
  ScriptedReply unannounced;
  unannounced.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  unannounced.body = large;
  unannounced.trickle_bytes = 4096;
  unannounced.close_after = true;
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool asked;
    bool in_file;
  };
  const std::vector<Case> cases = {
      {"large", ScriptedReply::json(200, large), true, true},
      {"large, not announced", unannounced, true, true},
      {"large, not asked", ScriptedReply::json(200, large), false, false},
      {"at the threshold", ScriptedReply::json(200, small), true, false},
      {"large error", ScriptedReply::json(500, large), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer;
    peer.reply_always(c.reply);
    HttpClient client = client_with(short_limit(5s));
    HttpRequest request{"GET", peer.base_url() + "/x"};
    request.large_body_to_file = c.asked;
    HttpOutcome outcome = send(client, request);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    ASSERT_TRUE(outcome->body_read);
    // A file is expected only when three things hold together: it was asked for, the status is a
    // success and the body is above the threshold. Otherwise the pointer is null.
    ASSERT_EQ(outcome->body_file != nullptr, c.in_file);
    if (!c.in_file) {
      EXPECT_EQ(outcome->body, c.reply.body);
      continue;
    }
    // The text is in one place or the other: a reply with a file leaves `body` empty.
    EXPECT_TRUE(outcome->body.empty());
    // Sealing takes the file out of the outcome, so its contents are read through the sealed text
    // from here on.
    auto text = platform::SealedText::seal(std::move(*outcome->body_file));
    ASSERT_TRUE(text);
    EXPECT_EQ((*text)->text(), large);
  }

  HttpClientOptions capped = short_limit(5s);
  // One byte short of the large body. The announced reply and the unannounced one must both be
  // refused, the second after many of its pieces have already arrived.
  capped.max_body_bytes = large.size() - 1;
  LoopbackPeer peer;
  for (const ScriptedReply& reply : {ScriptedReply::json(200, large), unannounced}) {
    peer.reply_always(reply);
    HttpRequest request{"GET", peer.base_url() + "/x"};
    request.large_body_to_file = true;
    HttpOutcome outcome = send(client_with(capped), request);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_FALSE(outcome->body_read);
    // A body that goes over the cap leaves no partly filled file in the outcome.
    EXPECT_EQ(outcome->body_file, nullptr);
  }
}

TEST(HttpClientReply, HeadOnlyRequestsNeverReadTheBody) {
  LoopbackPeer peer;
  HttpClient client = client_with(short_limit(3s));
  peer.respond([&](const testing::RecordedRequest& request) {
    if (request.target == "/moved") return ScriptedReply::redirect(302, "/health");
    ScriptedReply reply = ScriptedReply::with_status(503, "body never read");
    // The head goes out at once and the body only after ten seconds, far beyond the client's limit
    // of three.
    reply.body_delay = 10s;
    return reply;
  });
  for (const char* path : {"/health", "/moved"}) {
    SCOPED_TRACE(path);
    HttpRequest request{"GET", peer.base_url() + path};
    // This applies to the reply that ends the chain. The 302 from "/moved" is still followed, so
    // both paths report the 503 of "/health".
    request.read_body = false;
    HttpOutcome outcome = send(client, request);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->status, 503);
    EXPECT_FALSE(outcome->body_read);
    EXPECT_TRUE(outcome->body.empty());
  }
}

TEST(HttpClientRedirect, FollowsUpToTenHopsWithTheStandardMethodRules) {
  LoopbackPeer peer;
  peer.respond([](const testing::RecordedRequest& request) {
    // "/hop/<n>/<status>" redirects to "/hop/<n-1>/<status>" until 0, which answers.
    std::string target = request.target;
    if (target.starts_with("/hop/")) {
      // The search starts behind "/hop/". In "/hop/10/302" the slash is found at 7, which gives 10
      // hops left and status 302, and the redirect then goes to "/hop/9/302".
      std::size_t slash = target.find('/', 5);
      int left = std::stoi(target.substr(5, slash - 5));
      int status = std::stoi(target.substr(slash + 1));
      if (left > 0) {
        return ScriptedReply::redirect(
            status, "/hop/" + std::to_string(left - 1) + "/" + std::to_string(status));
      }
    }
    // The final answer repeats the method and body that reached it, so the outcome itself shows
    // what the redirects did to the request.
    return ScriptedReply::json(200, "\"" + request.method + " " + request.body + "\"");
  });
  HttpClient client = client_with();
  struct Case {
    int hops;
    int status;
    const char* method;
    bool arrives;
    std::string final_body;
    std::optional<std::string> final_content_type;
  };
  // Ten hops arrive and the eleventh fails the call. A 303 turns POST and PUT into GET, and a 302
  // does so for POST. The DELETE keeps its method and body through a 301, as POST does through 307
  // and PUT through 308.
  const std::vector<Case> cases = {
      {10, 302, "GET", true, "\"GET \"", std::nullopt},
      {11, 302, "GET", false, "", std::nullopt},
      {1, 303, "POST", true, "\"GET \"", std::nullopt},
      {1, 303, "PUT", true, "\"GET \"", std::nullopt},
      {1, 302, "POST", true, "\"GET \"", std::nullopt},
      {1, 301, "DELETE", true, "\"DELETE {}\"", "application/json"},
      {1, 307, "POST", true, "\"POST {}\"", "application/json"},
      {1, 308, "PUT", true, "\"PUT {}\"", "application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hops) + " x " + std::to_string(c.status) + " " + c.method);
    peer.clear();
    HttpRequest request{c.method, peer.base_url() + "/hop/" + std::to_string(c.hops) + "/" +
                                      std::to_string(c.status)};
    if (request.method != "GET") {
      request.headers = {{"Content-Type", "application/json"}};
      request.body = "{}";
    }
    HttpOutcome outcome = send(client, request);
    ASSERT_EQ(outcome.ok(), c.arrives);
    if (!c.arrives) continue;
    EXPECT_EQ(outcome->status, 200);
    EXPECT_EQ(outcome->body, c.final_body);
    // Content-Type goes together with the body: where the method became GET, the peer must not see
    // the header either.
    EXPECT_EQ(peer.last_request().header("content-type"), c.final_content_type);
    // The first request and one more for each hop: ten hops leave 11 requests on record.
    EXPECT_EQ(peer.requests().size(), static_cast<std::size_t>(c.hops + 1));
  }
}

TEST(HttpClientRedirect, AnotherOriginGetsNoBodyNorSecretAndOnlyHttpIsFollowed) {
  const auto echo = [](const testing::RecordedRequest& request) {
    return ScriptedReply::json(200, "\"" + request.method + " " + request.body + "\"");
  };
  // Declared before the other peer, whose responder asks it for its address, and so destroyed
  // after it. The two listen on different ports, which makes them different origins.
  LoopbackPeer elsewhere;
  elsewhere.respond(echo);
  LoopbackPeer peer;
  peer.respond([&](const testing::RecordedRequest& request) {
    // "/same/<status>" and "/other/<status>" redirect to "/final" here or on the other peer.
    const std::string& target = request.target;
    if (target.starts_with("/same/"))
      return ScriptedReply::redirect(std::stoi(target.substr(6)), "/final");
    // "/other/" is seven characters long, so "/other/307" yields 307. "/same/" is one shorter,
    // hence the 6 above.
    if (target.starts_with("/other/"))
      return ScriptedReply::redirect(std::stoi(target.substr(7)), elsewhere.base_url() + "/final");
    if (target == "/file") return ScriptedReply::redirect(302, "file:///etc/passwd");
    if (target == "/ftp") return ScriptedReply::redirect(302, "ftp://127.0.0.1/x");
    return echo(request);
  });
  HttpClient client = client_with();
  // The third field marks the header as secret. With it, a redirect to the other origin fails the
  // call, while the plain header below is carried along.
  const HttpHeader secret{"x-secret", "s", true};
  const HttpHeader plain{"x-plain", "p"};
  struct Case {
    std::string method;
    std::string path;
    std::vector<HttpHeader> headers;
    std::optional<std::string> body;
    // What "/final" answers, on whichever peer; none: the call fails and "/final" sees nothing.
    std::optional<std::string> final_body;
  };
  // A body stops the redirect to another origin even for a 303, where the switch to GET would have
  // dropped it anyway. A POST without a body may cross and stays a POST with 307. Within the same
  // origin, body and secret both travel on.
  const std::vector<Case> cases = {
      {"POST", "/same/307", {secret, plain}, R"({"password":"p"})", R"("POST {"password":"p"}")"},
      {"GET", "/same/302", {secret, plain}, std::nullopt, "\"GET \""},
      {"GET", "/other/302", {plain}, std::nullopt, "\"GET \""},
      {"GET", "/other/307", {secret, plain}, std::nullopt, std::nullopt},
      {"POST", "/other/307", {plain}, R"({"password":"p"})", std::nullopt},
      {"PUT", "/other/308", {}, "{}", std::nullopt},
      {"POST", "/other/303", {}, "{}", std::nullopt},
      {"POST", "/other/307", {plain}, std::nullopt, "\"POST \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    peer.clear();
    elsewhere.clear();
    HttpRequest request{c.method, peer.base_url() + c.path, c.headers, c.body};
    if (c.body) request.headers.push_back({"Content-Type", "application/json"});
    HttpOutcome outcome = send(client, request);
    EXPECT_EQ(outcome.ok(), c.final_body.has_value()) << (outcome.ok() ? "" : outcome.error());
    const bool same = c.path.starts_with("/same/");
    // A refused redirect leaves just the original request at the first peer, and the other peer
    // hears nothing, not even a request with the secret or the body taken out.
    if (!c.final_body) {
      EXPECT_TRUE(elsewhere.requests().empty());
      EXPECT_EQ(peer.requests().size(), 1u);
      continue;
    }
    // The mismatch was reported above without ending the test, so the remaining cases still run,
    // but this outcome has no body to look at.
    if (!outcome.ok()) continue;
    EXPECT_EQ(outcome->body, *c.final_body);
    const testing::RecordedRequest& arrived = (same ? peer : elsewhere).last_request();
    EXPECT_EQ(arrived.target, "/final");
    EXPECT_EQ(arrived.header("x-secret"), same ? std::optional<std::string>("s") : std::nullopt);
    // Checked for every case that arrives, so a new case with a final body must send the plain
    // header too.
    EXPECT_EQ(arrived.header("x-plain"), "p");
  }

  // These targets are on no HTTP origin at all, and the call fails instead of handing back the 302
  // as its reply.
  EXPECT_FALSE(send(client, {"GET", peer.base_url() + "/file"}).ok());
  EXPECT_FALSE(send(client, {"GET", peer.base_url() + "/ftp"}).ok());
}

TEST(HttpClientRedirect, TheTimeLimitCoversEveryHop) {
  LoopbackPeer peer;
  peer.respond([](const testing::RecordedRequest& request) {
    ScriptedReply reply = request.target == "/start" ? ScriptedReply::redirect(302, "/next")
                                                     : ScriptedReply::json(200, "{}");
    // Each hop alone is well inside the limit, so that a busy machine still makes the second.
    reply.head_delay = 1200ms;
    return reply;
  });
  HttpClient client = client_with(short_limit(2000ms));
  // Two heads of 1200 ms add up to 2400 ms, over the limit of 2000, though each alone is under it.
  // If the clock started anew for each hop, this would succeed.
  EXPECT_FALSE(send(client, {"GET", peer.base_url() + "/start"}).ok());
  // The second hop was reached, so it was the sum of the delays that ended the call and not the
  // first delay.
  EXPECT_EQ(peer.requests().size(), 2u);
}

TEST(HttpClientConnections, AreReusedAndNeverHeldUpBySlowPeers) {
  LoopbackPeer slow;
  ScriptedReply held = ScriptedReply::json(200, "\"slow\"");
  held.head_delay = 1500ms;
  slow.reply_always(held);
  LoopbackPeer fast;
  HttpClient client = client_with();

  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> all_done;
  // One slow request and five fast ones. The last of them to settle, whichever it is, releases the
  // wait below.
  int left = 6;
  auto record = [&](HttpOutcome outcome) {
    // The slow reply is recorded from the client's side while this thread records the fast ones,
    // so both the list and the count need the lock.
    std::lock_guard lock(mutex);
    order.push_back(outcome.ok() ? outcome->body : outcome.error());
    if (--left == 0) all_done.set_value();
  };
  client.send({"GET", slow.base_url() + "/x"}).on_ready(record);
  for (int i = 0; i < 5; ++i) {
    // Each fast request starts only after the previous one settled, so they share one connection.
    HttpOutcome outcome = send(client, {"GET", fast.base_url() + "/x"});
    record(std::move(outcome));
  }
  all_done.get_future().wait();
  ASSERT_EQ(order.size(), 6u);
  // The slow request was sent first and must settle last. If it held the others up, its body would
  // stand earlier in the list.
  EXPECT_EQ(order.back(), "\"slow\"");
  EXPECT_EQ(fast.connections_accepted(), 1);
}

TEST(HttpClientConnections, FailBeforeAHeadWhenNobodyAnswersProperly) {
  int closed_port;
  {
    // Lives only for this block: once it is gone nobody listens on its port, and a connection
    // there is refused.
    LoopbackPeer gone;
    closed_port = gone.port();
  }
  LoopbackPeer plain;
  HttpClient client = client_with(short_limit(2s));
  // Refused, and a TLS handshake with a peer that speaks plain HTTP.
  EXPECT_FALSE(
      send(client, {"GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/x"}).ok());
  EXPECT_FALSE(
      send(client, {"GET", "https://127.0.0.1:" + std::to_string(plain.port()) + "/x"}).ok());
}

TEST(HttpClientProxy, EveryVariableIsHonouredInEitherCase) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Env env;
    std::string http;
    std::string https;
    std::string no_proxy;
  };
  const std::vector<Case> cases = {
      {"none", {}, "", "", ""},
      {"upper-case HTTP_PROXY", {{"HTTP_PROXY", "http://up:1"}}, "http://up:1", "", ""},
      {"lower case wins",
       {{"HTTP_PROXY", "http://up:1"}, {"http_proxy", "http://low:2"}},
       "http://low:2",
       "",
       ""},
      {"https in either case", {{"HTTPS_PROXY", "http://s:3"}}, "", "http://s:3", ""},
      {"ALL_PROXY as fallback",
       {{"ALL_PROXY", "socks5://a:4"}, {"https_proxy", "http://s:3"}},
       "socks5://a:4",
       "http://s:3",
       ""},
      {"empty counts as unset",
       {{"http_proxy", ""}, {"HTTP_PROXY", "http://up:1"}},
       "http://up:1",
       "",
       ""},
      {"NO_PROXY in either case", {{"NO_PROXY", "127.0.0.1,.local"}}, "", "", "127.0.0.1,.local"},
      {"no_proxy first", {{"NO_PROXY", "a"}, {"no_proxy", "b"}}, "", "", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variables come from a lookup function, so the cases never touch the real environment and
    // cannot affect one another.
    auto settings =
        ProxySettings::from_environment([&](const char* name) -> std::optional<std::string> {
          auto it = c.env.find(name);
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(settings.proxy_for("http"), c.http);
    EXPECT_EQ(settings.proxy_for("https"), c.https);
    EXPECT_EQ(settings.no_proxy, c.no_proxy);
  }
}

TEST(HttpClientProxy, RequestsGoThroughTheChosenProxyUnlessExempt) {
  LoopbackPeer proxy;
  LoopbackPeer direct;
  HttpClientOptions options;
  options.proxies.http = proxy.base_url();
  // Names under .invalid are reserved and never resolve. A request for one can succeed only if the
  // proxy takes it without the client looking the name up.
  options.proxies.no_proxy = "exempt.invalid";
  options.total_limit = 2s;
  HttpClient client = client_with(options);

  ASSERT_TRUE(send(client, {"GET", "http://agent.invalid:4004/v1/x"}).ok());
  // A proxy is given the whole URL in the request line, port included. A direct request, as at the
  // end of this test, carries only the path.
  EXPECT_EQ(proxy.last_request().request_line, "GET http://agent.invalid:4004/v1/x HTTP/1.1");

  // Exempt hosts are reached directly: the name does not resolve, so the request fails and the
  // proxy sees nothing more.
  proxy.clear();
  EXPECT_FALSE(send(client, {"GET", "http://exempt.invalid/x"}).ok());
  EXPECT_TRUE(proxy.requests().empty());

  // The environment of the test machine never leaks in: without settings, loopback is direct.
  HttpClient plain = client_with();
  ASSERT_TRUE(send(plain, {"GET", direct.base_url() + "/x"}).ok());
  EXPECT_EQ(direct.last_request().request_line, "GET /x HTTP/1.1");
}

TEST(HttpUrl, AcceptsOnlyAbsoluteHttpAndHttps) {
  struct Case {
    const char* text;
    bool http;
    // Kept apart from `http` because the two disagree: in "localhost:4004/v1" the part before the
    // colon reads as a scheme, so the text counts as absolute without being an HTTP address.
    bool absolute;
    const char* origin;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:4004/v1", true, true, "http://127.0.0.1:4004"},
      {"HTTPS://Example.COM/x", true, true, "https://example.com:443"},
      {"http://[::1]:8080/", true, true, "http://[::1]:8080"},
      {"http://user:pw@host/", true, true, "http://host:80"},
      {"http://host:/x", true, true, "http://host:80"},
      {"http://host:70000/", false, false, ""},
      {"http://:80/", false, false, ""},
      {"http:///x", false, false, ""},
      {"http://a b/", false, false, ""},
      {"127.0.0.1:4004/v1", false, false, ""},
      {"localhost:4004/v1", false, true, ""},
      {"/v1/local-agent/status", false, false, ""},
      {"", false, false, ""},
      {"mailto:x@y", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = parse_http_url(c.text);
    EXPECT_EQ(url.has_value(), c.http);
    EXPECT_EQ(is_absolute_url(c.text), c.absolute);
    // The origin is checked only where parsing succeeded, and the refused texts leave it empty in
    // the table.
    if (url) {
      EXPECT_EQ(url->origin(), c.origin);
    }
  }
}

TEST(HttpUrl, AddressesAreCleanedAsABrowserCleansThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" http://127.0.0.1:4004", "http://127.0.0.1:4004"},
      {"http://127.0.0.1:4004\n", "http://127.0.0.1:4004"},
      {"\t\r\n\x01 http://127.0.0.1:4004/ \x1f", "http://127.0.0.1:4004/"},
      {"http://127.0.\t0.1:40\n04", "http://127.0.0.1:4004"},
      {"http://a b/", "http://a b/"},  // an inner blank stays, and the URL stays refused
      {"http://x/\x7f", "http://x/\x7f"},
      {" \n\t", ""},
      {"", ""},
  };
  for (const auto& [given, cleaned] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(clean_url_input(given), cleaned);
  }
}

TEST(RootCertificates, AreCarriedInsideTheProgram) {
  std::string_view roots = root_certificates();
  EXPECT_TRUE(roots.starts_with("-----BEGIN CERTIFICATE-----"));
  // Far more than a single certificate takes up, so a placeholder or a nearly empty bundle fails
  // here.
  EXPECT_GT(roots.size(), 10000u);
  EXPECT_NE(roots.rfind("-----END CERTIFICATE-----"), std::string_view::npos);
}

}  // namespace
}  // namespace warderlyn::framework
