// The route activity ledger (the eight newest events) and the session dock's log line.
import { writeText } from "../frame/element-text";
import { requireElement } from "../frame/elements";
import type { RouteEventTone } from "../contracts/frame-hooks";
import { onWire, provide } from "../frame/hooks";
import { drawWhenSeen } from "../frame/page-sight";
import { deckState } from "./route-deck-state";

const ledgerSize = 8;
let nextEventId = 1;

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** Local wall-clock time on a 24-hour clock, e.g. 09:05:07. */
export function ledgerTime(at: number): string {
  const time = new Date(at);
  return `${twoDigits(time.getHours())}:${twoDigits(time.getMinutes())}:${twoDigits(time.getSeconds())}`;
}

function ledgerItem(className: string): HTMLLIElement {
  const item = document.createElement("li");
  item.className = className;
  return item;
}

export function renderRouteLedger(): void {
  const list = requireElement("ledger-list");
  if (deckState.routeLedger.length === 0) {
    const placeholder = ledgerItem("ledger-event placeholder");
    placeholder.textContent = "No route events yet.";
    list.replaceChildren(placeholder);
    return;
  }
  list.replaceChildren(
    ...deckState.routeLedger.map((event) => {
      const item = ledgerItem(`ledger-event tone-${event.tone}`);
      const time = document.createElement("span");
      time.className = "ledger-time";
      time.textContent = ledgerTime(event.at);
      const title = document.createElement("strong");
      title.className = "ledger-title";
      title.textContent = event.title;
      const detail = document.createElement("span");
      detail.className = "ledger-detail";
      detail.textContent = event.detail;
      item.append(time, title, detail);
      return item;
    }),
  );
}

export function logRouteEvent(title: string, detail: string, tone: RouteEventTone = "info"): void {
  deckState.routeLedger.unshift({ id: nextEventId++, at: Date.now(), tone, title, detail });
  deckState.routeLedger.splice(ledgerSize);
  renderRouteLedger();
}

export function clearRouteLedger(): void {
  deckState.routeLedger.length = 0;
  renderRouteLedger();
}

let sessionLogLine: string | null = null;

export function setSessionLogLine(text: string): void {
  sessionLogLine = text;
  drawWhenSeen(drawSessionLogLine);
}

function drawSessionLogLine(): void {
  if (sessionLogLine !== null) writeText(requireElement("session-logline"), sessionLogLine);
}

provide({ logRouteEvent, renderRouteLedger, setSessionLogLine });

onWire(() => {
  requireElement("ledger-clear").addEventListener("click", () => {
    clearRouteLedger();
    logRouteEvent("Ledger cleared", "Route event history reset.", "info");
  });
});
