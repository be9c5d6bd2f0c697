// What the layout test measures in the page, and its report. The two page functions run in the
// page (their source is sent there, so they use nothing from this module).

// Layers meant to lie over the others for a moment; the map, which pans under its frame; and its
// pins, which lie under the floating cards.
export const layers = { skip: ["#notice", ".map-tooltip"], panned: ["#map-viewport"], beneath: ["#pin-layer"] };

/**
 * Runs in the page. Inside the elements that `roots` select, among what is shown:
 * - overflow: content past the edge of the box that clips or scrolls it (a host that would scroll
 *   sideways; text or an element cut by a box that hides its overflow, unless an ellipsis says the
 *   cut is meant), content that runs out of the bordered or filled box around it, and text
 *   squeezed into a box too narrow for a short word;
 * - overlap: a control, pill, chip or card over another one, or over text that is not its own.
 * What `skip` selects is left out, with everything inside it (a passing notice, a hover label);
 * content inside what `panned` selects may lie past that box's edges (the map pans under its
 * frame), and what `beneath` selects lies under the others by design (the map's pins under the
 * floating cards). Each fault is named once, at the outermost element that shows it.
 */
export function findLayoutFaults({ roots, skip = [], panned = [], beneath = [] }) {
  const slack = 1;
  const skipSelector = skip.join(",") || null;
  const pannedSelector = panned.join(",") || null;
  const beneathSelector = beneath.join(",") || null;
  const styles = new Map();
  const style = (element) => {
    if (!styles.has(element)) styles.set(element, getComputedStyle(element));
    return styles.get(element);
  };
  const shown = (element) =>
    element.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && element.getClientRects().length > 0;
  const clips = (value) => value !== "visible";
  const scrolls = (value) => value === "auto" || value === "scroll";
  const outOfFlow = (element) => ["absolute", "fixed"].includes(style(element).position);

  const elements = [];
  for (const root of roots.flatMap((selector) => [...document.querySelectorAll(selector)])) {
    if (!shown(root)) continue;
    for (const element of [root, ...root.querySelectorAll("*")]) {
      if (skipSelector && element.closest(skipSelector)) continue;
      if (element.closest("svg") && element.tagName !== "svg") continue;
      if (shown(element)) elements.push(element);
    }
  }
  const measured = new Set(elements);

  // The box that clips what `from` holds: `from` itself or its nearest ancestor that clips.
  const clipHost = (from) => {
    for (let host = from; host; host = host.parentElement) {
      if (host === document.documentElement) break;
      if (clips(style(host).overflowX) || clips(style(host).overflowY)) return host;
    }
    return document.documentElement;
  };
  const innerBox = (host) => {
    if (host === document.documentElement) return { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    const rect = host.getBoundingClientRect();
    const left = rect.left + host.clientLeft;
    const top = rect.top + host.clientTop;
    return { left, top, right: left + host.clientWidth, bottom: top + host.clientHeight };
  };
  // What of a rectangle is left once every clipping box around `element` has cut it.
  const visibleCache = new Map();
  const visibleArea = (element) => {
    if (!element || element === document.documentElement) return innerBox(document.documentElement);
    if (visibleCache.has(element)) return visibleCache.get(element);
    let area = visibleArea(element.parentElement);
    if (style(element).position === "fixed") area = innerBox(document.documentElement);
    const computed = style(element);
    if (clips(computed.overflowX) || clips(computed.overflowY)) {
      const own = innerBox(element);
      area = {
        left: clips(computed.overflowX) ? Math.max(area.left, own.left) : area.left,
        right: clips(computed.overflowX) ? Math.min(area.right, own.right) : area.right,
        top: clips(computed.overflowY) ? Math.max(area.top, own.top) : area.top,
        bottom: clips(computed.overflowY) ? Math.min(area.bottom, own.bottom) : area.bottom,
      };
    }
    visibleCache.set(element, area);
    return area;
  };
  const cut = (rect, area) => {
    const part = {
      left: Math.max(rect.left, area.left),
      right: Math.min(rect.right, area.right),
      top: Math.max(rect.top, area.top),
      bottom: Math.min(rect.bottom, area.bottom),
    };
    return part.right - part.left > slack && part.bottom - part.top > slack ? part : null;
  };

  const textRuns = [];
  const squeezed = [];
  for (const element of elements) {
    if (element.closest("select, option, script, style, canvas")) continue;
    for (const node of element.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE || !node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = [...range.getClientRects()].filter((rect) => rect.width > 0.5 && rect.height > 0.5);
      for (const rect of rects) textRuns.push({ owner: element, rect });
      // A box too narrow for a short plain word breaks it: the text is squeezed, not wrapped.
      if (rects.length < 2 || squeezed.some((fault) => fault.node === element)) continue;
      for (const word of node.textContent.matchAll(/[A-Za-z]{4,14}/g)) {
        const before = node.textContent[word.index - 1] ?? " ";
        const after = node.textContent[word.index + word[0].length] ?? " ";
        // Only a word standing on its own: inside a long token (a path, an address, markup) a
        // break is where that token has to give.
        if (!/[\s(]/.test(before) || !/[\s.,:;)!?]/.test(after)) continue;
        const part = document.createRange();
        part.setStart(node, word.index);
        part.setEnd(node, word.index + word[0].length);
        const lines = new Set(
          [...part.getClientRects()].filter((rect) => rect.width > 0.5).map((rect) => Math.round(rect.top)),
        );
        if (lines.size > 1) {
          squeezed.push({ node: element, word: word[0], rect: element.getBoundingClientRect() });
          break;
        }
      }
    }
  }

  const sideways = (inner, outer) =>
    [
      inner.right > outer.right + slack && `right +${Math.round(inner.right - outer.right)}`,
      inner.left < outer.left - slack && `left -${Math.round(outer.left - inner.left)}`,
    ].filter(Boolean);
  const below = (inner, outer) =>
    inner.bottom > outer.bottom + slack ? [`bottom +${Math.round(inner.bottom - outer.bottom)}`] : [];

  const overflow = [];
  // Past the edge of the box that clips or scrolls it. Text is cut by its own element's box, an
  // element by its parent's.
  const checkClip = (node, rect, text) => {
    const host = clipHost(text ? node : node.parentElement);
    if (pannedSelector && host !== document.documentElement && host.closest(pannedSelector)) return;
    const edges = innerBox(host);
    const faults = [];
    if (!(text && style(node).textOverflow === "ellipsis")) faults.push(...sideways(rect, edges));
    // Downwards only a box that hides its overflow cuts it; a scrolling one scrolls to it.
    if (host !== document.documentElement && !scrolls(style(host).overflowY) && clips(style(host).overflowY))
      faults.push(...below(rect, edges));
    if (faults.length > 0)
      overflow.push({ node, text, container: host, rect, containerRect: edges, by: faults.join(", ") });
  };
  // Out of the bordered or filled box around it, which does not clip it.
  const boxedCache = new Map();
  const boxed = (element) => {
    if (!boxedCache.has(element)) {
      const computed = style(element);
      const border = ["Top", "Right", "Bottom", "Left"].some(
        (side) => parseFloat(computed[`border${side}Width`]) > 0 && computed[`border${side}Style`] !== "none",
      );
      const filled =
        computed.backgroundImage !== "none" || !/^rgba\(.*, 0\)$|^transparent$/.test(computed.backgroundColor);
      boxedCache.set(element, border || filled);
    }
    return boxedCache.get(element);
  };
  const checkBox = (node, rect, text) => {
    // Text cut by its own element's box is the clip check's business.
    if (text && (clips(style(node).overflowX) || clips(style(node).overflowY))) return;
    let hanging = !text && outOfFlow(node);
    for (let around = node.parentElement; around && measured.has(around); around = around.parentElement) {
      // A box that clips or scrolls its content is the clip check's business.
      if (clips(style(around).overflowX) || clips(style(around).overflowY)) return;
      if (boxed(around)) {
        if (hanging || around.classList.contains("app-shell")) return;
        const outer = around.getBoundingClientRect();
        const faults = sideways(rect, outer);
        if (text) faults.push(...below(rect, outer));
        if (faults.length > 0)
          overflow.push({
            node,
            text,
            outOfBox: true,
            container: around,
            rect,
            containerRect: outer,
            by: faults.join(", "),
          });
        return;
      }
      // An element placed out of the flow hangs where it is put.
      if (outOfFlow(around)) hanging = true;
    }
  };
  for (const element of elements) {
    if (element === document.body) continue;
    const rect = element.getBoundingClientRect();
    if (rect.width < 0.5 || rect.height < 0.5) continue;
    checkClip(element, rect, false);
    checkBox(element, rect, false);
  }
  for (const { owner, rect } of textRuns) {
    checkClip(owner, rect, true);
    checkBox(owner, rect, true);
  }
  for (const { node, word, rect } of squeezed)
    overflow.push({
      node,
      text: true,
      squeezed: word,
      container: node,
      rect,
      containerRect: rect,
      by: `breaks "${word}"`,
    });

  // Controls, pills, chips and cards, as far as they can be seen.
  const itemPattern = /(^|[-_])(pill|chip|badge|card|kbd|btn|button|toggle|tab|callout)s?($|[-_])/;
  const isItem = (element) => {
    const tag = element.tagName.toLowerCase();
    if (["button", "select", "textarea", "a", "summary"].includes(tag)) return true;
    if (tag === "input") return element.type !== "hidden";
    if (["button", "tab"].includes(element.getAttribute("role"))) return true;
    if (element.classList.contains("status-arch") || element.classList.contains("panel-card")) return true;
    return [...element.classList].some((name) => itemPattern.test(name));
  };
  const items = [];
  for (const element of elements) {
    if (!isItem(element) || (beneathSelector && element.closest(beneathSelector))) continue;
    const part = cut(element.getBoundingClientRect(), visibleArea(element.parentElement));
    if (part) items.push({ node: element, part });
  }
  const related = (a, b) => a === b || a.contains(b) || b.contains(a);
  const overlap = [];
  for (let i = 0; i < items.length; i += 1) {
    for (let j = i + 1; j < items.length; j += 1) {
      const [a, b] = [items[i], items[j]];
      if (related(a.node, b.node)) continue;
      const area = cut(a.part, b.part);
      if (area) overlap.push({ node: a.node, other: b.node, rect: a.part, otherRect: b.part, area });
    }
  }
  for (const { owner, rect } of textRuns) {
    const part = cut(rect, visibleArea(owner));
    if (!part) continue;
    for (const item of items) {
      if (related(item.node, owner)) continue;
      const area = cut(part, item.part);
      if (area) overlap.push({ node: owner, text: true, other: item.node, rect: part, otherRect: item.part, area });
    }
  }

  // Each fault once, at the outermost element that shows it: a fault inside an element that has
  // one of its own follows from it, and so does one between parts of two items that overlap.
  const overflowKept = overflow.filter(
    (fault, index) =>
      !overflow.some(
        (other, otherIndex) =>
          (other.node !== fault.node && other.node.contains(fault.node)) ||
          (other.node === fault.node && otherIndex < index),
      ),
  );
  const covers = (outer, inner) => outer === inner || outer.contains(inner);
  const follows = (fault, from) => {
    if (from === fault || (from.text && !fault.text)) return false;
    const straight = covers(from.node, fault.node) && covers(from.other, fault.other);
    const crossed = !from.text && covers(from.node, fault.other) && covers(from.other, fault.node);
    if (!straight && !crossed) return false;
    const samePair =
      (from.node === fault.node && from.other === fault.other) ||
      (from.node === fault.other && from.other === fault.node);
    return !samePair || from.text !== fault.text || overlap.indexOf(from) < overlap.indexOf(fault);
  };
  const overlapKept = overlap.filter((fault) => !overlap.some((from) => follows(fault, from)));

  const describe = (element) => {
    if (element === document.documentElement) return "the page";
    if (element.id) return `#${element.id}`;
    const own = `${element.tagName.toLowerCase()}${[...element.classList]
      .slice(0, 2)
      .map((name) => `.${name}`)
      .join("")}`;
    const anchor = element.parentElement?.closest("[id]");
    const label = (element.getAttribute("aria-label") || element.textContent || "").trim().replace(/\s+/g, " ");
    return `${anchor ? `#${anchor.id} ` : ""}${own}${label ? ` "${label.slice(0, 28)}"` : ""}`;
  };
  const box = (rect) =>
    `${Math.round(rect.left)},${Math.round(rect.top)} ${Math.round(rect.right - rect.left)}x${Math.round(rect.bottom - rect.top)}`;
  return {
    overflow: overflowKept.map((fault) => ({
      element: `${fault.text ? "text of " : ""}${describe(fault.node)}`,
      kind: fault.squeezed ? "is squeezed in" : fault.outOfBox ? "runs out of" : "is past the edge of",
      container: describe(fault.container),
      rect: box(fault.rect),
      containerRect: box(fault.containerRect),
      by: fault.by,
    })),
    overlap: overlapKept.map((fault) => ({
      element: `${fault.text ? "text of " : ""}${describe(fault.node)}`,
      other: describe(fault.other),
      rect: box(fault.rect),
      otherRect: box(fault.otherRect),
      by: `${Math.round(fault.area.right - fault.area.left)}x${Math.round(fault.area.bottom - fault.area.top)}`,
    })),
  };
}

/**
 * Runs in the page: resolves once the page is still, that is its fonts and images are loaded, no
 * command waits for its reply and every finite animation and transition has ended (each is taken
 * to its end at once, which is what a measure after it would see); with `frames`,
 * also after two drawn frames with nothing new (a page whose clock the test holds draws none).
 * Resolves with what still moves when that has not come after `rounds` waits: a layout that
 * never comes to rest (one that keeps switching between two arrangements) is a fault itself.
 */
export async function pageSettled({ frames = true, rounds = 600 } = {}) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  // A running animation that ends; the decorative meters (hidden from assistive technology) that
  // move with every tick of a live route never rest and hold no box open.
  const settles = (animation) =>
    animation.playState === "running" &&
    animation.effect?.getComputedTiming().iterations !== Infinity &&
    !animation.effect?.target?.closest?.('[aria-hidden="true"]');
  const moving = () =>
    document
      .getAnimations()
      .filter(settles)
      .map((animation) => {
        const target = animation.effect?.target;
        const name = target?.id
          ? `#${target.id}`
          : `${target?.tagName?.toLowerCase()}.${[...(target?.classList ?? [])].join(".")}`;
        return `${name} ${animation.transitionProperty ?? animation.animationName}`;
      });
  // Each wait lasts until what it waits for, or at most a frame, so that what never ends is
  // counted out in rounds rather than holding the test.
  const until = (done) => (frames ? Promise.race([done, frame()]) : done);
  await document.fonts.ready;
  for (let round = 0; round < rounds; round += 1) {
    const images = [...document.images].filter((image) => !image.complete);
    if (images.length > 0) {
      await until(Promise.all(images.map((image) => image.decode().catch(() => {}))));
      continue;
    }
    if ((window.__pendingInvokes ?? 0) > 0) {
      await until(new Promise((resolve) => window.__invokesSettled.push(resolve)));
      continue;
    }
    const finite = document.getAnimations().filter(settles);
    if (finite.length > 0) {
      // What is measured is where they end: they are taken there at once rather than waited for.
      for (const animation of finite) {
        try {
          animation.finish();
        } catch {
          // one that cannot end now (its timeline has no time yet) is waited for below
        }
      }
      await until(Promise.all(finite.map((animation) => animation.finished.catch(() => {}))));
      continue;
    }
    if (!frames) return [];
    await frame();
    await frame();
    if ((window.__pendingInvokes ?? 0) === 0 && !document.getAnimations().some(settles)) return [];
  }
  const waiting = Object.entries(window.__pendingCommands ?? {})
    .filter(([, count]) => count > 0)
    .map(([command]) => `${command} (no reply)`);
  const loading = [...document.images].filter((image) => !image.complete).map((image) => `${image.src} (loading)`);
  return [...new Set([...moving(), ...waiting, ...loading])];
}

