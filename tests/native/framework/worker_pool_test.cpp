// The worker pool: jobs run off the caller's thread, side by side, and none is lost when the pool
// ends.

#include "framework/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "support/await_async.h"

namespace warderlyn::framework {
namespace {

using testing::await;

TEST(WorkerPool, RunsJobsOffTheCallersThread) {
  for (WorkerPool* pool : {&shared_worker_pool(), &shared_worker_pool()}) {
    const std::thread::id caller = std::this_thread::get_id();
    const auto ran_on = await(pool->run([] { return std::this_thread::get_id(); }));
    EXPECT_NE(ran_on, caller);
  }
  EXPECT_EQ(&shared_worker_pool(), &shared_worker_pool());
  // The value arrives on the worker, and continuations chain from there.
  EXPECT_EQ(await(shared_worker_pool().run([] { return 20; }).then([](int n) { return n + 1; })),
            21);
}

TEST(WorkerPool, OneLongJobLeavesTheOthersMoving) {
  WorkerPool pool(2);
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  // The first job holds its thread until the second one, queued after it, has run.
  Async<bool> held = pool.run(
      [release] { return release.wait_for(std::chrono::minutes(1)) == std::future_status::ready; });
  Async<int> other = pool.run([&released] {
    released.set_value();
    return 7;
  });
  EXPECT_EQ(await(std::move(other)), 7);
  EXPECT_TRUE(await(std::move(held))) << "the second job never ran beside the first";
}

TEST(WorkerPool, EndingThePoolRunsWhatWasQueued) {
  std::atomic<int> ran{0};
  std::vector<Async<int>> values;
  {
    WorkerPool pool(1);
    for (int i = 0; i < 50; ++i) {
      values.push_back(pool.run([&ran, i] {
        ran.fetch_add(1);
        return i;
      }));
    }
  }
  ASSERT_EQ(ran.load(), 50);  // else some values would never arrive
  for (int i = 0; i < 50; ++i) EXPECT_EQ(await(std::move(values[i])), i);
}

}  // namespace
}  // namespace warderlyn::framework
