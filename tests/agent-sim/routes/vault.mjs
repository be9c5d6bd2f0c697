// Password manager: entries with versions and masked usernames, their secrets behind short-lived
// step-up sessions sent in the "x-password-manager-step-up" header, the change feed for sync and
// key rotation. Secrets are kept exactly as sent.
import { randomBytes } from "node:crypto";
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, HttpError, isoNow, notFound, ok, unauthorized } from "../lib/envelope.mjs";
import { checkBaseVersion } from "../lib/versions.mjs";

export const family = "vault";

export const STEP_UP_HEADER = "x-password-manager-step-up";
export const STEP_UP_OPERATIONS = ["reveal", "autofill_password", "sync_secrets", "rotate_keys"];
const STEP_UP_TTL_MS = 10 * 60 * 1000;
const DAY_MS = 86_400_000;
const base = "/v1/local-agent/password-manager";

const daysAgo = (days) => new Date(Date.now() - days * DAY_MS).toISOString();

export const SAMPLE_ENTRIES = [
  {
    site_name: "Payroll dashboard",
    site_url: "https://payroll.example.com/login",
    username: "finance@example.com",
    password: "Winter-Ledger-42",
    notes: "Shared with the accounts team.",
    tags: ["work", "finance"],
    updated: 20,
    used: 2,
  },
  {
    site_name: "Family cloud drive",
    site_url: "https://drive.example.net",
    username: "alex.rivera",
    password: "correct horse battery staple",
    notes: null,
    tags: [],
    updated: 10,
    used: null,
  },
];

export function createState() {
  const state = { entries: [], sessions: [], changes: [], cursor: 0, nextId: 1, keyGeneration: 1 };
  for (const sample of SAMPLE_ENTRIES) {
    const entry = addEntry(state, sample, daysAgo(sample.updated));
    entry.last_used_at = sample.used === null ? null : daysAgo(sample.used);
  }
  return state;
}

function hostOf(url) {
  if (typeof url !== "string") return null;
  try {
    return new URL(url).host.toLowerCase() || null;
  } catch {
    return null;
  }
}

export function maskUsername(username) {
  const [local, domain] = username.split("@");
  const first = Array.from(username)[0] ?? "";
  return domain === undefined || local === "" ? `${first}\u2022\u2022\u2022` : `${first}\u2022\u2022\u2022@${domain}`;
}

function entryView(entry) {
  return {
    id: entry.id,
    site_name: entry.site_name,
    site_url: entry.site_url,
    site_origin: hostOf(entry.site_url),
    username_mask: maskUsername(entry.username),
    tags: entry.tags,
    version: entry.version,
    created_at: entry.created_at,
    updated_at: entry.updated_at,
    last_used_at: entry.last_used_at,
  };
}

const secretView = (entry) => ({ username: entry.username, password: entry.password, notes: entry.notes });

function recordChange(state, entry, eventType) {
  state.cursor += 1;
  state.changes.push({
    cursor: state.cursor,
    entry_id: entry.id,
    event_type: eventType,
    entry_version: entry.version,
    occurred_at: isoNow(),
  });
}

function addEntry(state, fields, at = isoNow()) {
  const entry = {
    id: `pm-entry-${state.nextId++}`,
    site_name: fields.site_name,
    site_url: fields.site_url ?? null,
    username: fields.username,
    password: fields.password,
    notes: fields.notes ?? null,
    tags: fields.tags ?? [],
    version: 1,
    key_generation: state.keyGeneration,
    created_at: at,
    updated_at: at,
    last_used_at: null,
  };
  state.entries.push(entry);
  recordChange(state, entry, "create");
  return entry;
}

function findEntry(state, id) {
  const entry = state.entries.find((candidate) => candidate.id === id);
  if (!entry) throw notFound("entry_not_found", `no vault entry ${id}`);
  return entry;
}

