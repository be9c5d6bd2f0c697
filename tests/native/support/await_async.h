#pragma once
// Blocks a test until an Async value arrives.

#include <future>
#include <utility>

#include "common/async.h"

namespace warderlyn::testing {

template <class T>
T await(Async<T> async) {
  std::promise<T> promise;
  std::future<T> future = promise.get_future();
  std::move(async).on_ready([&promise](T value) { promise.set_value(std::move(value)); });
  return future.get();
}

}  // namespace warderlyn::testing
