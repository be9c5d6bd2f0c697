#pragma once
// Entry points of the typed JSON layer: a whole text (a reply body) read as a type, and values
// converted from and to `Json`. `T` is any type with a JsonCodec (json/codec.h, json/record.h).

#include <string_view>
#include <type_traits>

#include "common/result.h"
#include "json/codec.h"
#include "json/json.h"
#include "json/parse.h"
#include "json/record.h"
#include "json/view.h"

namespace warderlyn::json {

// The text must be exactly one JSON document (json/parse.h) that reads as `T`.
template <class T>
Result<T> read_json(std::string_view text) {
  if constexpr (std::is_same_v<T, Json>) {
    return parse_json(text);
  } else {
    auto document = parse_document(text);
    if (!document) return std::move(document).take_error();
    return JsonCodec<T>::read(JsonView(*document));
  }
}

template <class T>
Result<T> read_value(const Json& value) {
  return JsonCodec<T>::read(JsonView(value));
}

template <class T>
Json write_value(const T& value) {
  return JsonCodec<T>::write(value);
}

}  // namespace warderlyn::json
