/*
 * Reads the proxy variables through a lookup function into four plain strings, from which
 * proxy_for later picks one by URL scheme without going back to the environment.
 */
#include "framework/proxy_settings.h"

#include <cstdlib>

namespace warderlyn::framework {

ProxySettings ProxySettings::from_environment(
    const std::function<std::optional<std::string>(const char*)>& lookup) {
  auto either = [&](const char* lower_name, const char* upper_name) {
    for (const char* name : {lower_name, upper_name}) {
      // An empty value falls through to the next name: http_proxy="" with HTTP_PROXY="p" gives
      // "p".
      if (auto value = lookup(name); value && !value->empty()) return *value;
    }
    return std::string();
  };
  ProxySettings settings;
  settings.http = either("http_proxy", "HTTP_PROXY");
  settings.https = either("https_proxy", "HTTPS_PROXY");
  settings.all = either("all_proxy", "ALL_PROXY");
  settings.no_proxy = either("no_proxy", "NO_PROXY");
  return settings;
}

ProxySettings ProxySettings::from_environment() {
  return from_environment([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // Copied because a later change to the environment may overwrite the text getenv points to.
    return std::string(value);
  });
}

std::string ProxySettings::proxy_for(std::string_view scheme) const {
  // The match is exact: any scheme other than lower-case "https" takes the http setting.
  const std::string& own = scheme == "https" ? https : http;
  return own.empty() ? all : own;
}

}  // namespace warderlyn::framework
