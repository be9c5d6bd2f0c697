// Agent pipeline figures, side by side in one run (by hand: ./build/bench/agent_pipeline_bench):
//   a) 1,000 agent_status calls started at once against an agent that answers after 1 s
//   b) one agent_status through the pipeline against a bare libcurl request, median of many
//   c) gateway_health while agent calls hang, against gateway_health alone
//   d) resident memory over 10,000 sequential calls

#include <curl/curl.h>
#include <sys/resource.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatch.h"
#include "bench_agent.h"
#include "command/app_state.h"
#include "framework/http_client.h"
#include "framework/invoke.h"
#include "support/fake_app.h"

using namespace warderlyn;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Blocks the way the real caller, an idle main loop, does: woken when the value arrives.
template <class T>
T wait_for(Async<T> async) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable signal;
    std::optional<T> value;
  };
  auto slot = std::make_shared<Slot>();
  std::move(async).on_ready([slot](T value) {
    {
      std::lock_guard lock(slot->mutex);
      slot->value.emplace(std::move(value));
    }
    slot->signal.notify_one();
  });
  std::unique_lock lock(slot->mutex);
  slot->signal.wait(lock, [&] { return slot->value.has_value(); });
  return std::move(*slot->value);
}

// The program's state aimed at the two peers, behind a display-free application handle;
// destroying it settles the calls still in flight.
std::unique_ptr<testing::FakeApp> state_for(const std::string& agent, const std::string& gateway) {
  auto client = framework::HttpClient::build();
  if (!client) {
    std::fprintf(stderr, "no client: %s\n", client.error().c_str());
    std::exit(1);
  }
  auto app = std::make_unique<testing::FakeApp>();
  app->manage(std::make_shared<AppState>(agent, gateway, std::move(client).value()));
  return app;
}

// Hands the page's promise its value.
class PromiseSettler : public framework::Settler {
 public:
  void resolve(Json value) override { promise.fulfil(std::move(value)); }
  void reject(std::string error) override { promise.fulfil(fail(std::move(error))); }

  Promise<Result<Json>> promise;
};

// A command called as the page calls it: by name, through the dispatcher.
Async<Result<Json>> invoke(framework::AppHandle& app, std::string_view command) {
  auto settler = std::make_shared<PromiseSettler>();
  auto settled = settler->promise.async();
  app::dispatch_command(app, framework::InvokeRequest(Json{{"cmd", command}}, settler));
  return settled;
}

Async<Result<Json>> agent_status(framework::AppHandle& app) { return invoke(app, "agent_status"); }
Async<Result<Json>> gateway_health(framework::AppHandle& app) {
  return invoke(app, "gateway_health");
}

double percentile(std::vector<double> values, int percent) {
  std::sort(values.begin(), values.end());
  return values[values.size() * percent / 100];
}

double median(std::vector<double> values) { return percentile(std::move(values), 50); }

// Processor time of the whole process (every thread, the bench agent's included), in ms.
double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

const char* verdict(bool ok) { return ok ? "PASS" : "FAIL"; }

bool all_settle(framework::AppHandle& state, int count, int& failures) {
  std::mutex mutex;
  std::condition_variable done;
  int left = count;
  failures = 0;
  for (int i = 0; i < count; ++i) {
    agent_status(state).on_ready([&](Result<Json> result) {
      std::lock_guard lock(mutex);
      if (!result) ++failures;
      if (--left == 0) done.notify_one();
    });
  }
  std::unique_lock lock(mutex);
  return done.wait_for(lock, 30s, [&] { return left == 0; });
}

size_t discard(char*, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->clear();
  return size * count;
}

}  // namespace

