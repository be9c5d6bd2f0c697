/*
 * Finds an embedded file by its exact path and inflates it on each request, with nothing cached. A
 * miss and a bad stream both come back as no value.
 */
#include "framework/assets.h"

#include <brotli/decode.h>

#include <memory>

namespace warderlyn::framework {

std::optional<std::string> inflate_brotli(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::string out;
  const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t available_in = compressed.size();
  char buffer[64 * 1024];
  // A file of 150,000 bytes takes three rounds: 65,536, 65,536 and 18,928.
  for (;;) {
    auto* next_out = reinterpret_cast<uint8_t*>(buffer);
    size_t available_out = sizeof buffer;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
    // Bytes left after the end of the stream also count as a bad file.
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(out) : std::nullopt;
    // The decoder has advanced next_in and available_in itself, so the next round only needs an
    // empty buffer.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // corrupt, or truncated input
  }
}

std::optional<ServedAsset> load_asset(const EmbeddedInterface& table, std::string_view path) {
  // Only these two forms are mapped; "/index.html?x" finds nothing.
  if (path.empty() || path == "/") path = "/index.html";
  for (std::size_t i = 0; i < table.asset_count; ++i) {
    const Asset& asset = table.assets[i];
    if (asset.path != path) continue;
    auto body = inflate_brotli(asset.compressed);
    if (!body) return std::nullopt;
    return ServedAsset{std::string(asset.mime_type), std::move(*body)};
  }
  return std::nullopt;
}

}  // namespace warderlyn::framework
