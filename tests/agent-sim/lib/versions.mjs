// Versioned policy objects: every accepted change bumps the version, and a write that names a
// base_version other than the current one is refused with 409, as the agent does for stale edits.
import { conflict, isoNow } from "./envelope.mjs";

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
