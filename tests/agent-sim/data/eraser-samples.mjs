// The secure file eraser's policy and the one simulation it has on record at start.

export const MiB = 1024 * 1024;

export function sampleEraserPolicy() {
  return {
    version: 3,
    max_targets: 25,
    max_passes: 7,
    // Erase requests above this need a security admin's approval ...
    approval_threshold_bytes: 64 * MiB,
    // ... and above this one a super admin's, which the desktop user never is.
    super_admin_threshold_bytes: 1024 * MiB,
    safeguards: {
      protected_path_prefixes: ["/System", "/Library", "/usr", "/bin", "/sbin", "/private/var/db"],
      high_risk_path_fragments: ["/.ssh", "/Keychains/", "/.gnupg"],
    },
  };
}

export function sampleEraserRun(now) {
  const created = new Date(now - 2 * 86_400_000).toISOString();
  const completed = new Date(now - 2 * 86_400_000 + 40_000).toISOString();
  const run = {
    id: "ser-1001",
    device_id: "desktop-webkit-sample",
    trigger_source: "manual",
    mode: "dry_run",
    status: "completed",
    algorithm: "balanced",
    passes: 1,
    requires_approval: false,
    approval_context: {},
    dispatch_token_hash: null,
    summary: {
      target_count: 2,
      actionable_count: 1,
      review_count: 1,
      skipped_count: 0,
      requested_bytes: 3 * MiB,
      projected_overwrite_bytes: 2 * MiB,
      erased_bytes: 0,
      failure_count: 0,
      safeguards_triggered: ["high_risk_path_fragment"],
    },
    created_at: created,
    updated_at: completed,
    dispatched_at: null,
    completed_at: completed,
  };
  const item = (id, pathHint, size, decision, reason) => ({
    id,
    run_id: run.id,
    path_hash: `${id}`.padEnd(64, "0"),
    path_hint: pathHint,
    size_bytes: size,
    decision,
    reason,
    execution_status: "skipped",
    erased_bytes: 0,
    error_code: null,
    error_message: null,
    metadata: { source: "desktop_suite", target_type: "file" },
    created_at: created,
    updated_at: completed,
  });
  return {
    run,
    items: [
      item("sei-1001", ".../Downloads/tax-2024.pdf", 2 * MiB, "erase", "Eligible for secure erase."),
      item("sei-1002", ".../.ssh/id_rsa.bak", MiB, "review", "Path holds key material; review before erasing."),
    ],
    dispatchToken: null,
    idempotencyKey: null,
  };
}
