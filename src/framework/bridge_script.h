#pragma once
// The script injected into the top frame before any page script: it defines
// window.__WARDERLYN__ and carries a per-process token so the native side can tell our bridge's
// messages from anything else posting to the handler.

#include <cstddef>
#include <string>
#include <string_view>

namespace warderlyn::framework {

inline constexpr std::string_view kBridgeHandlerName = "warderlyn";
inline constexpr std::string_view kEmitFunctionName = "__WARDERLYN_EMIT__";

// Message kinds, the first line of every message the bridge posts.
inline constexpr std::string_view kInvokeMessage = "invoke";
inline constexpr std::string_view kCloseMessage = "close";
// "text\ntoken\nid\nstep": the slice of a large reply's text that one of its steps reads
// (framework/page_reply.h).
inline constexpr std::string_view kTextMessage = "text";

std::string bridge_script(std::string_view token);

// True when `uri` belongs to `origin` ("warderlyn://localhost" or the development server).
bool is_same_origin(std::string_view uri, std::string_view origin);

}  // namespace warderlyn::framework
