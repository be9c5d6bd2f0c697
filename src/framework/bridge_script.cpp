/*
 * Builds the script that gives a page invoke, listen and closeWindow, and tells whether an address
 * belongs to an origin. A call posts its kind, token and payload as one string, and the handler's
 * promise brings the reply. The script's settle function unwraps a small reply at once and passes
 * a large one to rebuild, which walks the steps over a stack of open values and takes slices from
 * a reader in the page or through text messages. Events come the other way: the emit function
 * parses the payload once and gives the same value to each listener of that name.
 */
#include "framework/bridge_script.h"

#include "framework/page_reply.h"

namespace warderlyn::framework {
namespace {

// Messages are "kind\ntoken\npayload". Replies are JSON: {"ok": value} or {"error": text}; the
// promise rejects with the plain error string, as pages expect. A large reply comes as
// {"reply": id, "steps": [kind, begin, end, ...]} instead (with "error": true when its value is the
// rejection's text, "local": true when the web process holds its text): the steps say how slices
// of the reply's JSON text make its value (json/text_check.h, framework/page_reply.h). The page
// parses the slices one at a time, yielding between them so that it keeps running.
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
  const opens = ["", "[", "{", '"'];
  const closes = ["", "]", "}", '"'];
  // The slices' values in turn: read where the page runs when the extension has the reply's
  // file (`local`), else each slice's text asked for in a message, the next always on its way.
  const slices = (id, steps, local) => {
    if (local) {
      const reader = window.@READER@;
      return {
        next: (i, wrap) => {
          const value = reader ? reader.read(id, steps[i + 1], steps[i + 2], wrap) : undefined;
          if (value === undefined) throw invalid;
          return value;
        },
        done: () => { if (reader) reader.drop(id); },
      };
    }
    const wanted = [];
    for (let i = 0; i < steps.length; i += 3) if (steps[i] >= 4) wanted.push(i / 3);
    const ask = (k) => (k < wanted.length ? post("text\n" + token + "\n" + id + "\n" + wanted[k]) : null);
    let asked = ask(0);
    let next = 0;
    return {
      next: async (i, wrap) => {
        const text = await asked;
        next += 1;
        asked = ask(next);
        if (typeof text !== "string") throw invalid;
        return JSON.parse(opens[wrap] + text + closes[wrap]);
      },
      done: () => {},
    };
  };
  const rebuild = async (id, steps, local) => {
    const source = slices(id, steps, local);
    const stack = [];
    let result = null;
    // An open array keeps its elements as runs, joined once when it closes: growing one array
    // element by element copies it over and over.
    const place = (value, name) => {
      const top = stack[stack.length - 1];
      if (!top) result = value;
      else if (top.kind === 0) {
        if (!top.loose) top.parts.push((top.loose = []));
        top.loose.push(value);
      } else define(top.value, name, value);
    };
    const closed = (done) =>
      done.kind !== 0 ? done.value : done.parts.length === 1 ? done.parts[0] : done.parts.flat();
    try {
      let turn = performance.now();
      for (let i = 0; i < steps.length; i += 3) {
        if (performance.now() - turn >= 8) {
          await nextTurn();
          turn = performance.now();
        }
        const top = stack[stack.length - 1];
        const kind = steps[i];
        // How the slice is made a document of its own: as it stands, as elements, as members
        // or as a string's text.
        const wrap = kind === 4 ? 0 : kind === 6 ? 3 : !top ? 0 : top.kind === 0 ? 1 : 2;
        let value;
        if (kind >= 4 && kind <= 6) {
          const before = performance.now();
          value = source.next(i, wrap);
          if (!local) {
            value = await value;
            if (performance.now() - before >= 1) turn = performance.now();
          }
        }
        switch (kind) {
          case 0: case 1: case 2:
            stack.push({ kind, value: kind === 1 ? {} : "", parts: [], loose: null, name: top && top.kind === 1 ? top.next : undefined });
            break;
          case 3: {
            const done = stack.pop();
            place(closed(done), done.name);
            break;
          }
          case 4: top.next = value; break;
          case 5:
            if (!top) {
              result = value;
            } else if (top.kind === 0) {
              top.parts.push(value);
              top.loose = null;
            } else {
              for (const name of Object.keys(value)) define(top.value, name, value[name]);
            }
            break;
          // Joined as the engine's own lazy concatenation: the copy of the whole string, which
          // would hold the page as long as parsing it all at once, waits for its first reader.
          case 6: top.value += value; break;
          default: throw invalid;
        }
      }
    } finally {
      source.done();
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
      return rebuild(parsed.reply, parsed.steps, parsed.local === true).then((value) => {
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

// Returns the template with its two placeholders filled. Steps are read in threes, and a text
// message names a step by its position in that count, not by its array index. For the reply
// [1,2,3,4] cut in two, the kinds are 0, 5, 5, 3: open an array, take "1,2", take "3,4", close.
// Each slice is parsed inside brackets of its own, giving [1,2] and [3,4], and the close joins
// them with flat. Kind 4 holds a member's name for the value that follows, and kind 6 adds to an
// open string.
std::string bridge_script(std::string_view token) {
  // A copy, since the template is a constant. The script it holds does nothing when the message
  // handler is missing or the bridge is already defined, so running it twice in one page keeps the
  // first bridge and its listeners.
  std::string script(kTemplate);
  // Replaces the first match only, so each placeholder may stand in the template once. An edit
  // that drops one makes find return npos, and replace then throws std::out_of_range.
  auto fill = [&script](std::string_view placeholder, std::string_view text) {
    script.replace(script.find(placeholder), placeholder.size(), text);
  };
  // Goes in unescaped between double quotes, and later forms the second line of every message. The
  // token must therefore hold no quote, backslash or line break; hexadecimal digits meet this.
  fill("@TOKEN@", token);
  // Lands right after "window.", so the name must be a valid JavaScript identifier. The script
  // looks it up only when a reply is marked local, and rejects that reply if the reader is absent
  // or returns undefined.
  fill("@READER@", kReplyReaderName);
  return script;
}

// Compares text as given, with no change of case or default port, so both arguments must be
// spelled alike. The origin is passed without a trailing slash, because the character after it is
// what decides the match.
bool is_same_origin(std::string_view uri, std::string_view origin) {
  // A uri shorter than the origin yields all of itself here, which differs, so it is refused
  // without reading past its end.
  if (uri.substr(0, origin.size()) != origin) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

}  // namespace warderlyn::framework
