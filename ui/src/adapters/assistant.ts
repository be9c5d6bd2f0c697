// The assistant's sessions, messages, runs, approvals, notifications, receipts and control room:
// agent replies read into plain records (snake or camel keys, enumerations with defaults, records
// without their required texts dropped), limits bounded before they are sent, and a not-found
// failure of a single-record call read as "the agent no longer has it".
import type {
  AssistantApproval,
  AssistantMessage,
  AssistantMessageRequest,
  AssistantNotification,
  AssistantReceipt,
  AssistantRun,
  AssistantSession,
  AssistantSessionDetail,
  AssistantSessionRequest,
  AssistantSource,
  AssistantSuiteMembers,
  AssistantTask,
  CompensationPlan,
  ControlRoom,
  ControlRoomBand,
  ControlRoomRecommendation,
  ControlRoomTone,
} from "../contracts/suite/assistant";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { isRecord, recordOf, type Json } from "../frame/json-fields";
import { clampNumber } from "../frame/text";

const camelCase = (key: string) => key.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase());

/** The snake_case member, else its camelCase form, else null. */
export function readField(record: Json, key: string): unknown {
  const value = record[key];
  if (value !== undefined && value !== null) return value;
  const camel = record[camelCase(key)];
  return camel === undefined ? null : camel;
}

/** A string with something left after trimming, trimmed; anything else (numbers too) is null. */
export function readText(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
}

export function readFlag(value: unknown, fallback: boolean): boolean {
  if (typeof value === "boolean") return value;
  if (typeof value === "string") {
    const text = value.trim().toLowerCase();
    if (text === "true") return true;
    if (text === "false") return false;
  }
  return fallback;
}

const readList = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

/** Each named member as a required text; null when any is missing. */
function requiredTexts<K extends string>(record: Json, keys: readonly K[]): Record<K, string> | null {
  const texts = {} as Record<K, string>;
  for (const key of keys) {
    const text = readText(readField(record, key));
    if (text === null) return null;
    texts[key] = text;
  }
  return texts;
}

function optionalTexts<K extends string>(record: Json, keys: readonly K[]): Record<K, string | null> {
  return Object.fromEntries(keys.map((key) => [key, readText(readField(record, key))])) as Record<K, string | null>;
}

/** The entries that make a record, in order. */
function recordList<T>(value: unknown, reader: (entry: unknown) => T | null): T[] {
  return readList(value)
    .map(reader)
    .filter((entry): entry is T => entry !== null);
}

const cleanTexts = (value: unknown): string[] =>
  readList(value)
    .map(readText)
    .filter((text): text is string => text !== null);

const risks = ["low", "medium", "high"] as const;

export function toAssistantSession(value: unknown): AssistantSession | null {
  const record = recordOf(value);
  const required = requiredTexts(record, [
    "id",
    "owner_user_id",
    "title",
    "surface",
    "status",
    "created_at",
    "updated_at",
  ] as const);
  if (!required) return null;
  return { ...required, ...optionalTexts(record, ["tenant_id", "summary", "current_persona_id"] as const) };
}

export function toAssistantMessage(value: unknown): AssistantMessage | null {
  const record = recordOf(value);
  const required = requiredTexts(record, ["id", "session_id", "content", "created_at"] as const);
  if (!required) return null;
  return {
    ...required,
    role: oneOf(readField(record, "role"), ["user", "system", "assistant"] as const, "assistant"),
    ...optionalTexts(record, ["persona_id", "actor_user_id"] as const),
  };
}

export function toAssistantTask(value: unknown): AssistantTask | null {
  const record = recordOf(value);
  const required = requiredTexts(record, ["id", "title", "detail", "domain"] as const);
  if (!required) return null;
  return {
    ...required,
    risk_class: oneOf(readField(record, "risk_class"), risks, "medium"),
    status: readText(readField(record, "status")) ?? "pending",
    ...optionalTexts(record, ["action_label", "action_target"] as const),
    metadata: recordOf(readField(record, "metadata")),
  };
}

export function toAssistantSource(value: unknown): AssistantSource | null {
  const record = recordOf(value);
  const required = requiredTexts(record, ["id", "label", "detail"] as const);
  if (!required) return null;
  return {
    ...required,
    status: oneOf(readField(record, "status"), ["ok", "restricted", "unavailable"] as const, "unavailable"),
    ...optionalTexts(record, ["href", "freshness"] as const),
    metadata: recordOf(readField(record, "metadata")),
  };
}

/** A number, or a text that is one, kept within 0..100; anything else is 0. */
export function readConfidence(value: unknown): number {
  const number =
    typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(number) ? clampNumber(number, 0, 100) : 0;
}

