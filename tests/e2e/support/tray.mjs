// The menu-bar menu of a running program, reached the way a tray host reaches it: the indicator
// exports the menu on the session bus (com.canonical.dbusmenu), so a test can list its items and
// click them without any tray host running.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { limits, pollUntil } from "./poll.mjs";

const busDaemon = ["--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus"];

function gdbus(...args) {
  return execFileSync("gdbus", args, {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
    timeout: limits.step,
  }).trim();
}

function attempt(fn) {
  try {
    return fn();
  } catch {
    return null;
  }
}

function connectionNames() {
  const names = gdbus("call", ...busDaemon, "--method", "org.freedesktop.DBus.ListNames");
  return [...names.matchAll(/'(:[0-9.]+)'/g)].map((match) => match[1]);
}

function processOf(name) {
  const reply = attempt(() =>
    gdbus("call", ...busDaemon, "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name),
  );
  const match = reply && /uint32 (\d+)/.exec(reply);
  return match ? Number(match[1]) : null;
}

function homeOf(pid) {
  const environ = attempt(() => readFileSync(`/proc/${pid}/environ`, "latin1"));
  const entry = environ?.split("\0").find((line) => line.startsWith("HOME="));
  return entry ? entry.slice("HOME=".length) : null;
}

function unquote(text) {
  return text.replace(/\\(.)/g, "$1");
}

// One child of GetLayout's reply: <(id, {properties}, @av [])>.
function parseLayout(reply) {
  const items = [];
  for (const match of reply.matchAll(/<\((\d+), \{([^{}]*)\}, @av \[\]\)>/g)) {
    const [, id, properties] = match;
    const label = /'label': <'((?:[^'\\]|\\.)*)'>/.exec(properties);
    const shortcut = /'shortcut': <\[\[([^\]]*)\]\]>/.exec(properties);
    items.push({
      id: Number(id),
      separator: /'type': <'separator'>/.test(properties),
      label: label ? unquote(label[1]) : null,
      shortcut: shortcut ? [...shortcut[1].matchAll(/'([^']*)'/g)].map((part) => part[1]).join("+") : null,
    });
  }
  return items;
}

export class TrayMenu {
  constructor(busName, path) {
    this.busName = busName;
    this.path = path;
  }

  /**
   * Waits for the menu of the program identified by `pid` or by its HOME folder, whichever is
   * given (programs started by the driver are found by their home).
   */
  static async find({ pid, home, identifier = "com.warderlyn.desktop", timeout = limits.step }) {
    const path = `/org/ayatana/NotificationItem/${identifier.replace(/[^A-Za-z0-9]/g, "_")}/Menu`;
    return pollUntil(
      () => {
        for (const name of connectionNames()) {
          const owner = processOf(name);
          if (owner === null || (pid !== undefined && owner !== pid)) continue;
          if (home !== undefined && homeOf(owner) !== home) continue;
          const menu = new TrayMenu(name, path);
          if (attempt(() => menu.items())) return menu;
        }
        return null;
      },
      { timeout, interval: 150, message: "a menu-bar menu on the session bus" },
    );
  }

  #call(method, ...args) {
    return gdbus(
      "call",
      "--session",
      "--timeout",
      "10",
      "--dest",
      this.busName,
      "--object-path",
      this.path,
      "--method",
      `com.canonical.dbusmenu.${method}`,
      ...args,
    );
  }

  /** The top-level entries in order: { id, label, shortcut, separator }. */
  items() {
    return parseLayout(this.#call("GetLayout", "0", "--", "-1", "@as []"));
  }

  /** Clicks the item with this label, as a tray host does. */
  click(label) {
    const item = this.items().find((entry) => entry.label === label);
    if (!item) throw new Error(`no menu item labelled ${JSON.stringify(label)}`);
    this.#call("Event", String(item.id), "clicked", '<"">', "0");
  }
}

/**
 * The icon the indicator of `menu`'s program offers a tray host: the folder and name it gives
 * (org.kde.StatusNotifierItem's IconThemePath and IconName), as a host reads them.
 */
export function trayIconOffered(menu, identifier = "com.warderlyn.desktop") {
  const item = `/org/ayatana/NotificationItem/${identifier.replace(/[^A-Za-z0-9]/g, "_")}`;
  const property = (name) => {
    const reply = gdbus(
      "call",
      "--session",
      "--timeout",
      "10",
      "--dest",
      menu.busName,
      "--object-path",
      item,
      "--method",
      "org.freedesktop.DBus.Properties.Get",
      "org.kde.StatusNotifierItem",
      name,
    );
    const match = /<'((?:[^'\\]|\\.)*)'>/.exec(reply);
    return match ? unquote(match[1]) : null;
  };
  return { folder: property("IconThemePath"), name: property("IconName") };
}
