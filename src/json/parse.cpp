/*
 * Turns a JSON text into a plain Json value or into a JsonDocument that keeps repeated names and
 * big-integer digits. Both ways go through run, which refuses what nlohmann's SAX reader would let
 * pass and then has that reader call a builder's methods in text order. JsonBuilder assembles from
 * the inside out, each container when it closes; DocumentBuilder links each node to its parent as
 * it arrives. A callback that returns false ends the parse, and the builder's Limits then holds
 * the text that run reports.
 */
#include "json/parse.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "json/object_assembly.h"

namespace warderlyn::json {

namespace {

using nlohmann::detail::exception;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What both builders share: the depth count and the first failure's text.
struct Limits {
  std::size_t depth = 0;
  std::string failure;

  // Counts before comparing, so the outermost container is level 1: with kMaxDepth at 127, the
  // 127th nested bracket passes and the 128th fails. A refused level is not uncounted, since the
  // parse ends there.
  bool enter() {
    if (++depth <= kMaxDepth) return true;
    failure = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  void leave() { --depth; }

  // Id 406 is nlohmann's out-of-range error for a number no double can hold, such as 1e400; other
  // ids are reported as syntax errors.
  bool parse_error(std::size_t position, const std::string&, const exception& error) {
    // Never quote the input: it may be anything, including bytes that are not UTF-8.
    failure = (error.id == 406 ? "number out of range at byte " : "syntax error at byte ") +
              std::to_string(position);
    return false;
  }
};

// Builds `Json` directly. Values of open containers wait in one flat stack, so a container is
// assembled once when it closes and no per-container buffers are allocated.
class JsonBuilder {
 public:
  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(std::int64_t value) { return add(Json(value)); }
  bool number_unsigned(std::uint64_t value) { return add(Json(value)); }
  bool number_float(double value, const std::string&) { return add(Json(value)); }
  bool string(std::string& value) { return add(Json(std::move(value))); }
  // The SAX interface demands this callback, but JSON text has no binary values.
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) {
    // The marks are taken before any member arrives, so whatever lies above them at the close
    // belongs to this object.
    open_.push_back({true, values_.size(), keys_.size()});
    return limits.enter();
  }
  bool key(std::string& key) {
    keys_.push_back(std::move(key));
    return true;
  }
  bool end_object() {
    const Open open = open_.back();
    open_.pop_back();
    limits.leave();
    // Nested containers have already shrunk to one value each, so keys and values above the marks
    // pair up one to one. For {"a":1,"b":[2,3]} that is a, b against 1, [2,3].
    std::span<std::string> keys(keys_.data() + open.first_key, keys_.size() - open.first_key);
    std::span<Json> values(values_.data() + open.first_value, values_.size() - open.first_value);
    Json object = assemble_object(keys, values);
    // Trimmed only after assembly, because the spans point into these stacks.
    keys_.resize(open.first_key);
    values_.resize(open.first_value);
    return add(std::move(object));
  }
  bool start_array(std::size_t) {
    open_.push_back({false, values_.size(), keys_.size()});
    return limits.enter();
  }
  // For [1,[2,3]] the inner close has mark 1: it moves 2 and 3 out, trims the stack to the 1 and
  // pushes [2,3], leaving two elements for the outer close.
  bool end_array() {
    const Open open = open_.back();
    open_.pop_back();
    limits.leave();
    Json array(Json::value_t::array);
    auto& elements = array.get_ref<Json::array_t&>();
    elements.reserve(values_.size() - open.first_value);
    for (std::size_t i = open.first_value; i < values_.size(); ++i) {
      elements.push_back(std::move(values_[i]));
    }
    values_.resize(open.first_value);
    return add(std::move(array));
  }
  bool parse_error(std::size_t position, const std::string& token, const exception& error) {
    return limits.parse_error(position, token, error);
  }

  // Valid only after a successful parse, when the root is the single value left.
  Json take() { return std::move(values_.back()); }

  Limits limits;

 private:
  struct Open {
    bool object;
    std::size_t first_value;
    std::size_t first_key;
  };

  bool add(Json value) {
    values_.push_back(std::move(value));
    return true;
  }

  std::vector<Json> values_;
  std::vector<std::string> keys_;
  std::vector<Open> open_;
};

// Builds a `JsonDocument`: nodes in document order, texts appended to one pool.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(JsonDocument& document) : document_(document) {}

