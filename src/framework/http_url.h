#pragma once
// Just enough URL parsing to refuse what must never be sent and to compare origins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::framework {

struct HttpUrl {
  std::string scheme;      // "http" or "https", lower case
  std::string host;        // lower case; IPv6 literals keep their brackets
  std::uint16_t port = 0;  // the explicit port, else the scheme's default

  std::string origin() const;
};

// The text a web browser parses for an address typed or configured: C0 controls and blanks at
// either end dropped, tabs and line breaks inside removed. An address read from the environment
// often carries a stray newline or blank, which would otherwise make every request fail.
std::string clean_url_input(std::string_view text);

// An absolute http or https URL: scheme, "//", optional user information, a host and an
// optional port. Anything with white space or control characters is refused.
std::optional<HttpUrl> parse_http_url(std::string_view text);

// An absolute URL of any scheme (a scheme, ":" and the rest, without white space or control
// characters). "127.0.0.1:4004/x" is not one: a scheme begins with a letter.
bool is_absolute_url(std::string_view text);

}  // namespace warderlyn::framework
