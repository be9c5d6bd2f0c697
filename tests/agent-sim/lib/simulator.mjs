// One simulator behind both loopback servers: the route table of all families, their state, the
// request log, the scenarios, the jobs and the hostile switch. Each request is logged first, then
// answered by a matching scenario or by its route's handler.
import { parseJsonBody } from "./body.mjs";
import { deliver } from "./deliver.mjs";
import { errorEnvelope, HttpError } from "./envelope.mjs";
import { hostileValue } from "./hostile.mjs";
import { JobStore } from "./jobs.mjs";
import { RequestLog } from "./request-log.mjs";
import { Router, registrarFor } from "./router.mjs";
import { ScenarioStore, scriptsReply } from "./scenarios.mjs";

export class Simulator {
  // families: [{name, createState?(simulator), register(routes)}]
  constructor(families, { hostile = false } = {}) {
    this.families = families;
    this.router = new Router();
    for (const family of families) family.register(registrarFor(this.router, family.name));
    this.log = new RequestLog();
    this.scenarios = new ScenarioStore();
    this.jobs = new JobStore();
    this.initialHostile = hostile;
    this.origins = {};
    this.connectionSequence = 0;
    this.reset();
  }

  reset() {
    this.log.clear();
    this.scenarios.clear();
    this.jobs.clear();
    this.jobs.defaultFinishAfterPolls = 3;
    this.hostile = this.initialHostile;
    this.states = Object.fromEntries(this.families.map((f) => [f.name, f.createState ? f.createState(this) : {}]));
  }

  attach(httpServer, server) {
    httpServer.on("connection", (socket) => {
      this.connectionSequence += 1;
      socket.simConnectionId = this.connectionSequence;
      keepUnparsedBytes(socket);
    });
    httpServer.on("clientError", (error, socket) => this.refuse(server, error, socket));
    httpServer.on("request", (req, res) => {
      req.socket.simUnparsed.startRequest(req);
      this.handle(server, req, res).catch((error) => {
        // The request ended before its body did (the client went, or the parser refused the body,
        // which the refusal's log entry shows): nobody is left to answer.
        if (error.code === "ECONNRESET") return void res.destroy();
        process.stderr.write(`agent-sim: ${server} ${req.method} ${req.url}: ${error.stack}\n`);
        if (!res.headersSent) {
          res.writeHead(500, { "Content-Type": "application/json" });
          res.end(JSON.stringify(errorEnvelope("internal", String(error.message), "sim-internal")));
        } else {
          res.destroy();
        }
      });
    });
  }

