#include "shell/external_address.h"

#include <array>
#include <cctype>

#include "platform/default_handler.h"

namespace warderlyn::shell {
namespace {

constexpr std::array<std::string_view, 3> kOpenableSchemes = {"http", "https", "mailto"};

std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace

bool is_external_address(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string lowered = lower_ascii(address.substr(0, colon));
  for (std::string_view openable : kOpenableSchemes) {
    if (lowered == openable) return true;
  }
  return false;
}

Async<Result<void>> open_external_address(const std::string& address) {
  if (!is_external_address(address)) {
    return Async<Result<void>>::ready(fail(std::string(kBrowserLaunchFailed)));
  }
  return platform::open_with_default_handler(address).then(
      [](platform::HandlerLaunch launch) -> Result<void> {
        switch (launch.outcome) {
          case platform::HandlerLaunch::Outcome::Started:
            return success();
          case platform::HandlerLaunch::Outcome::NotStarted:
            return fail(std::string(kBrowserNotStarted) + launch.description);
          case platform::HandlerLaunch::Outcome::Refused:
            break;
        }
        return fail(std::string(kBrowserLaunchFailed));
      });
}

}  // namespace warderlyn::shell
