// Our program against a simulated agent for one describe block.
import { after, before } from "node:test";
import { spawnSimulator } from "../../agent-sim/control-client.mjs";
import { launchAgainst } from "./program.mjs";

/**
 * Starts the simulator (with `simulator` options) and then `start(sim)` before the block's first
 * test; stops both after its last. The two objects handed back stay empty until then.
 */
export function useProgramWithAgent({ simulator = {}, start = (sim) => launchAgainst(sim) } = {}) {
  const sim = {};
  const app = {};
  before(async () => {
    Object.assign(sim, await spawnSimulator(simulator));
    Object.assign(app, await start(sim));
  });
  after(async () => {
    await app.stop?.();
    await sim.stop?.();
  });
  return { sim, app };
}