int main() {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  bool all_ok = true;

  {  // a) 1,000 at once against a 1-second agent
    bench::BenchAgent slow_agent(1000ms);
    auto state = state_for(slow_agent.base_url(), "");
    auto start = Clock::now();
    bool one_ok = wait_for(agent_status(*state)).ok();
    const double one = ms_since(start);
    int failures = 0;
    start = Clock::now();
    const bool settled = all_settle(*state, 1000, failures);
    const double thousand = ms_since(start);
    const bool ok = one_ok && settled && failures == 0 && thousand <= 1.5 * one;
    all_ok = all_ok && ok;
    std::printf("a) one call %.0f ms; 1000 at once %.0f ms (%.2fx), %d failed   %s (limit 1.5x)\n",
                one, thousand, thousand / one, failures, verdict(ok));
  }

  {  // b) pipeline against bare libcurl, same endpoint, same thread waiting
    bench::BenchAgent agent(0ms);
    auto state = state_for(agent.base_url(), "");
    constexpr int kRounds = 3000;
    std::vector<double> pipeline;
    std::vector<double> bare;
    const std::string url = agent.base_url() + "/v1/local-agent/status";
    CURL* easy = curl_easy_init();
    std::string sink;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    for (int warm = 0; warm < 200; ++warm) {
      (void)wait_for(agent_status(*state));
      curl_easy_perform(easy);
    }
    double pipeline_cpu = 0;
    double bare_cpu = 0;
    // Two separate phases, so neither side's threads are still busy while the other is timed.
    for (int i = 0; i < kRounds; ++i) {
      const double cpu = cpu_ms();
      const auto start = Clock::now();
      (void)wait_for(agent_status(*state));
      pipeline.push_back(ms_since(start));
      pipeline_cpu += cpu_ms() - cpu;
    }
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < kRounds; ++i) {
      const double cpu = cpu_ms();
      const auto start = Clock::now();
      curl_easy_perform(easy);
      bare.push_back(ms_since(start));
      bare_cpu += cpu_ms() - cpu;
    }
    curl_easy_cleanup(easy);
    const double ours = median(pipeline);
    const double theirs = median(bare);
    const bool ok = ours <= 1.3 * theirs;
    all_ok = all_ok && ok;
    std::printf("b) median agent_status %.1f us; bare libcurl %.1f us (%.2fx)   %s (limit 1.3x)\n",
                ours * 1000, theirs * 1000, ours / theirs, verdict(ok));
    std::printf(
        "   10th percentile %.1f us against %.1f us (%.2fx); CPU per call %.1f us against %.1f "
        "us\n",
        percentile(pipeline, 10) * 1000, percentile(bare, 10) * 1000,
        percentile(pipeline, 10) / percentile(bare, 10), pipeline_cpu * 1000 / kRounds,
        bare_cpu * 1000 / kRounds);
  }

  {  // c) a hanging agent delays no gateway call
    bench::BenchAgent hanging_agent(-1ms);
    bench::BenchAgent gateway(0ms);
    auto state = state_for(hanging_agent.base_url(), gateway.base_url());
    auto probe = [&] {
      std::vector<double> times;
      for (int i = 0; i < 300; ++i) {
        auto start = Clock::now();
        (void)wait_for(gateway_health(*state));
        times.push_back(ms_since(start));
      }
      return median(times);
    };
    const double alone = probe();
    std::atomic<int> hung_settled{0};
    for (int i = 0; i < 200; ++i) {
      agent_status(*state).on_ready([&](auto) { ++hung_settled; });
    }
    while (hanging_agent.requests_seen() < 200) std::this_thread::sleep_for(1ms);
    const double loaded = probe();
    const bool ok = hung_settled.load() == 0 && loaded <= std::max(2 * alone, alone + 1.0);
    all_ok = all_ok && ok;
    std::printf(
        "c) median gateway_health %.2f ms alone, %.2f ms with 200 agent calls hanging   %s\n",
        alone, loaded, verdict(ok));
    state.reset();  // settles the hanging calls before their agent goes away
  }

  {  // d) memory over 10,000 sequential calls
    bench::BenchAgent agent(0ms);
    auto state = state_for(agent.base_url(), "");
    for (int i = 0; i < 1000; ++i) (void)wait_for(agent_status(*state));
    const long before = resident_kib();
    for (int i = 0; i < 10000; ++i) (void)wait_for(agent_status(*state));
    const long after = resident_kib();
    const bool ok = after - before < 1024;
    all_ok = all_ok && ok;
    std::printf(
        "d) resident memory %ld KiB before, %ld KiB after 10,000 calls (%+ld KiB)   %s (limit +1 "
        "MiB)\n",
        before, after, after - before, verdict(ok));
  }
  return all_ok ? 0 : 1;
}