// Fields of a create or update body; `required` names the ones a create must carry.
function readEntryFields(body, required) {
  const text = (key, { nonEmpty = false, trimmed = true } = {}) => {
    const value = field(body, key, "string", { required });
    if (nonEmpty && value !== undefined && (trimmed ? value.trim() : value) === "")
      throw badRequest(`\`${key}\` must not be empty`);
    return value;
  };
  const nullableText = (key) => {
    const value = field(body, key, "any");
    if (value !== undefined && value !== null && typeof value !== "string")
      throw badRequest(`field \`${key}\` must be a string or null`);
    return value;
  };
  const tags = field(body, "tags", "array");
  if (tags && !tags.every((tag) => typeof tag === "string")) throw badRequest("`tags` must hold strings");
  return {
    site_name: text("site_name", { nonEmpty: true }),
    site_url: nullableText("site_url"),
    username: text("username", { nonEmpty: true }),
    // A password is a secret exactly as sent: only an empty one is refused.
    password: text("password", { nonEmpty: true, trimmed: false }),
    notes: nullableText("notes"),
    tags,
  };
}

function clampQueryLimit(ctx, fallback, max) {
  const raw = ctx.query.get("limit");
  if (raw === null) return fallback;
  if (!/^\d+$/.test(raw)) throw badRequest("`limit` must be a whole number");
  return Math.min(max, Math.max(1, Number(raw)));
}

function issueSession(state, operations, maxUses) {
  const session = {
    token: `pmsu-${randomBytes(12).toString("hex")}`,
    operations,
    uses_remaining: maxUses,
    expires_at: new Date(Date.now() + STEP_UP_TTL_MS).toISOString(),
  };
  state.sessions.push(session);
  return session;
}

// The step-up check of a privileged call: the header's session must be live and cover the
// operation; one use is counted.
function useStepUp(ctx, operation) {
  const token = ctx.headers[STEP_UP_HEADER];
  if (token === undefined || token === "")
    throw unauthorized("step_up_required", `A step-up session is required for ${operation}.`);
  const session = ctx.state.sessions.find((candidate) => candidate.token === token);
  if (!session) throw unauthorized("step_up_invalid", "The step-up token is not known.");
  if (Date.parse(session.expires_at) <= Date.now())
    throw unauthorized("step_up_expired", "The step-up session expired.");
  if (!session.operations.includes(operation))
    throw new HttpError(403, "step_up_scope", `The step-up session does not cover ${operation}.`);
  if (session.uses_remaining <= 0) throw unauthorized("step_up_exhausted", "The step-up session has no uses left.");
  session.uses_remaining -= 1;
  return session;
}

function rotateKeys(state, limit) {
  if (state.entries.every((entry) => entry.key_generation === state.keyGeneration)) state.keyGeneration += 1;
  const pending = state.entries.filter((entry) => entry.key_generation < state.keyGeneration);
  const batch = pending.slice(0, limit);
  for (const entry of batch) {
    entry.key_generation = state.keyGeneration;
    recordChange(state, entry, "rekey");
  }
  return { rotated: batch.length, remaining: pending.length - batch.length, sync_cursor: state.cursor };
}

