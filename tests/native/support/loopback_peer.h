#pragma once
// A scripted HTTP peer on 127.0.0.1 that records every request byte for byte. Each connection is
// served by its own thread, so a reply held back for one request never delays another.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace warderlyn::testing {

struct RecordedRequest {
  std::string raw;           // request line, headers and body exactly as received
  std::string request_line;  // without the line end
  std::string method;
  std::string target;  // as written in the request line, e.g. "//v1/x?limit=1"
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;
  int connection = 0;  // numbered from 1 in order of acceptance

  // First header of that name (case-insensitive), none when absent.
  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;
};

struct ScriptedReply {
  std::string head;  // everything up to and including the blank line
  std::string body;
  std::chrono::milliseconds head_delay{0};
  std::chrono::milliseconds body_delay{0};  // between head and body
  // Body sent in pieces of this size with a pause after each; 0 sends it whole.
  std::size_t trickle_bytes = 0;
  std::chrono::milliseconds trickle_pause{0};
  // After the head, the body waits until the client hangs up, at most this long; a hang-up in
  // that time is counted (closed_before_body) and the body is never sent.
  std::chrono::milliseconds body_until_hang_up{0};
  bool close_without_reply = false;
  bool close_after = false;

  // A reply with Content-Length filled in; `extra_headers` are complete "Name: value" lines.
  static ScriptedReply with_status(int status, std::string body = {},
                                   std::vector<std::string> extra_headers = {});
  static ScriptedReply json(int status, std::string body);
  static ScriptedReply redirect(int status, std::string location);
  static ScriptedReply hang_up();
};

class LoopbackPeer {
 public:
  using Responder = std::function<ScriptedReply(const RecordedRequest&)>;

  LoopbackPeer();  // every request answered with 200 and the JSON "{}" until told otherwise
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:<port>"

  void respond(Responder responder);
  void reply_always(ScriptedReply reply);

  std::vector<RecordedRequest> requests() const;
  RecordedRequest last_request() const;  // fails the calling test when there is none
  int connections_accepted() const;
  // Replies whose client hung up after the head, before any body byte (body_until_hang_up).
  int closed_before_body() const;
  void clear();

 private:
  void accept_loop();
  void serve(int fd, int connection);
  bool pause(std::chrono::milliseconds duration);  // false when the peer is stopping

  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stop_signal_;
  bool stopping_ = false;
  Responder responder_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> connection_threads_;
  int accepted_ = 0;
  int closed_before_body_ = 0;
  std::thread acceptor_;
};

}  // namespace warderlyn::testing
