// New identifiers for what the interface creates at the agent (idempotency keys, rule ids).

function randomBase36(length: number): string {
  let text = "";
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
}

/** A random UUID in lower case; where the web view has no generator, the time and 8 random characters. */
export function newIdentifier(): string {
  const uuid = globalThis.crypto?.randomUUID?.();
  if (uuid) return uuid.toLowerCase();
  return `${Date.now().toString(36)}-${randomBase36(8)}`;
}
