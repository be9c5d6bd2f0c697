#pragma once
// Looks up one member of an untyped object by name without building a key string.

#include <string_view>

#include "json/json.h"

namespace warderlyn::json {

// Null when `object` is not an object or has no such member.
inline const Json* find_member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace warderlyn::json
