#pragma once
// The one HTTP client of the process: a cheap handle onto a network thread that drives every
// request at once over pooled connections. Copies share the same thread and pool.

#include <chrono>
#include <cstddef>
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
  // The process's client: the fixed limits and the proxy variables of the environment. Starts the
  // network thread; fails with the client library's description.
  static Result<HttpClient> build();
  static Result<HttpClient> build(HttpClientOptions options);

  // Starts the request at once. The outcome is delivered on the network thread, so
  // continuations must be short and must never block waiting for another request.
  Async<HttpOutcome> send(HttpRequest request) const;

 private:
  explicit HttpClient(std::shared_ptr<NetworkLoop> loop) : loop_(std::move(loop)) {}
  std::shared_ptr<NetworkLoop> loop_;
};

}  // namespace warderlyn::framework
