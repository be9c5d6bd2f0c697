#pragma once
// One registered command: a function defined in its family's .cpp, out of every header, and its
// line in the table at the bottom of that file:
//
//   Async<Result<json::JsonText>> agent_quarantine_restore(const AppState& state, std::string
//   item_id,
//                                                Json request) { ... }
//   ...
//   WARDERLYN_COMMAND(agent_quarantine_restore, "itemId", "request"),
//
// The name is the function's; the keys are listed in the order the parameters read them. Each
// parameter's kind comes from its type: `const AppState&` and `framework::AppHandle&` are supplied
// by the application and take no key; every other parameter reads the next key
// (command/command_argument.h). The return type decides how the command runs:
//   Result<T>          synchronous: runs inside the dispatcher on the main thread
//   Async<Result<T>>   asynchronous: must return at once (blocking work belongs on a worker);
//                      the message is settled when the value arrives, from any thread
// T is void (settles with null), bool, Json, json::JsonText (an agent's JSON passed on as text),
// std::string or a record (its JSON object).
// Arguments are read in order before the function runs; the first failure settles the message
// and the function is not called.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "command/app_state.h"
#include "command/command_argument.h"
#include "command/command_result.h"
#include "common/async.h"
#include "common/result.h"
#include "framework/app.h"
#include "framework/invoke.h"

namespace warderlyn::command {

struct CommandEntry {
  static constexpr std::size_t kMaxKeys = 6;

