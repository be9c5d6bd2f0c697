// Any bytes as an untyped reply body: the check that passes a body on unread accepts exactly what
// the strict reader reads, and the cuts made in the same pass rebuild, slice by slice, the very
// value the reader reads from the whole text. The first byte picks the slice size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/parse.h"
#include "json/text_check.h"
#include "json/write.h"
#include "support/text_rebuild.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace warderlyn;
  if (size == 0) return 0;
  const std::size_t slice = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto value = json::parse_json(text);
  if (json::is_json_text(text) != value.ok()) __builtin_trap();
  auto checked = json::check_json_text(std::string(text), slice);
  if (checked.ok() != value.ok()) __builtin_trap();
  if (!checked) {
    if (checked.error().empty()) __builtin_trap();
    return 0;
  }
  if (checked->text() != text) __builtin_trap();
  const auto rebuilt = testing::rebuild_text(*checked);
  if (!rebuilt || json::write_json(rebuilt->value) != json::write_json(*value)) __builtin_trap();
  return 0;
}
