// A small W3C WebDriver client for WebKitWebDriver: just the calls our end-to-end tests use.
import { pollUntil } from "./poll.mjs";

const elementKey = "element-6066-11e4-a52e-4f735466cecf";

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

  waitFor(script, { timeout = 10000, interval = 100, message } = {}, ...args) {
    return pollUntil(() => this.execute(script, ...args), { timeout, interval, message });
  }

  /**
   * A real pointer click on the first element the selector matches. A page that re-renders between
   * finding the element and clicking it leaves a stale element, which was not clicked: find it
   * again. A click on a disabled button (one a refresh holds, say) is silently lost: wait until it
   * is enabled. When something covers the element, `whenIntercepted` may clear it before the next try.
   */
  click(selector, { timeout = 10000, whenIntercepted } = {}) {
    return pollUntil(
      async () => {
        try {
          const found = await this.command("POST", "/element", { using: "css selector", value: selector });
          const element = found[elementKey];
          if (!(await this.command("GET", `/element/${element}/enabled`))) return false;
          await this.command("POST", `/element/${element}/click`, {});
        } catch (error) {
          if (whenIntercepted && /click intercepted/.test(error.message)) await whenIntercepted();
          throw error;
        }
        return true;
      },
      { timeout, interval: 50, message: `a click on ${selector}` },
    );
  }

  /**
   * Clicks a button whose click may be repeated until `condition` (run in the page) holds: a page
   * that rebuilds its markup between the press and the release swallows the click.
   */
  clickUntil(selector, condition, { timeout = 15000, message = `${selector} clicked to effect` } = {}) {
    return pollUntil(
      async () => {
        if (await this.execute(condition)) return true;
        await this.click(selector, { timeout: 5000 });
        return this.waitFor(condition, { timeout: 1500 }).then(
          () => true,
          () => false,
        );
      },
      { timeout, interval: 0, message },
    );
  }

  /** The open dialog's text, waiting for it: a page may open it after its click handler awaited. */
  async alertText({ timeout = 10000 } = {}) {
    const open = await pollUntil(async () => ({ text: await this.command("GET", "/alert/text") }), {
      timeout,
      interval: 50,
      message: "an open dialog",
    });
    return open.text;
  }

  /** Answers the open dialog: OK (typing `text` first into a prompt) or Cancel. */
  async answerAlert(accept, text) {
    if (text !== undefined) await this.command("POST", "/alert/text", { text });
    await this.command("POST", accept ? "/alert/accept" : "/alert/dismiss", {});
  }

  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  /** Reloads the page, as the view's own reload would; resolves once the new document has loaded. */
  refresh() {
    return this.command("POST", "/refresh", {});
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
