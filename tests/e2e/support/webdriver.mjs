// A small W3C WebDriver client for WebKitWebDriver: just the calls our end-to-end tests use.

export class WebDriverError extends Error {
  constructor(method, path, status, body) {
    super(`${method} ${path} -> ${status}: ${JSON.stringify(body?.value ?? body)}`);
    this.status = status;
    this.body = body;
  }
}

export class Session {
  constructor(baseUrl, id) {
    this.baseUrl = baseUrl;
    this.id = id;
  }

  static async create(baseUrl, capabilities) {
    const reply = await request(baseUrl, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(baseUrl, reply.value.sessionId);
  }

  command(method, path, body) {
    return request(this.baseUrl, method, `/session/${this.id}${path}`, body).then((reply) => reply.value);
  }

  /** Runs `script` in the page; it gets `args` and may return a value or a promise. */
  execute(script, ...args) {
    return this.command("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${script})(...Array.from(arguments).slice(0, -1)))
          .then((value) => done({ ok: value === undefined ? null : value }),
                (error) => done({ error: typeof error === "string" ? error : String(error && error.message || error) }));`,
      args,
    }).then((result) => {
      if (result && Object.prototype.hasOwnProperty.call(result, "error")) {
        const error = new Error(result.error);
        error.pageError = result.error;
        throw error;
      }
      return result?.ok;
    });
  }

  async waitFor(script, { timeout = 10000, interval = 100, message } = {}, ...args) {
    const deadline = Date.now() + timeout;
    let last;
    while (Date.now() < deadline) {
      try {
        last = await this.execute(script, ...args);
        if (last) return last;
      } catch (error) {
        last = error;
      }
      await new Promise((resolve) => setTimeout(resolve, interval));
    }
    throw new Error(`${message ?? "condition"} not met within ${timeout} ms (last: ${last})`);
  }

  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  title() {
    return this.command("GET", "/title");
  }

  windowRect() {
    return this.command("GET", "/window/rect");
  }

  async close() {
    try {
      await request(this.baseUrl, "DELETE", `/session/${this.id}`);
    } catch {
      // the program may already have ended
    }
  }
}

async function request(baseUrl, method, path, body) {
  const response = await fetch(baseUrl + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(method, path, response.status, parsed);
  return parsed;
}
