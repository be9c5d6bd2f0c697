// A stand-in native side for browser mode that sends each agent and gateway command to the
// simulated agent as the native program would: the request (method, path, query, body) is read
// from the native command sources, so a command added there is forwarded without a change here.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { hostileText } from "../../agent-sim/lib/hostile.mjs";
import { after, before } from "node:test";
import { startSimulator } from "../../agent-sim/server.mjs";
import { openPage, repoRoot, useServedBrowser } from "./support.mjs";

const camel = (name) => name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase());

// Splits an argument list at its top-level commas.
function splitArguments(text) {
  const parts = [];
  let depth = 0;
  let quoted = false;
  let current = "";
  for (let index = 0; index < text.length; index += 1) {
    const char = text[index];
    if (quoted) {
      current += char;
      if (char === "\\") current += text[++index];
      else if (char === '"') quoted = false;
      continue;
    }
    if (char === '"') quoted = true;
    else if ("([{<".includes(char)) depth += 1;
    else if (")]}>".includes(char)) depth -= 1;
    else if (char === "," && depth === 0) {
      parts.push(current.trim());
      current = "";
      continue;
    }
    current += char;
  }
  if (current.trim()) parts.push(current.trim());
  return parts;
}

// The text between the parenthesis at `open` and its partner.
function parenthesised(text, open) {
  let depth = 0;
  for (let index = open; index < text.length; index += 1) {
    if (text[index] === "(") depth += 1;
    else if (text[index] === ")" && --depth === 0) return text.slice(open + 1, index);
  }
  return null;
}

const literal = (expression) => {
  const match = /^"((?:[^"\\]|\\.)*)"$/.exec(expression.trim());
  return match ? match[1] : null;
};

