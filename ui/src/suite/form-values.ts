// What the fields of a page's forms hold at the moment of a click. The page keeps what the user
// typed across re-renders, so the live value is read, not the markup's.

type Field = HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;

function fieldOf(id: string): Field | null {
  const field = document.getElementById(id);
  return field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement || field instanceof HTMLSelectElement
    ? field
    : null;
}

/** The field's value, or null when the page has no such field. */
export function fieldValue(id: string): string | null {
  return fieldOf(id)?.value ?? null;
}

/** Whether the checkbox is ticked; false when the page has none. */
export function fieldChecked(id: string): boolean {
  const field = fieldOf(id);
  return field instanceof HTMLInputElement && field.checked;
}

/** Sets the field's value where the page has one. */
export function setFieldValue(id: string, value: string): void {
  const field = fieldOf(id);
  if (field) field.value = value;
}

export function setFieldChecked(id: string, checked: boolean): void {
  const field = fieldOf(id);
  if (field instanceof HTMLInputElement) field.checked = checked;
}

/** Whether the user typed into the field what it cannot read as a value (a number field then reads ""). */
export function fieldHasBadInput(id: string): boolean {
  return fieldOf(id)?.validity?.badInput === true;
}
