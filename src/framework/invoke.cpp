#include "framework/invoke.h"

#include "json/parse.h"

namespace warderlyn::framework {

void Settler::resolve_text(json::JsonText text) {
  // Checked by the reader's own rules, so it reads.
  auto value = json::parse_json(text.text());
  if (!value) return reject(value.error());
  resolve(std::move(value).value());
}

}  // namespace warderlyn::framework
