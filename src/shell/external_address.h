#pragma once
// Opening a web or mail address with the desktop's default handler. Only http, https and mailto
// addresses are opened, a mailto address with only its recipients, cc, bcc, subject and body
// (platform/handler_address.h); anything else (files, scripts, other schemes) fails with "browser
// launch failed", as does an address no handler takes. The address is the handler's one argument,
// never seen by a shell; the event loop does not wait for the handler.

#include <string>
#include <string_view>

#include "common/async.h"
#include "common/result.h"

namespace warderlyn::shell {

inline constexpr std::string_view kBrowserLaunchFailed = "browser launch failed";
inline constexpr std::string_view kBrowserNotStarted = "failed to open browser: ";

// Settles once the handler has been started (or has failed to start).
Async<Result<void>> open_external_address(const std::string& address);

}  // namespace warderlyn::shell
