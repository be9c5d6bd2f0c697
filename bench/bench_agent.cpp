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
#include <map>
#include <queue>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace warderlyn::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kStatusBody =
    R"({"connected":true,"node_id":"bench-1","endpoint":"10.0.0.1:51820","killswitch_enabled":false,"dns_enabled":true,"last_error":null,"last_connected_at":"2024-01-01T00:00:00Z"})";

std::string reply_text() {
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ";
  reply += std::to_string(kStatusBody.size());
  reply += "\r\n\r\n";
  reply += kStatusBody;
  return reply;
}

struct Connection {
  std::string input;
  std::string output;
};

}  // namespace

BenchAgent::BenchAgent(std::chrono::milliseconds delay) : delay_(delay) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 4096) != 0) {
    throw std::runtime_error(std::string("bench agent cannot listen: ") + std::strerror(errno));
  }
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
  stopping_ = true;
  std::uint64_t one = 1;
  (void)!::write(wake_fd_, &one, sizeof one);
  thread_.join();
  ::close(wake_fd_);
  ::close(epoll_fd_);
  ::close(listen_fd_);
}

void BenchAgent::run() {
  const std::string reply = reply_text();
  std::unordered_map<int, Connection> connections;
  // Replies due at a time, in order of that time.
  std::multimap<Clock::time_point, int> due;

  auto flush = [&](int fd, Connection& connection) {
    while (!connection.output.empty()) {
      ssize_t sent = ::send(fd, connection.output.data(), connection.output.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      connection.output.erase(0, static_cast<std::size_t>(sent));
    }
    epoll_event event{};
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
      if (at != std::string::npos && at < head_end)
        body = std::strtoul(connection.input.c_str() + at + 15, nullptr, 10);
      if (connection.input.size() < head_end + 4 + body) return;
      connection.input.erase(0, head_end + 4 + body);
      ++requests_;
      if (delay_.count() < 0) continue;
      if (delay_.count() == 0) {
        connection.output += reply;
      } else {
        due.emplace(Clock::now() + delay_, fd);
      }
    }
  };

  std::vector<epoll_event> events(1024);
  while (!stopping_) {
    int timeout = -1;
    if (!due.empty()) {
      auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(due.begin()->first - Clock::now());
      timeout = wait.count() < 0 ? 0 : static_cast<int>(wait.count()) + 1;
    }
    int ready = ::epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), timeout);
    for (int i = 0; i < ready; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_fd_) continue;
      if (fd == listen_fd_) {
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
          closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
          break;
        }
        if (closed) {
          close_connection(fd);
          continue;
        }
        take_requests(fd, connection);
      }
      flush(fd, connection);
    }
    const auto now = Clock::now();
    while (!due.empty() && due.begin()->first <= now) {
      const int fd = due.begin()->second;
      due.erase(due.begin());
      auto it = connections.find(fd);
      if (it == connections.end()) continue;
      it->second.output += reply;
      flush(fd, it->second);
    }
  }
  for (auto& [fd, connection] : connections) ::close(fd);
}

}  // namespace warderlyn::bench
