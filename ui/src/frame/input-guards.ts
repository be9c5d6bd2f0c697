// Which pointer and key targets the dashboard's own gestures and shortcuts leave alone.

export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

export function isMapOverlayTarget(target: EventTarget | null): boolean {
  return (
    target instanceof Element &&
    target.closest(".panel-card, .map-toolbar, .session-dock, .country-pin, .map-callout") !== null
  );
}

export function canDragHudCard(card: Element, target: EventTarget | null): boolean {
  if (!(target instanceof Element) || !card.contains(target)) return false;
  return (
    target.closest(
      "button, input, select, textarea, a, label, summary, kbd, .ledger-list, .forecast-bars, .ops-rows",
    ) === null
  );
}
