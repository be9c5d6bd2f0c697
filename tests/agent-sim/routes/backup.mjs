// Resilience, cloud backup: the control plane (defaults, providers, restore modes, limits), a
// versioned policy, snapshots per device and the jobs of backups, verifies, restores and deletes.
// Every submission carries an idempotency key; a repeated key replays the first answer. Verify and
// restore jobs run until the job list has been read a few times (the job store's default).
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, conflict, HttpError, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { applyVersioned, createVersioned } from "../lib/versions.mjs";

export const family = "backup";

const DAY_MS = 86_400_000;
const base = "/v1/local-agent/resilience/cloud-backup";

/** A device the program never is: its records must stay off this device's page. */
export const OTHER_DEVICE_ID = "desktop-webkit-00000000-other-mac";

export function sampleControlPlane() {
  return {
    defaults: {
      provider: "internal_encrypted_vault",
      bucket: "warderlyn-desktop-recovery",
      region: "us-east-1",
      retention_days: 30,
      immutable_hours: 24,
      max_snapshot_bytes: 5242880,
    },
    provider_support: {
      internal_encrypted_vault: { available: true },
      aws_s3: { available: true },
      gcs: { available: false },
    },
    restore_modes: ["verify_only", "restore"],
    limits: {
      rate_limit_window_seconds: 60,
      backup_submissions_per_window: 6,
      restore_submissions_per_window: 10,
      delete_submissions_per_window: 6,
      list_limit_max: 50,
    },
  };
}

export function createState() {
  const controlPlane = sampleControlPlane();
  const created = new Date(Date.now() - 2 * DAY_MS);
  const snapshots = [
    {
      id: "snap-other-1",
      device_id: OTHER_DEVICE_ID,
      label: "Travel laptop nightly",
      status: "available",
      scope: "critical_user_data",
      payload: { size_bytes: 734003 },
      storage: { provider: "aws_s3", bucket: "warderlyn-desktop-recovery", region: "us-east-1" },
      created_at: created.toISOString(),
      expires_at: new Date(created.getTime() + 30 * DAY_MS).toISOString(),
    },
  ];
  const jobs = [
    {
      id: "job-other-1",
      type: "backup",
      status: "completed",
      reason: "scheduled nightly backup",
      started_at: created.toISOString(),
      target_device_id: OTHER_DEVICE_ID,
      snapshot_id: "snap-other-1",
      request_payload: { device_id: OTHER_DEVICE_ID, scope: "critical_user_data" },
      storeJobId: null,
    },
  ];
  return {
    controlPlane,
    policy: createVersioned({ ...controlPlane.defaults }),
    snapshots,
    jobs,
    nextId: 1,
    replies: new Map(),
    submissions: { backup: [], restore: [], delete: [] },
  };
}

function nonEmptyText(body, key) {
  const value = field(body, key, "string", { required: true });
  if (value.trim() === "") throw badRequest(`\`${key}\` must not be empty`);
  return value;
}

// Submissions per kind within the control plane's window; beyond the limit the agent answers 429.
function countSubmission(state, kind) {
  const { limits } = state.controlPlane;
  const windowMs = limits.rate_limit_window_seconds * 1000;
  const now = Date.now();
  const recent = state.submissions[kind].filter((time) => now - time < windowMs);
  if (recent.length >= limits[`${kind}_submissions_per_window`])
    throw new HttpError(429, "rate_limited", `too many ${kind} submissions; try again shortly`);
  recent.push(now);
  state.submissions[kind] = recent;
}

// The first answer to an idempotency key, again, marked as a replay.
function idempotent(state, key, answer) {
  const stored = state.replies.get(key);
  if (stored) return { status: stored.status, json: { ...stored.json, idempotent_replay: true } };
  const reply = answer();
  state.replies.set(key, reply);
  return reply;
}

function findSnapshot(state, id) {
  const snapshot = state.snapshots.find((candidate) => candidate.id === id);
  if (!snapshot) throw notFound("snapshot_not_found", `no snapshot ${id}`);
  return snapshot;
}

function addJob(state, fields) {
  const job = {
    id: `cb-job-${state.nextId++}`,
    started_at: isoNow(),
    status: "completed",
    storeJobId: null,
    ...fields,
  };
  state.jobs.unshift(job);
  return job;
}

// A job as listed: one that runs in the job store advances by one poll per listing.
function jobView(ctx, job) {
  const { storeJobId, ...view } = job;
  if (storeJobId) {
    const stored = ctx.pollJob(storeJobId);
    view.status = stored?.status === "completed" ? "completed" : "running";
  }
  return view;
}

function readPolicy(body, providers) {
  const provider = nonEmptyText(body, "provider");
  if (providers[provider]?.available !== true) throw badRequest(`provider ${provider} is not available`);
  const whole = (key, min) => {
    const value = field(body, key, "integer", { required: true });
    if (value < min) throw badRequest(`\`${key}\` must be at least ${min}`);
    return value;
  };
  return {
    provider,
    bucket: nonEmptyText(body, "bucket"),
    region: nonEmptyText(body, "region"),
    retention_days: whole("retention_days", 1),
    immutable_hours: whole("immutable_hours", 0),
    max_snapshot_bytes: whole("max_snapshot_bytes", 16384),
  };
}

