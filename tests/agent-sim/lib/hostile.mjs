// Hostile mode: every text in a reply carries markup and script. A page that renders any of it as
// HTML runs `alert` or sets window.__warderlynHostile, which interface tests look for.

export const HOSTILE_MARKUP =
  '<img src=x onerror="window.__warderlynHostile=1;alert(1)">"\'`</script><script>window.__warderlynHostile=1</script><b>&amp;';

export const HOSTILE_URL_PREFIX = "javascript:window.__warderlynHostile=1//";

export function hostileText(text) {
  const prefix = /^(https?:|mailto:)/i.test(text) ? HOSTILE_URL_PREFIX : "";
  return prefix + text + HOSTILE_MARKUP;
}

// Keys stay as they are so the records still read; numbers, booleans and null keep their types.
export function hostileValue(value) {
  if (typeof value === "string") return hostileText(value);
  if (Array.isArray(value)) return value.map(hostileValue);
  if (value !== null && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([key, member]) => [key, hostileValue(member)]));
  }
  return value;
}
