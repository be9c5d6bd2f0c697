/*
 * Gives one read interface over two kinds of JSON storage: a `Json` value when `json_` is set,
 * otherwise a node of a parsed document whose string text is fetched by offset and size. Each
 * accessor makes that choice itself, so callers see the same kinds and values either way. They are
 * expected to ask for the kind first and then call the accessor that matches it. Conversion to
 * `Json` recurses through child views, while the description of a found value is built purely on
 * the public accessors.
 */
#include "json/view.h"

#include <charconv>
#include <vector>

#include "json/object_assembly.h"
#include "json/write.h"

namespace warderlyn::json {

JsonKind JsonView::kind() const {
  if (!json_) return node().kind;
  switch (json_->type()) {
    case Json::value_t::boolean:
      return JsonKind::Boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return JsonKind::Number;
    case Json::value_t::string:
      return JsonKind::String;
    case Json::value_t::array:
      return JsonKind::Array;
    case Json::value_t::object:
      return JsonKind::Object;
    // Binary and discarded values also end up here and are reported as null.
    default:
      return JsonKind::Null;
  }
}

// Call only on a boolean: the `Json` side throws on another type, while the node side just reads
// the field.
bool JsonView::boolean() const { return json_ ? json_->get<bool>() : node().boolean; }

JsonNumber JsonView::number() const {
  JsonNumber number;
  if (json_) {
    // Unsigned has to be tested first, because `is_number_integer` is also true for unsigned
    // values; 18446744073709551615 would otherwise be read as signed and become -1.
    if (json_->is_number_unsigned()) {
      number.form = NumberForm::Unsigned;
      number.unsigned_value = json_->get<std::uint64_t>();
    } else if (json_->is_number_integer()) {
      number.form = NumberForm::Signed;
      number.signed_value = json_->get<std::int64_t>();
    } else {
      number.form = NumberForm::Float;
      number.float_value = json_->get<double>();
    }
    return number;
  }
  const JsonNode& n = node();
  number.form = n.form;
  number.signed_value = n.signed_value;
  number.unsigned_value = n.unsigned_value;
  number.float_value = n.float_value;
  if (n.form == NumberForm::BigInteger) number.digits = document_->text(n.text_offset, n.text_size);
  return number;
}

std::string_view JsonView::string() const {
  // Binding to a reference avoids a temporary string, so the returned view points into the `Json`
  // value and lasts only as long as that string is unchanged.
  if (json_) return json_->get_ref<const std::string&>();
  return document_->text(node().text_offset, node().text_size);
}

std::size_t JsonView::size() const {
  // `Json::size` returns 1 for a scalar, so "abc" would count as one child without the type test.
  if (json_) return json_->is_array() || json_->is_object() ? json_->size() : 0;
  return node().child_count;
}

Json JsonView::to_json() const {
  if (json_) return *json_;
  const JsonNode& n = node();
  switch (n.kind) {
    case JsonKind::Null:
      return Json(nullptr);
    case JsonKind::Boolean:
      return Json(n.boolean);
    case JsonKind::Number:
      switch (n.form) {
        case NumberForm::Signed:
          return Json(n.signed_value);
        case NumberForm::Unsigned:
          return Json(n.unsigned_value);
        // A BigInteger goes this way too, as its double, so digits beyond double precision are not
        // carried over.
        default:
          return Json(n.float_value);
      }
    case JsonKind::String:
      return Json(std::string(string()));
    case JsonKind::Array: {
      Json array(Json::value_t::array);
      auto& elements = array.get_ref<Json::array_t&>();
      elements.reserve(n.child_count);
      (void)for_each_element([&](std::size_t, JsonView element) {
        elements.push_back(element.to_json());
        return success();
      });
      return array;
    }
    case JsonKind::Object: {
      // Keys and values are parallel: the same index in both belongs to one member, in the order
      // visited.
      std::vector<std::string> keys;
      std::vector<Json> values;
      keys.reserve(n.child_count);
      values.reserve(n.child_count);
      (void)for_each_member([&](std::string_view key, JsonView value) {
        keys.emplace_back(key);
        values.push_back(value.to_json());
        return success();
      });
      return assemble_object(keys, values);
    }
  }
  return Json(nullptr);
}

std::string describe_found(JsonView value) {
  switch (value.kind()) {
    case JsonKind::Null:
      return "null";
    case JsonKind::Boolean:
      return value.boolean() ? "boolean `true`" : "boolean `false`";
    case JsonKind::Number: {
      const JsonNumber number = value.number();
      std::string text = number.is_integer() ? "integer `" : "floating point `";
      // The longest 64-bit integer takes 20 characters, as in -9223372036854775808. `to_chars`
      // adds no terminator, so its end pointer bounds the append.
      char buffer[24];
      switch (number.form) {
        case NumberForm::Signed:
          text.append(buffer,
                      std::to_chars(buffer, buffer + sizeof buffer, number.signed_value).ptr);
          break;
        case NumberForm::Unsigned:
          text.append(buffer,
                      std::to_chars(buffer, buffer + sizeof buffer, number.unsigned_value).ptr);
          break;
        case NumberForm::BigInteger:
          text += number.digits;
          break;
        case NumberForm::Float:
          append_double(text, number.float_value);
          break;
      }
      text += '`';
      return text;
    }
    case JsonKind::String: {
      std::string text = "string \"";
      // The string goes in as it is, without escaping, so quotes or line breaks inside it appear
      // literally.
      text += value.string();
      text += '"';
      return text;
    }
    case JsonKind::Array:
      return "sequence";
    case JsonKind::Object:
      return "map";
  }
  return "null";
}

}  // namespace warderlyn::json
