// The transfer loop under what the agent may send: a body announced over the cap or growing past
// it unannounced, a large reply beside a call that must time out, a transfer libcurl will not
// take, and the loop driven by the main context as the program drives it.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/http_client.h"
#include "framework/network_loop.h"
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

TEST(TransferLoop, ABodyAnnouncedOverTheCapIsRefusedBeforeItIsRead) {
  LoopbackPeer peer;
  // The body waits for the client to hang up; only a client still waiting for it would see it.
  ScriptedReply announced = ScriptedReply::with_status(200, std::string(2001, 'x'));
  announced.body_until_hang_up = 30s;
  peer.reply_always(announced);
  HttpClientOptions options;
  options.max_body_bytes = 2000;
  options.total_limit = 60s;
  HttpClient client = client_with(options);

  HttpOutcome outcome = await(client.send({"GET", peer.base_url() + "/big"}));
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->status, 200);
  EXPECT_FALSE(outcome->body_read);
  EXPECT_TRUE(outcome->body.empty());
  // The peer notices the hang-up a moment after the client settled.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (peer.closed_before_body() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(peer.closed_before_body(), 1);
}

// Without a length in the head the cap can only be met while reading: chunked and
// close-delimited bodies alike are cut off there, and one exactly at the cap is read whole.
TEST(TransferLoop, ABodyNotAnnouncedIsCutOffWhereItPassesTheCap) {
  const auto chunked = [](std::size_t bytes) {
    ScriptedReply reply;
    reply.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t left = bytes; left > 0;) {
      const std::size_t piece = std::min<std::size_t>(left, 700);
      char size_line[16];
      std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece);
      reply.body += size_line + std::string(piece, 'x') + "\r\n";
      left -= piece;
    }
    reply.body += "0\r\n\r\n";
    return reply;
  };
  const auto until_close = [](std::size_t bytes) {
    ScriptedReply reply;
    reply.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    reply.body = std::string(bytes, 'x');
    reply.close_after = true;
    return reply;
  };
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool read;
  };
  const Case cases[] = {
      {"chunked, one byte over", chunked(2001), false},
      {"chunked, far over", chunked(200000), false},
      {"chunked, at the cap", chunked(2000), true},
      {"until close, one byte over", until_close(2001), false},
      {"until close, at the cap", until_close(2000), true},
  };
  HttpClientOptions options;
  options.max_body_bytes = 2000;
  HttpClient client = client_with(options);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer;
    peer.reply_always(c.reply);
    HttpOutcome outcome = await(client.send({"GET", peer.base_url() + "/unannounced"}));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->status, 200);
    EXPECT_EQ(outcome->body_read, c.read);
    EXPECT_EQ(outcome->body.size(), c.read ? 2000u : 0u);
  }
}

TEST(TransferLoop, ALargeReplyIsHandedOnBeforeAnyoneLooksAtIt) {
  // Whatever the continuation of a large reply does (here: it waits for the other call), the
  // loop goes on: the other call's limit fires while the large reply is still being looked at.
  LoopbackPeer peer;
  peer.respond([](const testing::RecordedRequest& request) {
    if (request.target == "/hang") {
      ScriptedReply held = ScriptedReply::json(200, "{}");
      held.head_delay = 60s;
      return held;
    }
    return ScriptedReply::json(200, "[" + std::string(4 << 20, '1') + "]");
  });
  HttpClientOptions options;
  options.total_limit = 1500ms;
  HttpClient client = client_with(options);

  std::promise<HttpOutcome> hanging_settled;
  std::shared_future<HttpOutcome> hanging = hanging_settled.get_future().share();
  std::promise<bool> large_saw_timeout;
  const std::thread::id test_thread = std::this_thread::get_id();
  std::atomic<bool> large_on_test_thread{false};
  client.send({"GET", peer.base_url() + "/large"}).on_ready([&](HttpOutcome outcome) {
    large_on_test_thread = std::this_thread::get_id() == test_thread;
    const bool other_settled = hanging.wait_for(60s) == std::future_status::ready;
    large_saw_timeout.set_value(other_settled && outcome.ok() && outcome->body_read);
  });
  client.send({"GET", peer.base_url() + "/hang"}).on_ready([&](HttpOutcome outcome) {
    hanging_settled.set_value(std::move(outcome));
  });

  EXPECT_TRUE(large_saw_timeout.get_future().get())
      << "the call with the short limit did not settle while the large reply was held";
  EXPECT_FALSE(large_on_test_thread);
  EXPECT_FALSE(hanging.get().ok());
}

