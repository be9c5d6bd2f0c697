import { test } from "node:test";
import { launchAgainst } from "./support/program.mjs";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";

test("look", async () => {
  const sim = await spawnSimulator();
  const app = await launchAgainst(sim);
  try {
    await signIn(app.session, "look@warderlyn.test");
    for (const [hash, name] of [
      ["security/ransomware-protection", "rw"],
      ["security", "hub"],
      ["security/smart-firewall", "fw"],
      ["security/intrusion-prevention", "ids"],
      ["security/wifi-security", "wifi"],
      ["security/vulnerability-management", "vuln"],
    ]) {
      await app.session.execute((h) => (window.location.hash = `#/suite/${h}`), hash);
      await new Promise((r) => setTimeout(r, 2500));
      const height = await app.session.execute(() => document.getElementById("suite-page-host").scrollHeight);
      for (let top = 0, i = 0; top < height; top += 700, i++) {
        await app.session.execute((t) => (document.getElementById("suite-page-host").scrollTop = t), top);
        await screenshot(app.session, `scratch-${name}-${i}.png`);
      }
    }
  } finally {
    await app.stop();
    await sim.stop();
  }
});
