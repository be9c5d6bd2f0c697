#pragma once
// A small fixed set of threads for work that is not HTTP (file-system inspection, tool runs), so
// it never runs on the main thread or the network thread:
//
//   return framework::shared_worker_pool().run([targets] { return inspect(targets); });
//
// Jobs run in the order they were queued, as many at once as there are threads. A job's value
// arrives on the worker that ran it; continuations attached to the Async run there too. A job is
// copyable and does not throw.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/async.h"

namespace warderlyn::framework {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  // Runs every job still queued, then joins the threads: no Async handed out is left unfulfilled.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  template <class F>
  auto run(F job) -> Async<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    Promise<T> promise;
    Async<T> value = promise.async();
    post([job = std::move(job), promise]() mutable { promise.fulfil(job()); });
    return value;
  }

 private:
  void post(std::function<void()> job);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The process's pool, started on first use. It is never stopped: a long job still running when the
// program ends (a walk of a whole disk) must not hold the exit up.
WorkerPool& shared_worker_pool();

}  // namespace warderlyn::framework
