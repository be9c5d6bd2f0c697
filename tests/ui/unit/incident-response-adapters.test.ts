import { describe, expect, test } from "vitest";
import { argsOf, loadAdapter } from "./support/adapters";

const loadIncidentResponse = () => import("../../../ui/src/adapters/incident-response");

const ransomwareReplies = {
  agent_ransomware_policy: { policy: { enabled: true } },
  agent_ransomware_incidents: { incidents: [{ id: "rw-1", status: "investigating" }] },
  agent_ransomware_contain: {},
  agent_ransomware_recover: {},
  agent_ransomware_resolve: {},
};

describe("ransomware requests", () => {
  test.each([
    [
      "contain",
      (api: Awaited<ReturnType<typeof loadAdapter>>["api"]) =>
        api.containRansomwareIncident("rw-1", {
          reason: "  manual review ",
          actions: [" isolate ", "isolate", "", "block"],
        }),
      "agent_ransomware_contain",
      { reason: "manual review", actions: ["isolate", "block"] },
    ],
    [
      "contain without a reason",
      (api: Awaited<ReturnType<typeof loadAdapter>>["api"]) =>
        api.containRansomwareIncident("rw-1", { reason: "   ", actions: [] }),
      "agent_ransomware_contain",
      { reason: null, actions: [] },
    ],
    [
      "recover",
      (api: Awaited<ReturnType<typeof loadAdapter>>["api"]) =>
        api.recoverRansomwareIncident("rw-1", {
          restorePlanId: " plan-7 ",
          snapshotId: "",
          approvedBy: ["ops", " ops ", "lead", " "],
        }),
      "agent_ransomware_recover",
      { restore_plan_id: "plan-7", snapshot_id: null, approved_by: ["ops", "lead"] },
    ],
    [
      "resolve",
      (api: Awaited<ReturnType<typeof loadAdapter>>["api"]) =>
        api.resolveRansomwareIncident("rw-1", { resolutionNote: " \n", restoreValidated: true }),
      "agent_ransomware_resolve",
      { resolution_note: null, restore_validated: true },
    ],
  ])("%s sends its body, null for blanks, then reloads the state", async (_case, run, command, request) => {
    const { api, bridge } = await loadAdapter(loadIncidentResponse, ransomwareReplies);
    const state = await run(api);
    expect(argsOf(bridge, command)).toEqual([{ incidentId: "rw-1", request }]);
    expect(bridge.names().slice(1)).toEqual(["agent_ransomware_policy", "agent_ransomware_incidents"]);
    expect(state.incidents.map((incident) => incident.id)).toEqual(["rw-1"]);
  });

  test("the loaded incidents carry exactly the members the pages read, defaulted when missing", async () => {
    const { api } = await loadAdapter(loadIncidentResponse, {
      agent_ransomware_policy: null,
      agent_ransomware_incidents: {
        incidents: [
          { id: "rw-2", severity: "high", risk_score: 71, recommended_actions: "isolate", agent_only: true },
          "not an incident",
        ],
      },
    });
    const state = await api.loadRansomwareState();
    expect(state.policy).toBeNull();
    expect(state.incidents).toEqual([
      {
        id: "rw-2",
        endpoint_id: "",
        status: "",
        severity: "high",
        risk_score: 71,
        title: "",
        detail: "",
        recommended_actions: [],
        restore_protection_required: false,
        last_observed_at: "",
        contained_at: "",
        resolved_at: "",
        updated_at: "",
      },
    ]);
  });
});

