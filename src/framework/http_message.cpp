/*
 * Finds a reply's header by scanning in order and returns a view into the stored value, valid only
 * while that header stays unchanged.
 */
#include "framework/http_message.h"

#include <algorithm>
#include <cctype>

namespace warderlyn::framework {

std::optional<std::string_view> HttpReply::header(std::string_view name) const {
  auto same = [name](const HttpHeader& header) {
    // With both ends given, names of different lengths never match.
    return std::equal(
        header.name.begin(), header.name.end(), name.begin(), name.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  };
  auto it = std::find_if(headers.begin(), headers.end(), same);
  if (it == headers.end()) return std::nullopt;
  return std::string_view(it->value);
}

}  // namespace warderlyn::framework
