// Words for the eraser's modes, algorithms, statuses and decisions.

export const eraseModeLabel = (mode: unknown) => (mode === "erase" ? "Erase" : "Simulation");

export const eraseAlgorithmLabel = (algorithm: unknown) =>
  algorithm === "high_assurance" ? "High Assurance" : "Balanced";

function fromTable(table: Record<string, string>, value: unknown): string {
  return typeof value === "string" && Object.hasOwn(table, value) ? table[value]! : "Unknown";
}

const runStatuses = { blocked: "Blocked", dispatched: "Dispatched", failed: "Failed", completed: "Completed" };
const decisions = { erase: "Erase", review: "Review", skip: "Skip" };
const executions = { erased: "Erased", skipped: "Skipped", failed: "Failed", pending: "Pending" };

export const eraseRunStatusLabel = (status: unknown) => fromTable(runStatuses, status);
export const eraseDecisionLabel = (decision: unknown) => fromTable(decisions, decision);
export const eraseExecutionLabel = (status: unknown) => fromTable(executions, status);

/** Finished states stand out as done; everything else carries no extra class. */
export const eraseBadgeDone = (status: unknown) =>
  status === "completed" || status === "erased" || status === "skipped";
