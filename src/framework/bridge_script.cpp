#include "framework/bridge_script.h"

namespace warderlyn::framework {
namespace {

// Messages are "kind\ntoken\npayload". Replies are JSON: {"ok": value} or {"error": text}; the
// promise rejects with the plain error string, as pages expect.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.warderlyn;
  if (!handler || window.__WARDERLYN__) return;
  const token = "@TOKEN@";
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  const settle = (reply) => {
    let parsed;
    try { parsed = JSON.parse(reply); } catch (e) { throw "invalid reply from the native side"; }
    if (Object.prototype.hasOwnProperty.call(parsed, "error")) throw parsed.error;
    return parsed.ok;
  };
  const bridge = Object.freeze({
    invoke(cmd, args) {
      let text;
      try {
        text = JSON.stringify(Object.assign({ cmd: String(cmd) }, args || {}, { cmd: String(cmd) }));
      } catch (e) {
        return Promise.reject(String(e && e.message ? e.message : e));
      }
      return post("invoke\n" + token + "\n" + text).then(settle, (e) => { throw String(e && e.message ? e.message : e); });
    },
    listen(event, handler) {
      const name = String(event);
      if (typeof handler !== "function") return Promise.reject("handler must be a function");
      const entry = { handler };
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(entry);
      return Promise.resolve(() => { const set = listeners.get(name); if (set) set.delete(entry); });
    },
    closeWindow() {
      return post("close\n" + token + "\n").then(() => undefined, (e) => { throw String(e && e.message ? e.message : e); });
    },
  });
  Object.defineProperty(window, "__WARDERLYN__", { value: bridge, enumerable: false });
  Object.defineProperty(window, "__WARDERLYN_EMIT__", {
    enumerable: false,
    value: (event, payloadText) => {
      const set = listeners.get(event);
      if (!set) return;
      let payload;
      try { payload = JSON.parse(payloadText); } catch (e) { return; }
      for (const entry of Array.from(set)) {
        try { entry.handler(payload); } catch (e) { setTimeout(() => { throw e; }); }
      }
    },
  });
})();)JS";

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string script(kTemplate);
  constexpr std::string_view placeholder = "@TOKEN@";
  script.replace(script.find(placeholder), placeholder.size(), token);
  return script;
}

bool is_same_origin(std::string_view uri, std::string_view origin) {
  if (uri.substr(0, origin.size()) != origin) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

}  // namespace warderlyn::framework
