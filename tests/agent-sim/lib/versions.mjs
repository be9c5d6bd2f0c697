// Versioned policy objects: every accepted change bumps the version, and a write that names a
// base_version other than the current one is refused with 409, as the agent does for stale edits.
import { conflict, isoNow, notFound } from "./envelope.mjs";

export function createVersioned(value, { version = 1 } = {}) {
  return { version, updated_at: isoNow(), value };
}

export function checkBaseVersion(record, baseVersion) {
  if (baseVersion === undefined || baseVersion === null) return;
  if (baseVersion !== record.version) {
    throw conflict("version_conflict", `base_version ${baseVersion} does not match current version ${record.version}`);
  }
}

// `change` is an object merged over the value, or a function returning the new value.
export function applyVersioned(record, baseVersion, change) {
  checkBaseVersion(record, baseVersion);
  record.value = typeof change === "function" ? change(record.value) : { ...record.value, ...change };
  record.version += 1;
  record.updated_at = isoNow();
  return record;
}

// A versioned record that also keeps every accepted value, so that versions can be listed, read
// back and restored. `values` are the versions so far, oldest first; the last one is current.
export function createVersionHistory(values, { firstVersion = 1, hoursApart = 26 } = {}) {
  const now = Date.now();
  const history = values.map((value, index) => ({
    version: firstVersion + index,
    updated_at: new Date(now - (values.length - 1 - index) * hoursApart * 3600_000).toISOString(),
    value: structuredClone(value),
  }));
  const current = history.at(-1);
  return { version: current.version, updated_at: current.updated_at, value: structuredClone(current.value), history };
}

function keep(record) {
  record.history.push({ version: record.version, updated_at: record.updated_at, value: structuredClone(record.value) });
  return record;
}

// applyVersioned on a record with a history: 409 when stale, and the new value is kept.
export function commitVersion(record, baseVersion, change) {
  return keep(applyVersioned(record, baseVersion, change));
}

export function versionAt(record, version) {
  return record.history.find((entry) => entry.version === version);
}

// A rollback is a new version holding an older version's value; an unknown target is 404.
export function rollbackVersion(record, baseVersion, targetVersion) {
  checkBaseVersion(record, baseVersion);
  const target = versionAt(record, targetVersion);
  if (!target) throw notFound("version_not_found", `no version ${targetVersion} in the policy history`);
  return commitVersion(record, baseVersion, () => structuredClone(target.value));
}

// What a policy read answers: the version, when it was set, and the policy as kept.
export function policyView(record) {
  return { version: record.version, updated_at: record.updated_at, policy: record.value };
}
