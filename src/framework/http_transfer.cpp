#include "framework/http_transfer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "framework/http_url.h"
#include "framework/root_certificates.h"

namespace warderlyn::framework {
namespace {

// Per read from the socket. libcurl reads up to a hundred of these in one go while more is
// waiting, so this bounds how long one busy connection holds the loop (1.6 MB, a millisecond or
// two); the loop's turn budget only counts between connections. A large body bound for a memory
// file costs the loop only the kernel's copy, so a request that asks for one reads more at a time
// (6.4 MB, a few milliseconds), and its large reply takes a quarter of the turns.
constexpr long kReceiveBufferBytes = 16 * 1024;
constexpr long kFileReceiveBufferBytes = 64 * 1024;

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

std::optional<std::uint64_t> announced_length(const HttpReply& reply) {
  auto text = reply.header("content-length");
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return length;
}

bool to_file(const Transfer& t) {
  return t.request.large_body_to_file && t.reply.status >= 200 && t.reply.status <= 299;
}

// The final head is complete: the body it announces is refused unread when it is over the cap,
// and otherwise gets its whole buffer at once (unless it goes to a file).
bool accept_announced_body(Transfer& t) {
  auto length = announced_length(t.reply);
  if (!length) return true;
  if (*length > t.max_body) {
    t.body_too_large = true;
    return false;
  }
  if (!(to_file(t) && *length > kLargeBodyBytes)) {
    t.reply.body.reserve(static_cast<std::size_t>(*length));
  }
  return true;
}

// A large body goes to a memory file as it arrives: written through the kernel, it costs the
// loop no fresh pages of its own (on a virtual machine each such page fault is slow), and the
// file can be handed on as it is. False when the file cannot take the bytes.
bool append_to_file(Transfer& t, std::string_view data) {
  HttpReply& reply = t.reply;
  if (!reply.body_file) {
    auto file = platform::MemoryFile::create();
    if (!file) return false;
    reply.body_file = std::make_shared<platform::MemoryFile>(std::move(file).value());
    if (!reply.body_file->append(reply.body)) return false;
    reply.body.clear();
    reply.body.shrink_to_fit();
  }
  return reply.body_file->append(data);
}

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
    if (transfer.redirect_candidate) return length;
    // Returning short ends the transfer at once, before any body byte is read.
    if (!transfer.request.read_body || !accept_announced_body(transfer)) return 0;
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
  if (transfer.redirect_candidate) return length;  // the next hop's body is the one kept
  HttpReply& reply = transfer.reply;
  const std::size_t held = reply.body_file ? reply.body_file->size() : reply.body.size();
  if (held + length > transfer.max_body) {
    transfer.body_too_large = true;
    return 0;
  }
  if (reply.body_file || (to_file(transfer) && held + length > kLargeBodyBytes)) {
    return append_to_file(transfer, std::string_view(data, length)) ? length : 0;
  }
  reply.body.append(data, length);
  return length;
}

}  // namespace

void Transfer::start_hop() {
  awaiting_status = true;
  head_complete = false;
  redirect_candidate = false;
  body_too_large = false;
  reply = HttpReply{};
}

std::optional<std::string> configure_hop(Transfer& t, const HttpClientOptions& options) {
  auto url = parse_http_url(t.request.url);
  if (!url) return "only absolute http and https URLs are sent";
  if (!is_token(t.request.method)) return "invalid method";
  for (const HttpHeader& header : t.request.headers) {
    if (!is_token(header.name) || !is_header_value(header.value)) return "invalid header value";
  }
  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Transfer::Clock::now())
          .count();
  if (remaining <= 0) return "operation timed out";

  CURL* easy = t.easy;
  curl_easy_reset(easy);
  curl_slist_free_all(t.header_list);
  t.header_list = nullptr;
  t.start_hop();

  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A name lookup that outlasts the limit is left to finish on its own thread; without this,
  // ending the transfer waits for it and holds every other transfer up.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE,
                   t.request.large_body_to_file ? kFileReceiveBufferBytes : kReceiveBufferBytes);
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

std::optional<std::string> follow_redirect(Transfer& t, std::string next_url) {
  const std::uint16_t status = t.reply.status;
  HttpRequest& request = t.request;
  auto next = parse_http_url(next_url);
  if (!next) return "redirect to a URL that is not http or https";
  // A body (a password, say) and a secret were meant for the first origin; the hop's method rules
  // may drop a body, but the redirect still asked for it elsewhere.
  const bool carries_secret = std::any_of(request.headers.begin(), request.headers.end(),
                                          [](const HttpHeader& h) { return h.same_origin_only; });
  if (next->origin() != t.origin && (request.body || carries_secret)) {
    return "redirect to another origin for a request with a body or a credential";
  }
  const bool to_get = (status == 303 && request.method != "GET" && request.method != "HEAD") ||
                      ((status == 301 || status == 302) && request.method == "POST");
  if (to_get) {
    request.method = "GET";
    request.body.reset();
    std::erase_if(request.headers,
                  [](const HttpHeader& h) { return same_name(h.name, "content-type"); });
  }
  request.url = std::move(next_url);
  return std::nullopt;
}

}  // namespace warderlyn::framework
