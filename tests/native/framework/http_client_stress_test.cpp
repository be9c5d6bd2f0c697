// Many threads using one client at once; meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/http_client.h"
#include "support/await_async.h"
#include "support/loopback_peer.h"

namespace warderlyn::framework {
namespace {

using testing::LoopbackPeer;
using testing::RecordedRequest;
using testing::ScriptedReply;
using namespace std::chrono_literals;

// Counts outcomes and lets the test wait until every request settled.
class Tally {
 public:
  // The expected number must match the calls to settle() exactly: with too high a number wait()
  // never returns, and with too low a number it returns while requests are still running.
  explicit Tally(int expected) : left_(expected) {}
  void settle(const HttpOutcome& outcome) {
    // Continuations run on other threads than the test's. Counting and decrementing under one lock
    // lets just one call see zero, and a promise may be set only once.
    std::lock_guard lock(mutex_);
    (outcome.ok() ? replies_ : failures_)++;
    if (--left_ == 0) done_.set_value();
  }
  // May be called once, since a promise hands out its future a single time. The counters are read
  // without the lock, so read them only after this returns.
  void wait() { done_.get_future().wait(); }
  int replies() const { return replies_; }
  int failures() const { return failures_; }

 private:
  std::mutex mutex_;
  int left_;
  int replies_ = 0;
  int failures_ = 0;
  std::promise<void> done_;
};

// Chooses the reply from the path alone, so a test picks the peer's behaviour through the URL it
// sends to.
ScriptedReply scripted(const RecordedRequest& request) {
  const std::string& target = request.target;
  if (target.starts_with("/slow/")) {
    ScriptedReply reply = ScriptedReply::json(200, "{\"slow\":true}");
    // The digits after "/slow/" are the delay: "/slow/5000" holds the head back for 5000 ms.
    reply.head_delay = std::chrono::milliseconds(std::stoi(target.substr(6)));
    return reply;
  }
  if (target == "/hang-up") return ScriptedReply::hang_up();
  if (target == "/redirect") return ScriptedReply::redirect(307, "/echo");
  if (target == "/too-late") {
    ScriptedReply reply = ScriptedReply::json(200, "{}");
    reply.body_delay = 2s;
    return reply;
  }
  return ScriptedReply::json(200, "\"" + request.body + "\"");
}

// What a settled request may look like whatever the machine's speed: the short limit may cut any
// of them off, but a reply that did arrive is the one for its own request.
std::optional<std::string> wrong_outcome(const std::string& path, const std::string& sent,
                                         const HttpOutcome& outcome) {
  if (!outcome) return std::nullopt;  // the limit, or the peer hanging up
  if (path == "/hang-up") return "a reply from a peer that hung up";
  if (outcome->status != 200) return "status " + std::to_string(outcome->status);
  // The head came but the body was cut off. The status has been checked by now, and there is no
  // full body to compare.
  if (!outcome->body_read) return std::nullopt;
  // "/echo" echoes the body, and so does "/redirect", whose 307 sends it there again.
  std::string expected = "\"" + sent + "\"";
  if (path.starts_with("/slow/")) expected = "{\"slow\":true}";
  if (path == "/too-late") expected = "{}";
  if (outcome->body == expected) return std::nullopt;
  return "body " + outcome->body + " for " + path + " " + sent;
}

TEST(HttpClientStress, ManyThreadsShareOneClient) {
  LoopbackPeer peer;
  peer.respond(scripted);
  HttpClientOptions options;
  // Slow replies take at most 79 ms and normally fit, while the two-second body of "/too-late"
  // does not, so both ways of settling occur.
  options.total_limit = 300ms;
  auto built = HttpClient::build(options);
  ASSERT_TRUE(built.ok());
  const HttpClient client = std::move(built).value();

  constexpr int kThreads = 8;
  constexpr int kPerThread = 40;
  // Every fourth request starts a follow-up from its continuation, on the transfer thread.
  constexpr int kFollowUps = kThreads * kPerThread / 4;
  // 8 threads with 40 requests each make 320, and i = 0, 4, ... 36 adds 10 follow-ups per thread,
  // 80 in all: 400 to settle.
  Tally tally(kThreads * kPerThread + kFollowUps);
  std::mutex mutex;
  std::vector<std::string> wrong;
  // Settling comes last, so once the tally reaches zero no continuation still has a problem to add
  // to `wrong`.
  auto check = [&](const std::string& path, const std::string& sent, const HttpOutcome& outcome) {
    if (auto problem = wrong_outcome(path, sent, outcome)) {
      std::lock_guard lock(mutex);
      wrong.push_back(*problem);
    }
    tally.settle(outcome);
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The thread's index is the seed, so each run sends the same series of paths.
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < kPerThread; ++i) {
        static const char* kPaths[] = {"/echo", "/slow/", "/hang-up", "/redirect", "/too-late"};
        std::string path = kPaths[random() % 5];
        if (path == "/slow/") path += std::to_string(random() % 80);
        const std::string sent = std::to_string(t) + "-" + std::to_string(i);
        HttpRequest request{
            "POST", peer.base_url() + path, {{"Content-Type", "application/json"}}, sent};
        const bool follow_up = i % 4 == 0;
        // The path and the sent text are copied because the loop's own variables are gone when the
        // reply comes. The rest is held by reference and lives until tally.wait() has returned.
        client.send(std::move(request)).on_ready([&, path, sent, follow_up](HttpOutcome outcome) {
          if (follow_up) {
            client.send({"GET", peer.base_url() + "/echo"}).on_ready([&](HttpOutcome next) {
              check("/echo", "", next);
            });
          }
          check(path, sent, outcome);
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  tally.wait();  // every request settles, once: the tally would not reach zero otherwise
  EXPECT_EQ(tally.replies() + tally.failures(), kThreads * kPerThread + kFollowUps);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST(HttpClientStress, StoppingSettlesEveryRequestStillRunning) {
  LoopbackPeer peer;
  peer.respond(scripted);
  constexpr int kRequests = 50;
  Tally tally(kRequests);
  {
    auto built = HttpClient::build();
    ASSERT_TRUE(built.ok());
    HttpClient client = std::move(built).value();
    for (int i = 0; i < kRequests; ++i) {
      // A head held back for five seconds leaves these requests in flight when the block ends and
      // destroys the client.
      client.send({"GET", peer.base_url() + "/slow/5000"}).on_ready([&](HttpOutcome outcome) {
        tally.settle(outcome);
      });
    }
  }
  tally.wait();
  EXPECT_EQ(tally.failures(), kRequests);
}

TEST(HttpClientStress, TheLastCopyMayGoAwayOnTheNetworkThread) {
  LoopbackPeer peer;
  std::promise<bool> settled;
  {
    auto built = HttpClient::build();
    ASSERT_TRUE(built.ok());
    auto client = std::make_shared<HttpClient>(std::move(built).value());
    Async<HttpOutcome> outcome = client->send({"GET", peer.base_url() + "/slow/200"});
    // The lambda is mutable so that it can reset its own copy of the pointer. The block gives up
    // the other copy well within the 200 ms delay, which leaves this one as the last.
    std::move(outcome).on_ready([&settled, client](HttpOutcome reply) mutable {
      client.reset();
      // Set after the reset, so the test gets its answer only if destroying the client from inside
      // its own continuation came to an end.
      settled.set_value(reply.ok());
    });
  }
  EXPECT_TRUE(settled.get_future().get());
}

}  // namespace
}  // namespace warderlyn::framework
