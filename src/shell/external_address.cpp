/*
 * Filters an address, starts the default handler on it and turns the launch outcome into a result
 * with the fixed texts. Only the address that the filter returns is handed on, not the caller's
 * text.
 */
#include "shell/external_address.h"

#include "platform/default_handler.h"
#include "platform/handler_address.h"

namespace warderlyn::shell {

Async<Result<void>> open_external_address(const std::string& address) {
  const std::optional<std::string> handed_on = platform::handler_address(address);
  // Already settled: no handler is started for a refused address.
  if (!handed_on) return Async<Result<void>>::ready(fail(std::string(kBrowserLaunchFailed)));
  return platform::open_with_default_handler(*handed_on)
      .then([](platform::HandlerLaunch launch) -> Result<void> {
        switch (launch.outcome) {
          case platform::HandlerLaunch::Outcome::Started:
            return success();
          case platform::HandlerLaunch::Outcome::NotStarted:
            return fail(std::string(kBrowserNotStarted) + launch.description);
          // Ends in the same text as an address stopped by the filter, without a description.
          case platform::HandlerLaunch::Outcome::Refused:
            break;
        }
        return fail(std::string(kBrowserLaunchFailed));
      });
}

}  // namespace warderlyn::shell
