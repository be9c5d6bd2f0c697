#include "bench_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace warderlyn::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kStatusBody =
    R"({"connected":true,"node_id":"bench-1","endpoint":"10.0.0.1:51820","killswitch_enabled":false,"dns_enabled":true,"last_error":null,"last_connected_at":"2024-01-01T00:00:00Z"})";

// Content-Length tells the client where the reply ends, so the connection can stay open for the
// next request.
std::shared_ptr<const std::string> reply_for(const std::string& body) {
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ";
  reply += std::to_string(body.size());
  reply += "\r\n\r\n";
  reply += body;
  return std::make_shared<const std::string>(std::move(reply));
}

// Replies waiting to go out, shared between connections: a large one is never copied.
struct Connection {
  std::string input;
  // Each entry pairs a reply with the number of its bytes already sent; only the front one can be
  // partly sent.
  std::deque<std::pair<std::shared_ptr<const std::string>, std::size_t>> output;
};

}  // namespace

std::shared_ptr<const std::string> records_of_size(std::size_t bytes) {
  std::string text = "[";
  // The size is tested before each record, so the text can pass `bytes` by up to one record and
  // the closing bracket; 0 or 1 gives an empty array.
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (i) text += ',';
    text +=
        R"({"id":"item-)" + std::to_string(i) +
        R"(","severity":"high","score":12.5,"tags":["a","bb","ccc"],"open":true,"note":"text \u00e9"})";
  }
  text += ']';
  return std::make_shared<const std::string>(std::move(text));
}

std::shared_ptr<const std::string> string_of_size(std::size_t bytes) {
  std::string text = "\"";
  // Whole 14-byte phrases only, so the result stays within `bytes` once that is at least 2: for 50
  // the text grows 1, 15, 29, 43, and the closing quote makes 44.
  static constexpr std::string_view kWords = "alert on host ";
  while (text.size() + kWords.size() < bytes) text += kWords;
  text += '"';
  return std::make_shared<const std::string>(std::move(text));
}

std::shared_ptr<const std::string> numbers_of_size(std::size_t bytes) {
  std::string text = "[";
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (i) text += ',';
    // Gives 0, 37.5, 74, 111.5 and so on; the remainder first wraps at i = 2703, where 100011
    // becomes 8.
    text += std::to_string(i * 37 % 100003);
    if (i % 2) text += ".5";
  }
  text += ']';
  return std::make_shared<const std::string>(std::move(text));
}

BenchAgent::BenchAgent(std::chrono::milliseconds delay) : BenchAgent(std::vector<BenchRoute>{}) {
  fallback_.delay = delay;
}

BenchAgent::BenchAgent(std::vector<BenchRoute> routes, std::uint16_t port)
    : routes_(std::move(routes)) {
  fallback_.body = std::make_shared<const std::string>(kStatusBody);
  // Turns each plain JSON body into a complete HTTP reply. This must come before fallback_.body is
  // wrapped itself, or a route without a body would get two sets of headers.
  for (BenchRoute& route : routes_) {
    if (!route.body) route.body = fallback_.body;
    route.body = reply_for(*route.body);
  }
  fallback_.body = reply_for(*fallback_.body);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 4096) != 0) {
    throw std::runtime_error(std::string("bench agent cannot listen: ") + std::strerror(errno));
  }
  // With port 0 the kernel picks a free port, so the real one is read back for base_url().
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listen_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &event);
  event.data.fd = wake_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
  thread_ = std::thread([this] { run(); });
}

BenchAgent::~BenchAgent() {
  // Set before the write, so the loop finds it true when the eventfd wakes it from a wait that may
  // have no timeout.
  stopping_ = true;
  std::uint64_t one = 1;
  (void)!::write(wake_fd_, &one, sizeof one);
  thread_.join();
  ::close(wake_fd_);
  ::close(epoll_fd_);
  ::close(listen_fd_);
}

// The first match wins, so a longer prefix must be listed before a shorter one that also covers
// it.
const BenchRoute& BenchAgent::route_for(const std::string& target) const {
  for (const BenchRoute& route : routes_) {
    if (target.starts_with(route.prefix)) return route;
  }
  return fallback_;
}

