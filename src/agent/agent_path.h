#pragma once
// A request path with the command's values placed in it:
//
//   path_with("/v1/local-agent/quarantine/", item_id, "/restore")
//   path_with("/v1/local-agent/scans/", trimmed_segment(job_id))
//   path_with("/v1/local-agent/ml/explanations?limit=", clamp_limit(limit,
//   limits::agent_ml_explanations))
//
// String literals are copied as written; a std::string is a value from the arguments and fills
// exactly one segment, percent-encoded; integers are written in decimal; QueryString
// (agent/query.h) is copied as written. A value that is empty, "." or ".." (after the command's own
// trimming) refuses the whole path: the request then fails before anything is sent.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "agent/query.h"
#include "agent/text_encoding.h"

namespace warderlyn::agent {

class AgentPath {
 public:
  AgentPath(const char* literal) : text_(literal) {}  // NOLINT: fixed paths read best bare
  static AgentPath refused() {
    AgentPath path("");
    path.refused_ = true;
    return path;
  }
  static AgentPath from_text(std::string text) {
    AgentPath path("");
    path.text_ = std::move(text);
    return path;
  }

  bool is_refused() const { return refused_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool refused_ = false;
};

// A path value the command trims before placing it.
struct TrimmedSegment {
  std::string_view value;
};
inline TrimmedSegment trimmed_segment(std::string_view value) { return {value}; }

// False for the values that cannot stand for one segment of their own.
inline bool is_placeable_segment(std::string_view value) {
  return !value.empty() && value != "." && value != "..";
}

namespace detail {

inline bool append_part(std::string& out, const char* literal) {
  out += literal;
  return true;
}
inline bool append_part(std::string& out, const QueryString& query) {
  out += query.text;
  return true;
}
inline bool append_part(std::string& out, const std::string& value) {
  if (!is_placeable_segment(value)) return false;
  out += percent_encode_segment(value);
  return true;
}
inline bool append_part(std::string& out, TrimmedSegment segment) {
  std::string_view value = trim_white_space(segment.value);
  if (!is_placeable_segment(value)) return false;
  out += percent_encode_segment(value);
  return true;
}
template <std::integral Integer>
requires(!std::is_same_v<Integer, bool> &&
         !std::is_same_v<Integer, char>) bool append_part(std::string& out, Integer value) {
  out += std::to_string(value);
  return true;
}

}  // namespace detail

template <class... Parts>
AgentPath path_with(const Parts&... parts) {
  std::string text;
  const bool placed = (detail::append_part(text, parts) && ...);
  if (!placed) return AgentPath::refused();
  return AgentPath::from_text(std::move(text));
}

}  // namespace warderlyn::agent
