// Writing a reply with the timing a scenario scripts: a delay before the head, a delay between the
// head and the body, a trickled body, or a connection closed without any reply.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// {status, reason, headers: [[name, value]], body: Buffer}
export async function deliver(req, res, reply, timing = {}) {
  const { headDelayMs = 0, bodyDelayMs = 0, trickle = null, close = false } = timing;
  const gone = () => res.destroyed || req.socket.destroyed;
  if (headDelayMs > 0) await sleep(headDelayMs);
  if (gone()) return;
  if (close) {
    req.socket.destroy();
    return;
  }
  const headers = [...reply.headers];
  const has = (name) => headers.some(([n]) => n.toLowerCase() === name);
  if (!has("content-length") && !has("transfer-encoding")) headers.push(["Content-Length", String(reply.body.length)]);
  res.writeHead(reply.status, reply.reason ?? undefined, headers.flat());
  if (bodyDelayMs === 0 && !trickle) {
    res.end(reply.body);
    return;
  }
  res.flushHeaders();
  if (bodyDelayMs > 0) await sleep(bodyDelayMs);
  if (!trickle) {
    if (!gone()) res.end(reply.body);
    return;
  }
  for (let offset = 0; offset < reply.body.length; offset += trickle.chunkSize) {
    if (offset > 0) await sleep(trickle.intervalMs);
    if (gone()) return;
    res.write(reply.body.subarray(offset, offset + trickle.chunkSize));
  }
  if (!gone()) res.end();
}
