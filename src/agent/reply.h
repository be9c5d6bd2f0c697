#pragma once
// Turning an agent's (or the gateway's) reply into a command's value or its one error text.

#include <cstdint>
#include <string>
#include <string_view>

#include "agent/pipeline_texts.h"
#include "common/result.h"
#include "framework/http_message.h"
#include "json/read.h"
#include "json/text_check.h"

namespace warderlyn::agent {

// 200 to 299 inclusive.
constexpr bool is_success_status(std::uint16_t status) { return status >= 200 && status <= 299; }

// The standard reason phrase, or "<unknown status code>".
std::string_view reason_phrase(std::uint16_t status);

// "404 Not Found".
std::string status_line(std::uint16_t status);

// The text for a non-2xx reply: "{code}: {message} (requestId {requestId})" when the body, read
// as text in its character set, is an error envelope; otherwise "local-agent error ({status
// line})".
std::string parse_error_envelope(const framework::HttpReply& reply);

// A 2xx body as `T` (Json for an untyped command, a record for a typed one): exactly one JSON
// document, else "invalid response payload".
template <class T>
Result<T> decode_success_body(const framework::HttpReply& reply) {
  if (!reply.body_read) return fail(std::string(kInvalidResponsePayload));
  auto value = json::read_json<T>(reply.body);
  if (!value) return fail(std::string(kInvalidResponsePayload));
  return value;
}

template <class T>
Result<T> parse_response(const framework::HttpReply& reply) {
  if (!is_success_status(reply.status)) return fail(parse_error_envelope(reply));
  return decode_success_body<T>(reply);
}

// An untyped reply: the 2xx body is checked by the reader's rules and passed on as its text, cut
// for the page when it is too large to hand over whole (framework/page_reply.h).
Result<json::JsonText> parse_text_response(framework::HttpReply reply);

}  // namespace warderlyn::agent
