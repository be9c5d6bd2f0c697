#pragma once
// Read-only access to one JSON value, whether it lives in a `Json` (invoke arguments, values built
// in code) or in a parsed `JsonDocument` (reply bodies). Typed readers are written once against it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "json/document.h"
#include "json/json.h"

namespace warderlyn::json {

class JsonView {
 public:
  JsonView(const Json& value) : json_(&value) {}  // NOLINT: a view of any value is harmless
  explicit JsonView(const JsonDocument& document, std::uint32_t index = 0)
      : document_(&document), index_(index) {}

  JsonKind kind() const;
  bool boolean() const;             // kind() == Boolean
  JsonNumber number() const;        // kind() == Number
  std::string_view string() const;  // kind() == String
  std::size_t size() const;         // elements of an array, members of an object, else 0

  // visit(std::string_view key, JsonView value) -> Result<void>; stops at the first failure.
  // Every member is visited, repeated names included.
  template <class Visit>
  Result<void> for_each_member(Visit&& visit) const;

  // visit(std::size_t index, JsonView element) -> Result<void>; stops at the first failure.
  template <class Visit>
  Result<void> for_each_element(Visit&& visit) const;

  // The value as an untyped `Json`: a repeated name keeps its first position and its last value,
  // an integer beyond 64 bits becomes its rounded double.
  Json to_json() const;

 private:
  const JsonNode& node() const { return document_->nodes[index_]; }

  const Json* json_ = nullptr;
  const JsonDocument* document_ = nullptr;
  std::uint32_t index_ = 0;
};

// How a received value is named in read failures: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"abc\"", "sequence", "map".
std::string describe_found(JsonView value);

template <class Visit>
Result<void> JsonView::for_each_member(Visit&& visit) const {
  if (json_) {
    if (!json_->is_object()) return success();
    for (const auto& [key, value] : json_->get_ref<const Json::object_t&>()) {
      if (Result<void> step = visit(std::string_view(key), JsonView(value)); !step) return step;
    }
    return success();
  }
  if (node().kind != JsonKind::Object) return success();
  for (std::uint32_t child = node().first_child; child != JsonNode::kNone;
       child = document_->nodes[child].next_sibling) {
    const JsonNode& member = document_->nodes[child];
    if (Result<void> step =
            visit(document_->text(member.key_offset, member.key_size), JsonView(*document_, child));
        !step) {
      return step;
    }
  }
  return success();
}

template <class Visit>
Result<void> JsonView::for_each_element(Visit&& visit) const {
  std::size_t index = 0;
  if (json_) {
    if (!json_->is_array()) return success();
    for (const Json& element : json_->get_ref<const Json::array_t&>()) {
      if (Result<void> step = visit(index++, JsonView(element)); !step) return step;
    }
    return success();
  }
  if (node().kind != JsonKind::Array) return success();
  for (std::uint32_t child = node().first_child; child != JsonNode::kNone;
       child = document_->nodes[child].next_sibling) {
    if (Result<void> step = visit(index++, JsonView(*document_, child)); !step) return step;
  }
  return success();
}

}  // namespace warderlyn::json
