/*
 * Maps an HTTP reply to either a checked JSON text or a single error string. The status is judged
 * first: a non-2xx reply is described from its error envelope or, failing that, its status line. A
 * 2xx body is then checked by one of two routes, depending on whether it arrived in a file or in
 * memory, and every failure there gives the same payload error.
 */
#include "agent/reply.h"

#include "agent/error_envelope.h"
#include "agent/reply_text.h"
#include "framework/page_reply.h"
#include "json/text_check.h"
#include "platform/memory_file.h"

namespace warderlyn::agent {

// The result views a string literal, so it stays valid for the whole run. Success codes have no
// entry, because the phrase is needed only for error texts; 200 would give the unknown text.
std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return "<unknown status code>";
  }
}

std::string status_line(std::uint16_t status) {
  return std::to_string(status) + " " + std::string(reason_phrase(status));
}

std::string parse_error_envelope(const framework::HttpReply& reply) {
  const std::string text =
      decode_reply_text(reply.body_read ? std::string_view(reply.body) : std::string_view(),
                        reply.header("content-type"));
  // Parsing works on the decoded text rather than the raw bytes, so an envelope sent as UTF-16 or
  // windows-1252 can still be read.
  if (auto envelope = json::read_json<ErrorEnvelope>(text)) {
    const ErrorBody& body = envelope->error;
    return body.code + ": " + body.message + " (requestId " + body.request_id + ")";
  }
  // A 404 without a usable envelope becomes "local-agent error (404 Not Found)".
  return "local-agent error (" + status_line(reply.status) + ")";
}

Result<json::JsonText> parse_text_response(framework::HttpReply reply) {
  // This must precede the body checks, so that an error status with an unread body is still
  // reported by its status and not as an invalid payload.
  if (!is_success_status(reply.status)) return fail(parse_error_envelope(reply));
  if (!reply.body_read) return fail(std::string(kInvalidResponsePayload));
  if (reply.body_file) {
    // Checked where it arrived, read through the kernel rather than the mapping that nothing
    // here touches again; the page is then handed the same file.
    const std::size_t slices = framework::page_slice_bytes(reply.body_file->size());
    // Sealing takes the file out of the reply, which is why the slice size was taken from it
    // beforehand.
    auto sealed = platform::SealedText::seal(std::move(*reply.body_file));
    if (!sealed) return fail(std::string(kInvalidResponsePayload));
    json::TextChecker checker(slices);
    // The checker keeps its state between pieces, so a token or character may be split across two
    // of them. A false result ends in the payload error, whether the reading or the checking
    // caused it.
    if (!(*sealed)->read_in_pieces([&](std::string_view piece) { return checker.feed(piece); })) {
      return fail(std::string(kInvalidResponsePayload));
    }
    // Needed even after every piece was accepted: a document cut short, such as "[1,", can only be
    // told from a complete one when no more input follows. The sealed text is handed over here.
    auto text = checker.finish(std::move(sealed).value());
    if (!text) return fail(std::string(kInvalidResponsePayload));
    return text;
  }
  // The size must be read before the next statement moves the body away.
  const std::size_t slices = framework::page_slice_bytes(reply.body.size());
  auto text = json::check_json_text(std::move(reply.body), slices);
  if (!text) return fail(std::string(kInvalidResponsePayload));
  return text;
}

}  // namespace warderlyn::agent
