// The data loss prevention adapters against a stand-in native bridge.
import { describe, expect, test } from "vitest";
import type { DlpSuiteMembers } from "../../../ui/src/contracts/suite/dlp";
import { simulatedTransfer } from "../../../ui/src/suite/dlp/dlp";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter, sentPolicy } from "./support/adapters";

type Json = Record<string, unknown>;
const loadDlp = () => import("../../../ui/src/adapters/dlp");

const dlpPolicy = (overrides: Json = {}): Json => ({
  mode: "monitor",
  thresholds: { warn: 40, block: 70, quarantine: 90 },
  destination_controls: {
    require_approval_for_external: true,
    allowlist: [{ type: "domain", value: "Box.Acme-Corp.com " }],
  },
  hard_blocks: { restricted_disallowed_actions: ["usb_copy"], unencrypted_sensitive_data: true },
  retention_days: 30,
  ...overrides,
});

function dlpAgent(policy: Json, extra: Record<string, Reply> = {}) {
  return {
    agent_dlp_policy: { version: 6, updated_at: "2026-03-02T10:00:00Z", policy },
    agent_dlp_policy_versions: { versions: [{ version: 6, is_current: true }, "junk"] },
    agent_dlp_incidents: { incidents: [{ id: "i-1", title: "Held", severity: 3 }] },
    agent_dlp_policy_update: {},
    agent_dlp_policy_rollback: {},
    agent_dlp_incident_status: {},
    agent_dlp_evaluate: { results: [] },
    ...extra,
  };
}

const sentUpdate = (bridge: Parameters<typeof argsOf>[0]) => sentPolicy(bridge, "agent_dlp_policy_update", 6);

test("a load reads the policy, twelve versions and twenty-four incidents of every status at once", async () => {
  const { api, bridge } = await loadAdapter(loadDlp, dlpAgent(dlpPolicy()));
  const state = await api.loadDlpState();
  expect(bridge.calls.map((call) => [call.cmd, call.args])).toEqual([
    ["agent_dlp_policy", {}],
    ["agent_dlp_policy_versions", { limit: 12 }],
    ["agent_dlp_incidents", { status: "all", limit: 24 }],
  ]);
  expect(state.versions).toEqual([
    {
      version: 6,
      is_current: true,
      mode: "",
      allowlist_count: 0,
      restricted_action_count: 0,
      policy_hash: "",
      updated_at: "",
    },
  ]);
  expect(state.incidents[0]).toMatchObject({ id: "i-1", title: "Held", severity: "", status: "" });
  bridge.replies.agent_dlp_policy = "not an object";
  expect((await api.loadDlpState()).policy).toBeNull();
  bridge.replies.agent_dlp_incidents = new Error("local-agent unavailable");
  await expect(api.loadDlpState()).rejects.toBe("local-agent unavailable");
});

type Change = (api: DlpSuiteMembers) => Promise<unknown>;

