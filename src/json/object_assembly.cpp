#include "json/object_assembly.h"

#include <string_view>
#include <unordered_map>

namespace warderlyn::json {

namespace {
// Below this a linear scan of the members built so far beats hashing.
constexpr std::size_t kLinearLimit = 16;
}  // namespace

Json assemble_object(std::span<std::string> keys, std::span<Json> values) {
  Json result(Json::value_t::object);
  auto& object = result.get_ref<Json::object_t&>();
  object.reserve(keys.size());

  if (keys.size() <= kLinearLimit) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto it = object.begin();
      while (it != object.end() && it->first != keys[i]) ++it;
      if (it != object.end()) {
        it->second = std::move(values[i]);
      } else {
        object.emplace_back(std::move(keys[i]), std::move(values[i]));
      }
    }
    return result;
  }

  // Views into the object's own keys stay valid: its storage was reserved in full above.
  std::unordered_map<std::string_view, std::size_t> positions;
  positions.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (auto it = positions.find(keys[i]); it != positions.end()) {
      (object.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(values[i]);
      continue;
    }
    object.emplace_back(std::move(keys[i]), std::move(values[i]));
    positions.emplace(object.back().first, object.size() - 1);
  }
  return result;
}

}  // namespace warderlyn::json
