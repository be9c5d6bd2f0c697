// Where keyboard focus is and how it shows, read in the page (browser mode and the real window
// alike): each function here runs in the page and holds everything it needs.

/**
 * Runs in the page: the focused control and how it shows focus. The onboarding chips hide their
 * check box and draw its pill instead, so the pill is what must show the ring.
 */
export function focusState(scope) {
  const element = document.activeElement;
  if (!element || element === document.body) return { name: "nothing", inside: false };
  const carrier = element.matches(".desktop-onboarding-chip input") ? element.nextElementSibling : element;
  const probe = document.createElement("i");
  probe.style.color = "var(--focus-ring)";
  document.body.append(probe);
  const productRing = getComputedStyle(probe).color;
  probe.remove();
  const style = getComputedStyle(carrier);
  const box = carrier.getBoundingClientRect();
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  const label = (element.id ? `#${element.id}` : "") || element.dataset.suiteAction || element.textContent.trim();
  return {
    name: `${element.tagName.toLowerCase()} ${label}`.slice(0, 80),
    inside: document.querySelector(scope)?.contains(element) ?? false,
    ring: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 && style.outlineColor === productRing,
    // In the window and drawn on top, not under a layer nobody can see through.
    onScreen:
      box.width > 0 &&
      box.top >= 0 &&
      box.bottom <= window.innerHeight &&
      hit !== null &&
      (carrier.contains(hit) || element.contains(hit) || element.closest("label")?.contains(hit) === true),
    clip: {
      x: Math.max(0, box.left - 6),
      y: Math.max(0, box.top - 6),
      width: Math.min(window.innerWidth, box.right + 6) - Math.max(0, box.left - 6),
      height: Math.min(window.innerHeight, box.bottom + 6) - Math.max(0, box.top - 6),
    },
  };
}

/** Runs in the page: the controls of `scope` that Tab should reach, in no particular order. */
export function tabStops(scope) {
  const root = document.querySelector(scope);
  const selector = "a[href], button, input, select, textarea, [tabindex]:not([tabindex='-1'])";
  return [...root.querySelectorAll(selector)]
    .filter((element) => !element.disabled && !element.closest("[inert]") && element.getClientRects().length > 0)
    .filter((element) => getComputedStyle(element).visibility !== "hidden")
    .map((element) => {
      const label = (element.id ? `#${element.id}` : "") || element.dataset.suiteAction || element.textContent.trim();
      return `${element.tagName.toLowerCase()} ${label}`.slice(0, 80);
    });
}

/** Runs in the page: whether each selector's element is inert and hidden from assistive technology. */
export function behind(selectors) {
  return selectors.map((selector) => {
    const element = document.querySelector(selector);
    return {
      selector,
      inert: element.closest("[inert]") !== null,
      hidden: element.closest("[aria-hidden='true']") !== null,
    };
  });
}