CURLMcode refuse(CURLM*, CURL*) { return CURLM_OUT_OF_MEMORY; }

std::atomic<int> adds_before_refusal{0};
CURLMcode refuse_after_some(CURLM* multi, CURL* easy) {
  if (adds_before_refusal.fetch_sub(1) > 0) return curl_multi_add_handle(multi, easy);
  return CURLM_OUT_OF_MEMORY;
}

TEST(TransferLoop, ATransferLibcurlWillNotTakeFailsAtOnce) {
  LoopbackPeer peer;
  peer.respond([](const testing::RecordedRequest& request) {
    if (request.target == "/moved") return ScriptedReply::redirect(302, "/here");
    return ScriptedReply::json(200, "\"here\"");
  });
  HttpClientOptions options;
  options.total_limit = 60s;  // a call left unsettled would outlast the test
  HttpClient client = client_with(options);
  struct Case {
    const char* name;
    MultiAddStep step;
    int adds_allowed;
    const char* path;
  };
  for (const Case& c : {Case{"first hop", refuse, 0, "/here"},
                        Case{"hop after a redirect", refuse_after_some, 1, "/moved"}}) {
    SCOPED_TRACE(c.name);
    adds_before_refusal = c.adds_allowed;
    replace_multi_add_step(c.step);
    HttpOutcome refused = await(client.send({"GET", peer.base_url() + c.path}));
    replace_multi_add_step(nullptr);
    EXPECT_FALSE(refused.ok());
    HttpOutcome next = await(client.send({"GET", peer.base_url() + c.path}));
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(next->body, "\"here\"");
  }
}

// The program's client: nothing moves unless the main context runs, as under GTK's loop.
TEST(TransferLoop, TheMainContextDrivesTheProgramsClient) {
  LoopbackPeer peer;
  auto built = HttpClient::build_on_main_loop();
  ASSERT_TRUE(built.ok());
  HttpClient client = std::move(built).value();
  GMainContext* main_context = g_main_context_default();
  ASSERT_TRUE(g_main_context_acquire(main_context));

  constexpr int kCalls = 200;  // more than one turn starts
  int settled = 0;
  int replies = 0;
  const std::thread::id test_thread = std::this_thread::get_id();
  bool all_on_main = true;
  for (int i = 0; i < kCalls; ++i) {
    client.send({"GET", peer.base_url() + "/x"}).on_ready([&](HttpOutcome outcome) {
      all_on_main = all_on_main && std::this_thread::get_id() == test_thread;
      replies += outcome.ok() && outcome->body_read && outcome->body == "{}";
      ++settled;
    });
  }
  EXPECT_EQ(settled, 0);
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (settled < kCalls && std::chrono::steady_clock::now() < give_up) {
    g_main_context_iteration(main_context, TRUE);
  }
  EXPECT_EQ(settled, kCalls);
  EXPECT_EQ(replies, kCalls);
  EXPECT_TRUE(all_on_main);

  // Stopping settles what is still running, on the spot.
  ScriptedReply held = ScriptedReply::json(200, "{}");
  held.head_delay = 60s;
  peer.reply_always(held);
  std::vector<std::string> errors;
  for (int i = 0; i < 3; ++i) {
    client.send({"GET", peer.base_url() + "/held"}).on_ready([&](HttpOutcome outcome) {
      errors.push_back(outcome.ok() ? "reply" : outcome.error());
    });
  }
  for (int i = 0; i < 5; ++i) g_main_context_iteration(main_context, FALSE);
  NetworkLoop::stop_all();
  EXPECT_EQ(errors, std::vector<std::string>(3, "client stopped"));
  HttpOutcome after = await(client.send({"GET", peer.base_url() + "/x"}));
  EXPECT_FALSE(after.ok());
  g_main_context_release(main_context);
}

// A loop stopped the moment it started: the stop must find the context already its thread's, or
// it runs the loop's work itself and the thread, unable to take the context, complains.
TEST(TransferLoop, ALoopStoppedAsItStartsLeavesItsThreadTheContext) {
  static std::atomic<int> complaints{0};
  const guint handler = g_log_set_handler(
      "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
      [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
        ++complaints;
        std::fprintf(stderr, "GLib: %s\n", message);
      },
      nullptr);
  for (int i = 0; i < 300; ++i) {
    auto loop = NetworkLoop::start({}, LoopDriver::OwnThread);
    ASSERT_TRUE(loop.ok()) << loop.error();
    (*loop)->stop();
  }
  g_log_remove_handler("GLib", handler);
  EXPECT_EQ(complaints.load(), 0);
}

}  // namespace
}  // namespace warderlyn::framework
