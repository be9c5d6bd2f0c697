/*
 * Turns a page's message text into a JSON value, refusing it at the first failed check with that
 * check's own error text.
 */
#include "framework/invoke_message.h"

#include <string>

#include "json/member.h"
#include "json/parse.h"

namespace warderlyn::framework {

Result<Json> read_invoke_message(std::string_view text) {
  // Measured before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxInvokeMessageBytes) return fail("invoke message is larger than 16 MiB");
  auto message = json::parse_json(text);
  if (!message) return fail("invoke message is not JSON: " + message.error());
  if (!message->is_object()) return fail("invoke message is not a JSON object");
  const Json* command = json::find_member(*message, "cmd");
  if (!command || !command->is_string()) {
    return fail(std::string(kInvokeMessageWithoutCommand));
  }
  return message;
}

}  // namespace warderlyn::framework
