// Jobs that the client polls. A job finishes after a number of polls, or never (finishAfterPolls null).
// The store's default applies to every job a route creates unless a scenario's `job` option or the
// route itself says otherwise.

export const NEVER = null;

export class JobStore {
  constructor() {
    this.defaultFinishAfterPolls = 3;
    this.clear();
  }

  clear() {
    this.jobs = new Map();
    this.sequence = 0;
  }

  create(kind, { finishAfterPolls, result = null, id } = {}) {
    this.sequence += 1;
    const job = {
      id: id ?? `job-${kind}-${this.sequence}`,
      kind,
      status: "queued",
      polls: 0,
      finishAfterPolls: finishAfterPolls === undefined ? this.defaultFinishAfterPolls : finishAfterPolls,
      progress: 0,
      result,
      createdAt: new Date().toISOString(),
      completedAt: null,
    };
    if (job.finishAfterPolls === 0) complete(job);
    this.jobs.set(job.id, job);
    return job;
  }

  get(id) {
    return this.jobs.get(id);
  }

  // One poll; `override` (a scenario's job option) can re-script a job that already exists.
  poll(id, override) {
    const job = this.jobs.get(id);
    if (!job) return undefined;
    if (override && override.finishAfterPolls !== undefined) job.finishAfterPolls = override.finishAfterPolls;
    if (job.status === "completed") return job;
    job.polls += 1;
    if (job.finishAfterPolls !== NEVER && job.polls >= job.finishAfterPolls) {
      complete(job);
    } else {
      job.status = "running";
      job.progress =
        job.finishAfterPolls === NEVER
          ? Math.min(90, job.polls * 10)
          : Math.floor((100 * job.polls) / job.finishAfterPolls);
    }
    return job;
  }

  list() {
    return [...this.jobs.values()];
  }
}

function complete(job) {
  job.status = "completed";
  job.progress = 100;
  job.completedAt = new Date().toISOString();
}

export function validFinishAfterPolls(value) {
  return value === NEVER || (Number.isInteger(value) && value >= 0);
}
