// The installer window as a user sees it: what its card and its setup wizard show, the stand-ins'
// approvals, and the processes of the installer and the installed program.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { limits, pollUntil } from "./poll.mjs";
import { xdotool } from "./x11.mjs";

/** What the installer card shows. */
export function cardShown(session) {
  return session.execute(() => {
    const $ = (id) => document.getElementById(id);
    const button = (id) => ({ label: $(id).textContent, hidden: $(id).hidden, disabled: $(id).disabled });
    return {
      shown: !$("installer-app-shell").hidden,
      kicker: $("installer-app-kicker").textContent,
      title: $("installer-app-title").textContent,
      body: $("installer-app-body").textContent,
      meta: $("installer-app-meta").textContent,
      steps: $("installer-app-steps").hidden
        ? null
        : [...$("installer-app-steps").children].map((item) => `${item.className}:${item.textContent}`),
      progress: $("installer-app-progress-fill").style.getPropertyValue("--progress"),
      primary: button("installer-app-primary-btn"),
      secondary: button("installer-app-secondary-btn"),
    };
  });
}

/** What the setup wizard shows, its lines included (the status line is set but not displayed). */
export function wizardShown(session) {
  return session.execute(() => {
    const $ = (id) => document.getElementById(id);
    const text = (node) => node?.textContent.replace(/\s+/g, " ").trim() ?? null;
    return {
      shown: !$("auth-gate").hidden && !$("auth-stage-installer").hidden,
      tag: $("installer-step-tag").textContent,
      title: $("installer-step-title").textContent,
      progress: $("installer-progress-label").textContent,
      steps: [...document.querySelectorAll("#installer-step-list .installer-step-state")].map(text),
      tasks: [...document.querySelectorAll("#installer-checklist .installer-task")].map((task) => ({
        title: text(task.querySelector("strong")),
        state: ["pending", "done", "skipped"].find((name) => task.classList.contains(name)),
        controls: [...task.querySelectorAll(".installer-task-controls > *")].map(text),
      })),
      summary: [...document.querySelectorAll("#installer-checklist .installer-summary-card > *")].map(text),
      modules: [...document.querySelectorAll("#installer-module-list input")].map((box) => ({
        id: box.dataset.installerModuleId,
        checked: box.checked,
        disabled: box.disabled,
      })),
      status: $("auth-status").textContent,
      error: $("auth-error").hidden ? null : $("auth-error").textContent,
      next: { label: $("installer-next-btn").textContent, disabled: $("installer-next-btn").disabled },
    };
  });
}

/** Waits until the wizard shows the section titled `title` and `ready(shown)` holds. */
export function waitForSection(session, title, ready = () => true, timeout = limits.long) {
  return pollUntil(
    async () => {
      const shown = await wizardShown(session);
      return shown.shown && shown.title === title && ready(shown) && shown;
    },
    {
      timeout,
      interval: 150,
      message: `the wizard's ${title} section, ready`,
      seen: async () => JSON.stringify(await wizardShown(session)),
    },
  );
}

/** Presses the wizard's Next (Finish Setup on its last section). */
export const nextSection = (session) => session.click("#installer-next-btn");

/** Presses a task's button by its text, in the section shown. */
export async function pressTask(session, taskTitle, label) {
  const index = (await wizardShown(session)).tasks.findIndex((task) => task.title === taskTitle);
  if (index < 0) throw new Error(`no task ${taskTitle} in the section shown`);
  const selector = `#installer-checklist .installer-task:nth-child(${index + 1}) .installer-task-controls > *`;
  const controls = (await wizardShown(session)).tasks[index].controls;
  await session.click(`${selector}:nth-child(${controls.indexOf(label) + 1})`);
}

/** Marks the two approvals an installed app never reports, then walks on to Finish. */
export async function completeApprovalsAndWalkToFinish(session) {
  await waitForSection(session, "Performance");
  await pressTask(session, "Review Full Disk Access", "Mark Complete");
  await waitForSection(session, "Performance", (shown) => shown.tasks[0].controls.includes("Completed"));
  await nextSection(session);
  await waitForSection(session, "Privacy");
  await pressTask(session, "Review certificate trust", "Mark Complete");
  await waitForSection(session, "Privacy", (shown) => shown.tasks[0].controls.includes("Completed"));
  await nextSection(session);
  await waitForSection(session, "Identity");
  await nextSection(session);
  return waitForSection(session, "Finish");
}

/** Marks extension identifiers as registered, as an approval in System Settings would. */
export function approveExtensions(home, ids) {
  const folder = path.join(home, "Library", "Stand-ins");
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, "plugins.json"), JSON.stringify(ids));
}

export const extensionIds = {
  tunnel: "com.warderlyn.desktop.tunnel-extension",
  filterData: "com.warderlyn.desktop.filter-data-provider",
  filterControl: "com.warderlyn.desktop.filter-control-provider",
};

/** What `open` started under `home`: { program, arguments, pid }, in order. */
export function launches(home) {
  try {
    return readFileSync(path.join(home, "Library", "Stand-ins", "launches.log"), "utf8")
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  } catch {
    return [];
  }
}

// A program forks its web and network processes, and until such a child has started its own
// program it carries the parent's command line: a match whose parent matched too is that child.
function processes(matches) {
  const found = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, "latin1").split("\0");
      const [state, parent] = readFileSync(`/proc/${entry}/stat`, "latin1").split(") ")[1]?.split(" ") ?? [];
      if (state !== "Z" && matches(command, entry)) found.set(Number(entry), Number(parent));
    } catch {}
  }
  return [...found].filter(([, parent]) => !found.has(parent)).map(([pid]) => pid);
}

/** Live processes whose program is the bundle's, by pid. */
export function installedProcesses(bundle) {
  const program = path.join(bundle, "Contents", "MacOS", "warderlyn");
  return processes((command) => command[0] === program);
}

/** The window the installed program with `pid` shows on the display, titled as the desktop program. */
export function installedWindow(pid) {
  return pollUntil(
    () => {
      try {
        return xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", "^Warderlyn$").split("\n")[0];
      } catch {
        return null;
      }
    },
    { message: "the installed program's window" },
  );
}

/** Whether an installer runs with `home` as its HOME. */
export function installerRunning(home) {
  return (
    processes((command, pid) => {
      if (path.basename(command[0]) !== "install-warderlyn") return false;
      return readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(`HOME=${home}`);
    }).length > 0
  );
}
