/*
 * Runs a small HTTP/1.1 server on a loopback port that records requests and answers as the test
 * tells it. One thread accepts connections and gives each its own thread, which reads a request,
 * records it, asks the current responder for a reply and sends it with the delays that reply
 * carries. One mutex guards the records, the responder, the open descriptors and the stop flag.
 * The destructor wakes blocked threads by shutting down their sockets, then joins them.
 */
#include "support/loopback_peer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace warderlyn::testing {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // The four-iterator form returns false for names of different length. The lambda takes unsigned
  // char because std::tolower is undefined for negative values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, writing to a
    // connection the client has closed would raise SIGPIPE and end the test process.
    ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

const char* reason_for(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Whatever";
  }
}

}  // namespace

// Names match in any letter case; if a header is repeated, the first value is returned.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::header_names() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

// Status 200 with body "{}" and no extra headers gives the head "HTTP/1.1 200 OK", then
// "Content-Length: 2" and a blank line. The length is added here, so extra_headers should not
// carry one, and its lines must come without a line ending.
ScriptedReply ScriptedReply::with_status(int status, std::string body,
                                         std::vector<std::string> extra_headers) {
  ScriptedReply reply;
  reply.head = "HTTP/1.1 " + std::to_string(status) + " " + reason_for(status) + "\r\n";
  for (const std::string& line : extra_headers) reply.head += line + "\r\n";
  reply.head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::json(int status, std::string body) {
  return with_status(status, std::move(body), {"Content-Type: application/json"});
}

ScriptedReply ScriptedReply::redirect(int status, std::string location) {
  return with_status(status, {}, {"Location: " + location});
}

ScriptedReply ScriptedReply::hang_up() {
  ScriptedReply reply;
  reply.close_without_reply = true;
  return reply;
}

LoopbackPeer::LoopbackPeer() {
  responder_ = [](const RecordedRequest&) { return ScriptedReply::json(200, "{}"); };
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, so peers can run side by side; getsockname below
  // finds out which one.
  address.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 4096) != 0) {
    ADD_FAILURE() << "loopback peer cannot listen: " << std::strerror(errno);
  }
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listening socket and the responder set above.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackPeer::~LoopbackPeer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Wakes connection threads blocked in recv, send or poll. The descriptors are not closed here,
    // since each thread closes its own.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  stop_signal_.notify_all();
  ::shutdown(listen_fd_, SHUT_RDWR);
  // Joined before the listening socket is closed, so accept never works on a reused descriptor
  // number. After this, no new connection threads can appear.
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // The threads are moved out and joined without the lock, because each needs it to finish.
    threads.swap(connection_threads_);
  }
  for (auto& thread : threads) thread.join();
}

std::string LoopbackPeer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackPeer::respond(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void LoopbackPeer::reply_always(ScriptedReply reply) {
  respond([reply](const RecordedRequest&) { return reply; });
}

std::vector<RecordedRequest> LoopbackPeer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

RecordedRequest LoopbackPeer::last_request() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) {
    ADD_FAILURE() << "the peer received no request";
    return {};
  }
  return requests_.back();
}

int LoopbackPeer::closed_before_body() const {
  std::lock_guard lock(mutex_);
  return closed_before_body_;
}

int LoopbackPeer::connections_accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

// Forgets the requests only; the counts of accepted and early-closed connections carry on.
void LoopbackPeer::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Sleeps for the duration but wakes at once when the peer is being destroyed. True means the time
// passed, false that the connection should end.
bool LoopbackPeer::pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !stop_signal_.wait_for(lock, duration, [this] { return stopping_; });
}

void LoopbackPeer::accept_loop() {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // These two errors concern a single call or connection, so accepting goes on. Any other
      // error, such as the one after the destructor's shutdown, ends the thread.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // Head and body go out in separate sends; without TCP_NODELAY a small second one could be held
    // back until the first is acknowledged.
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // The stop check and the registration share one lock. Either the destructor finds this
    // descriptor in open_fds_ and shuts it down, or this loop sees stopping_ and closes it.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    open_fds_.push_back(fd);
    int connection = ++accepted_;
    connection_threads_.emplace_back([this, fd, connection] { serve(fd, connection); });
  }
}

