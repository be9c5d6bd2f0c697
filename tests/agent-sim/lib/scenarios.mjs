// Scripted routes. A scenario matches by server, optional method and exact raw path: a `path`
// holding "?" must equal the whole request target, one without "?" must equal the target's path
// part (any query), and "*" matches every target. The newest matching scenario wins; `times` counts the answers it gives
// (redirect hops do not count), null meaning forever.
import { validateHeaderName, validateHeaderValue } from "node:http";
import { validFinishAfterPolls } from "./jobs.mjs";
import { SERVERS } from "./router.mjs";

const REPLY_KEYS = ["body", "bodyBase64", "json", "error"];
const KNOWN_KEYS = new Set([
  "server",
  "method",
  "path",
  "times",
  "status",
  "reason",
  "headers",
  ...REPLY_KEYS,
  "headDelayMs",
  "bodyDelayMs",
  "trickle",
  "redirects",
  "redirectTo",
  "redirectStatus",
  "close",
  "pad",
  "resetAfterBytes",
  "job",
]);

export class ScenarioError extends Error {}

export class ScenarioStore {
  constructor() {
    this.clear();
  }

  clear() {
    this.scenarios = [];
    this.sequence = 0;
  }

  add(script) {
    const scenario = normalizeScenario(script);
    this.sequence += 1;
    scenario.id = `scenario-${this.sequence}`;
    scenario.answered = 0;
    scenario.hopsDone = 0;
    this.scenarios.push(scenario);
    return scenario;
  }

  remove(id) {
    const before = this.scenarios.length;
    this.scenarios = this.scenarios.filter((s) => s.id !== id);
    return this.scenarios.length !== before;
  }

  match(server, method, target) {
    const pathPart = target.split("?")[0];
    for (let i = this.scenarios.length - 1; i >= 0; i -= 1) {
      const s = this.scenarios[i];
      if (s.server !== server) continue;
      if (s.method && s.method !== method) continue;
      if (s.path !== "*" && s.path !== (s.path.includes("?") ? target : pathPart)) continue;
      return s;
    }
    return null;
  }

  // One answer given; a scenario whose `times` ran out is dropped.
  answered(scenario) {
    scenario.answered += 1;
    if (scenario.times !== null && scenario.answered >= scenario.times) this.remove(scenario.id);
  }

  list() {
    return this.scenarios;
  }
}

function fail(message) {
  throw new ScenarioError(message);
}

function nonNegativeInteger(value, name) {
  if (value === undefined) return 0;
  if (!Number.isInteger(value) || value < 0) fail(`${name} must be a non-negative integer`);
  return value;
}

