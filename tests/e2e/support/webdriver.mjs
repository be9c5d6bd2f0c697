// A small W3C WebDriver client for WebKitWebDriver: just the calls our end-to-end tests use.
import { limits, pollUntil, scaled } from "./poll.mjs";

const elementKey = "element-6066-11e4-a52e-4f735466cecf";

/** The keys `Session.press` takes besides characters, as WebDriver names them. */
export const keys = { tab: "\uE004", enter: "\uE007", escape: "\uE00C", shift: "\uE008" };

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
    // An open dialog is left for the test to answer: by default the driver would dismiss it
    // before the next script, which a click's check (below) runs at once.
    const reply = await request(baseUrl, "POST", "/session", {
      capabilities: { alwaysMatch: { unhandledPromptBehavior: "ignore", ...capabilities } },
    });
    const session = new Session(baseUrl, reply.value.sessionId);
    await session.command("POST", "/timeouts", { script: limits.long });
    return session;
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

  /**
   * Runs `script` in the page until it returns a truthy value, which is handed back. A wait that
   * fails says what the page showed at the end (`seen`, run in the page with the same arguments,
   * or else what a user would see of it).
   */
  waitFor(script, { timeout = limits.step, interval = 100, message, seen = pageSnapshot } = {}, ...args) {
    return pollUntil(() => this.execute(script, ...args), {
      timeout,
      interval,
      message: message ?? `the page's ${String(script).slice(0, 120)}`,
      seen: () => this.shown(seen, ...args),
    });
  }

  /** What the page shows, read by `script` in it; an open dialog is named instead. */
  async shown(script = pageSnapshot, ...args) {
    const dialog = await this.command("GET", "/alert/text").then(
      (text) => `an open dialog: ${JSON.stringify(text)}`,
      () => null,
    );
    return dialog ?? JSON.stringify(await this.execute(script, ...args));
  }

  /**
   * A real pointer click on the first element the selector matches, done the way a user's click
   * succeeds: on an element that is there and enabled (a click on a disabled button, one a
   * refresh holds, is lost), and again until the click event has reached it. A page that
   * re-renders between the press and the release sends the click to another element, and one
   * that re-renders before the press leaves a stale element: neither was clicked, so both are
   * tried again. A click whose handler opens a dialog, or closes the window, has reached its
   * element. When something covers the element (or a modal over it leaves it inert),
   * `whenIntercepted` may clear it before the next try.
   */
  click(selector, { timeout = limits.step, whenIntercepted } = {}) {
    return pollUntil(
      async () => {
        const found = await this.command("POST", "/element", { using: "css selector", value: selector });
        const element = found[elementKey];
        if (!(await this.command("GET", `/element/${element}/enabled`))) return false;
        await this.execute(watchClicks, { [elementKey]: element });
        try {
          await this.command("POST", `/element/${element}/click`, {});
        } catch (error) {
          // Under a modal the page behind is inert, which the driver reports as not interactable.
          if (whenIntercepted && /click intercepted|not interactable/.test(error.message)) await whenIntercepted();
          throw error;
        }
        return this.clickReached();
      },
      { timeout, interval: 50, message: `a click on ${selector}`, seen: () => this.shown() },
    );
  }

  // Whether the last watched click reached its element. A failed read is read again rather than
  // taken as "no", which would click a second time.
  async clickReached() {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await this.execute(() => window.__e2eClick?.reached === true);
      } catch (error) {
        if (/unexpected alert open|no such window|no such frame/.test(error.message)) return true;
        if (attempt === 3) throw error;
      }
    }
  }

  /**
   * Clicks a button whose click may be repeated until `condition` (run in the page) holds, for an
   * action whose effect is the only sign that it was taken.
   */
  clickUntil(
    selector,
    condition,
    { timeout = limits.step, message = `${selector} clicked to effect`, seen = pageSnapshot } = {},
    ...args
  ) {
    return pollUntil(
      async () => {
        if (await this.execute(condition, ...args)) return true;
        await this.click(selector);
        return this.waitFor(condition, { timeout: scaled(1500), message }, ...args).then(
          () => true,
          () => false,
        );
      },
      { timeout, interval: 0, message, seen: () => this.shown(seen, ...args) },
    );
  }

  /** The open dialog's text, waiting for it: a page may open it after its click handler awaited. */
  async alertText({ timeout = limits.step } = {}) {
    const open = await pollUntil(async () => ({ text: await this.command("GET", "/alert/text") }), {
      timeout,
      interval: 50,
      message: "an open dialog",
      seen: () => this.shown(),
    });
    return open.text;
  }

  /**
   * Answers the dialog once it is open, as a user answers what they see: OK (typing `text` first
   * into a prompt) or Cancel. A click's handler may open it only after it awaited something.
   */
  async answerAlert(accept, text) {
    await this.alertText();
    if (text !== undefined) await this.command("POST", "/alert/text", { text });
    await this.command("POST", accept ? "/alert/accept" : "/alert/dismiss", {});
  }

  /**
   * Presses `pressed` together on the keyboard (a modifier first), as the driver's key actions
   * send them through the view: each key goes down in order and comes up in reverse.
   */
  press(...pressed) {
    const actions = [
      ...pressed.map((value) => ({ type: "keyDown", value })),
      ...[...pressed].reverse().map((value) => ({ type: "keyUp", value })),
    ];
    return this.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  /** Types `text` key by key into whatever has focus. */
  typeKeys(text) {
    const actions = [...text].flatMap((value) => [
      { type: "keyDown", value },
      { type: "keyUp", value },
    ]);
    return this.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  /**
   * The window's picture. Painting without compositing (a machine without a GPU), the engine
   * captures at its next paint, which a page that shows nothing new never makes: for as long as
   * the capture takes, a pixel in a corner is repainted every frame with no visible change.
   */
  async screenshot() {
    // A page that cannot run it (an open dialog) is captured as it is.
    await this.execute(startRepaints).catch(() => {});
    try {
      return Buffer.from(await this.command("GET", "/screenshot"), "base64");
    } finally {
      await this.execute(stopRepaints).catch(() => {});
    }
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

// Longer than any script the session may run (its script timeout is limits.long): a driver that
// never answers fails the call, naming it, instead of holding the test until the file's limit.
const driverAnswerLimit = limits.long + scaled(15000);

async function request(baseUrl, method, path, body) {
  let response;
  try {
    response = await fetch(baseUrl + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(driverAnswerLimit),
    });
  } catch (error) {
    if (error.name !== "TimeoutError") throw error;
    throw new Error(`${method} ${path}: the driver did not answer within ${driverAnswerLimit} ms`);
  }
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(method, path, response.status, parsed);
  return parsed;
}

// Run in the page around a screenshot: a 1-pixel mark in the top-left corner whose colour, near
// enough transparent to change no pixel, alternates every frame, so that every frame paints.
function startRepaints() {
  const mark = document.createElement("div");
  mark.setAttribute("aria-hidden", "true");
  mark.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
  document.documentElement.append(mark);
  let odd = false;
  const repaint = () => {
    odd = !odd;
    mark.style.backgroundColor = odd ? "rgba(0,0,0,0.001)" : "rgba(0,0,0,0.002)";
    window.__e2eRepaints.frame = requestAnimationFrame(repaint);
  };
  window.__e2eRepaints = { mark, frame: requestAnimationFrame(repaint) };
}

function stopRepaints() {
  const repaints = window.__e2eRepaints;
  if (!repaints) return;
  cancelAnimationFrame(repaints.frame);
  repaints.mark.remove();
  window.__e2eRepaints = undefined;
}

// Runs in the page before a click: notes whether the click event reaches `element` (or a child).
function watchClicks(element) {
  const click = (window.__e2eClick = { reached: false });
  window.__e2eClickListener && window.removeEventListener("click", window.__e2eClickListener, true);
  window.__e2eClickListener = (event) => {
    if (element.isConnected && element.contains(event.target)) click.reached = true;
  };
  window.addEventListener("click", window.__e2eClickListener, true);
}

// Runs in the page: what a user sees of it, for a wait that failed.
export function pageSnapshot() {
  const text = (element) => element?.textContent.replace(/\s+/g, " ").trim().slice(0, 200) || null;
  const shown = (element) => Boolean(element) && element.getClientRects().length > 0 && !element.closest("[hidden]");
  const byId = (id) => document.getElementById(id);
  const suiteOpen = shown(byId("suite-stage"));
  const state = {
    address: window.location.hash || window.location.pathname,
    booted: document.documentElement.dataset.booted ?? null,
    gate: shown(byId("auth-gate")) ? (text(byId("auth-gate").querySelector("h1, h2")) ?? "shown") : null,
    suitePage: suiteOpen ? text(document.querySelector("#suite-page-host h2")) : null,
    statusLine: suiteOpen ? text(document.querySelector("#suite-page-host .suite-search-pill")) : null,
    route: text(byId("top-status-label")),
    notice: shown(byId("notice")) ? text(byId("notice")) : null,
    installer: shown(byId("installer-app-title")) ? text(byId("installer-app-title")) : null,
    overlays: [
      ...document.querySelectorAll('[role="dialog"], [aria-modal="true"], .overlay, .suite-modal-screen, #auth-gate'),
    ]
      .filter(shown)
      .map((element) => `${element.id || element.className}: ${text(element.querySelector("h1, h2, h3")) ?? ""}`),
  };
  return Object.fromEntries(Object.entries(state).filter(([, value]) => value !== null && value.length !== 0));
}
