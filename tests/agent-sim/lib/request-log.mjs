// Every request as it arrived: the request line rebuilt from the parser's raw pieces (Node keeps
// the target byte for byte, "//" and escapes included), the raw header pairs in order, the body bytes.

export class RequestLog {
  constructor() {
    this.entries = [];
    this.sequence = 0;
  }

  // Sequence numbers keep counting across clears, so request ids stay unique for the process.
  record(server, req, body) {
    this.sequence += 1;
    const target = req.url;
    const queryAt = target.indexOf("?");
    const pairs = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) pairs.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    const entry = {
      seq: this.sequence,
      server,
      connection: req.socket.simConnectionId,
      receivedAt: new Date().toISOString(),
      method: req.method,
      requestLine: `${req.method} ${target} HTTP/${req.httpVersion}`,
      target,
      path: queryAt === -1 ? target : target.slice(0, queryAt),
      query: queryAt === -1 ? null : target.slice(queryAt + 1),
      httpVersion: req.httpVersion,
      headers: pairs,
      body: { length: body.length, base64: body.toString("base64"), utf8: body.toString("utf8") },
    };
    this.entries.push(entry);
    return entry;
  }

  clear() {
    this.entries = [];
  }
}
