#pragma once
// Reads one named argument of a command from the top level of its invoke message. The kind is the
// C++ type: std::string (text), bool, std::int32_t, std::uint32_t, std::uint64_t, Json (any value,
// null included), a typed record, or std::optional of one of them (absent or null: no value).
// Failures read "invalid args `{key}` for command `{name}`: {detail}".

#include <string>
#include <string_view>

#include "common/result.h"
#include "json/codec.h"
#include "json/json.h"
#include "json/member.h"
#include "json/record.h"
#include "json/view.h"

namespace warderlyn::command {

std::string invalid_argument_text(std::string_view command, std::string_view key,
                                  std::string_view detail);
std::string missing_key_text(std::string_view command, std::string_view key);

template <class T>
Result<T> read_command_argument(std::string_view command, std::string_view key,
                                const Json& message) {
  const Json* value = json::find_member(message, key);
  if (!value) {
    if constexpr (json::is_optional_v<T>) {
      return T();
    } else {
      return fail(missing_key_text(command, key));
    }
  }
  auto read = json::JsonCodec<T>::read(json::JsonView(*value));
  if (!read) return fail(invalid_argument_text(command, key, read.error()));
  return read;
}

}  // namespace warderlyn::command
