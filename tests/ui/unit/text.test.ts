import { afterEach, describe, expect, test, vi } from "vitest";
import { formatByteSize, shortDateLabel } from "../../../ui/src/suite/helpers";
import {
  clampNumber,
  errorText,
  formatBytes,
  formatDateTime,
  normalizePlanTier,
  titleCase,
} from "../../../ui/src/frame/text";

describe("formatBytes", () => {
  test.each([
    [1536, "1.5 KB"],
    [10485760, "10 MB"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [10 * 1024, "10 KB"],
    [5.5 * 1024 ** 4, "5.5 TB"],
    [3 * 1024 ** 5, "3072 TB"],
    [0, "0 B"],
    [-4, "0 B"],
    [Number.NaN, "0 B"],
    [Number.POSITIVE_INFINITY, "0 B"],
    ["2048" as unknown as number, "0 B"],
  ])("%s bytes is %s", (value, expected) => {
    expect(formatBytes(value)).toBe(expected);
  });
});

describe("titleCase", () => {
  test.each([
    ["credentials", "Credentials"],
    ["deep_dive", "Deep Dive"],
    ["  multi--part__name here ", "Multi Part Name Here"],
    ["already Mixed-case", "Already Mixed Case"],
    ["", ""],
  ])("%j becomes %j", (text, expected) => {
    expect(titleCase(text)).toBe(expected);
  });
});

describe("errorText", () => {
  test.each([
    ["a plain string error", "network down", "network down"],
    ["an empty string", "", "fallback"],
    ["an error object", new Error("bad reply"), "bad reply"],
    ["an error without a message", new Error(""), "fallback"],
    ["an object with a message", { message: "from object" }, "from object"],
    ["a non-text message", { message: 42 }, "fallback"],
    ["nothing", undefined, "fallback"],
    ["a number", 7, "fallback"],
  ])("%s", (_, error, expected) => {
    expect(errorText(error, "fallback")).toBe(expected);
  });
});

describe("normalizePlanTier", () => {
  test.each([
    ["  Pro ", "pro"],
    ["ENTERPRISE", "enterprise"],
    ["", "free"],
    ["   ", "free"],
    [null, "free"],
    [undefined, "free"],
  ])("%j is %j", (tier, expected) => {
    expect(normalizePlanTier(tier)).toBe(expected);
  });
});

describe("formatDateTime and clampNumber", () => {
  test("empty text reads just now, unparsable text is kept, a date is localised", () => {
    expect(formatDateTime("")).toBe("just now");
    expect(formatDateTime(null)).toBe("just now");
    expect(formatDateTime("not a date")).toBe("not a date");
    const iso = "2026-03-04T05:06:07.000Z";
    expect(formatDateTime(iso)).toBe(new Date(iso).toLocaleString());
  });

  describe("formatters", () => {
    afterEach(() => vi.restoreAllMocks());

    // The web view's engine builds a formatter for every toLocaleString call, as for every new
    // Intl formatter, and the memory it holds goes unseen by the collector until a collection.
    function countFormatterBuilds(): () => number {
      let built = 0;
      const { DateTimeFormat, NumberFormat } = Intl;
      vi.spyOn(Intl, "DateTimeFormat").mockImplementation(function (...args) {
        built += 1;
        return new DateTimeFormat(...args);
      });
      vi.spyOn(Intl, "NumberFormat").mockImplementation(function (...args) {
        built += 1;
        return new NumberFormat(...args);
      });
      const calls = [vi.spyOn(Date.prototype, "toLocaleString"), vi.spyOn(Number.prototype, "toLocaleString")];
      return () => built + calls.reduce((sum, spy) => sum + spy.mock.calls.length, 0);
    }

    test("dates and sizes written on every refresh build each formatter once", () => {
      const builds = countFormatterBuilds();
      const at = Date.parse("2026-03-04T05:06:07.000Z");
      for (let second = 0; second < 50; second += 1) {
        formatDateTime(new Date(at + second * 1000).toISOString());
        shortDateLabel(new Date(at + second * 60000));
        formatByteSize(1536 + second);
        formatByteSize(1073741824 * (1 + second / 100));
      }
      // At most one for each style: the date and time, the short date, one and two decimals.
      expect(builds()).toBeLessThanOrEqual(4);
      expect(formatDateTime(new Date(at + 3000).toISOString())).toBe(new Date(at + 3000).toLocaleString());
    });
  });

  test("clampNumber keeps a value inside its range", () => {
    expect([clampNumber(5, 0.9, 2.2), clampNumber(0.5, 0.9, 2.2), clampNumber(1.5, 0.9, 2.2)]).toEqual([2.2, 0.9, 1.5]);
  });
});
