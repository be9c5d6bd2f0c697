// Any values a command places into an agent URL: a path segment holds exactly its value
// percent-encoded (or the path is refused), a form-encoded pair decodes back to its text, and a
// query never adds a byte that could end the URL, start another part or break the request line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/agent_path.h"
#include "agent/pipeline_texts.h"
#include "agent/query.h"
#include "agent/text_encoding.h"
#include "json/parse.h"

namespace {

using namespace warderlyn;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case digits are never written
}

bool unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The bytes `encoded` stands for; none when it holds anything its encoder never writes.
std::optional<std::string> decode(std::string_view encoded, bool form) {
  std::string bytes;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      if (i + 2 >= encoded.size()) return std::nullopt;
      const int high = hex_value(encoded[i + 1]);
      const int low = hex_value(encoded[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (form && c == '+') {
      bytes += ' ';
    } else if (form ? (unreserved(c) && c != '~') || c == '*' : unreserved(c)) {
      bytes += c;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

bool safe_in_url(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7f || c == '#') return false;
  }
  return true;
}

// The input cut into texts at each 0xff byte (never part of UTF-8).
std::vector<std::string> pieces(std::string_view data) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = data.find('\xff', start);
    out.emplace_back(data.substr(start, cut == std::string_view::npos ? cut : cut - start));
    if (cut == std::string_view::npos) return out;
    start = cut + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> parts = pieces(input);
  const std::string& value = parts[0];
  const std::string& other = parts.size() > 1 ? parts[1] : parts[0];

  const std::string segment = agent::percent_encode_segment(value);
  if (decode(segment, false) != value) __builtin_trap();
  const std::string form = agent::form_encode(value);
  if (decode(form, true) != value) __builtin_trap();

  const agent::AgentPath path = agent::path_with("/v1/local-agent/items/", value, "/restore");
  if (path.is_refused() != !agent::is_placeable_segment(value)) __builtin_trap();
  if (!path.is_refused() && path.text() != "/v1/local-agent/items/" + segment + "/restore") {
    __builtin_trap();
  }
  const agent::AgentPath trimmed =
      agent::path_with("/v1/local-agent/jobs/", agent::trimmed_segment(value));
  if (!trimmed.is_refused() && !safe_in_url(trimmed.text())) __builtin_trap();

  const std::uint32_t limit = agent::clamp_limit(
      size >= 4 ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(data[0]) << 24 |
                                               data[1] << 16 | data[2] << 8 | data[3])
                : std::nullopt,
      50, 500);
  if (limit < 1 || limit > 500) __builtin_trap();

  const agent::QueryString joined = agent::join_query_parts(limit, other);
  if (!safe_in_url(joined.text) || joined.text.find('?') != std::string::npos) __builtin_trap();
  const agent::QueryString extra = agent::extra_query_pair("endpoint_id", other);
  if (!safe_in_url(extra.text) || (!extra.text.empty() && !extra.text.starts_with("&endpoint_id=")))
    __builtin_trap();

  // The base URL is the configured one, also fuzzed: a bad one fails, a good one is kept as is.
  const std::string base = parts.size() > 2 ? parts[2] : "http://127.0.0.1:4004/v1/x";
  auto pairs = agent::append_query_pairs(base, limit, {{"verdict", value}, {"q", other}});
  if (pairs) {
    if (!pairs->starts_with(base) || !safe_in_url(std::string_view(*pairs).substr(base.size())))
      __builtin_trap();
  } else if (pairs.error() != agent::kInvalidLocalAgentUrl) {
    __builtin_trap();
  }

  if (auto query = json::parse_json(other)) {
    auto appended = agent::append_query_object(base, *query, "unavailable");
    if (appended) {
      if (!appended->starts_with(base) ||
          !safe_in_url(std::string_view(*appended).substr(base.size()))) {
        __builtin_trap();
      }
    } else if (appended.error() != "unavailable") {
      __builtin_trap();
    }
  }
  return 0;
}
