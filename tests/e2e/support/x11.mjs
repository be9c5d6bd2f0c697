// The program's top-level window as the window manager (openbox) sees it, driven with xdotool.
import { execFileSync } from "node:child_process";
import { pollUntil } from "./poll.mjs";
import { programPids } from "./program.mjs";

export function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: 10000 }).trim();
}

/**
 * The visible top-level window of the program running with `home`: a program from an earlier
 * test may still be closing its own window on the same display.
 */
export function programWindow(home, timeout = 10000) {
  return pollUntil(
    () => {
      const [pid] = programPids(home);
      // xdotool fails while no window matches, which counts as not yet.
      return pid && xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", ".").split("\n")[0];
    },
    { timeout, message: `a visible window of the program with HOME ${home}` },
  );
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