export function toAssistantRun(value: unknown): AssistantRun | null {
  const record = recordOf(value);
  const required = requiredTexts(record, [
    "id",
    "session_id",
    "status",
    "persona_id",
    "title",
    "reply",
    "created_at",
    "updated_at",
  ] as const);
  if (!required) return null;
  const trace = recordOf(readField(record, "trace"));
  return {
    ...required,
    ...optionalTexts(record, ["summary", "provider", "model_version"] as const),
    confidence: readConfidence(readField(record, "confidence")),
    requires_approval: readFlag(readField(record, "requires_approval"), false),
    tasks: recordList(readField(record, "tasks"), toAssistantTask),
    sources: recordList(readField(record, "sources"), toAssistantSource),
    trace: {
      matched_signals: cleanTexts(readField(trace, "matched_signals")),
      follow_ups: cleanTexts(readField(trace, "follow_ups")),
      policy_decision: readText(readField(trace, "policy_decision")) ?? "guided_review",
      provider_fallback: readText(readField(trace, "provider_fallback")) ?? "none",
    },
  };
}

export function toAssistantApproval(value: unknown): AssistantApproval | null {
  const record = recordOf(value);
  const required = requiredTexts(record, [
    "id",
    "session_id",
    "run_id",
    "task_id",
    "domain",
    "title",
    "detail",
    "requested_by",
    "created_at",
    "updated_at",
    "status",
    "risk_class",
  ] as const);
  if (!required) return null;
  return {
    ...required,
    status: oneOf(required.status, ["pending", "approved", "rejected"] as const, "pending"),
    risk_class: oneOf(required.risk_class, risks, "medium"),
    decision_reason: readText(readField(record, "decision_reason")),
  };
}

export function toAssistantNotification(value: unknown): AssistantNotification | null {
  const record = recordOf(value);
  const required = requiredTexts(record, [
    "id",
    "user_id",
    "title",
    "body",
    "created_at",
    "updated_at",
    "severity",
    "status",
  ] as const);
  if (!required) return null;
  return {
    ...required,
    severity: oneOf(required.severity, ["info", "warn", "critical"] as const, "info"),
    status: oneOf(required.status, ["unread", "seen", "dismissed"] as const, "unread"),
    ...optionalTexts(record, ["tenant_id", "session_id", "approval_id"] as const),
  };
}

/** Its two keys are read as written: an agent's own plan format has no camelCase form. */
function toCompensationPlan(value: unknown): CompensationPlan {
  const record = recordOf(value);
  const plan: CompensationPlan = {};
  if (Object.hasOwn(record, "available")) {
    const available = record.available;
    plan.available = typeof available === "boolean" ? available : String(available).trim().toLowerCase() === "true";
  }
  if (Array.isArray(record.steps)) plan.steps = cleanTexts(record.steps);
  return plan;
}

export function toAssistantReceipt(value: unknown): AssistantReceipt | null {
  const record = recordOf(value);
  const required = requiredTexts(record, [
    "id",
    "session_id",
    "run_id",
    "task_id",
    "tool_name",
    "domain",
    "summary",
    "created_at",
    "updated_at",
    "status",
    "approval_state",
  ] as const);
  if (!required) return null;
  return {
    ...required,
    status: oneOf(required.status, ["queued", "awaiting_approval", "completed", "failed"] as const, "queued"),
    approval_state: oneOf(
      required.approval_state,
      ["not_required", "pending", "approved", "rejected"] as const,
      "not_required",
    ),
    risk_class: oneOf(readField(record, "risk_class"), risks, "medium"),
    ...optionalTexts(record, ["action_label", "action_target", "completed_at"] as const),
    result_payload: recordOf(readField(record, "result_payload")),
    compensation_plan: toCompensationPlan(readField(record, "compensation_plan")),
  };
}

export function toAssistantSessionDetail(value: unknown): AssistantSessionDetail | null {
  const record = recordOf(value);
  const session = toAssistantSession(readField(record, "session"));
  if (!session) return null;
  return {
    session,
    messages: recordList(readField(record, "messages"), toAssistantMessage),
    runs: recordList(readField(record, "runs"), toAssistantRun),
    approvals: recordList(readField(record, "approvals"), toAssistantApproval),
    receipts: recordList(readField(record, "receipts"), toAssistantReceipt),
  };
}

export function normalizeTone(value: unknown): ControlRoomTone {
  return oneOf(value, ["ok", "warn", "critical"] as const, "warn");
}

function toControlRoomBand(value: unknown): ControlRoomBand | null {
  const record = recordOf(value);
  const required = requiredTexts(record, ["label", "value", "detail"] as const);
  return required ? { ...required, tone: normalizeTone(readField(record, "tone")) } : null;
}

function toControlRoomRecommendation(value: unknown): ControlRoomRecommendation | null {
  return requiredTexts(recordOf(value), ["title", "detail"] as const);
}