// One piece of a path: a literal, or a value named by one of the command's parameters.
function pathPiece(expression, parameters) {
  const text = literal(expression);
  if (text !== null) return () => text;
  const name = parameters.find((parameter) => new RegExp(`\\b${parameter.cpp}\\b`).test(expression));
  if (!name) return () => "";
  const fallback = /value_or\(([^)]*)\)/.exec(expression)?.[1];
  const ternary = /\?\s*"([^"]*)"\s*:\s*"([^"]*)"/.exec(expression);
  return (args) => {
    let value = args[name.js];
    if (value === undefined || value === null)
      value = fallback === undefined ? (/clamp_limit/.test(expression) ? 50 : "") : fallback;
    if (ternary) return value === true || value === "true" ? ternary[1] : ternary[2];
    return encodeURIComponent(String(value));
  };
}

function parseCommands(source) {
  const commands = {};
  const tables = new Map();
  for (const match of source.matchAll(/WARDERLYN_COMMAND\(\s*(\w+)((?:\s*,\s*"[^"]*")*)\s*\)/g)) {
    tables.set(
      match[1],
      [...match[2].matchAll(/"([^"]*)"/g)].map((name) => name[1]),
    );
  }
  for (const match of source.matchAll(/Async<Result<[^(]*?>>\s+(\w+)\(/g)) {
    const name = match[1];
    if (!tables.has(name)) continue;
    const signature = parenthesised(source, match.index + match[0].length - 1);
    const declared = splitArguments(signature)
      .slice(1)
      .map((parameter) => /(\w+)\s*$/.exec(parameter)[1]);
    const jsNames = tables.get(name);
    const parameters = declared.map((cpp, index) => ({ cpp, js: jsNames[index] ?? camel(cpp) }));
    const bodyStart = source.indexOf("{", match.index + match[0].length + signature.length);
    const body = source.slice(bodyStart, source.indexOf("\n}", bodyStart));
    const call = /\b(agent|gateway)_(get|post|put|delete)(?:<[^>]*>)?\(/.exec(body);
    if (!call) continue;
    const [, server, method] = call;
    const [, pathExpression, ...rest] = splitArguments(parenthesised(body, call.index + call[0].length - 1));
    const pieces = /^path_with\(/.test(pathExpression)
      ? splitArguments(parenthesised(pathExpression, pathExpression.indexOf("("))).map((piece) =>
          pathPiece(piece, parameters),
        )
      : [pathPiece(pathExpression, parameters)];
    const queryParameter = rest.map((argument) => /^query_object\((\w+)\)$/.exec(argument)?.[1]).find(Boolean);
    const bodyParameter = parameters.find((parameter) => rest.includes(parameter.cpp));
    commands[name] = {
      server,
      method: method.toUpperCase(),
      path: (args) => pieces.map((piece) => piece(args)).join(""),
      query: queryParameter && parameters.find((parameter) => parameter.cpp === queryParameter).js,
      body: bodyParameter?.js,
    };
  }
  return commands;
}

function sourceFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(file);
    return entry.name.endsWith("_commands.cpp") ? [file] : [];
  });
}

/** Every agent and gateway command of the native sources, by name. */
export const agentCommands = Object.assign(
  {},
  ...sourceFiles(path.join(repoRoot, "src")).map((file) => parseCommands(readFileSync(file, "utf8"))),
);

function queryString(query) {
  if (!query || typeof query !== "object") return "";
  const pairs = Object.entries(query)
    .filter(([, value]) => value !== undefined && value !== null)
    .map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
  return pairs.length ? `?${pairs.join("&")}` : "";
}

/** The commands a page called that neither the native sources nor the shell's own answer. */
export const unforwarded = new Set();

/**
 * The reply `sim` gives to one command, or a thrown error text as the native side would return.
 * The shell's own commands answer as a healthy program would, with hostile texts when `hostile`.
 */
export async function forwardCommand(sim, cmd, args = {}, { hostile = false } = {}) {
  const mark = (text) => (hostile ? hostileText(text) : text);
  switch (cmd) {
    case "get_config":
      return { agent_url: sim.agentUrl, gateway_url: sim.gatewayUrl, app_version: mark("0.1.0") };
    case "gateway_health":
      return { online: true, detail: mark("healthy"), status_code: 200, latency_ms: 7 };
    case "autostart_status":
      return false;
    case "set_autostart":
      return Boolean(args.enabled);
    case "set_tray_tooltip":
    case "open_external_url":
    // No profile left by an installer, nor saved by one meanwhile.
    case "take_setup_profile":
    case "watch_setup_profile":
      return null;
  }
  const command = agentCommands[cmd];
  if (!command) {
    unforwarded.add(cmd);
    throw `command ${cmd} not found`;
  }
  const base = command.server === "agent" ? sim.agentUrl : sim.gatewayUrl;
  const sendsBody = command.body !== undefined && command.method !== "GET";
  const response = await fetch(base + command.path(args) + queryString(command.query && args[command.query]), {
    method: command.method,
    headers: sendsBody ? { "content-type": "application/json" } : {},
    body: sendsBody ? JSON.stringify(args[command.body] ?? {}) : undefined,
  });
  const text = await response.text();
  if (!response.ok) throw text || `local-agent error (${response.status})`;
  return text ? JSON.parse(text) : null;
}

/**
 * Runs in the page first: a native bridge that hands every call to the test's `__forwardInvoke`,
 * counting the calls still waiting for their reply (`__pendingInvokes`, and by command in
 * `__pendingCommands`; `__invokesSettled` holds what waits for the count to reach nothing).
 */
export function installForwardingBridge() {
  window.__pendingInvokes = 0;
  window.__pendingCommands = {};
  window.__invokesSettled = [];
  const done = (cmd) => {
    window.__pendingInvokes -= 1;
    window.__pendingCommands[cmd] -= 1;
    if (window.__pendingInvokes === 0) for (const resolve of window.__invokesSettled.splice(0)) resolve();
  };
  window.__WARDERLYN__ = {
    invoke: (cmd, args) => {
      window.__pendingInvokes += 1;
      window.__pendingCommands[cmd] = (window.__pendingCommands[cmd] ?? 0) + 1;
      return window.__forwardInvoke(cmd, args ?? {}).then((reply) => {
        done(cmd);
        return reply.ok ? reply.value : Promise.reject(reply.error);
      });
    },
    listen: () => Promise.resolve(() => {}),
    closeWindow: () => Promise.resolve(),
  };
}

/** Exposes `__forwardInvoke` to every page of `context`, answering from whatever `target()` names. */
export function exposeForwarding(context, target) {
  return context.exposeFunction("__forwardInvoke", (cmd, args) => {
    const { sim, hostile } = target();
    return forwardCommand(sim, cmd, args, { hostile }).then(
      (value) => ({ ok: true, value }),
      (error) => ({ ok: false, error: String(error) }),
    );
  });
}

/**
 * The served interface in Chromium, each page's commands forwarded to one simulated agent of the
 * suite's own (`agent.sim`, started before the tests and closed after them).
 */
export function useBrowserOnSimulatedAgent(mode = "desktop") {
  const served = useServedBrowser(mode);
  const agent = {};
  before(async () => {
    agent.sim = await startSimulator();
    await exposeForwarding(served.chromium.context, () => ({ sim: agent.sim, hostile: false }));
  });
  after(async () => {
    await agent.sim?.close();
  });
  return { ...served, agent };
}

/**
 * A returning user's window: `email` signed in at the simulated agent (the route then stopped when
 * `disconnected`), the gate passed and, unless `onboarded` is false, the onboarding done (`clock`
 * as `openPage` takes it).
 */
export async function openSignedIn(context, url, sim, { email, onboarded = true, disconnected = false, clock }) {
  await forwardCommand(sim, "agent_authenticate", { request: { email, password: "correct horse" } });
  if (disconnected) await forwardCommand(sim, "agent_disconnect");
  const preferences = { authGatePassed: true, authMethod: "session", shellLayoutVersion: 2 };
  if (onboarded) preferences.onboardingCompleted = true;
  const storage = { "warderlyn.desktop.preferences.v2": JSON.stringify(preferences) };
  return openPage(context, url, { storage, bridge: installForwardingBridge, clock });
}
