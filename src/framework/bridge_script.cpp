#include "framework/bridge_script.h"

namespace warderlyn::framework {
namespace {

// Messages are "kind\ntoken\npayload". Replies are JSON: {"ok": value} or {"error": text}; the
// promise rejects with the plain error string, as pages expect. A large reply comes as
// {"parts": id, "count": n} instead: its pieces are fetched one by one and the reply rebuilt from
// them, each piece a short step, so the page keeps running in between.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.warderlyn;
  if (!handler || window.__WARDERLYN__) return;
  const token = "@TOKEN@";
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  const own = (object, name) => Object.prototype.hasOwnProperty.call(object, name);
  const define = (object, name, value) => {
    if (name === "__proto__") {
      Object.defineProperty(object, name, { value, writable: true, enumerable: true, configurable: true });
    } else {
      object[name] = value;
    }
  };
  const rebuild = async (id, count) => {
    const stack = [];
    let result = null;
    const place = (value, name) => {
      const top = stack[stack.length - 1];
      if (!top) result = value;
      else if (top.kind === 0) top.value.push(value);
      else define(top.value, name, value);
    };
    // One piece is always on its way while the one before is applied.
    const fetch = () => post("part\n" + token + "\n" + id);
    let next = count > 0 ? fetch() : null;
    for (let i = 0; i < count; i += 1) {
      const text = await next;
      next = i + 1 < count ? fetch() : null;
      const steps = JSON.parse(text);
      for (const step of steps) {
        const top = stack[stack.length - 1];
        switch (step[0]) {
          case 0: case 1: case 2:
            stack.push({ kind: step[0], value: step[0] === 1 ? {} : [], name: top && top.kind === 1 ? top.next : undefined });
            break;
          case 3: {
            const done = stack.pop();
            place(done.kind === 2 ? done.value.join("") : done.value, done.name);
            break;
          }
          case 4: top.next = step[1]; break;
          case 5:
            if (!top) result = step[1];
            else if (top.kind === 0) for (let j = 1; j < step.length; j += 1) top.value.push(step[j]);
            else for (let j = 1; j < step.length; j += 2) define(top.value, step[j], step[j + 1]);
            break;
          case 6: top.value.push(step[1]); break;
          default: throw "invalid reply from the native side";
        }
      }
    }
    return result;
  };
  const unwrap = (parsed) => {
    if (own(parsed, "error")) throw parsed.error;
    return parsed.ok;
  };
  const settle = (reply) => {
    let parsed;
    try { parsed = JSON.parse(reply); } catch (e) { throw "invalid reply from the native side"; }
    if (own(parsed, "parts")) {
      return rebuild(parsed.parts, parsed.count).then(unwrap, (e) => {
        throw typeof e === "string" ? e : String(e && e.message ? e.message : e);
      });
    }
    return unwrap(parsed);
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
