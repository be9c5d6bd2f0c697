// Reading the query of a list request.

// A positive whole number under `name` ("limit" by default), else the fallback.
export function limitOf(ctx, fallback, name = "limit") {
  const limit = Number(ctx.query.get(name) ?? fallback);
  return Number.isInteger(limit) && limit > 0 ? limit : fallback;
}
