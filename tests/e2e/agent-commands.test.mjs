// Agent commands called from the real window against the simulated agent: the request each one puts
// on the wire (method, raw request line, body, headers) and the reply the page gets back, unchanged.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchAgainst } from "./support/program.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

// Page side: the settled call, its value written by the page itself so that member order shows.
const invokeInPage = (command, args) =>
  window.__WARDERLYN__.invoke(command, args).then(
    (value) => ({ value: JSON.stringify(value) }),
    (error) => ({ error: String(error) }),
  );

// Members out of alphabetical order, nesting, null, a negative fraction and an escaped letter. The
// page writes the value out again, so a reordering or a changed value shows, but a changed escape
// or number spelling does not. The command's name shows the reply came from its own call.
const replyFor = (command) => `{"z":[1,"${command}",null,-2.5],"a":{"y":true,"b":"\\u00e9","n":false},"m":{}}`;

const header = (entry, name) => entry.headers.find(([key]) => key.toLowerCase() === name)?.[1] ?? null;

const calls = [
  {
    why: "a protection id is encoded as one path segment",
    command: "agent_quarantine_restore",
    args: { itemId: "a/b", request: {} },
    method: "POST",
    target: "/v1/local-agent/quarantine/a%2Fb/restore",
    body: "{}",
  },
  {
    why: "a query object becomes the query string",
    command: "agent_vulnerability_findings",
    args: { query: { status: "open,in_progress,reopened", limit: 20, offset: 0 } },
    method: "GET",
    target: "/v1/local-agent/hardening/vulnerabilities/findings?status=open%2Cin_progress%2Creopened&limit=20&offset=0",
    body: null,
  },
  {
    why: "the step-up token goes in its header, trimmed",
    command: "agent_password_manager_reveal",
    args: { entryId: "e 1", request: { reason: null }, stepUpToken: " tok-1 " },
    method: "POST",
    target: "/v1/local-agent/password-manager/entries/e%201/reveal",
    body: '{"reason":null}',
    stepUp: "tok-1",
  },
  {
    why: "the erase job's body is sent as given",
    command: "agent_secure_erase_start_job",
    args: { request: { dry_run: false, passes: 3 } },
    method: "POST",
    target: "/v1/local-agent/data-hygiene/secure-erase/jobs",
    body: '{"dry_run":false,"passes":3}',
  },
  {
    why: "a care limit of 0 is raised to 1",
    command: "agent_storage_cleanup_recommendations",
    args: { limit: 0 },
    method: "GET",
    target: "/v1/local-agent/device-optimization/storage-cleanup/recommendations?limit=1",
    body: null,
  },
  {
    why: "an assistant id is trimmed before it is encoded",
    command: "agent_assistant_session",
    args: { sessionId: " lane 7/a " },
    method: "GET",
    target: "/v1/local-agent/assistant/sessions/lane%207%2Fa",
    body: null,
  },
];

