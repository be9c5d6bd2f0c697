// A home whose default handler for some URL schemes is a stand-in browser that only writes down
// the addresses it is given, one per line, so a test sees exactly what the program handed over.
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { makeHome } from "./program.mjs";

// Desktop files installed on this machine that take `type`, so a home can hide them.
function systemHandlers(type) {
  const handlers = [];
  for (const folder of ["/usr/share/applications", "/usr/local/share/applications"]) {
    if (!existsSync(folder)) continue;
    for (const name of readdirSync(folder)) {
      if (name.endsWith(".desktop") && readFileSync(path.join(folder, name), "utf8").includes(type))
        handlers.push(name);
    }
  }
  return handlers;
}

/**
 * A new home where the stand-in handles `schemes`; with `removeHttp`, http is left with no handler
 * at all, even one installed on this machine. Returns { home, env, openedFile, opened }: `env`
 * points the program at the home's own application settings, `opened()` lists the addresses so far.
 */
export function homeWithFakeBrowser({ schemes = ["https"], removeHttp = false } = {}) {
  const home = makeHome();
  const handler = path.join(home, "fake-browser.sh");
  const openedFile = path.join(home, "opened.txt");
  writeFileSync(handler, `#!/bin/sh\nfor argument in "$@"; do printf '%s\\n' "$argument"; done >> '${openedFile}'\n`);
  chmodSync(handler, 0o755);
  const types = schemes.map((scheme) => `x-scheme-handler/${scheme}`);
  mkdirSync(path.join(home, ".local/share/applications"), { recursive: true });
  writeFileSync(
    path.join(home, ".local/share/applications/fake-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${handler} %u\nMimeType=${types.map((type) => `${type};`).join("")}\n`,
  );
  let associations = `[Default Applications]\n${types.map((type) => `${type}=fake-browser.desktop\n`).join("")}`;
  if (removeHttp)
    associations += `[Removed Associations]\nx-scheme-handler/http=${systemHandlers("x-scheme-handler/http").join(";")};\n`;
  mkdirSync(path.join(home, ".config"), { recursive: true });
  writeFileSync(path.join(home, ".config/mimeapps.list"), associations);
  const env = { XDG_DATA_HOME: path.join(home, ".local/share"), XDG_CONFIG_HOME: path.join(home, ".config") };
  const opened = () => (existsSync(openedFile) ? readFileSync(openedFile, "utf8").trim().split("\n") : []);
  return { home, env, openedFile, opened };
}
