#pragma once
// A parsed JSON text that keeps everything the text said: every member in order, repeated names
// included, and the digits of integers too large for 64 bits. Typed reads work on it (they must
// see repeated names); untyped values are built from it or parsed straight into `Json`.
// Built only by `parse_document` (json/parse.h); read through `JsonView` (json/view.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace warderlyn::json {

enum class JsonKind : std::uint8_t { Null, Boolean, Number, String, Array, Object };

// How a number was written: integers in their 64-bit form, fractions and exponents as doubles,
// integers beyond 64 bits by their digits (with the rounded double beside them).
enum class NumberForm : std::uint8_t { Signed, Unsigned, Float, BigInteger };

struct JsonNumber {
  NumberForm form = NumberForm::Unsigned;
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;
  double float_value = 0;
  std::string_view digits;  // BigInteger only

  bool is_integer() const { return form != NumberForm::Float; }
};

struct JsonNode {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  JsonKind kind = JsonKind::Null;
  NumberForm form = NumberForm::Unsigned;
  bool boolean = false;
  // Texts live in the document's pool.
  std::uint32_t key_offset = 0;  // member name, when the parent is an object
  std::uint32_t key_size = 0;
  std::uint32_t text_offset = 0;  // string value, or a big integer's digits
  std::uint32_t text_size = 0;
  std::uint32_t first_child = kNone;
  std::uint32_t next_sibling = kNone;
  std::uint32_t child_count = 0;
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;
  double float_value = 0;
};

// Node 0 is the root; children are chained through `next_sibling` in document order.
struct JsonDocument {
  std::vector<JsonNode> nodes;
  std::string pool;

  std::string_view text(std::uint32_t offset, std::uint32_t size) const {
    return std::string_view(pool).substr(offset, size);
  }
};

}  // namespace warderlyn::json
