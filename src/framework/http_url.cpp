/*
 * Splits an http or https address into a lower-case scheme, host and port, so that two spellings
 * of one origin compare equal as strings. parse_http_url refuses blanks first, then narrows the
 * text from scheme to authority to host and port, giving up at the first part that does not fit.
 * Path, query and user information are not kept. is_absolute_url shares the scheme scan and hands
 * http and https texts to the full parser.
 */
#include "framework/http_url.h"

#include <algorithm>
#include <cctype>

namespace warderlyn::framework {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which bytes above 0x7f would become where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Bytes of 0x80 and above pass, so UTF-8 text is not refused here; compared as signed char they
// would fall below 0x20.
bool has_blank_or_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// Length of the scheme before ":", or 0 when the text does not start with one.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  return i < text.size() && text[i] == ':' ? i : 0;
}

bool is_forbidden_host_char(char c) {
  constexpr std::string_view forbidden = "#%/:<>?@[\\]^|";
  return forbidden.find(c) != std::string_view::npos;
}

}  // namespace

std::string clean_url_input(std::string_view text) {
  auto outer = [](unsigned char c) { return c <= 0x20; };
  while (!text.empty() && outer(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && outer(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return cleaned;
}

std::string HttpUrl::origin() const { return scheme + "://" + host + ":" + std::to_string(port); }

std::optional<HttpUrl> parse_http_url(std::string_view text) {
  if (has_blank_or_control(text)) return std::nullopt;
  std::size_t scheme_end = scheme_length(text);
  if (scheme_end == 0) return std::nullopt;
  HttpUrl url;
  url.scheme = lower(text.substr(0, scheme_end));
  if (url.scheme == "http") {
    url.port = 80;
  } else if (url.scheme == "https") {
    url.port = 443;
  } else {
    return std::nullopt;
  }
  std::string_view rest = text.substr(scheme_end + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  // Cut before looking for '@', so one in a path or query is not taken for the end of user
  // information.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    std::string_view inside = authority.substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        })) {
      return std::nullopt;
    }
    // The brackets stay, which keeps the address's own colons apart from the port's in origin().
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    // A second colon lands in the port and fails the digit check, so an unbracketed "fe80::1" is
    // refused.
    port = authority.substr(colon + 1);
    if (host.empty()) return std::nullopt;
    if (std::any_of(host.begin(), host.end(), is_forbidden_host_char)) return std::nullopt;
  } else if (std::any_of(host.begin(), host.end(), is_forbidden_host_char)) {
    return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  if (!port.empty()) {
    // Five digits at most keep std::stoul from throwing; 99999 gets through here and is refused by
    // the range check.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return std::nullopt;
    unsigned long value = std::stoul(std::string(port));
    if (value > 65535) return std::nullopt;
    url.port = static_cast<std::uint16_t>(value);
  }
  url.host = lower(host);
  return url;
}

bool is_absolute_url(std::string_view text) {
  if (has_blank_or_control(text)) return false;
  std::size_t scheme_end = scheme_length(text);
  if (scheme_end == 0) return false;
  std::string scheme = lower(text.substr(0, scheme_end));
  if (scheme == "http" || scheme == "https") return parse_http_url(text).has_value();
  return true;
}

}  // namespace warderlyn::framework
