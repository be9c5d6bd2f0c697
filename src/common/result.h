/*
 * Carries either a value or an error message back to the caller, who tests it before reading one
 * side. The general form keeps the two in a variant; the void form keeps only an optional error,
 * where none means success. The implicit constructors let a function return a plain value or
 * fail(...) directly.
 */
#pragma once
// A value or one user-facing error sentence: the only way failures cross a command boundary.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace warderlyn {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Reading the value of a failed result throws std::bad_variant_access, as does reading the error
  // of a successful one.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(v_).message; }
  Error take_error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  // Call only on a failure: a success holds no Error to dereference.
  const std::string& error() const { return error_->message; }
  Error take_error() && { return std::move(*error_); }

 private:
  std::optional<Error> error_;
};

inline Result<void> success() { return {}; }

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};
// Const and references are stripped first, so is_result_v<const Result<int>&> is true.
template <class T>
inline constexpr bool is_result_v = is_result<std::remove_cvref_t<T>>::value;

}  // namespace warderlyn
