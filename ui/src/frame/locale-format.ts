// Dates and numbers in the web view's locale, each style's formatter made once. A call of
// toLocaleString, or a new Intl formatter, builds the engine's formatter afresh, and what that
// holds lies outside what the garbage collector counts: the refreshes that write a date every
// few seconds grew the idle web process by megabytes a minute before a collection came.

const dateFormats = new Map<string, Intl.DateTimeFormat>();
const numberFormats = new Map<string, Intl.NumberFormat>();

/** The fields Date.prototype.toLocaleString shows when given no options. */
const dateAndTime: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
};

function cached<T>(formats: Map<string, T>, options: object, make: () => T): T {
  const key = JSON.stringify(options);
  let format = formats.get(key);
  if (format === undefined) {
    format = make();
    formats.set(key, format);
  }
  return format;
}

/** As date.toLocaleString(undefined, options), "Invalid Date" included. */
export function localeDate(date: Date, options: Intl.DateTimeFormatOptions = dateAndTime): string {
  if (Number.isNaN(date.getTime())) return "Invalid Date";
  return cached(dateFormats, options, () => new Intl.DateTimeFormat(undefined, options)).format(date);
}

/** As new Intl.NumberFormat(undefined, options).format(value). */
export function localeNumber(value: number, options: Intl.NumberFormatOptions): string {
  return cached(numberFormats, options, () => new Intl.NumberFormat(undefined, options)).format(value);
}
