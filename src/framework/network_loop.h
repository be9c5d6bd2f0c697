#pragma once
// One thread driving a libcurl multi handle: every request is in flight at once, connections and
// name lookups are shared, and a slow peer never holds up another request. Redirects are followed
// here, one hop at a time, so each hop gets its own proxy, scheme check, header set and the
// remaining share of the time limit.

#include <memory>
#include <thread>

#include "common/async.h"
#include "common/result.h"
#include "framework/http_client.h"
#include "framework/http_message.h"

namespace warderlyn::framework {

class NetworkLoop {
 public:
  static Result<std::shared_ptr<NetworkLoop>> start(HttpClientOptions options);
  // Stops the thread; requests still running fail.
  ~NetworkLoop();
  NetworkLoop(const NetworkLoop&) = delete;
  NetworkLoop& operator=(const NetworkLoop&) = delete;

  // Callable from any thread, the network thread included.
  void submit(HttpRequest request, Promise<HttpOutcome> promise);

  struct Core;

 private:
  explicit NetworkLoop(std::shared_ptr<Core> core);
  std::shared_ptr<Core> core_;
  std::thread thread_;
};

}  // namespace warderlyn::framework