describe("agent commands through the page", () => {
  const { sim, app } = useProgramWithAgent();
  let folder;
  // The page's own requests (status polls and the like) share the log; only a command's path counts.
  const sentTo = async (pathPart) => (await sim.control.log()).filter((entry) => entry.path === pathPart);

  before(() => {
    folder = mkdtempSync(path.join(tmpdir(), "warderlyn-e2e-eraser-"));
  });
  after(() => {
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test("asynchronous calls settle independently: a slow one does not hold up the next", async () => {
    await sim.control.clearScenarios();
    const slow = "/v1/local-agent/threat-intelligence/feed";
    const fast = "/v1/local-agent/quarantine";
    await sim.control.scenario({ server: "agent", path: slow, headDelayMs: 1500, status: 200, json: { slow: true } });
    await sim.control.scenario({ server: "agent", path: fast, status: 200, json: { fast: true } });
    const order = await app.session.execute(async () => {
      const settled = [];
      const note = (name) => (value) => settled.push([name, value]);
      const first = window.__WARDERLYN__.invoke("agent_threat_intel_feed").then(note("slow"));
      const second = window.__WARDERLYN__.invoke("agent_quarantine_list").then(note("fast"));
      await Promise.all([first, second]);
      return settled;
    });
    assert.deepEqual(order, [
      ["fast", { fast: true }],
      ["slow", { slow: true }],
    ]);
  });

  for (const call of calls) {
    test(`${call.command}: ${call.why}`, async () => {
      await sim.control.clearScenarios();
      await sim.control.clearLog();
      const reply = replyFor(call.command);
      await sim.control.scenario({
        server: "agent",
        method: call.method,
        path: call.target,
        status: 200,
        headers: { "Content-Type": "application/json" },
        body: reply,
      });

      const settled = await app.session.execute(invokeInPage, call.command, call.args);
      assert.deepEqual(settled, { value: JSON.stringify(JSON.parse(reply)) });

      const sent = await sentTo(call.target.split("?")[0]);
      assert.equal(sent.length, 1, "one request per call");
      const [entry] = sent;
      assert.equal(entry.server, "agent");
      assert.equal(entry.method, call.method);
      assert.equal(entry.requestLine, `${call.method} ${call.target} HTTP/1.1`);
      assert.equal(entry.body.utf8, call.body ?? "");
      assert.equal(header(entry, "content-type"), call.body === null ? null : "application/json");
      assert.equal(header(entry, "accept"), "*/*");
      assert.equal(header(entry, "x-password-manager-step-up"), call.stepUp ?? null);
    });
  }

  test("a step-up token that is no header value is refused before anything is sent", async () => {
    await sim.control.clearLog();
    const settled = await app.session.execute(invokeInPage, "agent_password_manager_reveal", {
      entryId: "e1",
      request: {},
      stepUpToken: "t\r\nx-other: 1",
    });
    assert.deepEqual(settled, { error: "local-agent unavailable" });
    assert.deepEqual(await sentTo("/v1/local-agent/password-manager/entries/e1/reveal"), []);
  });

  test("inspect_secure_file_eraser_targets reports a real folder without asking the agent", async () => {
    writeFileSync(path.join(folder, "a.txt"), "hello");
    mkdirSync(path.join(folder, "nested"));
    writeFileSync(path.join(folder, "nested", "b.bin"), "abc");
    symlinkSync("/etc", path.join(folder, "nested", "to-etc")); // not followed: adds nothing
    const file = path.join(folder, "a.txt");
    const missing = path.join(folder, "none");
    await sim.control.clearLog();

    const settled = await app.session.execute(invokeInPage, "inspect_secure_file_eraser_targets", {
      request: { targets: [folder, `  ${file}\t`, "relative/a.txt", missing, path.join(folder, "nested", "to-etc")] },
    });
    const entry = (target, size, type, exists, error = null) => ({
      path: target,
      size_bytes: size,
      target_type: type,
      exists,
      is_symlink: type === "symlink",
      error,
    });
    const expected = {
      targets: [
        entry(folder, 8, "directory", true),
        entry(file, 5, "file", true),
        entry("relative/a.txt", 0, "missing", false, "target path must be absolute"),
        entry(missing, 0, "missing", false, "target metadata unavailable: No such file or directory (os error 2)"),
        entry(path.join(folder, "nested", "to-etc"), 0, "symlink", true),
      ],
    };
    assert.deepEqual(settled, { value: JSON.stringify(expected) });
    const log = await sim.control.log();
    assert.deepEqual(
      log.filter((e) => /eraser|inspect/.test(e.path)),
      [],
    );
  });
});

describe("addresses with stray white space", () => {
  // As a shell or a configuration file often hands them over: a blank before, a tab inside, a
  // line break after.
  const untidy = (url) => ` ${url.replace("127.0.0.1", "127.0.\t0.1")}\n`;
  const { sim, app } = useProgramWithAgent({
    start: (sim) => launchAgainst({ agentUrl: untidy(sim.agentUrl), gatewayUrl: untidy(sim.gatewayUrl) }),
  });

  test("reach the agent and the gateway as if they were written cleanly", async () => {
    const config = await app.session.execute(() => window.__WARDERLYN__.invoke("get_config"));
    assert.equal(config.agent_url, sim.agentUrl);
    assert.equal(config.gateway_url, sim.gatewayUrl);
    await sim.control.clearLog();
    for (const command of ["agent_status", "platform_status"]) {
      const settled = await app.session.execute(invokeInPage, command);
      assert.ok("value" in settled, `${command}: ${JSON.stringify(settled)}`);
    }
    const log = await sim.control.log();
    assert.ok(log.some((entry) => entry.server === "agent" && entry.path === "/v1/local-agent/status"));
    assert.ok(log.some((entry) => entry.server === "gateway" && entry.path === "/v1/platform/status"));
  });
});
