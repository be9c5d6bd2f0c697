// Data loss prevention: the policy with its versions and the incident queue loaded at once, policy
// changes and rollbacks as read-modify-write against the version read, incident status moves, and
// one simulated transfer scored by the agent.
import type {
  DlpEvaluationRequest,
  DlpIncident,
  DlpPolicyVersion,
  DlpState,
  DlpSuiteMembers,
} from "../contracts/suite/dlp";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import {
  isRecord,
  listOf,
  recordOf,
  recordOrNull,
  recordsOf,
  shapeRecord,
  textOf,
  trimmedOrNull,
  type Json,
} from "../frame/json-fields";
import { policyEditor } from "./policy-change";

const versionsLimit = 12;
const incidentsLimit = 24;

const versionRecord = (entry: unknown): DlpPolicyVersion =>
  shapeRecord(entry, {
    version: "number",
    is_current: "flag",
    mode: "text",
    allowlist_count: "number",
    restricted_action_count: "number",
    policy_hash: "text",
    updated_at: "text",
  });

const incidentRecord = (entry: unknown): DlpIncident =>
  shapeRecord(entry, {
    id: "text",
    title: "text",
    detail: "text",
    decision: "text",
    severity: "text",
    status: "text",
    destination_type: "text",
    destination_value: "text",
    updated_at: "text",
  });

async function loadDlpState(): Promise<DlpState> {
  const [policy, versions, incidents] = await Promise.all([
    invokeCommand("agent_dlp_policy"),
    invokeCommand("agent_dlp_policy_versions", { limit: versionsLimit }),
    invokeCommand("agent_dlp_incidents", { status: "all", limit: incidentsLimit }),
  ]);
  return {
    policy: recordOrNull(policy),
    versions: recordsOf(recordOf(versions).versions).map(versionRecord),
    incidents: recordsOf(recordOf(incidents).incidents).map(incidentRecord),
  };
}

const dlpPolicy = policyEditor(
  { read: "agent_dlp_policy", update: "agent_dlp_policy_update", rollback: "agent_dlp_policy_rollback" },
  loadDlpState,
);

function withDestinationControls(policy: Json, change: (controls: Json) => Json): Json {
  return { ...policy, destination_controls: change(recordOf(policy.destination_controls)) };
}

/**
 * The allowlist with the entry appended, unless one of the same kind already holds the value in
 * any letter case (then the policy goes back as it was).
 */
export function withAllowlistEntry(policy: Json, value: string, kind: string): Json {
  return withDestinationControls(policy, (controls) => {
    const allowlist = listOf(controls.allowlist);
    const known = allowlist.some(
      (entry) =>
        isRecord(entry) && entry.type === kind && textOf(entry.value).trim().toLowerCase() === value.toLowerCase(),
    );
    return known ? controls : { ...controls, allowlist: [...allowlist, { type: kind, value }] };
  });
}

async function addDlpAllowlistEntry(value: string, kind = "domain"): Promise<DlpState> {
  const trimmed = String(value ?? "").trim();
  if (!trimmed) return loadDlpState();
  return dlpPolicy.change((policy) => withAllowlistEntry(policy, trimmed, kind));
}

async function updateDlpIncidentStatus(incidentId: string, status: string, note?: string | null): Promise<DlpState> {
  await invokeCommand("agent_dlp_incident_status", {
    incidentId,
    request: { status, note: trimmedOrNull(note) },
  });
  return loadDlpState();
}

/** Each transfer with exactly the members the agent scores, nothing the caller added. */
export function dlpEvaluationBody(request: DlpEvaluationRequest): Json {
  const transfers = recordsOf(request?.transfers).map((transfer) => {
    const destination = recordOf(transfer.destination);
    const context = recordOf(transfer.context);
    return {
      id: transfer.id ?? null,
      action: transfer.action,
      sensitivity: transfer.sensitivity,
      destination: { type: destination.type, value: destination.value, trust: destination.trust },
      context: {
        managed_device: context.managed_device,
        encrypted_channel: context.encrypted_channel,
        approved_destination: context.approved_destination,
        contains_pii: context.contains_pii,
        contains_credentials: context.contains_credentials,
        contains_source_code: context.contains_source_code,
        actor_risk: context.actor_risk,
        bytes: context.bytes,
      },
      metadata: recordOf(transfer.metadata),
    };
  });
  return { idempotency_key: request?.idempotency_key ?? null, transfers };
}

provideSuiteApi({
  loadDlpState,
  cycleDlpMode: () =>
    dlpPolicy.change((policy) => ({ ...policy, mode: policy.mode === "monitor" ? "enforce" : "monitor" })),
  toggleDlpRequireApprovalForExternal: () =>
    dlpPolicy.change((policy) =>
      withDestinationControls(policy, (controls) => ({
        ...controls,
        require_approval_for_external: controls.require_approval_for_external !== true,
      })),
    ),
  addDlpAllowlistEntry,
  rollbackDlpPolicy: (version: number) => dlpPolicy.rollback(version),
  updateDlpIncidentStatus,
  evaluateDlp: (request: DlpEvaluationRequest) =>
    invokeCommand("agent_dlp_evaluate", { request: dlpEvaluationBody(request) }),
} satisfies DlpSuiteMembers);
