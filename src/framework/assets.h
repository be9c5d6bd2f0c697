#pragma once
// Lookup and inflation of the embedded interface files.

#include <optional>
#include <string>
#include <string_view>

#include "framework/build_context.h"

namespace warderlyn::framework {

struct ServedAsset {
  std::string mime_type;
  std::string body;
};

// Finds the file for a request path ("/" means "/index.html") and inflates it; none when the
// path is unknown or the stored bytes do not inflate.
std::optional<ServedAsset> load_asset(const EmbeddedInterface& table, std::string_view path);

// Brotli inflation of one stored file.
std::optional<std::string> inflate_brotli(std::string_view compressed);

}  // namespace warderlyn::framework
