// Reading JSON request bodies and their fields. Every failure is a 400 envelope, so a family
// handler can validate in one line per field.
import { badRequest } from "./envelope.mjs";

export function parseJsonBody(buffer) {
  const text = buffer.toString("utf8");
  if (text.trim() === "") throw badRequest("request body is empty; a JSON document is required");
  try {
    return JSON.parse(text);
  } catch (error) {
    throw badRequest(`request body is not JSON: ${error.message}`);
  }
}

export function requireObject(value, what = "request body") {
  if (value === null || typeof value !== "object" || Array.isArray(value)) {
    throw badRequest(`${what} must be a JSON object`);
  }
  return value;
}

const kinds = {
  string: (v) => typeof v === "string",
  boolean: (v) => typeof v === "boolean",
  integer: (v) => Number.isInteger(v),
  number: (v) => typeof v === "number" && Number.isFinite(v),
  array: (v) => Array.isArray(v),
  object: (v) => v !== null && typeof v === "object" && !Array.isArray(v),
  any: () => true,
};

// Absent and null read as undefined unless the field is required; `any` keeps a present null.
export function field(object, key, kind, { required = false } = {}) {
  const check = kinds[kind];
  if (!check) throw new Error(`unknown field kind ${kind}`);
  const present = Object.prototype.hasOwnProperty.call(object, key);
  const value = object[key];
  if (!present || (value === null && kind !== "any")) {
    if (required) throw badRequest(`missing field \`${key}\``);
    return undefined;
  }
  if (!check(value)) throw badRequest(`field \`${key}\` must be ${kind === "integer" ? "an integer" : `a ${kind}`}`);
  return value;
}
