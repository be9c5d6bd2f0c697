#pragma once
// A loopback agent for the benchmarks: one epoll thread that keeps any number of connections
// and answers every request after a fixed delay, or never. Cheap enough that the figures measure
// the client, not the peer.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace warderlyn::bench {

class BenchAgent {
 public:
  // `delay` before each reply; a negative delay never replies.
  explicit BenchAgent(std::chrono::milliseconds delay);
  ~BenchAgent();
  BenchAgent(const BenchAgent&) = delete;
  BenchAgent& operator=(const BenchAgent&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::uint64_t requests_seen() const { return requests_.load(); }

 private:
  void run();

  std::chrono::milliseconds delay_;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> requests_{0};
  std::thread thread_;
};

}  // namespace warderlyn::bench
