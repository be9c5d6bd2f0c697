// What a re-render of the same page must not take from the user: scroll positions and the value,
// focus and selection of every form field. Pages rebuild their whole markup on every change, so
// this is read from the old elements and put on their counterparts in the new markup.
// A form that edits one record of a list names it (`data-edits` on an ancestor): what was typed
// for one record is never carried over to another, so choosing another record resets the form.

type Field = HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;

interface FieldSnapshot {
  /** What the markup put in the field, to tell a user's edit from a new value the page sets. */
  markup: string;
  live: string;
  /** The record the field edited ("" outside a record's form). */
  record: string;
}

interface Selection {
  start: number;
  end: number;
  direction: "forward" | "backward" | "none";
}

export interface KeptHostState {
  scroll: Map<string, [number, number]>;
  fields: Map<string, FieldSnapshot>;
  focused: string | null;
  selection: Selection | null;
}

const fieldSelector = "input, textarea, select";

function isCheckable(field: Field): field is HTMLInputElement {
  return field instanceof HTMLInputElement && (field.type === "checkbox" || field.type === "radio");
}

function markupValue(field: Field): string {
  if (field instanceof HTMLSelectElement) {
    return [...field.options].map((option) => (option.defaultSelected ? "1" : "0")).join("");
  }
  if (isCheckable(field)) return field.defaultChecked ? "1" : "0";
  return field.defaultValue;
}

function liveValue(field: Field): string {
  if (field instanceof HTMLSelectElement)
    return [...field.options].map((option) => (option.selected ? "1" : "0")).join("");
  if (isCheckable(field)) return field.checked ? "1" : "0";
  return field.value;
}

function applyLiveValue(field: Field, value: string): void {
  if (field instanceof HTMLSelectElement) {
    const options = [...field.options];
    if (options.length !== value.length) return;
    options.forEach((option, index) => (option.selected = value[index] === "1"));
  } else if (isCheckable(field)) {
    field.checked = value === "1";
  } else if (!(field instanceof HTMLInputElement && field.type === "file")) {
    field.value = value;
  }
}

/** Keys that name the same field in two renders of one page: its id, else its name, else its place. */
function fieldKeys(host: HTMLElement): Map<Field, string> {
  const keys = new Map<Field, string>();
  const seen = new Map<string, number>();
  for (const field of host.querySelectorAll<Field>(fieldSelector)) {
    const base = field.id ? `#${field.id}` : field.name ? `@${field.name}` : `${field.tagName}:${field.type}`;
    const index = seen.get(base) ?? 0;
    seen.set(base, index + 1);
    keys.set(field, field.id ? base : `${base}:${index}`);
  }
  return keys;
}

/** The record a field's form edits, named by the nearest `data-edits` around it inside the host. */
function editedRecord(host: HTMLElement, field: Field): string {
  const form = field.closest("[data-edits]");
  return form && host.contains(form) ? (form.getAttribute("data-edits") ?? "") : "";
}

/** A field typed for one record does not pass to another; a form that only now has a record keeps it. */
const sameRecord = (before: string, now: string) => before === "" || now === "" || before === now;

function elementPath(host: HTMLElement, element: Element): string {
  const steps: number[] = [];
  for (let node: Element | null = element; node && node !== host; node = node.parentElement) {
    steps.push(node.parentElement ? [...node.parentElement.children].indexOf(node) : 0);
  }
  return steps.reverse().join("/");
}

function elementAtPath(host: HTMLElement, path: string): Element | null {
  if (path === "") return host;
  let node: Element | undefined = host;
  for (const step of path.split("/")) {
    node = node?.children[Number(step)];
    if (!node) return null;
  }
  return node;
}

function readSelection(field: Field): Selection | null {
  if (field instanceof HTMLSelectElement) return null;
  try {
    if (field.selectionStart === null || field.selectionEnd === null) return null;
    return { start: field.selectionStart, end: field.selectionEnd, direction: field.selectionDirection ?? "none" };
  } catch {
    return null; // input types without a text selection
  }
}

export function captureHostState(host: HTMLElement): KeptHostState {
  const scroll = new Map<string, [number, number]>();
  for (const element of [host, ...host.querySelectorAll("*")]) {
    if (element.scrollTop !== 0 || element.scrollLeft !== 0)
      scroll.set(elementPath(host, element), [element.scrollTop, element.scrollLeft]);
  }
  const fields = new Map<string, FieldSnapshot>();
  let focused: string | null = null;
  let selection: Selection | null = null;
  for (const [field, key] of fieldKeys(host)) {
    fields.set(key, { markup: markupValue(field), live: liveValue(field), record: editedRecord(host, field) });
    if (field === document.activeElement) {
      focused = key;
      selection = readSelection(field);
    }
  }
  return { scroll, fields, focused, selection };
}

export function restoreHostState(host: HTMLElement, kept: KeptHostState): void {
  for (const [field, key] of fieldKeys(host)) {
    const before = kept.fields.get(key);
    // A page that now writes another value into the field means it; otherwise the user's edit stays.
    if (before && before.markup === markupValue(field) && sameRecord(before.record, editedRecord(host, field)))
      applyLiveValue(field, before.live);
    if (key === kept.focused) {
      field.focus({ preventScroll: true });
      if (kept.selection && !(field instanceof HTMLSelectElement)) {
        try {
          field.setSelectionRange(kept.selection.start, kept.selection.end, kept.selection.direction);
        } catch {
          // the field no longer takes a text selection
        }
      }
    }
  }
  for (const [path, [top, left]] of kept.scroll) {
    const element = elementAtPath(host, path);
    if (element) {
      element.scrollTop = top;
      element.scrollLeft = left;
    }
  }
}