void LoopbackPeer::serve(int fd, int connection) {
  // Holds bytes received but not yet consumed. It outlives a single request, as one recv may bring
  // the end of one request and the start of the next.
  std::string pending;
  char chunk[16384];
  auto read_more = [&]() {
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
    return true;
  };
  for (;;) {
    std::size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more()) goto done;
    }
    {
      RecordedRequest request;
      request.connection = connection;
      std::string_view head(pending.data(), head_end);
      std::size_t line_end = head.find("\r\n");
      request.request_line = std::string(head.substr(0, line_end));
      std::size_t first_space = request.request_line.find(' ');
      std::size_t last_space = request.request_line.rfind(' ');
      request.method = request.request_line.substr(0, first_space);
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
      // position 4, "/a". With fewer than two spaces the target stays empty.
      if (first_space != std::string::npos && last_space > first_space) {
        request.target = request.request_line.substr(first_space + 1, last_space - first_space - 1);
      }
      std::size_t content_length = 0;
      std::size_t at = line_end == std::string_view::npos ? head.size() : line_end + 2;
      while (at < head.size()) {
        std::size_t next = head.find("\r\n", at);
        if (next == std::string_view::npos) next = head.size();
        std::string_view line = head.substr(at, next - at);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
          std::string name(line.substr(0, colon));
          std::string_view value = line.substr(colon + 1);
          while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
          if (same_name(name, "content-length")) content_length = std::stoul(std::string(value));
          request.headers.emplace_back(std::move(name), std::string(value));
        }
        at = next + 2;
      }
      // The 4 is the blank-line separator. "POST / HTTP/1.1" with the single header
      // "Content-Length: 2" has head_end 34, so the request takes 34 + 4 + 2 = 40 bytes. Without
      // that header the body counts as empty.
      const std::size_t total = head_end + 4 + content_length;
      while (pending.size() < total) {
        if (!read_more()) goto done;
      }
      request.body = pending.substr(head_end + 4, content_length);
      request.raw = pending.substr(0, total);
      pending.erase(0, total);

      Responder responder;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // Copied under the lock but called outside it, so a responder may block or call the peer's
        // own methods without deadlock. The request is already recorded by then.
        responder = responder_;
      }
      ScriptedReply reply = responder(request);
      if (reply.close_without_reply) goto done;
      if (reply.head_delay.count() > 0 && !pause(reply.head_delay)) goto done;
      if (!send_all(fd, reply.head)) goto done;
      if (reply.body_until_hang_up.count() > 0) {
        pollfd watch{fd, POLLIN, 0};
        char byte;
        // Waits up to the given milliseconds for the client to hang up. MSG_PEEK leaves a byte of
        // a following request in the stream; in that case, or on timeout, the body is sent after
        // all.
        if (::poll(&watch, 1, static_cast<int>(reply.body_until_hang_up.count())) > 0 &&
            ::recv(fd, &byte, 1, MSG_PEEK) <= 0) {
          std::lock_guard lock(mutex_);
          // Hang-ups caused by the destructor's own shutdown are not counted.
          if (!stopping_) ++closed_before_body_;
          goto done;
        }
      }
      if (reply.body_delay.count() > 0 && !pause(reply.body_delay)) goto done;
      if (reply.trickle_bytes == 0) {
        if (!send_all(fd, reply.body)) goto done;
      } else {
        std::string_view rest = reply.body;
        while (!rest.empty()) {
          // A 10-byte body with trickle_bytes 4 goes out as 4, 4 and 2 bytes, with a pause after
          // each piece.
          std::size_t piece = std::min(reply.trickle_bytes, rest.size());
          if (!send_all(fd, rest.substr(0, piece))) goto done;
          rest.remove_prefix(piece);
          if (!pause(reply.trickle_pause)) goto done;
        }
      }
      if (reply.close_after) goto done;
    }
  }
done:
  // The descriptor leaves open_fds_ and is closed under one lock. Otherwise the destructor could
  // shut down a number that already belongs to another socket.
  std::lock_guard lock(mutex_);
  std::erase(open_fds_, fd);
  ::close(fd);
}

}  // namespace warderlyn::testing
