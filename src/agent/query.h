#pragma once
// Query building for list commands. A command uses at most one of these:
//   fixed text       path_with("...?limit=", clamp_limit(limit, limits::x))
//   joined parts     path_with("...?", join_query_parts(clamp_limit(limit, limits::x), status))
//   parsed pairs     agent_get(state, "...", query_pairs(clamp_limit(...), {{"verdict", verdict}}))
//   query object     agent_get(state, "...", query_object(query))
//   endpoint filter  path_with("...?limit=", clamp_limit(...), extra_query_pair("endpoint_id", id))

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/list_limits.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::agent {

// The given limit or the default; 0 becomes 1, anything above the maximum the maximum.
std::uint32_t clamp_limit(std::optional<std::uint32_t> limit, std::uint32_t default_limit,
                          std::uint32_t maximum);
std::uint32_t clamp_limit(std::optional<std::uint32_t> limit, LimitRule rule);

// Query text placed into a path as it is (path_with never encodes it again).
struct QueryString {
  std::string text;
};

// "limit=N", then "&status=..." when the status is non-empty after trimming; lower-cased and
// form-encoded. The text that follows "?".
QueryString join_query_parts(std::uint32_t limit, const std::optional<std::string>& status);

// "&name=value" with the trimmed value form-encoded, or nothing when it is absent or blank.
QueryString extra_query_pair(std::string_view name, const std::optional<std::string>& value);

// One optional text argument of a parsed-pairs query.
struct QueryText {
  std::string_view name;
  std::optional<std::string> value;
};

// Parses `url` (it fails with "invalid local-agent url" when it is not an absolute URL), then
// appends "limit" and each text that is non-empty after trimming, form-encoded, in order.
Result<std::string> append_query_pairs(std::string_view url, std::uint32_t limit,
                                       const std::vector<QueryText>& texts);

// The members of a query object appended as form-encoded pairs in member order (strings as their
// text, booleans as "true"/"false", numbers as the JSON writer writes them). No value, null or an
// empty object adds nothing. A null, array or object member, or a query that is not an object,
// fails with `unavailable`: such a query cannot be sent.
Result<std::string> append_query_object(std::string url, const std::optional<Json>& query,
                                        std::string_view unavailable);

}  // namespace warderlyn::agent
