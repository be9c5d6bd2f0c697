// The control port: JSON over HTTP for tests. Never logged, never scripted, never hostile.
import { armHandoff, degradeRoute, establishSession, endSession } from "../routes/core.mjs";
import { errorEnvelope } from "./envelope.mjs";
import { validFinishAfterPolls } from "./jobs.mjs";
import { ScenarioError } from "./scenarios.mjs";

class ControlError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function objectBody(text) {
  if (text.trim() === "") return {};
  let value;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new ControlError(400, `body is not JSON: ${error.message}`);
  }
  if (value === null || typeof value !== "object" || Array.isArray(value))
    throw new ControlError(400, "body must be a JSON object");
  return value;
}

function scenarioView(s) {
  const { hopsDone, ...rest } = s;
  return rest;
}

export function controlRoutes(sim) {
  const routes = {
    "GET /log": () => ({ entries: sim.log.entries }),
    "DELETE /log": () => {
      sim.log.clear();
      return { ok: true };
    },
    "POST /reset": () => {
      sim.reset();
      return { ok: true };
    },
    "GET /scenarios": () => ({ scenarios: sim.scenarios.list().map(scenarioView) }),
    "POST /scenario": (body) => ({ scenario: scenarioView(sim.scenarios.add(body)) }),
    "DELETE /scenarios": () => {
      sim.scenarios.clear();
      return { ok: true };
    },
    "GET /hostile": () => ({ hostile: sim.hostile }),
    "POST /hostile": (body) => {
      if (typeof body.on !== "boolean") throw new ControlError(400, "on must be true or false");
      sim.hostile = body.on;
      return { hostile: sim.hostile };
    },
    "GET /jobs": () => ({ finishAfterPolls: sim.jobs.defaultFinishAfterPolls, jobs: sim.jobs.list() }),
    "POST /jobs": (body) => {
      if (!validFinishAfterPolls(body.finishAfterPolls)) {
        throw new ControlError(400, "finishAfterPolls must be a non-negative integer, or null for never");
      }
      sim.jobs.defaultFinishAfterPolls = body.finishAfterPolls;
      return { finishAfterPolls: sim.jobs.defaultFinishAfterPolls };
    },
    "POST /handoff": (body) => {
      if (body.polls !== undefined && !validFinishAfterPolls(body.polls)) {
        throw new ControlError(400, "polls must be a non-negative integer, or null for never");
      }
      if (body.email !== undefined && typeof body.email !== "string")
        throw new ControlError(400, "email must be a string");
      return { job: armHandoff(sim.states.core, sim.jobs, { polls: body.polls, email: body.email }) };
    },
    "POST /session": (body) => {
      if (body.email !== undefined && typeof body.email !== "string")
        throw new ControlError(400, "email must be a string");
      return { session: establishSession(sim.states.core, body.email, "control") };
    },
    "DELETE /session": () => {
      endSession(sim.states.core);
      return { ok: true };
    },
    "POST /degrade": (body) => {
      const { nodes } = body;
      if (
        nodes !== undefined &&
        !(Array.isArray(nodes) && nodes.length > 0 && nodes.every((n) => typeof n === "string" && n))
      )
        throw new ControlError(400, "nodes must be a non-empty list of node ids");
      const degradation = degradeRoute(sim.states.core, nodes);
      if (!degradation) throw new ControlError(409, "no connected route to degrade");
      return { degradation };
    },
    "GET /state": () => ({ states: sim.states }),
  };

  return async function handleControl(req, res) {
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const path = req.url.split("?")[0];
    let status = 200;
    let payload;
    try {
      const key = `${req.method} ${path}`;
      const scenarioDelete = req.method === "DELETE" && path.startsWith("/scenario/");
      if (scenarioDelete) {
        const id = decodeURIComponent(path.slice("/scenario/".length));
        if (!sim.scenarios.remove(id)) throw new ControlError(404, `no scenario ${id}`);
        payload = { ok: true };
      } else if (routes[key]) {
        payload = await routes[key](objectBody(Buffer.concat(chunks).toString("utf8")));
      } else {
        throw new ControlError(404, `no control route for ${key}`);
      }
    } catch (error) {
      if (error instanceof ScenarioError) status = 400;
      else if (error instanceof ControlError) status = error.status;
      else throw error;
      payload = errorEnvelope("control_error", error.message, "control");
    }
    res.writeHead(status, { "Content-Type": "application/json" });
    res.end(JSON.stringify(payload));
  };
}
