#pragma once
// The request side of every agent and gateway command, and the verbs command bodies are written
// with. A typical command is one line:
//
//   return agent_get(state, "/v1/local-agent/network-security/firewall/policy");
//   return agent_get<StatusResponse>(state, "/v1/local-agent/status");
//   return agent_post(state, path_with("/v1/local-agent/quarantine/", item_id, "/restore"),
//   request); return agent_post<DisconnectResponse>(state, "/v1/local-agent/disconnect");   // no
//   body return agent_get(state, "/v1/local-agent/threat/incidents", query_object(query)); return
//   agent_post(state, "/v1/local-agent/password-manager/reveal", request,
//                     optional_step_up_header(step_up_token));
//
// `T` is the reply's kind: json::JsonText (the default) passes the agent's JSON through as its
// checked text, never read into a value; a record reads it (core/core_records.h, for instance). A
// body is Json, sent as received, or a record, sent in its JSON form; either way compact, with
// Content-Type "application/json".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "agent/agent_path.h"
#include "agent/pipeline_texts.h"
#include "agent/query.h"
#include "agent/reply.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "framework/http_client.h"
#include "framework/http_message.h"
#include "json/json.h"
#include "json/read.h"
#include "json/write.h"

namespace warderlyn::agent {

inline constexpr std::string_view kStepUpHeader = "x-password-manager-step-up";

// The base URL with the path appended as plain text: no slash is added or removed.
std::string endpoint_url(std::string_view base_url, std::string_view path);

// Sends the request. Any failure before a reply head arrives becomes `unavailable`.
Async<Result<framework::HttpReply>> send_agent_request(const framework::HttpClient& client,
                                                       framework::HttpRequest request,
                                                       std::string_view unavailable);

// What a command adds beyond method, path and body. Commands take these from the helpers below.
struct RequestOptions {
  struct Pairs {
    std::uint32_t limit;
    std::vector<QueryText> texts;
  };
  std::optional<Pairs> query_pairs;
  std::optional<Json> query_object;
  std::optional<framework::HttpHeader> header;
};

// Parsed pairs: "limit", then each optional text that is non-empty after trimming.
RequestOptions query_pairs(std::uint32_t limit, std::vector<QueryText> texts);
// The members of the optional `query` argument.
RequestOptions query_object(const std::optional<Json>& query);
// Always sent, with the trimmed token (empty when it is blank).
RequestOptions required_step_up_header(const std::string& token);
// Sent only when the token is given and non-empty after trimming.
RequestOptions optional_step_up_header(const std::optional<std::string>& token);

// Where a request goes and what it fails with when no reply head arrives.
struct Destination {
  std::string_view base_url;
  std::string_view unavailable;
};
inline Destination agent_destination(const AppState& state) {
  return {state.agent_base_url, kLocalAgentUnavailable};
}
inline Destination gateway_destination(const AppState& state) {
  return {state.gateway_base_url, kGatewayUnavailable};
}

// Builds the request in the fixed order (path values, URL, parsed query, query object, header,
// body) and sends it; the first step that fails settles the outcome and nothing is sent. A reply
// passed on as text may arrive in a memory file (parse_text_response reads it there).
Async<Result<framework::HttpReply>> start_request(const framework::HttpClient& client,
                                                  Destination destination, std::string_view method,
                                                  const AgentPath& path,
                                                  std::optional<std::string> body,
                                                  const RequestOptions& options,
                                                  bool passed_on_as_text = false);

template <class T>
inline constexpr bool kPassedOnAsText = std::is_same_v<T, json::JsonText>;

template <class T>
Async<Result<T>> parse_reply(Async<Result<framework::HttpReply>> reply) {
  return std::move(reply).then([](Result<framework::HttpReply> outcome) -> Result<T> {
    if (!outcome) return std::move(outcome).take_error();
    if constexpr (std::is_same_v<T, json::JsonText>) {
      return parse_text_response(std::move(outcome).value());
    } else {
      return parse_response<T>(*outcome);
    }
  });
}

template <class Body>
std::string json_body(const Body& body) {
  if constexpr (std::is_same_v<Body, Json>) {
    return json::write_json(body);
  } else {
    return json::write_json(json::write_value(body));
  }
}

template <class Body>
concept RequestBody = !std::is_same_v<std::remove_cvref_t<Body>, RequestOptions>;

template <class T = json::JsonText>
Async<Result<T>> agent_get(const AppState& state, const AgentPath& path,
                           const RequestOptions& options = {}) {
  return parse_reply<T>(start_request(state.http_client, agent_destination(state), "GET", path,
                                      std::nullopt, options, kPassedOnAsText<T>));
}

// A POST without body or content type.
template <class T = json::JsonText>
Async<Result<T>> agent_post(const AppState& state, const AgentPath& path) {
  return parse_reply<T>(start_request(state.http_client, agent_destination(state), "POST", path,
                                      std::nullopt, {}, kPassedOnAsText<T>));
}

template <class T = json::JsonText, RequestBody Body>
Async<Result<T>> agent_post(const AppState& state, const AgentPath& path, const Body& body,
                            const RequestOptions& options = {}) {
  return parse_reply<T>(start_request(state.http_client, agent_destination(state), "POST", path,
                                      json_body(body), options, kPassedOnAsText<T>));
}

template <class T = json::JsonText, RequestBody Body>
Async<Result<T>> agent_put(const AppState& state, const AgentPath& path, const Body& body) {
  return parse_reply<T>(start_request(state.http_client, agent_destination(state), "PUT", path,
                                      json_body(body), {}, kPassedOnAsText<T>));
}

template <class T = json::JsonText, RequestBody Body>
Async<Result<T>> agent_delete(const AppState& state, const AgentPath& path, const Body& body) {
  return parse_reply<T>(start_request(state.http_client, agent_destination(state), "DELETE", path,
                                      json_body(body), {}, kPassedOnAsText<T>));
}

template <class T = json::JsonText>
Async<Result<T>> gateway_get(const AppState& state, const AgentPath& path) {
  return parse_reply<T>(start_request(state.http_client, gateway_destination(state), "GET", path,
                                      std::nullopt, {}, kPassedOnAsText<T>));
}

}  // namespace warderlyn::agent
