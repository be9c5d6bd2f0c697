// A byte-level HTTP client for tests: sends request text exactly as given and records when each
// piece of the reply arrived, so delays and trickles can be measured and nothing is normalised.
import net from "node:net";

// Resolves when the server closes the connection (send "Connection: close" to get that after one reply).
// `requestBytes` may be a list of pieces, written one at a time: each after `gapMs`, or, with
// `afterReply`, only once reply bytes to the pieces before it have arrived (so the server has read them).
// With `resolveOnError`, a connection error (a reset) also resolves, with what arrived and `error`.
export function rawExchange(
  baseUrl,
  requestBytes,
  { timeoutMs = 15_000, gapMs = 20, afterReply = false, resolveOnError = false } = {},
) {
  const { hostname, port } = new URL(baseUrl);
  const pieces = Array.isArray(requestBytes) ? [...requestBytes] : [requestBytes];
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: hostname, port: Number(port) });
    const reads = [];
    let start;
    let gapTimer = null;
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`no close within ${timeoutMs} ms`));
    }, timeoutMs);
    const writeNext = () => {
      if (pieces.length === 0 || socket.destroyed) return;
      socket.write(pieces.shift());
      if (pieces.length > 0 && !afterReply) gapTimer = setTimeout(writeNext, gapMs);
    };
    socket.once("connect", () => {
      start = performance.now();
      writeNext();
    });
    socket.on("data", (bytes) => {
      reads.push({ atMs: performance.now() - start, bytes });
      if (afterReply) writeNext();
    });
    socket.once("error", (error) => {
      clearTimeout(timer);
      clearTimeout(gapTimer);
      if (resolveOnError) resolve({ ...summarize(reads, performance.now() - start), error: error.code });
      else reject(error);
    });
    socket.once("close", () => {
      clearTimeout(timer);
      clearTimeout(gapTimer);
      resolve(summarize(reads, performance.now() - start));
    });
  });
}

function summarize(reads, closedAtMs) {
  const raw = Buffer.concat(reads.map((r) => r.bytes));
  const headEnd = raw.indexOf("\r\n\r\n");
  if (headEnd === -1)
    return { raw, reads, closedAtMs, status: null, headers: [], body: Buffer.alloc(0), headAtMs: null };
  let seen = 0;
  let headAtMs = null;
  const bodyReads = [];
  for (const read of reads) {
    const from = seen;
    seen += read.bytes.length;
    if (headAtMs === null && seen >= headEnd + 4) headAtMs = read.atMs;
    const bodyBytes = Math.min(read.bytes.length, seen - (headEnd + 4));
    if (bodyBytes > 0)
      bodyReads.push({ atMs: read.atMs, length: bodyBytes, offset: Math.max(0, from - (headEnd + 4)) });
  }
  const [statusLine, ...headerLines] = raw.subarray(0, headEnd).toString("latin1").split("\r\n");
  return {
    raw,
    reads,
    closedAtMs,
    statusLine,
    status: Number(statusLine.split(" ")[1]),
    headers: headerLines.map((line) => {
      const colon = line.indexOf(":");
      return [line.slice(0, colon), line.slice(colon + 1).trim()];
    }),
    headAtMs,
    body: raw.subarray(headEnd + 4),
    bodyReads,
  };
}

export function header(headers, name) {
  const found = headers.find(([n]) => n.toLowerCase() === name.toLowerCase());
  return found ? found[1] : undefined;
}
