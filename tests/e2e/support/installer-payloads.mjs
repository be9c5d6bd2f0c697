// Payloads for the installer: bundles of the real program with a chosen version, zip archives and
// disk images made with the tool stand-ins, an HTTPS file server on loopback with a certificate
// made for the test (curl trusts it through CURL_CA_BUNDLE), and the stand-ins' call log.
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { buildDir } from "./program.mjs";

/** The bundle the build assembles: the desktop program, its stand-ins and its components. */
export const builtPayload = path.join(buildDir, "payload", "Warderlyn.app");

/** A copy of the built bundle at `bundle` whose Info.plist says `version`. */
export function makeBundle(bundle, { version = "0.1.0" } = {}) {
  rmSync(bundle, { recursive: true, force: true });
  cpSync(builtPayload, bundle, { recursive: true, verbatimSymlinks: true });
  const plist = path.join(bundle, "Contents", "Info.plist");
  writeFileSync(
    plist,
    readFileSync(plist, "utf8").replace(
      /(<key>CFBundle(?:ShortVersionString|Version)<\/key>\s*<string>)[^<]*/g,
      `$1${version}`,
    ),
  );
  return bundle;
}

const tool = (name, ...args) => execFileSync(path.join(buildDir, name), args, { stdio: ["ignore", "ignore", "pipe"] });

/** A zip archive holding the bundle at its top, as `ditto -c -k --keepParent` writes it. */
export function zipOf(bundle, archive) {
  tool("ditto", "-c", "-k", "--keepParent", bundle, archive);
  return archive;
}

/** A disk image whose top holds what `folder` holds. */
export function diskImageOf(folder, image) {
  tool("hdiutil", "create", "-srcfolder", folder, image);
  return image;
}

/**
 * An HTTPS server on 127.0.0.1 answering `/<name>` with the file `serve(name, file)` last gave
 * it, or a 302 to the address `redirect(name, location)` gave, 404 otherwise. `caFile` is the
 * certificate to trust.
 */
export async function httpsFileServer() {
  const work = mkdtempSync(path.join(tmpdir(), "warderlyn-tls-"));
  const key = path.join(work, "server.key");
  const caFile = path.join(work, "server.pem");
  execFileSync(
    "openssl",
    [
      "req",
      "-x509",
      "-newkey",
      "rsa:2048",
      "-nodes",
      "-keyout",
      key,
      "-out",
      caFile,
      "-days",
      "1",
      "-subj",
      "/CN=127.0.0.1",
      "-addext",
      "subjectAltName=IP:127.0.0.1",
    ],
    { stdio: "ignore" },
  );
  const files = new Map();
  const requests = [];
  const server = createServer({ key: readFileSync(key), cert: readFileSync(caFile) }, (request, response) => {
    requests.push(request.url);
    const file = files.get(request.url.slice(1));
    if (file?.location) {
      response.writeHead(302, { Location: file.location }).end();
      return;
    }
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "application/octet-stream" }).end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    caFile,
    requests,
    url: (name) => `https://127.0.0.1:${port}/${name}`,
    serve: (name, file) => files.set(name, file),
    redirect: (name, location) => files.set(name, { location }),
    close: async () => {
      await new Promise((resolve) => server.close(resolve));
      rmSync(work, { recursive: true, force: true });
    },
  };
}

/** The stand-ins' calls under `home`, in order: { tool, arguments }. */
export function toolCalls(home) {
  try {
    return readFileSync(path.join(home, "Library", "Stand-ins", "calls.log"), "utf8")
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  } catch {
    return [];
  }
}
