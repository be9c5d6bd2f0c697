// The program's top-level window as the window manager (openbox) sees it, driven with xdotool.
import { execFileSync } from "node:child_process";
import { limits, pollUntil } from "./poll.mjs";
import { programPids } from "./program.mjs";

export function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: limits.step }).trim();
}

/**
 * The visible top-level window of the program running with `home`: a program from an earlier
 * test may still be closing its own window on the same display.
 */
export function programWindow(home, timeout = limits.step) {
  return pollUntil(
    () => {
      const [pid] = programPids(home);
      // xdotool fails while no window matches, which counts as not yet.
      return pid && xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", ".").split("\n")[0];
    },
    { timeout, message: `a visible window of the program with HOME ${home}` },
  );
}

// How far the window's middle lies from the screen's, in pixels along each axis.
function offCentre(window) {
  const geometry = xdotool("getwindowgeometry", window);
  const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(geometry).map(Number);
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).map(Number);
  const [screenWidth, screenHeight] = xdotool("getdisplaygeometry").split(/\s+/).map(Number);
  return [Math.abs(x + width / 2 - screenWidth / 2), Math.abs(y + height / 2 - screenHeight / 2)];
}

/**
 * Waits until the window (of `size` device pixels) lies in the middle of the screen, and fails
 * naming how far off it stayed. The title bar and the frame put the inner window's middle a few
 * pixels off the screen's.
 */
export async function assertCentred(window, size, what) {
  const near = () => {
    const geometry = xdotool("getwindowgeometry", window);
    return geometry.includes(`Geometry: ${size[0]}x${size[1]}`) && offCentre(window).every((off) => off <= 40);
  };
  await pollUntil(near, { message: `${what} in the middle of the screen` }).catch(() => {});
  const [x, y] = offCentre(window);
  if (!near()) throw new Error(`${what} lies ${x}, ${y} pixels off the screen's middle`);
}

/** Waits until the page's window has the inner size `size` ([width, height], logical pixels). */
export function waitForInnerSize(session, size) {
  return session.waitFor(
    (wanted) => window.innerWidth === wanted[0] && window.innerHeight === wanted[1],
    { message: `inner size ${size.join(" x ")}`, seen: () => [window.innerWidth, window.innerHeight] },
    size,
  );
}

export function isMaximized(window) {
  const state = execFileSync("xprop", ["-id", window, "_NET_WM_STATE"], { encoding: "utf8" });
  return state.includes("_NET_WM_STATE_MAXIMIZED_VERT") && state.includes("_NET_WM_STATE_MAXIMIZED_HORZ");
}

/**
 * Maximizes or restores the window by asking the window manager, as a task bar does (a
 * _NET_WM_STATE message), and waits until the window manager reports it done.
 */
export async function setMaximized(window, maximized) {
  execFileSync("wmctrl", ["-i", "-r", window, "-b", `${maximized ? "add" : "remove"},maximized_vert,maximized_horz`]);
  await pollUntil(() => isMaximized(window) === maximized, {
    interval: 100,
    message: maximized ? `window ${window} maximized` : `window ${window} restored`,
  });
}

/**
 * Waits until `window` shows a drawn page (a window the web view has not painted yet holds a few
 * colours, a drawn page thousands), then saves a picture of the whole screen as `file`. For a
 * program the driver does not control, whose page cannot be asked.
 */
export async function captureDrawnWindow(window, file) {
  const colours = () =>
    Number(execFileSync("/usr/bin/convert", [`x:${window}`, "-format", "%k", "info:"], { encoding: "utf8" }));
  await pollUntil(() => colours() > 1000, { message: `window ${window} drawn`, seen: colours });
  execFileSync("import", ["-display", process.env.DISPLAY, "-window", "root", file]);
}
