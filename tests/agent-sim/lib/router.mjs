// Route table shared by all families. Patterns are matched against the raw path as sent (no
// normalisation: "//v1/..." matches nothing), segment by segment; ":name" takes one segment.
// When several patterns match, the one with a literal segment earliest wins.

export const SERVERS = ["agent", "gateway"];
const METHODS = ["GET", "POST", "PUT", "DELETE", "PATCH"];

export class Router {
  constructor() {
    this.routes = [];
  }

  add(server, method, pattern, handler, family) {
    if (!SERVERS.includes(server)) throw new Error(`unknown server ${server}`);
    if (!METHODS.includes(method)) throw new Error(`unsupported method ${method}`);
    if (!pattern.startsWith("/")) throw new Error(`route pattern must start with "/": ${pattern}`);
    if (typeof handler !== "function") throw new Error(`handler for ${method} ${pattern} is not a function`);
    const segments = pattern
      .split("/")
      .slice(1)
      .map((s) => (s.startsWith(":") ? { param: s.slice(1) } : { literal: s }));
    const shape = segments.map((s) => (s.param ? ":" : s.literal)).join("/");
    const clash = this.routes.find((r) => r.server === server && r.method === method && r.shape === shape);
    if (clash) {
      throw new Error(`${server} ${method} ${pattern} (${family}) clashes with ${clash.pattern} (${clash.family})`);
    }
    this.routes.push({ server, method, pattern, segments, shape, handler, family });
  }

  // {route, params, rawParams}, or {allowed: [methods]} when only the method differs, or null.
  match(server, method, rawPath) {
    const parts = rawPath.split("/").slice(1);
    const hits = [];
    for (const route of this.routes) {
      if (route.server !== server) continue;
      const rawParams = bind(route.segments, parts);
      if (rawParams) hits.push({ route, rawParams });
    }
    if (hits.length === 0) return null;
    const sameMethod = hits.filter((h) => h.route.method === method);
    if (sameMethod.length === 0) return { allowed: [...new Set(hits.map((h) => h.route.method))] };
    sameMethod.sort((a, b) => specificity(a.route).localeCompare(specificity(b.route)));
    const { route, rawParams } = sameMethod[0];
    return { route, rawParams };
  }
}

function bind(segments, parts) {
  if (segments.length !== parts.length) return null;
  const rawParams = {};
  for (let i = 0; i < segments.length; i += 1) {
    const segment = segments[i];
    if (segment.param) {
      if (parts[i] === "") return null;
      rawParams[segment.param] = parts[i];
    } else if (segment.literal !== parts[i]) {
      return null;
    }
  }
  return rawParams;
}

// "0" for a literal segment, "1" for a parameter: literal-first patterns sort first.
function specificity(route) {
  return route.segments.map((s) => (s.param ? "1" : "0")).join("");
}

// What a family module's register() receives: routes.agent.get(pattern, handler), routes.gateway.post(...).
export function registrarFor(router, family) {
  const forServer = (server) => {
    const api = {
      route: (method, pattern, handler) => router.add(server, method.toUpperCase(), pattern, handler, family),
    };
    for (const method of METHODS) api[method.toLowerCase()] = (pattern, handler) => api.route(method, pattern, handler);
    return api;
  };
  return { agent: forServer("agent"), gateway: forServer("gateway") };
}
