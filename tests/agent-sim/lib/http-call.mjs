// One JSON exchange with a simulated server, for tests: {status, headers, text, json}.
// `headers` are sent in addition to the JSON content type of a body.
export async function httpCall(baseUrl, method, path, body, { redirect = "follow", headers = {} } = {}) {
  const init = { method, redirect, headers: { ...headers } };
  if (body !== undefined) {
    init.headers["Content-Type"] = "application/json";
    init.body = typeof body === "string" ? body : JSON.stringify(body);
  }
  const response = await fetch(baseUrl + path, init);
  const text = await response.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: response.status, headers: response.headers, text, json };
}
