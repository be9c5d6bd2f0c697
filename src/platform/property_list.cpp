#include "platform/property_list.h"

#include <cstdint>

namespace warderlyn::platform {

PropertyList parse_property_list(std::string_view data) {
  if (data.empty() || data.size() > UINT32_MAX) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  return PropertyList(root);
}

std::optional<std::string> property_list_text(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  // A binary list can hold a NUL inside a string, on which libplist's copying reader aborts; its
  // pointer reader gives the text up to the NUL.
  const char* value = plist_get_string_ptr(node, nullptr);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace warderlyn::platform
