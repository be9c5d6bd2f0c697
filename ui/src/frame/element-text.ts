// Writing what an element shows when the page writes it again and again (figures, status lines,
// lists redrawn on every refresh). A node the page drops is freed only by a collection of the
// script heap, which an idle page seldom runs, and the collector counts little of what a node
// holds: replacing the same words and rows every few seconds grew the idle web process by
// megabytes a minute. So an unchanged text or list is left alone and a lone text node changes in
// place.

export function writeText(element: Node, text: string): void {
  const only = element.firstChild;
  // An emptied element loses its node, so that it still matches :empty.
  if (text !== "" && only !== null && only === element.lastChild && only instanceof Text) {
    if (only.data !== text) only.data = text;
    return;
  }
  if (element.textContent !== text) element.textContent = text;
}

/**
 * Sets an attribute unless it already holds `value`: writing the same value again is still a
 * change to the engine, which restyles the element and whatever selectors on it reach.
 */
export function writeAttribute(element: Element, name: string, value: string): void {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

/**
 * Puts `nodes` in place of the element's children unless they show exactly what is there. Form
 * state set as properties (a box's `checked`, a field's `value`) and listeners are not compared:
 * a caller sets such state after the call, and gives equal nodes equal listeners.
 */
export function writeChildren(element: Element, nodes: readonly Node[]): boolean {
  const current = element.childNodes;
  if (nodes.length === current.length && nodes.every((node, index) => node.isEqualNode(current[index]!))) return false;
  element.replaceChildren(...nodes);
  return true;
}

/** A list of plain one-text items: left alone while it shows `lines`, else rebuilt from them. */
export function writeLines(list: Element, lines: readonly string[], tag = "li"): void {
  const items = list.children;
  const shown =
    list.childNodes.length === lines.length &&
    lines.every((line, index) => {
      const item = items[index];
      return item?.localName === tag && item.attributes.length === 0 && item.textContent === line;
    });
  if (shown) return;
  list.replaceChildren(
    ...lines.map((line) => {
      const item = document.createElement(tag);
      item.textContent = line;
      return item;
    }),
  );
}
