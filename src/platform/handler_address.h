#pragma once
// Which addresses go to the desktop's default handler, and in what form. Schemes are compared
// without regard to ASCII case, as schemes are.

#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::platform {

// http or https: what a page may open in a new browsing context (the default browser).
bool is_web_address(std::string_view address);

// The address as the handler gets it, or none unless it is an http, https or mailto address. A
// mailto address keeps only its recipients and its "to", "cc", "bcc", "subject" and "body" fields
// (names read percent-decoded, without regard to case): some mail programs attach the local files
// an "attach" field names. Kept fields stay as they were written, in their order.
std::optional<std::string> handler_address(std::string_view address);

}  // namespace warderlyn::platform
