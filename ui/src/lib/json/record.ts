// The one test of "is this a JSON object": what every reader of stored documents, replies, model
// answers and tool arguments asks before it reads a member. An array is not an object here (JSON
// keeps lists apart, and a list read as an object would turn its items into members "0", "1", …);
// null is not either. The members stay unknown: each reader checks the ones it takes.

/** A JSON object whose members are still to be checked. */
export type JsonRecord = Record<string, unknown>;

/** Whether a value is a JSON object: neither null, nor an array, nor a value of another type. */
export const isJsonRecord = (value: unknown): value is JsonRecord =>
  typeof value === "object" && value !== null && !Array.isArray(value);
