#pragma once
// The proxy choice, made by us rather than left to the client library (which ignores an
// upper-case HTTP_PROXY and prefers no_proxy over NO_PROXY on its own terms).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::framework {

struct ProxySettings {
  std::string http;      // for http URLs
  std::string https;     // for https URLs
  std::string all;       // for either, when the scheme's own is unset
  std::string no_proxy;  // host list in the usual comma-separated form

  // Each variable in lower case first, then upper case; empty counts as unset.
  static ProxySettings from_environment(
      const std::function<std::optional<std::string>(const char*)>& lookup);
  static ProxySettings from_environment();

  // The proxy for a URL of that scheme, or "" for a direct connection. NO_PROXY is applied by the
  // transfer itself.
  std::string proxy_for(std::string_view scheme) const;
};

}  // namespace warderlyn::framework