export function register({ agent }) {
  agent.get(`${base}/control-plane`, (ctx) => ok({ control_plane: ctx.state.controlPlane }));

  agent.get(`${base}/policy`, (ctx) => {
    const { policy } = ctx.state;
    return ok({ policy: policy.value, version: policy.version, updated_at: policy.updated_at });
  });

  agent.put(`${base}/policy`, (ctx) => {
    const body = requireObject(ctx.json());
    const value = readPolicy(body, ctx.state.controlPlane.provider_support);
    field(body, "metadata", "object");
    const policy = applyVersioned(ctx.state.policy, undefined, value);
    return ok({ policy: policy.value, version: policy.version, updated_at: policy.updated_at });
  });

  agent.get(`${base}/snapshots`, (ctx) => ok({ snapshots: ctx.state.snapshots }));

  agent.post(`${base}/snapshots`, (ctx) => {
    const body = requireObject(ctx.json());
    const deviceId = nonEmptyText(body, "device_id");
    const scope = nonEmptyText(body, "scope");
    const label = nonEmptyText(body, "label");
    const data = field(body, "data", "object", { required: true });
    field(body, "metadata", "object");
    const key = nonEmptyText(body, "idempotency_key");
    const { state } = ctx;
    return idempotent(state, key, () => {
      countSubmission(state, "backup");
      const policy = state.policy.value;
      const size = Buffer.byteLength(JSON.stringify(data));
      if (size > policy.max_snapshot_bytes)
        throw new HttpError(
          413,
          "snapshot_too_large",
          `snapshot of ${size} bytes exceeds ${policy.max_snapshot_bytes}`,
        );
      const created = new Date();
      const snapshot = {
        id: `snap-${state.nextId++}`,
        device_id: deviceId,
        label,
        status: "available",
        scope,
        payload: { size_bytes: size },
        storage: { provider: policy.provider, bucket: policy.bucket, region: policy.region },
        created_at: created.toISOString(),
        expires_at: new Date(created.getTime() + policy.retention_days * DAY_MS).toISOString(),
      };
      state.snapshots.unshift(snapshot);
      const job = addJob(state, {
        type: "backup",
        reason: "desktop snapshot",
        target_device_id: deviceId,
        snapshot_id: snapshot.id,
        request_payload: { device_id: deviceId, scope },
      });
      return { status: 201, json: { snapshot, job: jobView(ctx, job) } };
    });
  });

  agent.delete(`${base}/snapshots/:id`, (ctx) => {
    const body = requireObject(ctx.json());
    const reason = nonEmptyText(body, "reason");
    const key = nonEmptyText(body, "idempotency_key");
    const { state } = ctx;
    return idempotent(state, key, () => {
      const snapshot = findSnapshot(state, ctx.params.id);
      if (snapshot.status === "deleted")
        throw conflict("snapshot_deleted", `snapshot ${snapshot.id} is already deleted`);
      countSubmission(state, "delete");
      snapshot.status = "deleted";
      const job = addJob(state, {
        type: "delete",
        reason,
        target_device_id: snapshot.device_id,
        snapshot_id: snapshot.id,
        request_payload: { device_id: snapshot.device_id },
      });
      return ok({ snapshot, job: jobView(ctx, job) });
    });
  });

  agent.post(`${base}/restores`, (ctx) => {
    const body = requireObject(ctx.json());
    const snapshotId = nonEmptyText(body, "snapshot_id");
    const mode = nonEmptyText(body, "mode");
    const targetDeviceId = nonEmptyText(body, "target_device_id");
    const reason = nonEmptyText(body, "reason");
    const key = nonEmptyText(body, "idempotency_key");
    const { state } = ctx;
    if (!state.controlPlane.restore_modes.includes(mode))
      throw badRequest(`\`mode\` must be one of ${state.controlPlane.restore_modes.join(", ")}`);
    return idempotent(state, key, () => {
      const snapshot = findSnapshot(state, snapshotId);
      if (snapshot.status !== "available")
        throw conflict("snapshot_unavailable", `snapshot ${snapshot.id} is ${snapshot.status}`);
      countSubmission(state, "restore");
      const job = addJob(state, {
        type: mode === "verify_only" ? "verify" : "restore",
        reason,
        target_device_id: targetDeviceId,
        snapshot_id: snapshot.id,
        request_payload: { device_id: targetDeviceId, mode },
        storeJobId: ctx.createJob("cloud-backup-restore").id,
      });
      return { status: 202, json: { job: jobView(ctx, job) } };
    });
  });

  agent.get(`${base}/jobs`, (ctx) => ok({ jobs: ctx.state.jobs.map((job) => jobView(ctx, job)) }));
}
