#include "framework/network_loop.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/http_url.h"
#include "framework/root_certificates.h"

namespace warderlyn::framework {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSpareHandles = 64;

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool is_token(std::string_view text) {
  constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](unsigned char c) {
    return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// Tab is the only control character a header value may hold; CR and LF would let a value start
// a header of its own.
bool is_header_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

bool is_followed_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view trim_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::uint16_t> parse_status_line(std::string_view line) {
  if (!line.starts_with("HTTP/")) return std::nullopt;
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return std::nullopt;
  std::string_view code = line.substr(space + 1, 3);
  if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>((code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0'));
}

}  // namespace

// One request from submission to outcome; across redirects the same record and easy handle
// carry on with the next hop.
struct Transfer {
  HttpRequest request;
  Promise<HttpOutcome> promise;
  Clock::time_point deadline;
  int redirects = 0;
  std::string origin;  // of the first URL; same-origin-only headers never leave it
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::size_t max_body = 0;

  // The hop in progress.
  bool awaiting_status = true;
  bool head_complete = false;
  bool redirect_candidate = false;
  bool body_too_large = false;
  HttpReply reply;

  void start_hop() {
    awaiting_status = true;
    head_complete = false;
    redirect_candidate = false;
    body_too_large = false;
    reply = HttpReply{};
  }
};

namespace {

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  std::string_view line = trim_line(std::string_view(data, length));
  if (transfer.awaiting_status) {
    if (auto status = parse_status_line(line)) {
      transfer.awaiting_status = false;
      transfer.reply.status = *status;
      transfer.reply.headers.clear();
    }
    return length;
  }
  if (transfer.head_complete) return length;  // trailers
  if (line.empty()) {
    if (transfer.reply.status < 200) {  // an interim head; the real one follows
      transfer.awaiting_status = true;
      return length;
    }
    transfer.head_complete = true;
    transfer.redirect_candidate =
        is_followed_redirect(transfer.reply.status) && transfer.reply.header("location");
    // Returning short ends the transfer at once, before any body byte is read.
    if (!transfer.request.read_body && !transfer.redirect_candidate) return 0;
    return length;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !transfer.reply.headers.empty()) {
    auto& last = transfer.reply.headers.back().value;
    last += ' ';
    last += trim_blanks(line);
    return length;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  transfer.reply.headers.push_back({std::string(trim_blanks(line.substr(0, colon))),
                                    std::string(trim_blanks(line.substr(colon + 1)))});
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer.reply.body.size() + length > transfer.max_body) {
    transfer.body_too_large = true;
    return 0;
  }
  transfer.reply.body.append(data, length);
  return length;
}

}  // namespace

struct NetworkLoop::Core {
  HttpClientOptions options;
  CURLM* multi = nullptr;

  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> incoming;
  bool stopping = false;

  // Network thread only.
  std::unordered_map<Transfer*, std::unique_ptr<Transfer>> active;
  std::vector<CURL*> spare;

  ~Core() {
    for (CURL* easy : spare) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }

  void run();
  void start(std::unique_ptr<Transfer> transfer);
  void finish(Transfer* transfer, CURLcode code);
  std::optional<std::string> configure_hop(Transfer& transfer);
  void settle(Transfer* transfer, HttpOutcome outcome);
  CURL* take_handle();
};

CURL* NetworkLoop::Core::take_handle() {
  if (spare.empty()) return curl_easy_init();
  CURL* easy = spare.back();
  spare.pop_back();
  return easy;
}

std::optional<std::string> NetworkLoop::Core::configure_hop(Transfer& t) {
  auto url = parse_http_url(t.request.url);
  if (!url) return "only absolute http and https URLs are sent";
  if (!is_token(t.request.method)) return "invalid method";
  for (const HttpHeader& header : t.request.headers) {
    if (!is_token(header.name) || !is_header_value(header.value)) return "invalid header value";
  }
  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count();
  if (remaining <= 0) return "operation timed out";

  CURL* easy = t.easy;
  curl_easy_reset(easy);
  curl_slist_free_all(t.header_list);
  t.header_list = nullptr;
  t.start_hop();

  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
  const std::string proxy = options.proxies.proxy_for(url->scheme);
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, options.proxies.no_proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  // Only the carried root set: the system's bundle and directory stay unused. libcurl copies
  // the set into every transfer that gets it, so plain-HTTP hops (the local agent) go without.
  const std::string_view roots = root_certificates();
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
  curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr));
  if (url->scheme == "https") curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  if (same_name(std::string_view(proxy).substr(0, 6), "https:")) {
    curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO_BLOB, &blob);
  }

  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);

  const std::string& method = t.request.method;
  const bool sends_body = t.request.body.has_value() || method == "POST" || method == "PUT";
  if (method == "GET" && !t.request.body) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (sends_body) {
      const char* data = t.request.body ? t.request.body->data() : "";
      const std::size_t size = t.request.body ? t.request.body->size() : 0;
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    }
  }

  // libcurl's own additions beyond Accept are switched off: a form content type on every body
  // and "Expect: 100-continue" on large ones.
  bool has_content_type = false;
  for (const HttpHeader& header : t.request.headers) {
    has_content_type = has_content_type || same_name(header.name, "content-type");
    std::string line = header.name + (header.value.empty() ? ";" : ": " + header.value);
    t.header_list = curl_slist_append(t.header_list, line.c_str());
  }
  if (!has_content_type) t.header_list = curl_slist_append(t.header_list, "Content-Type:");
  t.header_list = curl_slist_append(t.header_list, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.header_list);
  return std::nullopt;
}

