#pragma once
// Property lists (XML or binary) read with libplist.

#include <plist/plist.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::platform {

struct PropertyListFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PropertyList = std::unique_ptr<void, PropertyListFree>;

// The list held by `data`; empty when it holds none.
PropertyList parse_property_list(std::string_view data);

// The text of a string node, up to a NUL it may hold; none for a missing node or one of another
// kind.
std::optional<std::string> property_list_text(plist_t node);

}  // namespace warderlyn::platform
