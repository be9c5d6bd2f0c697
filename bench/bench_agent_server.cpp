// The loopback agent and the libcurl baseline for the page benchmark (page_pipeline_bench.mjs).
//
//   bench_agent_server serve [MiB]   prints {"url": ...} and serves until its input closes:
//     .../firewall/policy  never answers        .../threat-intelligence/feed  answers after 1 s
//     .../ids-ips/alerts   MiB of JSON records  (default 63)     anything else  the status record
//     .../firewall/summary  one JSON string of MiB    .../ids-ips/summary  an array of numbers
//     .../wifi-security/posture  23 MiB of JSON records
//   bench_agent_server curl URL CALLS ROUNDS [WARM]
//     prints the mean of CALLS blocking libcurl requests to URL, in microseconds, once per round,
//     after WARM requests (default 100)

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_agent.h"

using namespace warderlyn;
using namespace std::chrono_literals;

namespace {

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int curl_rounds(const char* url, int calls, int rounds, int warm_calls) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  for (int warm = 0; warm < warm_calls; ++warm) curl_easy_perform(easy);
  std::printf("[");
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) curl_easy_perform(easy);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        calls;
    std::printf("%s%.1f", round ? "," : "", us);
  }
  std::printf("]\n");
  curl_easy_cleanup(easy);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "serve";
  if (mode == "curl" && (argc == 5 || argc == 6))
    return curl_rounds(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                       argc == 6 ? std::atoi(argv[5]) : 100);
  if (mode != "serve") {
    std::fprintf(stderr, "usage: %s serve [MiB] | curl URL CALLS ROUNDS [WARM]\n", argv[0]);
    return 2;
  }
  const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 63;
  bench::BenchAgent agent({
      {"/v1/local-agent/network-security/firewall/policy", -1ms, nullptr},
      {"/v1/local-agent/threat-intelligence/feed", 1000ms, nullptr},
      {"/v1/local-agent/security-perimeter/ids-ips/alerts", 0ms,
       bench::records_of_size((mib << 20) - 4096)},
      {"/v1/local-agent/network-security/firewall/summary", 0ms,
       bench::string_of_size((mib << 20) - 4096)},
      {"/v1/local-agent/security-perimeter/ids-ips/summary", 0ms,
       bench::numbers_of_size((mib << 20) - 4096)},
      {"/v1/local-agent/network-security/wifi-security/posture", 0ms,
       bench::records_of_size((std::size_t{23} << 20) - 4096)},
  });
  std::printf("{\"url\":\"%s\"}\n", agent.base_url().c_str());
  std::fflush(stdout);
  char sink[256];
  while (read(0, sink, sizeof sink) > 0) {
  }
  return 0;
}
