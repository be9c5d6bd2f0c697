#pragma once
// One request from submission to outcome, as the transfer loop drives it: the easy handle's
// configuration for each hop and the callbacks that read the reply head and body. Across
// redirects the same record and easy handle carry on with the next hop. Only the loop's thread
// touches a transfer.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "common/async.h"
#include "framework/http_client.h"
#include "framework/http_message.h"

namespace warderlyn::framework {

struct Transfer {
  using Clock = std::chrono::steady_clock;

  HttpRequest request;
  Promise<HttpOutcome> promise;
  Clock::time_point deadline;
  int redirects = 0;
  std::string origin;  // of the first URL; bodies and same-origin-only headers never leave it
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::size_t max_body = 0;

  // The hop in progress.
  bool awaiting_status = true;
  bool head_complete = false;
  bool redirect_candidate = false;
  bool body_too_large = false;
  HttpReply reply;

  void start_hop();
};

// Sets the easy handle up for the hop to `transfer.request.url`, with the time that is left.
// Fails, without touching the network, when the URL, method or a header must not be sent or no
// time is left.
std::optional<std::string> configure_hop(Transfer& transfer, const HttpClientOptions& options);

// What the next hop's request becomes after a followed redirect to `next_url`: the standard
// method rules. Fails when the location is not http or https, and when it is of another origin
// than the first URL while the request carries a body or a same-origin-only header.
std::optional<std::string> follow_redirect(Transfer& transfer, std::string next_url);

}  // namespace warderlyn::framework
