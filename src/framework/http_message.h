#pragma once
// What a caller hands the HTTP client and what comes back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/memory_file.h"

namespace warderlyn::framework {

struct HttpHeader {
  std::string name;
  std::string value;  // may be empty: the header is then sent with an empty value
  // A secret meant for the first origin only: a redirect elsewhere is not followed.
  bool same_origin_only = false;
};

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, DELETE, ...
  std::string url;
  std::vector<HttpHeader> headers;
  // Sent as is. A POST or PUT without one is sent with an empty body and no content type.
  std::optional<std::string> body;
  // False: the transfer stops once the final reply head is in; the body is never read.
  bool read_body = true;
  // True: a 2xx body larger than kLargeBodyBytes goes into `HttpReply::body_file` rather than
  // `body`, for a reader that passes it on without looking at it again.
  bool large_body_to_file = false;
};

// A body above this size is delivered off the transfer loop's thread (and into a memory file
// when the request asks for one).
inline constexpr std::size_t kLargeBodyBytes = 64 * 1024;

struct HttpReply {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;  // of the final reply, in arrival order
  std::string body;
  // Instead of `body`, when the request asked for it (the whole body either way).
  std::shared_ptr<platform::MemoryFile> body_file;
  // False when the body could not be read whole: time limit, broken connection, too large,
  // or a transfer that was asked not to read it.
  bool body_read = false;

  // First header of that name, compared without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// A reply whose final head arrived, or the reason none did (refused, name or proxy failure, TLS,
// time limit, too many redirects, an unusable URL or header).
using HttpOutcome = Result<HttpReply>;

}  // namespace warderlyn::framework