  std::string_view name;
  bool synchronous = true;
  std::array<std::string_view, kMaxKeys> keys{};
  std::size_t key_count = 0;
  // Reads the arguments, runs the function and settles the message (or arranges to).
  void (*run)(const CommandEntry& entry, framework::AppHandle& app,
              framework::InvokeRequest request) = nullptr;
};

// Settles a message whose injected application state is missing (never in a started program).
inline constexpr std::string_view kStateUnavailable = "application state is not available";

namespace detail {

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
  using result = R;
  using parameters = std::tuple<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};

template <class R>
struct Outcome {
  static constexpr bool valid = false;
};
template <class T>
struct Outcome<Result<T>> {
  static constexpr bool valid = true;
  static constexpr bool synchronous = true;
};
template <class T>
struct Outcome<Async<Result<T>>> {
  static constexpr bool valid = true;
  static constexpr bool synchronous = false;
};

template <class P>
using Bare = std::remove_cvref_t<P>;

template <class P>
inline constexpr bool is_state = std::is_same_v<Bare<P>, AppState>;
template <class P>
inline constexpr bool is_handle = std::is_same_v<Bare<P>, framework::AppHandle>;
template <class P>
inline constexpr bool is_injected = is_state<P> || is_handle<P>;

template <class P>
constexpr void check_parameter() {
  static_assert(!is_state<P> || std::is_same_v<P, const AppState&>,
                "the application state is taken as const AppState&");
  static_assert(!is_handle<P> || std::is_same_v<P, framework::AppHandle&>,
                "the application handle is taken as framework::AppHandle&");
  static_assert(is_injected<P> || !std::is_rvalue_reference_v<P>,
                "arguments are taken by value or by const reference");
}

template <class Tuple>
struct KeyCount;
template <class... P>
struct KeyCount<std::tuple<P...>> {
  static constexpr std::size_t value = (std::size_t{0} + ... + (is_injected<P> ? 0 : 1));
};

// Position among the key-reading parameters of parameter I.
template <std::size_t I, class... P>
constexpr std::size_t key_index() {
  constexpr bool injected[] = {is_injected<P>..., false};
  std::size_t index = 0;
  for (std::size_t i = 0; i < I; ++i) index += injected[i] ? 0 : 1;
  return index;
}

template <class P>
using Slot = std::conditional_t<is_injected<P>, Bare<P>*, std::optional<Bare<P>>>;

template <class P, std::size_t Key>
bool fill(Slot<P>& slot, const CommandEntry& entry, framework::AppHandle& app,
          const framework::InvokeRequest& request) {
  if constexpr (is_handle<P>) {
    slot = &app;
  } else if constexpr (is_state<P>) {
    slot = app.state<AppState>();
    if (!slot) {
      request.reject(std::string(kStateUnavailable));
      return false;
    }
  } else {
    auto value = read_command_argument<Bare<P>>(entry.name, entry.keys[Key], request.message());
    if (!value) {
      request.reject(std::move(value).take_error().message);
      return false;
    }
    slot.emplace(std::move(value).value());
  }
  return true;
}

template <class P>
decltype(auto) pass(Slot<P>& slot) {
  if constexpr (is_injected<P>) {
    return static_cast<P>(*slot);
  } else {
    return std::move(*slot);
  }
}

template <class T>
void settle(Result<T> outcome, framework::InvokeRequest request) {
  resolve_command_result(request, std::move(outcome));
}

template <class T>
void settle(Async<Result<T>> outcome, framework::InvokeRequest request) {
  std::move(outcome).on_ready([request = std::move(request)](Result<T> result) {
    resolve_command_result(request, std::move(result));
  });
}

template <auto Function, class... P, std::size_t... I>
void run_with(const CommandEntry& entry, framework::AppHandle& app,
              framework::InvokeRequest request, std::tuple<P...>*, std::index_sequence<I...>) {
  (void)entry;
  (void)app;
  std::tuple<Slot<P>...> slots;
  const bool ready =
      (fill<P, key_index<I, P...>()>(std::get<I>(slots), entry, app, request) && ...);
  if (!ready) return;
  settle(Function(pass<P>(std::get<I>(slots))...), std::move(request));
}

template <auto Function>
void run(const CommandEntry& entry, framework::AppHandle& app, framework::InvokeRequest request) {
  using Parameters = typename Signature<decltype(Function)>::parameters;
  run_with<Function>(entry, app, std::move(request), static_cast<Parameters*>(nullptr),
                     std::make_index_sequence<std::tuple_size_v<Parameters>>{});
}

template <class... P>
constexpr void check_parameters(std::tuple<P...>*) {
  (check_parameter<P>(), ...);
}

constexpr std::string_view unqualified(std::string_view name) {
  const std::size_t colons = name.rfind("::");
  return colons == std::string_view::npos ? name : name.substr(colons + 2);
}

template <auto Function, std::size_t N>
constexpr CommandEntry make_entry(std::string_view name, const std::string_view* keys) {
  using Shape = Signature<decltype(Function)>;
  using Parameters = typename Shape::parameters;
  static_assert(Outcome<typename Shape::result>::valid,
                "a command returns Result<T> or Async<Result<T>>");
  check_parameters(static_cast<Parameters*>(nullptr));
  static_assert(KeyCount<Parameters>::value == N,
                "list one key for each parameter that is not AppState or AppHandle");
  static_assert(N <= CommandEntry::kMaxKeys, "raise CommandEntry::kMaxKeys");
  CommandEntry entry;
  entry.name = unqualified(name);
  entry.synchronous = Outcome<typename Shape::result>::synchronous;
  for (std::size_t i = 0; i < N; ++i) entry.keys[i] = keys[i];
  entry.key_count = N;
  entry.run = &run<Function>;
  return entry;
}

}  // namespace detail

template <auto Function>
constexpr CommandEntry command_entry(std::string_view name) {
  return detail::make_entry<Function, 0>(name, nullptr);
}

template <auto Function, std::size_t N>
constexpr CommandEntry command_entry(std::string_view name, const std::string_view (&keys)[N]) {
  return detail::make_entry<Function, N>(name, keys);
}

}  // namespace warderlyn::command

// A CommandEntry for `function`, named after it, reading the listed keys in order.
#define WARDERLYN_COMMAND(function, ...) \
  ::warderlyn::command::command_entry<&function>(#function __VA_OPT__(, {__VA_ARGS__}))
