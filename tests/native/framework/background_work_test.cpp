// When the event loop ends, nothing of ours may still run while the process exits: requests in
// flight are settled and the threads behind the clients and the worker pool are gone before the
// exit's clean-up (library destructors, atexit handlers) begins.

#include "framework/background_work.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/http_client.h"
#include "framework/worker_pool.h"

namespace warderlyn::framework {
namespace {

int thread_count() {
  int threads = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return threads;
}

// The thread sanitizer starts a thread of its own with the process's first thread.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif
#else
constexpr int kSanitizerThreads = 0;
#endif

void report_threads_at_exit() {
  std::fprintf(stderr, "threads of ours when the exit began: %d\n",
               thread_count() - kSanitizerThreads);
}

// A port that connects and then never answers: the kernel accepts into the backlog.
std::string silent_address() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 64);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/held";
}

TEST(BackgroundWorkDeathTest, NothingOfOursRunsWhileTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string url = silent_address();
        auto own = HttpClient::build();
        auto main_loop = HttpClient::build_on_main_loop();
        if (!own || !main_loop) std::exit(2);
        std::atomic<int> failed{0};
        for (int i = 0; i < 10; ++i) {
          const HttpClient& client = i % 2 ? *own : *main_loop;
          client.send({"GET", url}).on_ready([&failed](HttpOutcome outcome) {
            failed += outcome.ok() ? 0 : 1;
          });
        }
        std::atomic<bool> job_ran{false};
        (void)shared_worker_pool().run([&job_ran] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          job_ran = true;
          return 0;
        });
        stop_background_work();
        std::fprintf(stderr, "settled %d, job %s\n", failed.load(), job_ran ? "ran" : "lost");
        std::atexit(report_threads_at_exit);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "settled 10, job ran\nthreads of ours when the exit began: 1\n");
}

}  // namespace
}  // namespace warderlyn::framework
