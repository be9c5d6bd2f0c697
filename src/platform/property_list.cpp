#include "platform/property_list.h"

#include <cstdint>
#include <cstdlib>

namespace warderlyn::platform {

PropertyList parse_property_list(std::string_view data) {
  if (data.empty() || data.size() > UINT32_MAX) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  return PropertyList(root);
}

std::optional<std::string> property_list_text(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  char* value = nullptr;
  plist_get_string_val(node, &value);
  if (!value) return std::nullopt;
  std::string text(value);
  std::free(value);
  return text;
}

}  // namespace warderlyn::platform
