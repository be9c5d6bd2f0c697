// Writing a reply with the timing a scripted scenario asks for: a delay before the head, a delay
// between the head and the body, a trickled body, a connection closed without any reply or reset
// partway through the body. A pad before the body is made as it is sent, so one of any size costs
// no memory.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const padBlockBytes = 1 << 20;

// The body's bytes in pieces of at most `size`: `pad.text` repeated to `pad.bytes`, then the body.
function* bodyPieces(reply, size) {
  if (reply.pad) {
    const unit = Buffer.from(reply.pad.text, "utf8");
    const block = Buffer.alloc(Math.max(unit.length, Math.min(size, padBlockBytes)), unit);
    for (let left = reply.pad.bytes; left > 0; left -= block.length)
      yield block.subarray(0, Math.min(left, block.length));
  }
  for (let offset = 0; offset < reply.body.length; offset += size) yield reply.body.subarray(offset, offset + size);
}

export const bodyLength = (reply) => (reply.pad ? reply.pad.bytes : 0) + reply.body.length;

// Writes one piece and waits until it has been handed to the socket; false once the peer is gone.
function write(res, piece, gone) {
  if (gone()) return Promise.resolve(false);
  return new Promise((resolve) => {
    const done = () => {
      res.off("close", done);
      resolve(!gone());
    };
    res.once("close", done);
    res.write(piece, done);
  });
}

// {status, reason, headers: [[name, value]], body: Buffer, fill?: {bytes, text}}
export async function deliver(req, res, reply, timing = {}) {
  const { headDelayMs = 0, bodyDelayMs = 0, trickle = null, close = false, resetAfterBytes = null } = timing;
  const gone = () => res.destroyed || req.socket.destroyed;
  if (headDelayMs > 0) await sleep(headDelayMs);
  if (gone()) return;
  if (close) {
    req.socket.destroy();
    return;
  }
  const headers = [...reply.headers];
  const has = (name) => headers.some(([n]) => n.toLowerCase() === name);
  if (!has("content-length") && !has("transfer-encoding")) headers.push(["Content-Length", String(bodyLength(reply))]);
  res.writeHead(reply.status, reply.reason ?? undefined, headers.flat());
  if (bodyDelayMs === 0 && !trickle && !reply.pad && resetAfterBytes === null) {
    res.end(reply.body);
    return;
  }
  res.flushHeaders();
  if (bodyDelayMs > 0) await sleep(bodyDelayMs);
  let sent = 0;
  for (const piece of bodyPieces(reply, trickle ? trickle.chunkSize : padBlockBytes)) {
    if (trickle && sent > 0) await sleep(trickle.intervalMs);
    const cut = resetAfterBytes === null ? piece : piece.subarray(0, Math.max(0, resetAfterBytes - sent));
    if (cut.length > 0 && !(await write(res, cut, gone))) return;
    sent += cut.length;
    if (resetAfterBytes !== null && sent >= resetAfterBytes) break;
  }
  if (gone()) return;
  // A reset, not a close: the peer sees the connection reset with the body unfinished.
  if (resetAfterBytes !== null) req.socket.resetAndDestroy();
  else res.end();
}
