/*
 * Builds the query part of agent URLs in two styles. The `QueryString` builders return a fragment
 * for the caller to place in a path, while the append functions extend a whole URL and can fail.
 * Limits are clamped beforehand by the caller, since the builders write whatever number they get.
 */
#include "agent/query.h"

#include "agent/pipeline_texts.h"
#include "agent/text_encoding.h"
#include "framework/http_url.h"
#include "json/write.h"

namespace warderlyn::agent {
namespace {

void append_pair(std::string& url, std::string_view name, std::string_view value) {
  // Looking again for each pair lets the first one open the query and later ones continue it, even
  // if the URL arrived with a query of its own.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += form_encode(name);
  url += '=';
  url += form_encode(value);
}

}  // namespace

std::uint32_t clamp_limit(std::optional<std::uint32_t> limit, std::uint32_t default_limit,
                          std::uint32_t maximum) {
  // The default passes through the same bounds as a given value. With the rule {8, 50}, no limit
  // gives 8, 0 gives 1 and 80 gives 50.
  const std::uint32_t value = limit.value_or(default_limit);
  if (value == 0) return 1;
  return value > maximum ? maximum : value;
}

std::uint32_t clamp_limit(std::optional<std::uint32_t> limit, LimitRule rule) {
  return clamp_limit(limit, rule.default_limit, rule.maximum);
}

QueryString join_query_parts(std::uint32_t limit, const std::optional<std::string>& status) {
  std::string query = "limit=" + std::to_string(limit);
  if (status) {
    // Trimming comes before the emptiness test, so a status of only spaces adds nothing; " Open "
    // with limit 20 gives "limit=20&status=open".
    const std::string normalized = lower_case(trim_white_space(*status));
    if (!normalized.empty()) query += "&status=" + form_encode(normalized);
  }
  return {std::move(query)};
}

QueryString extra_query_pair(std::string_view name, const std::optional<std::string>& value) {
  if (!value) return {};
  std::string_view trimmed = trim_white_space(*value);
  if (trimmed.empty()) return {};
  // The leading "&" means this fragment must follow a query that already has a pair.
  return {"&" + form_encode(name) + "=" + form_encode(trimmed)};
}

Result<std::string> append_query_pairs(std::string_view url, std::uint32_t limit,
                                       const std::vector<QueryText>& texts) {
  if (!framework::is_absolute_url(url)) return fail(std::string(kInvalidLocalAgentUrl));
  std::string out(url);
  append_pair(out, "limit", std::to_string(limit));
  for (const QueryText& text : texts) {
    if (!text.value) continue;
    std::string_view trimmed = trim_white_space(*text.value);
    // Unlike the status in `join_query_parts`, the value keeps its case: " Bad One " for "verdict"
    // adds "verdict=Bad+One".
    if (!trimmed.empty()) append_pair(out, text.name, trimmed);
  }
  return out;
}

Result<std::string> append_query_object(std::string url, const std::optional<Json>& query,
                                        std::string_view unavailable) {
  if (!query || query->is_null()) return url;
  if (!query->is_object()) return fail(std::string(unavailable));
  for (const auto& [name, value] : query->items()) {
    if (value.is_string()) {
      append_pair(url, name, value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
      append_pair(url, name, value.get<bool>() ? "true" : "false");
    } else if (value.is_number()) {
      append_pair(url, name, json::write_json(value));
    } else {
      // The pairs appended so far are dropped with the local `url`, so a caller never gets half a
      // query.
      return fail(std::string(unavailable));
    }
  }
  return url;
}

}  // namespace warderlyn::agent
