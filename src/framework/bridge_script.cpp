#include "framework/bridge_script.h"

namespace warderlyn::framework {
namespace {

// Messages are "kind\ntoken\npayload". Replies are JSON: {"ok": value} or {"error": text}; the
// promise rejects with the plain error string, as pages expect. A large reply comes as
// {"reply": id, "steps": [kind, begin, end, ...]} instead (with "error": true when its value is the
// rejection's text): the steps say how slices of the reply's JSON text make its value
// (json/text_check.h). The page asks for the slices in turn, the next always on its way, and
// parses each alone, yielding between them so that it keeps running.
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
  // A turn of the page between slices, without the clamping of nested timers.
  const turns = new MessageChannel();
  const waiting = [];
  turns.port1.onmessage = () => { const next = waiting.shift(); if (next) next(); };
  const nextTurn = () => new Promise((resolve) => { waiting.push(resolve); turns.port2.postMessage(0); });
  const invalid = "invalid reply from the native side";
  const rebuild = async (id, steps) => {
    const wanted = [];
    for (let i = 0; i < steps.length; i += 3) if (steps[i] >= 4) wanted.push(i / 3);
    const ask = (k) => (k < wanted.length ? post("text\n" + token + "\n" + id + "\n" + wanted[k]) : null);
    let asked = ask(0);
    let next = 0;
    const slice = async () => {
      const text = await asked;
      next += 1;
      asked = ask(next);
      if (typeof text !== "string") throw invalid;
      return text;
    };
    const stack = [];
    let result = null;
    const place = (value, name) => {
      const top = stack[stack.length - 1];
      if (!top) result = value;
      else if (top.kind === 0) top.value.push(value);
      else define(top.value, name, value);
    };
    let turn = performance.now();
    for (let i = 0; i < steps.length; i += 3) {
      let text = null;
      if (steps[i] >= 4) {
        const before = performance.now();
        text = await slice();
        if (performance.now() - before >= 1) turn = performance.now();
      }
      if (performance.now() - turn >= 4) {
        await nextTurn();
        turn = performance.now();
      }
      const top = stack[stack.length - 1];
      switch (steps[i]) {
        case 0: case 1: case 2:
          stack.push({ kind: steps[i], value: steps[i] === 0 ? [] : steps[i] === 1 ? {} : "", name: top && top.kind === 1 ? top.next : undefined });
          break;
        case 3: {
          const done = stack.pop();
          place(done.value, done.name);
          break;
        }
        case 4: top.next = JSON.parse(text); break;
        case 5:
          if (!top) {
            result = JSON.parse(text);
          } else if (top.kind === 0) {
            const values = JSON.parse("[" + text + "]");
            if (top.value.length === 0) top.value = values;
            else for (let j = 0; j < values.length; j += 1) top.value.push(values[j]);
          } else {
            const members = JSON.parse("{" + text + "}");
            for (const name of Object.keys(members)) define(top.value, name, members[name]);
          }
          break;
        // Joined as the engine's own lazy concatenation: the copy of the whole string, which
        // would hold the page as long as parsing it all at once, waits for its first reader.
        case 6: top.value += JSON.parse('"' + text + '"'); break;
        default: throw invalid;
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
    try { parsed = JSON.parse(reply); } catch (e) { throw invalid; }
    if (own(parsed, "reply")) {
      return rebuild(parsed.reply, parsed.steps).then((value) => {
        if (parsed.error === true) throw value;
        return value;
      }, (e) => {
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
  auto fill = [&script](std::string_view placeholder, std::string_view text) {
    script.replace(script.find(placeholder), placeholder.size(), text);
  };
  fill("@TOKEN@", token);
  return script;
}

bool is_same_origin(std::string_view uri, std::string_view origin) {
  if (uri.substr(0, origin.size()) != origin) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

}  // namespace warderlyn::framework