void BenchAgent::run() {
  std::unordered_map<int, Connection> connections;
  // Replies due at a time, in order of that time.
  std::multimap<Clock::time_point, std::pair<int, std::shared_ptr<const std::string>>> due;

  auto flush = [&](int fd, Connection& connection) {
    while (!connection.output.empty()) {
      auto& [reply, sent_so_far] = connection.output.front();
      ssize_t sent =
          ::send(fd, reply->data() + sent_so_far, reply->size() - sent_so_far, MSG_NOSIGNAL);
      if (sent <= 0) break;
      sent_so_far += static_cast<std::size_t>(sent);
      if (sent_so_far == reply->size()) connection.output.pop_front();
    }
    epoll_event event{};
    // Asks for writability only while output is left: epoll is level-triggered here, so an idle
    // socket with room to send would otherwise wake the loop endlessly.
    event.events = EPOLLIN | (connection.output.empty() ? 0u : static_cast<unsigned>(EPOLLOUT));
    event.data.fd = fd;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event);
  };
  auto close_connection = [&](int fd) {
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    connections.erase(fd);
  };
  // Takes every complete request out of the input and answers or schedules it.
  auto take_requests = [&](int fd, Connection& connection) {
    for (;;) {
      std::size_t head_end = connection.input.find("\r\n\r\n");
      if (head_end == std::string::npos) return;
      std::size_t body = 0;
      std::size_t at = connection.input.find("Content-Length:");
      if (at == std::string::npos) at = connection.input.find("content-length:");
      // A match past the head belongs to a body or a later request and is ignored. 15 is the
      // length of the header name with its colon; strtoul skips the space after it.
      if (at != std::string::npos && at < head_end)
        body = std::strtoul(connection.input.c_str() + at + 15, nullptr, 10);
      // With the blank line at offset 100 and a 20-byte body, 124 bytes must be there; until then
      // the input is kept for the next read.
      if (connection.input.size() < head_end + 4 + body) return;
      const std::size_t target_start = connection.input.find(' ') + 1;
      const std::string target = connection.input.substr(
          target_start, connection.input.find(' ', target_start) - target_start);
      // Removes just this request, so the loop can go on with any that followed it in the same
      // read.
      connection.input.erase(0, head_end + 4 + body);
      // Counted before the delay is looked at, so requests that never get a reply count too.
      ++requests_;
      const BenchRoute& route = route_for(target);
      if (route.delay.count() < 0) continue;
      if (route.delay.count() == 0) {
        // Only queued here; the event loop calls flush once take_requests returns.
        connection.output.emplace_back(route.body, 0);
      } else {
        due.emplace(Clock::now() + route.delay, std::make_pair(fd, route.body));
      }
    }
  };

  std::vector<epoll_event> events(1024);
  while (!stopping_) {
    int timeout = -1;
    if (!due.empty()) {
      auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(due.begin()->first - Clock::now());
      // The cast drops the fraction, so 2.7 ms becomes 2 and the wait 3. Without the added 1 the
      // loop would wake early and spin on zero timeouts until the reply is due.
      timeout = wait.count() < 0 ? 0 : static_cast<int>(wait.count()) + 1;
    }
    int ready = ::epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), timeout);
    for (int i = 0; i < ready; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_fd_) continue;
      if (fd == listen_fd_) {
        // Accepts until none is pending, so a burst of connections is taken in one wake-up; the
        // listener is non-blocking, which ends the loop.
        for (;;) {
          int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (client < 0) break;
          int yes = 1;
          ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
          epoll_event event{};
          event.events = EPOLLIN;
          event.data.fd = client;
          ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, client, &event);
          connections[client];
        }
        continue;
      }
      auto it = connections.find(fd);
      if (it == connections.end()) continue;
      Connection& connection = it->second;
      if (events[i].events & EPOLLIN) {
        char buffer[16384];
        bool closed = false;
        for (;;) {
          ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
          if (got > 0) {
            connection.input.append(buffer, static_cast<std::size_t>(got));
            continue;
          }
          // Zero means the peer closed; EAGAIN or EWOULDBLOCK only means that everything received
          // so far has been read.
          closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
          break;
        }
        if (closed) {
          close_connection(fd);
          // The map entry is gone, so `connection` must not be touched again.
          continue;
        }
        take_requests(fd, connection);
      }
      flush(fd, connection);
    }
    // Read once per pass: a reply falling due during the loop below waits for the next pass.
    const auto now = Clock::now();
    while (!due.empty() && due.begin()->first <= now) {
      // Copies the pair, so the fd and the reply outlive the erase on the next line.
      auto [fd, reply] = due.begin()->second;
      due.erase(due.begin());
      auto it = connections.find(fd);
      if (it == connections.end()) continue;
      it->second.output.emplace_back(std::move(reply), 0);
      flush(fd, it->second);
    }
  }
  for (auto& [fd, connection] : connections) ::close(fd);
}

}  // namespace warderlyn::bench
