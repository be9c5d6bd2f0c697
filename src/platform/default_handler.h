#pragma once
// Hands an address to the desktop's default handler for its scheme (GIO), as the handler's one
// argument and without a shell. Nothing here waits for the handler to finish.

#include <string>

#include "common/async.h"

namespace warderlyn::platform {

struct HandlerLaunch {
  enum class Outcome {
    Started,     // a handler was found and started
    NotStarted,  // a handler was found but its program could not be started
    Refused,     // no handler takes the address, or it refused it
  };
  Outcome outcome = Outcome::Started;
  std::string description;  // the system's words when the outcome is not Started
};

// Returns at once; the outcome arrives on the calling thread's main context (the event loop),
// once the handler has been started, never later than that.
Async<HandlerLaunch> open_with_default_handler(const std::string& address);

}  // namespace warderlyn::platform
