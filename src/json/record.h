#pragma once
// Typed records declared once, read and written from that one declaration.
//
//   struct ExpertiseSetRequest {
//     std::string level;
//     bool reset_to_recommended = false;
//
//     static constexpr auto json_shape() {
//       return json::record("ExpertiseSetRequest",
//           json::required("level", &ExpertiseSetRequest::level),
//           json::defaulted("reset_to_recommended", &ExpertiseSetRequest::reset_to_recommended));
//     }
//   };
//
// Presence is about an absent key only; what null means is the member type's business
// (std::optional<T> takes null as no value, Json takes it as a value, everything else refuses it):
//   required   absent fails with "missing field `key`"
//   optional   absent is no value; the member must be a std::optional
//   defaulted  absent keeps the member's default; also excused when the array form is short
//
// Reading takes a JSON object, members visited in order: a declared key is read at once (the first
// failure stops the read), a declared key seen twice fails with "duplicate field `key`", other
// keys are skipped; then the first required field not seen, in declared order, is missing.
// A JSON array stands for the fields in declared order: "invalid length {n}, expected struct
// {Name} with {count} elements" when too short, "invalid length {n}, expected fewer elements in
// array" when too long. Anything else: "invalid type: {found}, expected struct {Name}".
// Writing gives every declared key in declared order; an empty std::optional is written as null.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "json/codec.h"

namespace warderlyn::json {

enum class Presence : std::uint8_t { Required, Optional, Defaulted };

template <class Record, class Member, Presence P>
struct Field {
  using record_type = Record;
  using member_type = Member;
  static constexpr Presence presence = P;

  std::string_view key;
  Member Record::*member;
};

template <class Record, class Member>
constexpr Field<Record, Member, Presence::Required> required(std::string_view key,
                                                             Member Record::*member) {
  return {key, member};
}

template <class Record, class Member>
constexpr Field<Record, Member, Presence::Optional> optional(std::string_view key,
                                                             Member Record::*member) {
  static_assert(is_optional_v<Member>, "an optional field is a std::optional");
  return {key, member};
}

template <class Record, class Member>
constexpr Field<Record, Member, Presence::Defaulted> defaulted(std::string_view key,
                                                               Member Record::*member) {
  return {key, member};
}

template <class... Fields>
struct RecordShape {
  std::string_view name;
  std::tuple<Fields...> fields;
};

template <class... Fields>
constexpr RecordShape<Fields...> record(std::string_view name, Fields... fields) {
  return {name, std::tuple<Fields...>(fields...)};
}

template <class T>
concept JsonRecord = requires {
  T::json_shape();
};

namespace detail {

template <class R>
class RecordCodec {
  static constexpr auto shape = R::json_shape();
  using Fields = decltype(shape.fields);
  static constexpr std::size_t kCount = std::tuple_size_v<Fields>;
  template <std::size_t I>
  using FieldAt = std::tuple_element_t<I, Fields>;
  using Seen = std::array<bool, kCount>;
  using Indices = std::make_index_sequence<kCount>;

  static constexpr bool keys_are_unique() {
    const auto keys =
        std::apply([](auto... field) { return std::array<std::string_view, kCount>{field.key...}; },
                   shape.fields);
    for (std::size_t i = 0; i < kCount; ++i) {
      for (std::size_t j = i + 1; j < kCount; ++j) {
        if (keys[i] == keys[j]) return false;
      }
    }
    return true;
  }
  static_assert(keys_are_unique(), "a record declares each JSON key once");

 public:
  static Result<R> read(JsonView value) {
    switch (value.kind()) {
      case JsonKind::Object:
        return read_object(value, Indices{});
      case JsonKind::Array:
        return read_array(value, Indices{});
      default:
        return invalid_type(value, wanted());
    }
  }

  static Json write(const R& record) { return write_fields(record, Indices{}); }

 private:
  static std::string wanted() { return "struct " + std::string(shape.name); }

  template <std::size_t I>
  static Result<void> read_into(R& record, JsonView value) {
    using Member = typename FieldAt<I>::member_type;
    auto read = JsonCodec<Member>::read(value);
    if (!read) return std::move(read).take_error();
    record.*(std::get<I>(shape.fields).member) = std::move(*read);
    return success();
  }

  template <std::size_t I>
  static Result<void> read_member(R& record, Seen& seen, JsonView value) {
    if (seen[I]) return duplicate_field(std::get<I>(shape.fields).key);
    seen[I] = true;
    return read_into<I>(record, value);
  }

  template <std::size_t... I>
  static Result<R> read_object(JsonView value, std::index_sequence<I...>) {
    R record{};
    Seen seen{};
    Result<void> members =
        value.for_each_member([&](std::string_view key, JsonView member) -> Result<void> {
          Result<void> outcome;
          (void)((key == std::get<I>(shape.fields).key &&
                  (outcome = read_member<I>(record, seen, member), true)) ||
                 ...);
          return outcome;
        });
    if (!members) return std::move(members).take_error();
    Result<void> complete;
    (void)((!seen[I] && FieldAt<I>::presence == Presence::Required &&
            (complete = missing_field(std::get<I>(shape.fields).key), true)) ||
           ...);
    if (!complete) return std::move(complete).take_error();
    return record;
  }

  template <std::size_t... I>
  static Result<R> read_array(JsonView value, std::index_sequence<I...>) {
    R record{};
    const std::size_t length = value.size();
    Result<void> elements =
        value.for_each_element([&](std::size_t index, JsonView element) -> Result<void> {
          if (index >= kCount) return invalid_length(length, "fewer elements in array");
          Result<void> outcome;
          (void)((index == I && (outcome = read_into<I>(record, element), true)) || ...);
          return outcome;
        });
    if (!elements) return std::move(elements).take_error();
    const bool complete = ((I < length || FieldAt<I>::presence == Presence::Defaulted) && ...);
    if (!complete) {
      return invalid_length(length, wanted() + " with " + std::to_string(kCount) +
                                        (kCount == 1 ? " element" : " elements"));
    }
    return record;
  }

  template <std::size_t... I>
  static Json write_fields(const R& record, std::index_sequence<I...>) {
    Json out(Json::value_t::object);
    auto& object = out.get_ref<Json::object_t&>();
    object.reserve(kCount);
    (object.emplace_back(std::string(std::get<I>(shape.fields).key),
                         JsonCodec<typename FieldAt<I>::member_type>::write(
                             record.*(std::get<I>(shape.fields).member))),
     ...);
    return out;
  }
};

}  // namespace detail

template <JsonRecord R>
struct JsonCodec<R> : detail::RecordCodec<R> {};

}  // namespace warderlyn::json