  // The parser gave up on what arrived: log it as it was sent, then answer as Node would.
  refuse(server, error, socket) {
    const unparsed = socket.simUnparsed?.bytes() ?? Buffer.alloc(0);
    const bytes = unparsed.length > 0 ? unparsed : (error.rawPacket ?? Buffer.alloc(0));
    if (bytes.length > 0 && error.code?.startsWith("HPE_")) this.log.recordRefused(server, socket, bytes, error);
    if (socket.writable && socket.bytesWritten === 0) {
      const status = refusalStatus[error.code] ?? "400 Bad Request";
      socket.write(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    }
    socket.destroy();
  }

  async handle(server, req, res) {
    const body = await readBody(req);
    const entry = this.log.record(server, req, body);
    const requestId = `req-${entry.seq}`;
    const scenario = this.scenarios.match(server, req.method, req.url);
    if (!scenario) return deliver(req, res, await this.answer(server, req, body, requestId, null));

    if (scenario.hopsDone < scenario.redirects) {
      scenario.hopsDone += 1;
      const lastHop = scenario.hopsDone === scenario.redirects;
      let location = this.origins[server] + req.url;
      if (lastHop && scenario.redirectTo !== null) {
        location = /^[a-z][a-z0-9+.-]*:/i.test(scenario.redirectTo)
          ? scenario.redirectTo
          : this.origins[server] + scenario.redirectTo;
        scenario.hopsDone = 0;
        this.scenarios.answered(scenario);
      }
      return deliver(req, res, {
        status: scenario.redirectStatus,
        reason: null,
        headers: [["Location", location]],
        body: Buffer.alloc(0),
      });
    }
    scenario.hopsDone = 0;
    this.scenarios.answered(scenario);
    const timing = {
      headDelayMs: scenario.headDelayMs,
      bodyDelayMs: scenario.bodyDelayMs,
      trickle: scenario.trickle,
      close: scenario.close,
      resetAfterBytes: scenario.resetAfterBytes,
    };
    if (scenario.close) return deliver(req, res, null, timing);
    const reply = scriptsReply(scenario)
      ? scriptedReply(scenario, requestId)
      : await this.answer(server, req, body, requestId, scenario.job);
    return deliver(req, res, reply, timing);
  }

  // The route handler's reply on the wire: {status, reason, headers, body}.
  async answer(server, req, body, requestId, jobOverride) {
    const target = req.url;
    const queryAt = target.indexOf("?");
    const path = queryAt === -1 ? target : target.slice(0, queryAt);
    const rawQuery = queryAt === -1 ? "" : target.slice(queryAt + 1);
    let reply;
    try {
      const match = this.router.match(server, req.method, path);
      if (!match) throw new HttpError(404, "not_found", `no ${server} route for ${req.method} ${path}`);
      if (match.allowed) {
        throw new HttpError(405, "method_not_allowed", `${req.method} is not allowed on ${path}`, [
          ["Allow", match.allowed.join(", ")],
        ]);
      }
      const ctx = this.context({ server, req, body, requestId, path, rawQuery, match, jobOverride });
      reply = await match.route.handler(ctx);
      if (!reply || typeof reply !== "object" || (reply.json === undefined && reply.body === undefined)) {
        throw new Error(`handler of ${req.method} ${match.route.pattern} returned no {json} or {body}`);
      }
    } catch (error) {
      if (!(error instanceof HttpError)) throw error;
      reply = {
        status: error.status,
        json: errorEnvelope(error.code, error.message, requestId),
        headers: error.headers,
      };
    }
    return this.toWire(reply);
  }

  context({ server, req, body, requestId, path, rawQuery, match, jobOverride }) {
    const params = {};
    for (const [name, raw] of Object.entries(match.rawParams)) {
      try {
        params[name] = decodeURIComponent(raw);
      } catch {
        throw new HttpError(400, "invalid_request", `path segment ${name} is not valid percent-encoding`);
      }
    }
    const simulator = this;
    return {
      server,
      method: req.method,
      target: req.url,
      path,
      rawQuery,
      query: new URLSearchParams(rawQuery),
      params,
      rawParams: match.rawParams,
      headers: req.headers,
      body,
      requestId,
      state: this.states[match.route.family],
      states: this.states,
      origins: this.origins,
      jobs: this.jobs,
      text: () => body.toString("utf8"),
      json: () => parseJsonBody(body),
      // A scenario's `job` option wins over what the route asks for.
      createJob: (kind, options = {}) => simulator.jobs.create(kind, { ...options, ...(jobOverride ?? {}) }),
      pollJob: (id) => simulator.jobs.poll(id, jobOverride),
    };
  }

  toWire(reply) {
    const headers = pairsOf(reply.headers);
    let body;
    if (reply.json !== undefined) {
      body = Buffer.from(JSON.stringify(this.hostile ? hostileValue(reply.json) : reply.json), "utf8");
      if (!headers.some(([n]) => n.toLowerCase() === "content-type"))
        headers.unshift(["Content-Type", "application/json"]);
    } else {
      body = Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(String(reply.body), "utf8");
    }
    return { status: reply.status ?? 200, reason: reply.reason ?? null, headers, body };
  }
}

const refusalStatus = {
  HPE_HEADER_OVERFLOW: "431 Request Header Fields Too Large",
  ERR_HTTP_REQUEST_TIMEOUT: "408 Request Timeout",
};

// The reads of the request the connection is on, so that a refused request is logged whole even
// when it came in several reads: a read that arrives once the last request is complete starts
// anew. Listening to the bytes makes Node parse them in JavaScript instead of straight from the
// socket; each read reaches this listener before the parser.
function keepUnparsedBytes(socket) {
  let pieces = [];
  let current = null;
  socket.prependListener("data", (bytes) => {
    if (current?.complete) {
      pieces = [];
      current = null;
    }
    pieces.push(bytes);
  });
  socket.simUnparsed = {
    startRequest(req) {
      current = req;
    },
    bytes: () => Buffer.concat(pieces),
  };
}

function scriptedReply(scenario, requestId) {
  const jsonType = [["Content-Type", "application/json"]];
  let body = Buffer.alloc(0);
  let defaultHeaders = [];
  if (scenario.body !== null) body = Buffer.from(scenario.body, "utf8");
  else if (scenario.bodyBase64 !== null) body = Buffer.from(scenario.bodyBase64, "base64");
  else if (scenario.json !== undefined) {
    body = Buffer.from(JSON.stringify(scenario.json), "utf8");
    defaultHeaders = jsonType;
  } else if (scenario.error !== null) {
    const { code, message } = scenario.error;
    body = Buffer.from(JSON.stringify(errorEnvelope(code, message, scenario.error.requestId ?? requestId)), "utf8");
    defaultHeaders = jsonType;
  }
  return {
    status: scenario.status ?? (scenario.error !== null ? 500 : 200),
    reason: scenario.reason,
    headers: scenario.headers ?? defaultHeaders,
    body,
    pad: scenario.pad,
  };
}

function pairsOf(headers) {
  if (!headers) return [];
  return Array.isArray(headers) ? headers.map(([n, v]) => [n, v]) : Object.entries(headers);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}