export function register({ agent }) {
  agent.get(`${base}/entries`, (ctx) => {
    const limit = clampQueryLimit(ctx, 100, 500);
    return ok({ entries: ctx.state.entries.slice(0, limit).map(entryView) });
  });

  agent.post(`${base}/entries`, (ctx) => {
    const fields = readEntryFields(requireObject(ctx.json()), true);
    const entry = addEntry(ctx.state, fields);
    return { status: 201, json: { entry: entryView(entry) } };
  });

  agent.get(`${base}/entries/:id`, (ctx) => ok({ entry: entryView(findEntry(ctx.state, ctx.params.id)) }));

  agent.put(`${base}/entries/:id`, (ctx) => {
    const body = requireObject(ctx.json());
    const baseVersion = field(body, "base_version", "integer", { required: true });
    const fields = readEntryFields(body, false);
    const entry = findEntry(ctx.state, ctx.params.id);
    checkBaseVersion(entry, baseVersion);
    for (const [key, value] of Object.entries(fields)) if (value !== undefined) entry[key] = value;
    entry.version += 1;
    entry.updated_at = isoNow();
    recordChange(ctx.state, entry, "update");
    return ok({ entry: entryView(entry) });
  });

  agent.delete(`${base}/entries/:id`, (ctx) => {
    const body = requireObject(ctx.json());
    const baseVersion = field(body, "base_version", "integer");
    const entry = findEntry(ctx.state, ctx.params.id);
    checkBaseVersion(entry, baseVersion);
    ctx.state.entries = ctx.state.entries.filter((candidate) => candidate !== entry);
    entry.version += 1;
    recordChange(ctx.state, entry, "delete");
    return ok({ deleted: true, id: entry.id });
  });

  agent.post(`${base}/step-up/session`, (ctx) => {
    const body = requireObject(ctx.json());
    const operations = field(body, "operations", "array", { required: true });
    const maxUses = field(body, "max_uses", "integer", { required: true });
    if (operations.length === 0 || !operations.every((op) => STEP_UP_OPERATIONS.includes(op)))
      throw badRequest(`\`operations\` must name some of ${STEP_UP_OPERATIONS.join(", ")}`);
    if (maxUses < 1 || maxUses > 25) throw badRequest("`max_uses` must be between 1 and 25");
    return { status: 201, json: { session: issueSession(ctx.state, operations, maxUses) } };
  });

  agent.post(`${base}/entries/:id/reveal`, (ctx) => {
    const body = requireObject(ctx.json());
    field(body, "reason", "string");
    const entry = findEntry(ctx.state, ctx.params.id);
    useStepUp(ctx, "reveal");
    entry.last_used_at = isoNow();
    return ok({ entry: entryView(entry), secret: secretView(entry) });
  });

  agent.post(`${base}/autofill/lookup`, (ctx) => {
    const body = requireObject(ctx.json());
    const origin = field(body, "origin", "string", { required: true }).toLowerCase();
    const limit = field(body, "limit", "integer") ?? 8;
    const includePassword = field(body, "include_password", "boolean") ?? false;
    if (origin === "") throw badRequest("`origin` must not be empty");
    if (limit < 1 || limit > 50) throw badRequest("`limit` must be between 1 and 50");
    if (includePassword) useStepUp(ctx, "autofill_password");
    const matches = ctx.state.entries
      .filter((entry) => {
        const host = hostOf(entry.site_url);
        return host !== null && (host === origin || host.endsWith(`.${origin}`));
      })
      .slice(0, limit)
      .map((entry) => ({
        site_name: entry.site_name,
        username: entry.username,
        site_url: entry.site_url,
        ...(includePassword ? { password: entry.password } : {}),
      }));
    return ok({ origin, matches });
  });

  agent.get(`${base}/sync/changes`, (ctx) => {
    const rawCursor = ctx.query.get("cursor") ?? "0";
    if (!/^\d+$/.test(rawCursor)) throw badRequest("`cursor` must be a whole number");
    const cursor = Number(rawCursor);
    const limit = clampQueryLimit(ctx, 100, 500);
    const includeSecrets = ctx.query.get("include_secrets") === "true";
    if (includeSecrets) useStepUp(ctx, "sync_secrets");
    const changes = ctx.state.changes
      .filter((change) => change.cursor > cursor)
      .slice(0, limit)
      .map((change) => {
        const entry = ctx.state.entries.find((candidate) => candidate.id === change.entry_id) ?? null;
        return {
          ...change,
          entry: entry && change.event_type !== "delete" ? entryView(entry) : null,
          ...(includeSecrets && entry ? { secret: secretView(entry) } : {}),
        };
      });
    return ok({ changes, next_cursor: changes.at(-1)?.cursor ?? cursor });
  });

  agent.post(`${base}/keys/rotate`, (ctx) => {
    const body = requireObject(ctx.json());
    const limit = field(body, "limit", "integer", { required: true });
    if (limit < 1 || limit > 500) throw badRequest("`limit` must be between 1 and 500");
    useStepUp(ctx, "rotate_keys");
    return ok(rotateKeys(ctx.state, limit));
  });
}
