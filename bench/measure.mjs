// What the hand-run benchmarks read off running programs: spreads over rounds, the processes of a
// program (its WebKit web and network processes are its descendants), their CPU time and memory.
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import path from "node:path";

export const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted.at(-1) };
};

/** "min/median/max" of `values`. */
export const fmt = (values, digits = 2) => {
  const { min, median, max } = stats(values);
  return `${min.toFixed(digits)}/${median.toFixed(digits)}/${max.toFixed(digits)}`;
};

export const machineLoad = () =>
  loadavg()
    .map((value) => value.toFixed(1))
    .join(" ");

const clockTicks = 100; // USER_HZ on Linux

function attempt(fn) {
  try {
    return fn();
  } catch {
    return null;
  }
}

/** Every process: its name, parent and CPU ticks (user + system). */
function processTable() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = attempt(() => readFileSync(`/proc/${entry}/stat`, "utf8"));
    if (!stat) continue; // ended meanwhile
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
    table.set(Number(entry), { name, ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return table;
}

/** `rootPid` and its descendants: pid → { name, ticks }. */
export function processTree(rootPid) {
  const table = processTable();
  const tree = new Map();
  const visit = (pid) => {
    tree.set(pid, { name: table.get(pid)?.name ?? "?", ticks: table.get(pid)?.ticks ?? 0 });
    for (const [child, info] of table) if (info.ppid === pid && !tree.has(child)) visit(child);
  };
  visit(rootPid);
  return tree;
}

/**
 * Share of one core used by `pid` and its descendants over `seconds`, in all and by process name
 * (the program, its WebKit web and network processes).
 */
export async function cpuShare(pid, seconds) {
  const before = processTree(pid);
  const started = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = processTree(pid);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const share = (ticks) => (ticks / clockTicks / elapsed) * 100;
  const byName = {};
  let used = 0;
  for (const [child, { name, ticks }] of after) {
    const spent = ticks - (before.get(child)?.ticks ?? 0);
    used += spent;
    byName[name] = (byName[name] ?? 0) + share(spent);
  }
  return { total: share(used), byName };
}

/** Total proportional set size, in MiB, of the program `pid` and its WebKit web and network processes. */
export function totalPss(pid) {
  let kib = 0;
  for (const [child, { name }] of processTree(pid)) {
    if (child !== pid && !name.startsWith("WebKitWebProces") && !name.startsWith("WebKitNetworkPr")) continue;
    const rollup = attempt(() => readFileSync(`/proc/${child}/smaps_rollup`, "utf8")) ?? "";
    kib += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
  }
  return kib / 1024;
}

/** The running processes named `names` (their executable's file name) whose HOME is `home`. */
export function pidsByHome(home, names) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const command = attempt(() => readFileSync(`/proc/${entry}/cmdline`, "latin1").split("\0")[0]) ?? "";
    if (!names.includes(path.basename(command))) continue;
    const environ = attempt(() => readFileSync(`/proc/${entry}/environ`, "latin1")) ?? "";
    if (environ.split("\0").includes(`HOME=${home}`)) found.push(Number(entry));
  }
  return found;
}
