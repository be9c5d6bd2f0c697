// Replies and errors as the agent and the gateway write them. A handler returns a reply object
// ({status, json} or {status, body, headers}) or throws an HttpError, which becomes the error envelope.

export class HttpError extends Error {
  constructor(status, code, message, headers = []) {
    super(message);
    this.status = status;
    this.code = code;
    this.headers = headers;
  }
}

export function errorEnvelope(code, message, requestId) {
  return { error: { code, message, requestId } };
}

export function ok(json) {
  return { status: 200, json };
}

export function jsonReply(status, json, headers = []) {
  return { status, json, headers };
}

export function htmlReply(status, html) {
  return { status, body: html, headers: [["Content-Type", "text/html; charset=utf-8"]] };
}

export const badRequest = (message) => new HttpError(400, "invalid_request", message);
export const unauthorized = (code, message) => new HttpError(401, code, message);
export const notFound = (code, message) => new HttpError(404, code, message);
export const conflict = (code, message) => new HttpError(409, code, message);

export function isoNow() {
  return new Date().toISOString();
}
