#pragma once
// The transfer loop: one libcurl multi handle driven through its socket interface from a GLib
// main context, with every socket in one epoll set behind a single descriptor, so the cost of a
// turn does not grow with the number of open transfers. Every request is in flight at once,
// connections and name lookups are shared, and a slow peer never holds up another request.
// Redirects are followed here, one hop at a time, so each hop gets its own proxy, scheme check,
// header set and the remaining share of the time limit.
//
// The loop only moves bytes. Each turn is bounded: new requests start in slices and socket work
// stops after a few milliseconds, leaving the rest to the next turn, so a burst of calls or a
// fast large reply never holds the context for long. A reply whose body is large is handed over
// on a worker of the shared pool, so decoding it, serialising its value and freeing it never run
// on the loop's thread (decoding a body up to kLargeBodyBytes costs about a millisecond there).

#include <curl/curl.h>

#include <memory>

#include "common/async.h"
#include "common/result.h"
#include "framework/http_client.h"
#include "framework/http_message.h"

namespace warderlyn::framework {

enum class LoopDriver {
  OwnThread,  // a thread of its own runs a private context
  MainLoop,   // the process's main context, run by the application's event loop
};

class NetworkLoop {
 public:
  static Result<std::shared_ptr<NetworkLoop>> start(HttpClientOptions options, LoopDriver driver);
  // Stops the loop: requests still queued or running fail.
  ~NetworkLoop();
  NetworkLoop(const NetworkLoop&) = delete;
  NetworkLoop& operator=(const NetworkLoop&) = delete;

  // Callable from any thread, the loop's own included.
  void submit(HttpRequest request, Promise<HttpOutcome> promise);

  // Settles every request still queued or running with a failure and joins the loop's thread;
  // later requests fail at once. Safe to call more than once and from any thread, continuations
  // included (then the loop stops once the current turn ends).
  void stop();

  // Stops every loop of the process that is still running.
  static void stop_all();

  struct Core;

 private:
  explicit NetworkLoop(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

// Tests only: replaces the step that hands a transfer to libcurl's multi handle, so that its
// failure can be provoked. Process-wide; null restores libcurl's own.
using MultiAddStep = CURLMcode (*)(CURLM* multi, CURL* easy);
void replace_multi_add_step(MultiAddStep step);

}  // namespace warderlyn::framework
