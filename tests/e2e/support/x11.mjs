// The program's top-level window as the window manager (openbox) sees it, driven with xdotool.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import path from "node:path";

export function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: 10000 }).trim();
}

function attempt(fn) {
  try {
    return fn();
  } catch {
    return null;
  }
}

/** The process of one of our programs that runs with `home` as its HOME, or null. */
export function programProcess(home) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const executable = attempt(() => path.basename(readlinkSync(`/proc/${entry}/exe`)));
    if (executable !== "warderlyn" && executable !== "install-warderlyn") continue;
    const environ = attempt(() => readFileSync(`/proc/${entry}/environ`, "latin1")) ?? "";
    if (environ.split("\0").includes(`HOME=${home}`)) return Number(entry);
  }
  return null;
}

/**
 * The visible top-level window of the program running with `home`: a program from an earlier
 * test may still be closing its own window on the same display.
 */
export async function programWindow(home, timeout = 10000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const pid = programProcess(home);
    const found = pid && attempt(() => xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", "."));
    if (found) return found.split("\n")[0];
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no visible window of the program with HOME ${home}`);
}

export function isMaximized(window) {
  const state = execFileSync("xprop", ["-id", window, "_NET_WM_STATE"], { encoding: "utf8" });
  return state.includes("_NET_WM_STATE_MAXIMIZED_VERT") && state.includes("_NET_WM_STATE_MAXIMIZED_HORZ");
}

/** Maximizes or restores the window through openbox's window menu (Alt+Space). */
export function setMaximized(window, maximized) {
  xdotool("windowactivate", "--sync", window);
  xdotool("key", "--clearmodifiers", "alt+space");
  xdotool("sleep", "0.3", "key", maximized ? "x" : "e");
}