describe("incident response requests", () => {
  async function withContext(email: string) {
    const loaded = await loadAdapter(loadIncidentResponse, {
      agent_incident_response_execute: {
        execution: { id: "exec-1", status: "awaiting_manual" },
        actions: [{ id: "ar-1", status: "awaiting_manual" }],
        idempotent_replay: true,
      },
      agent_incident_response_resolve_action: { execution: { id: "exec-1", status: "completed" } },
    });
    const { frameState, routeState } = await import("../../../ui/src/frame/state");
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    frameState.currentAppVersion = "0.1.0";
    routeState.selectedRegion = { ...routeState.selectedRegion, name: "Netherlands" };
    desktopPreferences.email = email;
    return loaded;
  }

  test("execute sends the trimmed incident, its run options, a new key per launch and where it came from", async () => {
    const { api, bridge } = await withContext("");
    const detail = await api.executeIncidentResponse(" ti-4410 ", { priority: "high", triggerRef: "  " });
    await api.executeIncidentResponse("ti-4410", { dryRun: true, triggerRef: " desktop-suite-security " });
    const [first, second] = argsOf(bridge, "agent_incident_response_execute").map(
      (args) => args!.request as Record<string, unknown>,
    );
    expect(first).toEqual({
      incident_id: "ti-4410",
      priority: "high",
      dry_run: false,
      idempotency_key: expect.stringMatching(
        /^desktop:incident-response:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/,
      ),
      trigger_source: "threat_incident",
      trigger_ref: null,
      context: {
        source_surface: "desktop_suite",
        app_variant: "desktop",
        app_version: "0.1.0",
        region: "Netherlands",
        account_email: null,
      },
    });
    expect(second).toMatchObject({ priority: null, dry_run: true, trigger_ref: "desktop-suite-security" });
    expect(second!.idempotency_key).not.toBe(first!.idempotency_key);
    expect([detail.execution.id, detail.actions[0]!.id, detail.idempotent_replay]).toEqual(["exec-1", "ar-1", true]);
  });

  test("resolving a checkpoint sends the decision, the trimmed note or null, and the source", async () => {
    const { api, bridge } = await withContext("ops@warderlyn.test");
    await api.resolveIncidentResponseAction("exec-1", "ar-1", { decision: "approve", note: " Approved. " });
    await api.resolveIncidentResponseAction("exec-1", "ar-1", { decision: "skip", note: "" });
    const metadata = { source_surface: "desktop_suite", app_variant: "desktop", app_version: "0.1.0" };
    expect(argsOf(bridge, "agent_incident_response_resolve_action")).toEqual([
      { executionId: "exec-1", actionRunId: "ar-1", request: { decision: "approve", note: "Approved.", metadata } },
      { executionId: "exec-1", actionRunId: "ar-1", request: { decision: "skip", note: null, metadata } },
    ]);
  });

  test("without a UUID generator the key is the time in base 36 and 8 random characters", async () => {
    const { newIdentifier } = await import("../../../ui/src/adapters/identifiers");
    const original = Object.getOwnPropertyDescriptor(globalThis.crypto, "randomUUID");
    Object.defineProperty(globalThis.crypto, "randomUUID", { value: undefined, configurable: true });
    try {
      expect(newIdentifier()).toMatch(/^[0-9a-z]+-[0-9a-z]{8}$/);
    } finally {
      if (original) Object.defineProperty(globalThis.crypto, "randomUUID", original);
      else delete (globalThis.crypto as { randomUUID?: unknown }).randomUUID;
    }
  });

  test.each([
    [
      "the first awaiting execution",
      [
        { id: "e1", status: "running" },
        { id: "e2", status: "awaiting_manual" },
      ],
      "e2",
    ],
    [
      "else the first one",
      [
        { id: "e1", status: "completed" },
        { id: "e2", status: "failed" },
      ],
      "e1",
    ],
    ["no detail without executions", [], null],
  ])(
    "the response load asks for 12 open incidents and 12 executions and details %s",
    async (_case, executions, detailed) => {
      const { api, bridge } = await loadAdapter(loadIncidentResponse, {
        agent_threat_incidents: { incidents: [{ id: "ti-1", severity: "low" }] },
        agent_incident_response_executions: { executions },
        agent_incident_response_execution: (args: Record<string, unknown> | undefined) => ({
          execution: { id: args!.executionId },
        }),
      });
      const state = await api.loadIncidentResponseState();
      expect(argsOf(bridge, "agent_threat_incidents")).toEqual([{ query: { status: "open", limit: 12 } }]);
      expect(argsOf(bridge, "agent_incident_response_executions")).toEqual([{ query: { limit: 12 } }]);
      expect(argsOf(bridge, "agent_incident_response_execution")).toEqual(detailed ? [{ executionId: detailed }] : []);
      expect(state.selectedExecution?.execution.id ?? null).toBe(detailed);
      expect(state.incidents[0]).toMatchObject({ id: "ti-1", severity: "low", title: "" });
    },
  );

  test("a detail that cannot be loaded fails the whole response load with the command's text", async () => {
    const { api } = await loadAdapter(loadIncidentResponse, {
      agent_threat_incidents: { incidents: [] },
      agent_incident_response_executions: { executions: [{ id: "e1", status: "running" }] },
      agent_incident_response_execution: new Error("local-agent unavailable"),
    });
    await expect(api.loadIncidentResponseState()).rejects.toBe("local-agent unavailable");
  });
});
