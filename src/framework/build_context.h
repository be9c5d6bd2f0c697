#pragma once
// The compiled-in settings that make one source tree into two programs.

#include <cstddef>
#include <string_view>

namespace warderlyn::framework {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-abcd1234.js", ...
  std::string_view mime_type;
  std::string_view compressed;  // Brotli
};

struct BuildContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  double width;
  double height;
  double min_width;
  double min_height;
  std::string_view mode;  // interface build mode: "desktop" or "installer"
  std::string_view default_gateway_url;
};

// The interface files compiled into one program, with the page's full security policy.
struct EmbeddedInterface {
  const Asset* assets;
  std::size_t asset_count;
  std::string_view content_security_policy;  // script-src with the inline scripts' hashes
};

// Defined by the generated table each program links with.
const EmbeddedInterface& embedded_interface();

}  // namespace warderlyn::framework
