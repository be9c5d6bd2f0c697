// Every request as it arrived: the request line rebuilt from the parser's raw pieces (Node keeps
// the target byte for byte, "//" and escapes included), the raw header pairs in order, the body bytes.

const bytesView = (bytes) => ({ length: bytes.length, base64: bytes.toString("base64"), utf8: bytes.toString("utf8") });

export class RequestLog {
  constructor() {
    this.entries = [];
    this.sequence = 0;
  }

  // Sequence numbers keep counting across clears, so request ids stay unique for the process.
  record(server, req, body) {
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    return this.add(server, req.socket, {}, req.method, req.url, req.httpVersion, headers, body);
  }

  // A request Node's parser refused (a raw non-ASCII byte in the target, a control character in
  // a header, ...): no route saw it, but it was sent. Its pieces are read from the raw bytes as
  // Latin-1, one character per byte, so nothing is lost or normalised.
  recordRefused(server, socket, bytes, error) {
    const text = bytes.toString("latin1");
    const headEnd = text.indexOf("\r\n\r\n");
    const [requestLine, ...headerLines] = (headEnd === -1 ? text : text.slice(0, headEnd)).split("\r\n");
    const [method = "", target = "", version = ""] = requestLine.split(" ");
    const headers = headerLines.flatMap((line) => {
      const colon = line.indexOf(":");
      return colon === -1 ? [] : [[line.slice(0, colon), line.slice(colon + 1).trim()]];
    });
    // Latin-1 keeps one character per byte, so the text's offsets are the bytes' offsets.
    const body = headEnd === -1 ? Buffer.alloc(0) : bytes.subarray(headEnd + 4);
    const refusal = {
      refused: { code: error.code ?? "", reason: error.reason ?? error.message ?? "" },
      raw: bytesView(bytes),
    };
    const httpVersion = version.startsWith("HTTP/") ? version.slice(5) : version;
    return this.add(server, socket, refusal, method, target, httpVersion, headers, body);
  }

  add(server, socket, extra, method, target, httpVersion, headers, body) {
    this.sequence += 1;
    const queryAt = target.indexOf("?");
    const entry = {
      seq: this.sequence,
      server,
      connection: socket.simConnectionId,
      receivedAt: new Date().toISOString(),
      ...extra,
      method,
      requestLine: `${method} ${target} HTTP/${httpVersion}`,
      target,
      path: queryAt === -1 ? target : target.slice(0, queryAt),
      query: queryAt === -1 ? null : target.slice(queryAt + 1),
      httpVersion,
      headers,
      body: bytesView(body),
    };
    this.entries.push(entry);
    return entry;
  }

  clear() {
    this.entries = [];
  }
}
