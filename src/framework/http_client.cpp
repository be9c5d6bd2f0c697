#include "framework/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "framework/network_loop.h"

namespace warderlyn::framework {

Result<HttpClient> HttpClient::build() {
  HttpClientOptions options;
  options.proxies = ProxySettings::from_environment();
  return build(std::move(options));
}

Result<HttpClient> HttpClient::build(HttpClientOptions options) {
  static std::once_flag once;
  static CURLcode global = CURLE_OK;
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) return fail(curl_easy_strerror(global));
  auto loop = NetworkLoop::start(std::move(options));
  if (!loop) return std::move(loop).take_error();
  return HttpClient(std::move(loop).value());
}

Async<HttpOutcome> HttpClient::send(HttpRequest request) const {
  Promise<HttpOutcome> promise;
  Async<HttpOutcome> outcome = promise.async();
  loop_->submit(std::move(request), std::move(promise));
  return outcome;
}

}  // namespace warderlyn::framework
