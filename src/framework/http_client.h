#pragma once
// The one HTTP client of the process: a cheap handle onto the transfer loop that drives every
// request at once over pooled connections (framework/network_loop.h). Copies share the same loop
// and pool.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "common/async.h"
#include "common/result.h"
#include "framework/http_message.h"
#include "framework/proxy_settings.h"

namespace warderlyn::framework {

class NetworkLoop;

struct HttpClientOptions {
  // Counted from the start of the request until its body is read, across redirects.
  std::chrono::milliseconds total_limit{6000};
  int max_redirects = 10;
  // A longer body counts as unreadable.
  std::size_t max_body_bytes = std::size_t{64} << 20;
  ProxySettings proxies;
};

class HttpClient {
 public:
  // The fixed limits and the proxy variables of the environment, on a transfer thread of the
  // client's own. Fails with the client library's description.
  static Result<HttpClient> build();
  static Result<HttpClient> build(HttpClientOptions options);
  // The same, driven by the process's main loop: the application's client. A round trip then
  // costs no thread wake-up at all, but the main thread must never block waiting for a reply.
  static Result<HttpClient> build_on_main_loop();

  // Answers every request inside the process, at once and on the sender's thread, with what
  // `answer` returns: nothing reaches a socket. For fuzzing the commands over their real pipeline.
  using InProcessAnswer = std::function<HttpOutcome(const HttpRequest&)>;
  static HttpClient in_process(InProcessAnswer answer);

  // Starts the request. The outcome is delivered on the loop's thread, or on a worker of the
  // shared pool when its body is large; either way continuations must never block waiting for
  // another request.
  Async<HttpOutcome> send(HttpRequest request) const;

 private:
  static Result<HttpClient> build_with(HttpClientOptions options, bool on_main_loop);
  explicit HttpClient(std::shared_ptr<NetworkLoop> loop) : loop_(std::move(loop)) {}
  std::shared_ptr<NetworkLoop> loop_;
  std::shared_ptr<const InProcessAnswer> in_process_;
};

}  // namespace warderlyn::framework
