#pragma once
// A loopback agent for the benchmarks: one epoll thread that keeps any number of connections
// and answers every request after a fixed delay, or never. Cheap enough that the figures measure
// the client, not the peer.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace warderlyn::bench {

// What requests whose target starts with `prefix` get: `body` (a 200 JSON reply) after `delay`;
// a negative delay never replies.
struct BenchRoute {
  std::string prefix;
  std::chrono::milliseconds delay{0};
  std::shared_ptr<const std::string> body;
};

// A JSON array of records of about `bytes`, the same every time.
std::shared_ptr<const std::string> records_of_size(std::size_t bytes);
// One JSON string of about `bytes`, and an array of numbers: both written as the page's own
// JSON.stringify would write them, so the page can parse the very same text.
std::shared_ptr<const std::string> string_of_size(std::size_t bytes);
std::shared_ptr<const std::string> numbers_of_size(std::size_t bytes);

class BenchAgent {
 public:
  // `delay` before each reply (the status record); a negative delay never replies.
  explicit BenchAgent(std::chrono::milliseconds delay);
  // The first route whose prefix matches answers; anything else gets the status record at once.
  BenchAgent(std::vector<BenchRoute> routes, std::uint16_t port = 0);
  ~BenchAgent();
  BenchAgent(const BenchAgent&) = delete;
  BenchAgent& operator=(const BenchAgent&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::uint16_t port() const { return port_; }
  std::uint64_t requests_seen() const { return requests_.load(); }

 private:
  void run();

  const BenchRoute& route_for(const std::string& target) const;

  std::vector<BenchRoute> routes_;
  BenchRoute fallback_;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> requests_{0};
  std::thread thread_;
};

}  // namespace warderlyn::bench
