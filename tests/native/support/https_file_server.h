#pragma once
// Serves the files of a folder over HTTPS on 127.0.0.1 (openssl's own file server) with a
// certificate made for the test, and points curl at that certificate through CURL_CA_BUNDLE, the
// variable the real curl reads, while it lives.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace warderlyn::testing {

class HttpsFileServer {
 public:
  // Serves `folder`; `work` holds the certificate. ready() is false when it could not start.
  HttpsFileServer(const std::string& folder, const std::string& work);
  ~HttpsFileServer();
  HttpsFileServer(const HttpsFileServer&) = delete;
  HttpsFileServer& operator=(const HttpsFileServer&) = delete;

  bool ready() const { return ready_; }
  const std::string& problem() const { return problem_; }
  std::string url(const std::string& file) const;  // "https://127.0.0.1:<port>/<file>"

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  bool ready_ = false;
  std::string problem_;
  std::optional<std::string> previous_bundle_;
};

}  // namespace warderlyn::testing
