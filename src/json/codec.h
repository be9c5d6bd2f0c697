#pragma once
// How each C++ type is read from and written to JSON. `JsonCodec<T>` has
//   static Result<T> read(JsonView value);   // fails with the texts below
//   static Json write(const T& value);       // never fails
// Provided here: std::string (text), bool, the integer widths (u16, i32, u32, i64, u64, UInt128),
// Json (any value, null included), std::optional<T> (null is no value; written as null) and
// std::vector<T> (a JSON array, every element valid). Records come from json/record.h. A type
// with its own JSON form specializes JsonCodec itself, using the failure helpers below:
//
//   template <> struct json::JsonCodec<AccountEntitlement> {
//     static Result<AccountEntitlement> read(JsonView value);
//     static Json write(const AccountEntitlement& value);
//   };
//
// Failure texts: "invalid type: {found}, expected {wanted}" (wrong JSON type),
// "invalid value: {found}, expected {wanted}" (integer out of range), where {found} is
// describe_found() and {wanted} is "a string", "a boolean", the width ("u32"), "a sequence" or
// "struct {Name}".

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/result.h"
#include "json/json.h"
#include "json/view.h"

namespace warderlyn::json {

__extension__ typedef unsigned __int128 UInt128;

template <class T>
struct JsonCodec;

Error invalid_type(JsonView found, std::string_view wanted);
Error invalid_value(JsonView found, std::string_view wanted);
Error invalid_length(std::size_t length, std::string_view wanted);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);

// Integers: a JSON number without fraction or exponent, within the width's range.
Result<std::int64_t> read_signed(JsonView value, std::int64_t min, std::int64_t max,
                                 std::string_view wanted);
Result<std::uint64_t> read_unsigned(JsonView value, std::uint64_t max, std::string_view wanted);
Result<UInt128> read_uint128(JsonView value);

template <class T>
struct IntegerWidth;
template <>
struct IntegerWidth<std::uint16_t> {
  static constexpr std::string_view name = "u16";
};
template <>
struct IntegerWidth<std::int32_t> {
  static constexpr std::string_view name = "i32";
};
template <>
struct IntegerWidth<std::uint32_t> {
  static constexpr std::string_view name = "u32";
};
template <>
struct IntegerWidth<std::int64_t> {
  static constexpr std::string_view name = "i64";
};
template <>
struct IntegerWidth<std::uint64_t> {
  static constexpr std::string_view name = "u64";
};

template <class T>
requires requires { IntegerWidth<T>::name; }
struct JsonCodec<T> {
  static Result<T> read(JsonView value) {
    using limits = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>) {
      auto read = read_signed(value, limits::min(), limits::max(), IntegerWidth<T>::name);
      if (!read) return std::move(read).take_error();
      return static_cast<T>(*read);
    } else {
      auto read = read_unsigned(value, limits::max(), IntegerWidth<T>::name);
      if (!read) return std::move(read).take_error();
      return static_cast<T>(*read);
    }
  }
  static Json write(T value) { return Json(value); }
};

// Values above the 64-bit range have no exact JSON number here and are written rounded.
template <>
struct JsonCodec<UInt128> {
  static Result<UInt128> read(JsonView value) { return read_uint128(value); }
  static Json write(UInt128 value);
};

template <>
struct JsonCodec<std::string> {
  static Result<std::string> read(JsonView value);
  static Json write(const std::string& value) { return Json(value); }
};

template <>
struct JsonCodec<bool> {
  static Result<bool> read(JsonView value);
  static Json write(bool value) { return Json(value); }
};

template <>
struct JsonCodec<Json> {
  static Result<Json> read(JsonView value) { return value.to_json(); }
  static Json write(const Json& value) { return value; }
};

template <class T>
struct JsonCodec<std::optional<T>> {
  static Result<std::optional<T>> read(JsonView value) {
    if (value.kind() == JsonKind::Null) return std::optional<T>();
    auto read = JsonCodec<T>::read(value);
    if (!read) return std::move(read).take_error();
    return std::optional<T>(std::move(*read));
  }
  static Json write(const std::optional<T>& value) {
    return value ? JsonCodec<T>::write(*value) : Json(nullptr);
  }
};

template <class T>
struct JsonCodec<std::vector<T>> {
  static Result<std::vector<T>> read(JsonView value) {
    if (value.kind() != JsonKind::Array) return invalid_type(value, "a sequence");
    std::vector<T> elements;
    elements.reserve(value.size());
    Result<void> read = value.for_each_element([&](std::size_t, JsonView element) -> Result<void> {
      auto one = JsonCodec<T>::read(element);
      if (!one) return std::move(one).take_error();
      elements.push_back(std::move(*one));
      return success();
    });
    if (!read) return std::move(read).take_error();
    return elements;
  }
  static Json write(const std::vector<T>& elements) {
    Json array(Json::value_t::array);
    auto& out = array.get_ref<Json::array_t&>();
    out.reserve(elements.size());
    for (const T& element : elements) out.push_back(JsonCodec<T>::write(element));
    return array;
  }
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool is_optional_v = is_optional<T>::value;

}  // namespace warderlyn::json