export function normalizeScenario(script) {
  if (script === null || typeof script !== "object" || Array.isArray(script)) fail("scenario must be a JSON object");
  for (const key of Object.keys(script)) if (!KNOWN_KEYS.has(key)) fail(`unknown scenario member ${key}`);
  if (!SERVERS.includes(script.server)) fail(`server must be one of ${SERVERS.join(", ")}`);
  if (typeof script.path !== "string" || !(script.path.startsWith("/") || script.path === "*"))
    fail('path must be a raw path starting with "/", or "*"');
  if (script.method !== undefined && typeof script.method !== "string") fail("method must be a string");
  const times = script.times ?? null;
  if (times !== null && (!Number.isInteger(times) || times < 1)) fail("times must be a positive integer or null");

  const given = REPLY_KEYS.filter((k) => script[k] !== undefined);
  if (given.length > 1) fail(`give at most one of ${REPLY_KEYS.join(", ")}`);
  if (script.body !== undefined && typeof script.body !== "string") fail("body must be a string");
  if (script.bodyBase64 !== undefined && typeof script.bodyBase64 !== "string") fail("bodyBase64 must be a string");
  if (script.pad !== undefined) {
    const p = script.pad;
    if (p === null || typeof p !== "object" || !Number.isInteger(p.bytes) || p.bytes < 0) {
      fail("pad must be {bytes >= 0, text?}");
    }
    if (p.text !== undefined && (typeof p.text !== "string" || p.text === ""))
      fail("pad.text must be a non-empty string");
    if (!given.length && script.status === undefined) fail("pad needs a scripted reply");
  }
  if (script.error !== undefined) {
    const e = script.error;
    if (e === null || typeof e !== "object" || typeof e.code !== "string" || typeof e.message !== "string") {
      fail("error must be {code, message, requestId?} with text members");
    }
    if (e.requestId !== undefined && typeof e.requestId !== "string") fail("error.requestId must be a string");
  }
  if (script.status !== undefined && (!Number.isInteger(script.status) || script.status < 100 || script.status > 999)) {
    fail("status must be an integer from 100 to 999");
  }
  if (script.reason !== undefined && typeof script.reason !== "string") fail("reason must be a string");

  const headers = normalizeHeaders(script.headers);
  let trickle = null;
  if (script.trickle !== undefined) {
    const t = script.trickle;
    if (t === null || typeof t !== "object" || !Number.isInteger(t.chunkSize) || t.chunkSize < 1) {
      fail("trickle must be {chunkSize >= 1, intervalMs >= 0}");
    }
    trickle = { chunkSize: t.chunkSize, intervalMs: nonNegativeInteger(t.intervalMs, "trickle.intervalMs") };
  }
  const redirectStatus = script.redirectStatus ?? 302;
  if (![301, 302, 303, 307, 308].includes(redirectStatus)) fail("redirectStatus must be 301, 302, 303, 307 or 308");
  if (script.redirectTo !== undefined && typeof script.redirectTo !== "string") fail("redirectTo must be a string");
  if (script.close !== undefined && typeof script.close !== "boolean") fail("close must be a boolean");
  if (script.resetAfterBytes !== undefined && script.trickle !== undefined)
    fail("give at most one of resetAfterBytes, trickle");
  let job = null;
  if (script.job !== undefined) {
    if (script.job === null || typeof script.job !== "object" || !validFinishAfterPolls(script.job.finishAfterPolls)) {
      fail("job must be {finishAfterPolls: non-negative integer, or null for never}");
    }
    job = { finishAfterPolls: script.job.finishAfterPolls };
  }

  return {
    server: script.server,
    method: script.method ? script.method.toUpperCase() : null,
    path: script.path,
    times,
    status: script.status ?? null,
    reason: script.reason ?? null,
    headers,
    body: script.body ?? null,
    bodyBase64: script.bodyBase64 ?? null,
    json: script.json === undefined ? undefined : script.json,
    pad: script.pad ? { bytes: script.pad.bytes, text: script.pad.text ?? " " } : null,
    error: script.error ?? null,
    headDelayMs: nonNegativeInteger(script.headDelayMs, "headDelayMs"),
    bodyDelayMs: nonNegativeInteger(script.bodyDelayMs, "bodyDelayMs"),
    trickle,
    redirects: nonNegativeInteger(script.redirects, "redirects"),
    redirectTo: script.redirectTo ?? null,
    redirectStatus,
    close: script.close ?? false,
    resetAfterBytes:
      script.resetAfterBytes === undefined ? null : nonNegativeInteger(script.resetAfterBytes, "resetAfterBytes"),
    job,
  };
}

// Headers as ordered [name, value] pairs; an object is taken in its member order.
function normalizeHeaders(headers) {
  if (headers === undefined || headers === null) return null;
  const pairs = Array.isArray(headers) ? headers : Object.entries(headers);
  for (const pair of pairs) {
    if (!Array.isArray(pair) || pair.length !== 2 || typeof pair[0] !== "string" || typeof pair[1] !== "string") {
      fail("headers must be an object of texts or a list of [name, value] text pairs");
    }
    try {
      validateHeaderName(pair[0]);
      validateHeaderValue(pair[0], pair[1]);
    } catch (error) {
      fail(`header ${JSON.stringify(pair[0])} cannot be sent: ${error.message}`);
    }
  }
  return pairs.map(([name, value]) => [name, value]);
}

// Whether the scenario answers itself, or lets the route's handler answer (with its timing applied).
export function scriptsReply(scenario) {
  return (
    scenario.status !== null ||
    scenario.body !== null ||
    scenario.bodyBase64 !== null ||
    scenario.json !== undefined ||
    scenario.error !== null
  );
}