export function toControlRoom(value: unknown): ControlRoom | null {
  const nested = readField(recordOf(value), "control_room");
  const record = isRecord(nested) && Object.keys(nested).length > 0 ? nested : recordOf(value);
  const required = requiredTexts(record, ["generated_at", "headline", "summary"] as const);
  if (!required) return null;
  return {
    ...required,
    tone: normalizeTone(readField(record, "tone")),
    bands: recordList(readField(record, "bands"), toControlRoomBand),
    recommendations: recordList(readField(record, "recommendations"), toControlRoomRecommendation),
  };
}

/** The reply's list member, or the reply itself when it is a list. */
const listReply = (reply: unknown, key: string): unknown[] =>
  Array.isArray(reply) ? reply : readList(readField(recordOf(reply), key));

/** The reply's `key` record when it has one, else the reply itself. */
const nestedOrSelf = (reply: unknown, key: string): unknown => {
  const nested = isRecord(reply) ? readField(reply, key) : null;
  return isRecord(nested) ? nested : reply;
};

/** The interface never asks for more than 20 of anything. */
const boundedLimit = (limit: unknown, fallback: number) =>
  clampNumber(typeof limit === "number" && Number.isFinite(limit) ? Math.floor(limit) : fallback, 1, 20);

export function isNotFoundError(error: unknown): boolean {
  const text = typeof error === "string" ? error : String(recordOf(error).message ?? "");
  return text.toLowerCase().includes("not_found");
}

/** The call's result, or null when the agent says it no longer has the record. */
async function orNullWhenNotFound<T>(call: () => Promise<T>): Promise<T | null> {
  try {
    return await call();
  } catch (error) {
    if (isNotFoundError(error)) return null;
    throw error;
  }
}

/** A request with the members whose value is absent left out. */
const presentMembers = (request: Record<string, unknown>): Json =>
  Object.fromEntries(Object.entries(request).filter(([, value]) => value !== undefined && value !== null));

async function listAssistantSessions(limit = 6): Promise<AssistantSession[]> {
  const reply = await invokeCommand("agent_assistant_sessions", { limit: boundedLimit(limit, 6) });
  return recordList(listReply(reply, "sessions"), toAssistantSession);
}

async function createAssistantSession({
  title,
  surface,
  opening_message,
}: AssistantSessionRequest): Promise<AssistantSessionDetail> {
  const reply = await invokeCommand("agent_assistant_create_session", {
    request: presentMembers({ title, surface, opening_message }),
  });
  const detail = toAssistantSessionDetail(reply);
  if (!detail) throw new Error("Assistant session payload was invalid");
  return detail;
}

const getAssistantSession = (sessionId: string) =>
  orNullWhenNotFound(async () =>
    toAssistantSessionDetail(await invokeCommand("agent_assistant_session", { sessionId })),
  );

const sendAssistantMessage = (sessionId: string, { content, surface }: AssistantMessageRequest) =>
  orNullWhenNotFound(async () =>
    toAssistantSessionDetail(
      await invokeCommand("agent_assistant_send_message", {
        sessionId,
        request: presentMembers({ content, surface }),
      }),
    ),
  );

async function listAssistantNotifications(limit = 8): Promise<AssistantNotification[]> {
  const reply = await invokeCommand("agent_assistant_notifications", { limit: boundedLimit(limit, 8) });
  return recordList(listReply(reply, "notifications"), toAssistantNotification);
}

const loadAssistantControlRoom = (limit = 12) =>
  orNullWhenNotFound(async () =>
    toControlRoom(await invokeCommand("agent_assistant_control_room", { limit: boundedLimit(limit, 12) })),
  );

const updateAssistantNotificationStatus = (notificationId: string, { status }: { status: string }) =>
  orNullWhenNotFound(async () =>
    toAssistantNotification(
      nestedOrSelf(
        await invokeCommand("agent_assistant_update_notification_status", { notificationId, request: { status } }),
        "notification",
      ),
    ),
  );

const decideAssistantApproval = (approvalId: string, { decision, reason }: { decision: string; reason?: string }) =>
  orNullWhenNotFound(async () =>
    toAssistantApproval(
      nestedOrSelf(
        await invokeCommand("agent_assistant_decide_approval", {
          approvalId,
          request: presentMembers({ decision, reason }),
        }),
        "approval",
      ),
    ),
  );

provideSuiteApi({
  listAssistantSessions,
  createAssistantSession,
  getAssistantSession,
  sendAssistantMessage,
  listAssistantNotifications,
  loadAssistantControlRoom,
  updateAssistantNotificationStatus,
  decideAssistantApproval,
} satisfies Omit<AssistantSuiteMembers, "onRunDiagnostics" | "onSendDiagnostics">);
