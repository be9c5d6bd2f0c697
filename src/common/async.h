#pragma once
// A one-shot value that arrives later, on whatever thread produces it. Continuations run on the
// producing thread (or inline when the value is already there); nothing here blocks.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace warderlyn {

template <class T>
class Async;

namespace detail {
template <class T>
struct AsyncState {
  std::mutex mutex;
  std::optional<T> value;
  std::function<void(T)> continuation;
  bool fulfilled = false;
};
}  // namespace detail

// The producing side. Fulfilling twice is a programming error and the second value is dropped.
template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::AsyncState<T>>()) {}

  void fulfil(T value) const {
    std::function<void(T)> next;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->fulfilled) return;
      state_->fulfilled = true;
      if (!state_->continuation) {
        state_->value.emplace(std::move(value));
        return;
      }
      next = std::move(state_->continuation);
    }
    next(std::move(value));
  }

  Async<T> async() const { return Async<T>(state_); }

 private:
  std::shared_ptr<detail::AsyncState<T>> state_;
};

template <class T>
class [[nodiscard]] Async {
 public:
  using value_type = T;

  static Async ready(T value) {
    Promise<T> promise;
    promise.fulfil(std::move(value));
    return promise.async();
  }

  // Runs `f` once with the value. Only one continuation may be attached.
  void on_ready(std::function<void(T)> f) && {
    std::optional<T> now;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->value) {
        now = std::move(state_->value);
        state_->value.reset();
      } else {
        state_->continuation = std::move(f);
        return;
      }
    }
    f(std::move(*now));
  }

  // Maps the value; `f` may return a plain value or another Async.
  template <class F>
  auto then(F f) && {
    using R = std::invoke_result_t<F, T>;
    if constexpr (is_async<R>::value) {
      using U = typename R::value_type;
      Promise<U> next;
      std::move(*this).on_ready([f = std::move(f), next](T value) mutable {
        f(std::move(value)).on_ready([next](U inner) { next.fulfil(std::move(inner)); });
      });
      return next.async();
    } else {
      Promise<R> next;
      std::move(*this).on_ready(
          [f = std::move(f), next](T value) mutable { next.fulfil(f(std::move(value))); });
      return next.async();
    }
  }

 private:
  template <class U>
  struct is_async : std::false_type {};
  template <class U>
  struct is_async<Async<U>> : std::true_type {};

  friend class Promise<T>;
  explicit Async(std::shared_ptr<detail::AsyncState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::AsyncState<T>> state_;
};

}  // namespace warderlyn