  bool null() { return add(JsonNode{}) != JsonNode::kNone; }
  bool boolean(bool value) {
    JsonNode node;
    node.kind = JsonKind::Boolean;
    node.boolean = value;
    return add(node) != JsonNode::kNone;
  }
  bool number_integer(std::int64_t value) {
    JsonNode node;
    node.kind = JsonKind::Number;
    node.form = NumberForm::Signed;
    node.signed_value = value;
    node.float_value = static_cast<double>(value);
    return add(node) != JsonNode::kNone;
  }
  bool number_unsigned(std::uint64_t value) {
    JsonNode node;
    node.kind = JsonKind::Number;
    node.form = NumberForm::Unsigned;
    node.unsigned_value = value;
    node.float_value = static_cast<double>(value);
    return add(node) != JsonNode::kNone;
  }
  // 18446744073709551616 has no point or exponent, so its digits are kept beside the rounded
  // double; 1e3 is a Float although its value is whole.
  bool number_float(double value, const std::string& raw) {
    JsonNode node;
    node.kind = JsonKind::Number;
    node.float_value = value;
    // The reader hands integers beyond 64 bits over as doubles; their text tells them apart.
    if (raw.find_first_of(".eE") == std::string::npos) {
      node.form = NumberForm::BigInteger;
      store(raw, node.text_offset, node.text_size);
    } else {
      node.form = NumberForm::Float;
    }
    return add(node) != JsonNode::kNone;
  }
  bool string(std::string& value) {
    JsonNode node;
    node.kind = JsonKind::String;
    store(value, node.text_offset, node.text_size);
    return add(node) != JsonNode::kNone;
  }
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) { return open(JsonKind::Object); }
  // Held until the next add, which is the member's value. A nested object may overwrite it, since
  // its own node has copied the name by then.
  bool key(std::string& key) {
    store(key, key_offset_, key_size_);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonKind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string& token, const exception& error) {
    return limits.parse_error(position, token, error);
  }

  Limits limits;

 private:
  // Indexes rather than pointers, as the node vector moves when it grows. last_child lets a
  // sibling be appended without walking the chain.
  struct Open {
    std::uint32_t node;
    std::uint32_t last_child;
  };

  void store(std::string_view text, std::uint32_t& offset, std::uint32_t& size) {
    offset = static_cast<std::uint32_t>(document_.pool.size());
    size = static_cast<std::uint32_t>(text.size());
    document_.pool.append(text);
  }

  // For [7,8] the array is node 0; 7 becomes node 1 and its first_child, 8 becomes node 2 and the
  // next_sibling of node 1, and child_count ends at 2.
  std::uint32_t add(JsonNode node) {
    const auto index = static_cast<std::uint32_t>(document_.nodes.size());
    if (!open_.empty()) {
      Open& parent = open_.back();
      JsonNode& parent_node = document_.nodes[parent.node];
      if (parent_node.kind == JsonKind::Object) {
        node.key_offset = key_offset_;
        node.key_size = key_size_;
      }
      if (parent.last_child == JsonNode::kNone) {
        parent_node.first_child = index;
      } else {
        document_.nodes[parent.last_child].next_sibling = index;
      }
      parent.last_child = index;
      ++parent_node.child_count;
    }
    // Must come after the linking above: growth would leave parent_node dangling.
    document_.nodes.push_back(node);
    return index;
  }

  bool open(JsonKind kind) {
    JsonNode node;
    node.kind = kind;
    // Added before it goes on the stack, so that it is linked to its parent and not to itself.
    const std::uint32_t index = add(node);
    open_.push_back({index, JsonNode::kNone});
    return limits.enter();
  }

  bool close() {
    open_.pop_back();
    limits.leave();
    return true;
  }

  JsonDocument& document_;
  std::vector<Open> open_;
  std::uint32_t key_offset_ = 0;
  std::uint32_t key_size_ = 0;
};

template <class Builder>
Result<void> run(std::string_view text, Builder& builder) {
  // nlohmann's reader skips this mark silently, so it has to be caught here.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    return fail("a byte-order mark is not JSON");
  }
  // The underlying reader stops at a NUL byte as if the text ended there, which would let
  // anything after it through. JSON has no place for a raw NUL, inside strings or out.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("syntax error at byte " + std::to_string(nul + 1));
  }
  const char* begin = text.data();
  // The last two arguments refuse trailing text and comments.
  if (!Json::sax_parse(begin, begin + text.size(), &builder, Json::input_format_t::json, true,
                       false)) {
    return fail(builder.limits.failure.empty() ? "not JSON" : builder.limits.failure);
  }
  return success();
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  JsonBuilder builder;
  if (Result<void> parsed = run(text, builder); !parsed) return std::move(parsed).take_error();
  return builder.take();
}

Result<JsonDocument> parse_document(std::string_view text) {
  // Offsets into the pool are 32-bit; the pool never outgrows the text.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return fail("text too large");
  // The size limit also keeps node indexes below kNone, as each value takes at least one byte of
  // text.
  JsonDocument document;
  document.pool.reserve(text.size());
  DocumentBuilder builder(document);
  if (Result<void> parsed = run(text, builder); !parsed) return std::move(parsed).take_error();
  return document;
}

}  // namespace warderlyn::json
