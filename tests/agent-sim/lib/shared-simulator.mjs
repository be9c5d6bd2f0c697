// One simulator for a whole test file: started before its first test, reset before each, closed
// after the last. The object handed back is empty until then; it takes the simulator's addresses
// and close(), and `control`, a client of its control port.
import { after, before, beforeEach } from "node:test";
import { ControlClient } from "../control-client.mjs";
import { startSimulator } from "../server.mjs";

export function useSharedSimulator(options = {}) {
  const sim = {};
  before(async () => {
    Object.assign(sim, await startSimulator(options));
    sim.control = new ControlClient(sim.controlUrl);
  });
  after(() => sim.close());
  beforeEach(() => sim.control.reset());
  return sim;
}
