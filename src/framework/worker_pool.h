#pragma once
// A small fixed set of threads for work that is not HTTP (file-system inspection, tool runs), so
// it never runs on the main thread or the network thread:
//
//   return framework::shared_worker_pool().run([targets] { return inspect(targets); });
//
// Jobs run in the order they were queued, as many at once as there are threads. A job's value
// arrives on the worker that ran it; continuations attached to the Async run there too. A job is
// copyable and does not throw. Once the pool has stopped, a job runs at once on the caller's
// thread, so no value handed out is ever lost.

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
  ~WorkerPool();  // stops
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

  void post(std::function<void()> job);

  // Runs every job still queued, then joins the threads. Safe to call more than once.
  void stop();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The process's pool, started on first use and stopped with the rest of the background work when
// the event loop ends (framework/background_work.h).
WorkerPool& shared_worker_pool();

}  // namespace warderlyn::framework