/** What still moves on a page that never comes to rest, as a row's faults. */
export const restless = (moving) =>
  moving.map((what) => ({
    element: what,
    kind: "never comes to rest",
    container: "the page",
    rect: "-",
    containerRect: "-",
    by: "still moving",
  }));

/** The rows that have a fault, as "screen size data", for an assertion that names them. */
export const faultyRows = (rows) =>
  rows
    .filter((row) => row.overflow.length + row.overlap.length > 0)
    .map((row) => `${row.screen} ${row.size} ${row.data}`);

/** The table of counts, then each fault of every row that has one. */
export function layoutReport(rows) {
  const header = ["screen", "size", "data", "overflow", "overlap"];
  const lines = rows.map((row) => [
    row.screen,
    row.size,
    row.data,
    String(row.overflow.length),
    String(row.overlap.length),
  ]);
  const widths = header.map((title, column) => Math.max(title.length, ...lines.map((line) => line[column].length)));
  const format = (cells) => `| ${cells.map((cell, column) => cell.padEnd(widths[column])).join(" | ")} |`;
  const out = [format(header), `|${widths.map((width) => "-".repeat(width + 2)).join("|")}|`, ...lines.map(format)];
  for (const row of rows) {
    if (row.overflow.length + row.overlap.length === 0) continue;
    out.push("", `${row.screen} at ${row.size}, ${row.data} data:`);
    for (const fault of row.overflow)
      out.push(
        `  overflow: ${fault.element} [${fault.rect}] ${fault.kind} ${fault.container} [${fault.containerRect}] (${fault.by})`,
      );
    for (const fault of row.overlap)
      out.push(`  overlap: ${fault.element} [${fault.rect}] and ${fault.other} [${fault.otherRect}] (${fault.by})`);
  }
  return out.join("\n");
}