void NetworkLoop::Core::start(std::unique_ptr<Transfer> transfer) {
  Transfer* t = transfer.get();
  if (auto origin = parse_http_url(t->request.url)) t->origin = origin->origin();
  t->max_body = options.max_body_bytes;
  t->easy = take_handle();
  if (!t->easy) {
    t->promise.fulfil(fail("out of memory"));
    return;
  }
  active.emplace(t, std::move(transfer));
  if (auto problem = configure_hop(*t)) {
    settle(t, fail(*problem));
    return;
  }
  curl_multi_add_handle(multi, t->easy);
}

void NetworkLoop::Core::settle(Transfer* t, HttpOutcome outcome) {
  auto it = active.find(t);
  std::unique_ptr<Transfer> owned = std::move(it->second);
  active.erase(it);
  curl_slist_free_all(t->header_list);
  t->header_list = nullptr;
  if (spare.size() < kSpareHandles) {
    spare.push_back(t->easy);
  } else {
    curl_easy_cleanup(t->easy);
  }
  t->easy = nullptr;
  Promise<HttpOutcome> promise = t->promise;
  owned.reset();
  promise.fulfil(std::move(outcome));
}

void NetworkLoop::Core::finish(Transfer* t, CURLcode code) {
  curl_multi_remove_handle(multi, t->easy);

  std::string next_url;
  if (t->head_complete && t->redirect_candidate && code == CURLE_OK) {
    char* location = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    if (location) next_url = location;
  }

  if (!next_url.empty()) {
    if (t->redirects >= options.max_redirects) return settle(t, fail("too many redirects"));
    ++t->redirects;
    const std::uint16_t status = t->reply.status;
    HttpRequest& request = t->request;
    const bool to_get = (status == 303 && request.method != "GET" && request.method != "HEAD") ||
                        ((status == 301 || status == 302) && request.method == "POST");
    if (to_get) {
      request.method = "GET";
      request.body.reset();
      std::erase_if(request.headers,
                    [](const HttpHeader& h) { return same_name(h.name, "content-type"); });
    }
    auto next = parse_http_url(next_url);
    if (!next) return settle(t, fail("redirect to a URL that is not http or https"));
    if (next->origin() != t->origin) {
      std::erase_if(request.headers, [](const HttpHeader& h) { return h.same_origin_only; });
    }
    request.url = std::move(next_url);
    if (auto problem = configure_hop(*t)) return settle(t, fail(*problem));
    curl_multi_add_handle(multi, t->easy);
    return;
  }

  const bool final_head = t->head_complete && !(t->redirect_candidate && code != CURLE_OK);
  if (!final_head) {
    return settle(t, fail(code == CURLE_OK ? "no reply head" : curl_easy_strerror(code)));
  }
  HttpReply reply = std::move(t->reply);
  reply.body_read = code == CURLE_OK && t->request.read_body;
  if (!reply.body_read) reply.body.clear();
  settle(t, std::move(reply));
}

void NetworkLoop::Core::run() {
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> arrived;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      arrived.swap(incoming);
    }
    for (auto& transfer : arrived) start(std::move(transfer));

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      finish(t, message->data.result);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  std::vector<std::unique_ptr<Transfer>> left;
  {
    std::lock_guard lock(mutex);
    left.swap(incoming);
  }
  for (auto& transfer : left) transfer->promise.fulfil(fail("client stopped"));
  while (!active.empty()) {
    Transfer* t = active.begin()->first;
    curl_multi_remove_handle(multi, t->easy);
    settle(t, fail("client stopped"));
  }
}

Result<std::shared_ptr<NetworkLoop>> NetworkLoop::start(HttpClientOptions options) {
  auto core = std::make_shared<Core>();
  core->options = std::move(options);
  core->multi = curl_multi_init();
  if (!core->multi) return fail("could not create the transfer multiplexer");
  return std::shared_ptr<NetworkLoop>(new NetworkLoop(std::move(core)));
}

NetworkLoop::NetworkLoop(std::shared_ptr<Core> core)
    : core_(std::move(core)), thread_([core = core_] { core->run(); }) {}

NetworkLoop::~NetworkLoop() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  curl_multi_wakeup(core_->multi);
  // The last client copy may go away inside a continuation on the network thread itself; the
  // thread then winds down on its own, keeping the core alive until it returns.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void NetworkLoop::submit(HttpRequest request, Promise<HttpOutcome> promise) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->promise = std::move(promise);
  transfer->deadline = Clock::now() + core_->options.total_limit;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->stopping) {
      core_->incoming.push_back(std::move(transfer));
    }
  }
  if (transfer) return transfer->promise.fulfil(fail("client stopped"));
  curl_multi_wakeup(core_->multi);
}

}  // namespace warderlyn::framework
