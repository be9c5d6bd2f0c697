#pragma once
// Settles an invoke message with a command's outcome: the value in its JSON form (no value: null;
// a record: its object; an agent's JSON passed on: its checked text), or the failure's own text
// unchanged.

#include <type_traits>
#include <utility>

#include "common/result.h"
#include "framework/invoke.h"
#include "json/codec.h"
#include "json/json.h"
#include "json/record.h"
#include "json/text_check.h"

namespace warderlyn::command {

template <class T>
void resolve_command_result(const framework::InvokeRequest& request, Result<T> result) {
  if (!result) {
    request.reject(std::move(result).take_error().message);
  } else if constexpr (std::is_void_v<T>) {
    request.resolve(Json(nullptr));
  } else if constexpr (std::is_same_v<T, Json>) {
    request.resolve(std::move(result).value());
  } else if constexpr (std::is_same_v<T, json::JsonText>) {
    request.resolve_text(std::move(result).value());
  } else {
    request.resolve(json::JsonCodec<T>::write(result.value()));
  }
}

}  // namespace warderlyn::command
