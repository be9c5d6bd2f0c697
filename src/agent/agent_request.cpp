/*
 * Builds and sends the HTTP requests behind the agent and gateway commands. The option helpers
 * describe a query or header, and start_request combines them with the path, method and body, then
 * hands the result to send_agent_request. A step that fails before sending ends in an already
 * settled result, so callers handle it just like a reply that never came.
 */
#include "agent/agent_request.h"

namespace warderlyn::agent {
namespace {

Async<Result<framework::HttpReply>> failed(std::string_view text) {
  return Async<Result<framework::HttpReply>>::ready(fail(std::string(text)));
}

}  // namespace

std::string endpoint_url(std::string_view base_url, std::string_view path) {
  std::string url;
  url.reserve(base_url.size() + path.size());
  url += base_url;
  url += path;
  return url;
}

Async<Result<framework::HttpReply>> send_agent_request(const framework::HttpClient& client,
                                                       framework::HttpRequest request,
                                                       std::string_view unavailable) {
  // The text is copied into the callback because the view given by the caller may have ended by
  // the time the outcome arrives.
  return client.send(std::move(request))
      .then([unavailable = std::string(unavailable)](
                framework::HttpOutcome outcome) -> Result<framework::HttpReply> {
        // The client's own error is dropped here; callers see only the destination's text.
        if (!outcome) return fail(unavailable);
        return std::move(outcome).value();
      });
}

RequestOptions query_pairs(std::uint32_t limit, std::vector<QueryText> texts) {
  RequestOptions options;
  options.query_pairs = RequestOptions::Pairs{limit, std::move(texts)};
  return options;
}

RequestOptions query_object(const std::optional<Json>& query) {
  RequestOptions options;
  options.query_object = query;
  return options;
}

RequestOptions required_step_up_header(const std::string& token) {
  RequestOptions options;
  options.header =
      framework::HttpHeader{std::string(kStepUpHeader), std::string(trim_white_space(token)), true};
  return options;
}

RequestOptions optional_step_up_header(const std::optional<std::string>& token) {
  // A token of only spaces counts as absent and adds no header, while " abc " is sent as "abc".
  if (!token || trim_white_space(*token).empty()) return {};
  return required_step_up_header(*token);
}

Async<Result<framework::HttpReply>> start_request(const framework::HttpClient& client,
                                                  Destination destination, std::string_view method,
                                                  const AgentPath& path,
                                                  std::optional<std::string> body,
                                                  const RequestOptions& options,
                                                  bool passed_on_as_text) {
  // A refused path carries no text worth sending, so it must be caught before the URL is built; it
  // reports the same error as an unreachable destination.
  if (path.is_refused()) return failed(destination.unavailable);
  std::string url = endpoint_url(destination.base_url, path.text());
  if (options.query_pairs) {
    auto with_pairs =
        append_query_pairs(url, options.query_pairs->limit, options.query_pairs->texts);
    // The error from the pairs is passed on as it is, unlike a failed send, which becomes
    // `unavailable`.
    if (!with_pairs) return failed(with_pairs.error());
    url = std::move(with_pairs).value();
  }
  // This extends the URL that the pairs may already have lengthened, so it has to follow them.
  if (options.query_object) {
    auto with_query =
        append_query_object(std::move(url), options.query_object, destination.unavailable);
    if (!with_query) return failed(with_query.error());
    url = std::move(with_query).value();
  }
  framework::HttpRequest request;
  request.method = std::string(method);
  request.url = std::move(url);
  request.large_body_to_file = passed_on_as_text;
  if (options.header) request.headers.push_back(*options.header);
  // An absent body also leaves out the content type, whereas a present but empty string would
  // still send it.
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = std::move(body);
  }
  return send_agent_request(client, std::move(request), destination.unavailable);
}

}  // namespace warderlyn::agent