describe("policy changes go back whole against the version read", () => {
  test.each<[string, Json, Change, Json]>([
    ["monitor switches to enforce", {}, (api) => api.cycleDlpMode(), { mode: "enforce" }],
    ["enforce switches to monitor", { mode: "enforce" }, (api) => api.cycleDlpMode(), { mode: "monitor" }],
    ["an odd mode switches to monitor", { mode: "audit" }, (api) => api.cycleDlpMode(), { mode: "monitor" }],
    [
      "a required approval is dropped",
      {},
      (api) => api.toggleDlpRequireApprovalForExternal(),
      {
        destination_controls: {
          require_approval_for_external: false,
          allowlist: [{ type: "domain", value: "Box.Acme-Corp.com " }],
        },
      },
    ],
    [
      "a missing approval control becomes required",
      { destination_controls: {} },
      (api) => api.toggleDlpRequireApprovalForExternal(),
      { destination_controls: { require_approval_for_external: true } },
    ],
    [
      "a new destination is appended trimmed",
      {},
      (api) => api.addDlpAllowlistEntry("  legal@partner.example ", "email"),
      {
        destination_controls: {
          require_approval_for_external: true,
          allowlist: [
            { type: "domain", value: "Box.Acme-Corp.com " },
            { type: "email", value: "legal@partner.example" },
          ],
        },
      },
    ],
    [
      "a destination already listed in another case goes back unchanged",
      {},
      (api) => api.addDlpAllowlistEntry("box.acme-corp.COM"),
      {},
    ],
    [
      "the same value of another kind is a new entry",
      { destination_controls: { allowlist: [{ type: "email", value: "box.acme-corp.com" }] } },
      (api) => api.addDlpAllowlistEntry("box.acme-corp.com"),
      {
        destination_controls: {
          allowlist: [
            { type: "email", value: "box.acme-corp.com" },
            { type: "domain", value: "box.acme-corp.com" },
          ],
        },
      },
    ],
  ])("%s", async (_case, before, change, changed) => {
    const policy = dlpPolicy(before);
    const { api, bridge } = await loadAdapter(loadDlp, dlpAgent(policy));
    const state = await change(api);
    expect(sentUpdate(bridge)).toEqual({ ...policy, ...changed });
    // The change is followed by a whole load.
    expect(state).toMatchObject({ incidents: [{ id: "i-1" }] });
    expect(bridge.names().slice(-3)).toEqual(["agent_dlp_policy", "agent_dlp_policy_versions", "agent_dlp_incidents"]);
  });

  test("an empty destination only reloads; a policy without a version is never sent back", async () => {
    const { api, bridge } = await loadAdapter(loadDlp, dlpAgent(dlpPolicy()));
    await api.addDlpAllowlistEntry("   ");
    expect(bridge.names()).not.toContain("agent_dlp_policy_update");
    bridge.replies.agent_dlp_policy = { policy: dlpPolicy() };
    await expect(api.cycleDlpMode()).rejects.toThrow();
    expect(bridge.names()).not.toContain("agent_dlp_policy_update");
  });

  test("a rollback names the version read and the one to restore", async () => {
    const { api, bridge } = await loadAdapter(loadDlp, dlpAgent(dlpPolicy()));
    await api.rollbackDlpPolicy(4);
    expect(argsOf(bridge, "agent_dlp_policy_rollback")).toEqual([{ request: { base_version: 6, target_version: 4 } }]);
  });
});

test("an incident moves with a trimmed note, or none", async () => {
  const { api, bridge } = await loadAdapter(loadDlp, dlpAgent(dlpPolicy()));
  await api.updateDlpIncidentStatus("i 1", "resolved", "  Fixed at source.  ");
  await api.updateDlpIncidentStatus("i 1", "acknowledged", "   ");
  await api.updateDlpIncidentStatus("i 1", "acknowledged");
  expect(argsOf(bridge, "agent_dlp_incident_status")).toEqual([
    { incidentId: "i 1", request: { status: "resolved", note: "Fixed at source." } },
    { incidentId: "i 1", request: { status: "acknowledged", note: null } },
    { incidentId: "i 1", request: { status: "acknowledged", note: null } },
  ]);
});

test("an evaluation sends exactly the transfer members the agent scores and hands its reply back as it came", async () => {
  const reply = { idempotent_replay: true, results: [{ decision: "block" }] };
  const { api, bridge } = await loadAdapter(loadDlp, dlpAgent(dlpPolicy(), { agent_dlp_evaluate: reply }));
  const transfer = simulatedTransfer("drop.example", "Travel Mac");
  const answer = await api.evaluateDlp({
    idempotency_key: null,
    transfers: [
      {
        ...transfer,
        owner: "someone",
        destination: { ...(transfer.destination as Json), note: "x" },
        context: { ...(transfer.context as Json), extra: 1 },
      },
      { action: "print" },
    ],
  });
  expect(answer).toEqual(reply);
  const sent = argsOf(bridge, "agent_dlp_evaluate")[0]!.request as Json;
  expect(sent).toEqual({
    idempotency_key: null,
    transfers: [transfer, { id: null, action: "print", destination: {}, context: {}, metadata: {} }],
  });
  expect(Object.keys((sent.transfers as Json[])[0]!.context as Json)).toEqual([
    "managed_device",
    "encrypted_channel",
    "approved_destination",
    "contains_pii",
    "contains_credentials",
    "contains_source_code",
    "actor_risk",
    "bytes",
  ]);
});
