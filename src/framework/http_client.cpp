/*
 * Builds client handles and sends each request one of two ways: to the in-process answer function
 * if the client has one, otherwise to the transfer loop along with the promise for its outcome.
 * The networked builds all pass through build_with, which sets up libcurl before starting a loop.
 */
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
  return build_with(std::move(options), false);
}

Result<HttpClient> HttpClient::build_on_main_loop() {
  HttpClientOptions options;
  options.proxies = ProxySettings::from_environment();
  return build_with(std::move(options), true);
}

Result<HttpClient> HttpClient::build_with(HttpClientOptions options, bool on_main_loop) {
  static std::once_flag once;
  static CURLcode global = CURLE_OK;
  // Runs once per process, even when first builds race; the result is kept, so a failed setup is
  // reported to every later build and not retried.
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) return fail(curl_easy_strerror(global));
  auto loop = NetworkLoop::start(std::move(options),
                                 on_main_loop ? LoopDriver::MainLoop : LoopDriver::OwnThread);
  if (!loop) return std::move(loop).take_error();
  return HttpClient(std::move(loop).value());
}

HttpClient HttpClient::in_process(InProcessAnswer answer) {
  // This client has no loop, so send must test in_process_ before touching loop_.
  HttpClient client(nullptr);
  client.in_process_ = std::make_shared<const InProcessAnswer>(std::move(answer));
  return client;
}

Async<HttpOutcome> HttpClient::send(HttpRequest request) const {
  if (in_process_) return Async<HttpOutcome>::ready((*in_process_)(request));
  Promise<HttpOutcome> promise;
  // Taken first, because the promise is moved into the loop on the next line.
  Async<HttpOutcome> outcome = promise.async();
  loop_->submit(std::move(request), std::move(promise));
  return outcome;
}

}  // namespace warderlyn::framework
