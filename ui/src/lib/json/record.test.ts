// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isJsonRecord } from "./record";

describe("isJsonRecord", () => {
  it.each([
    ["an object", { a: 1 }, true],
    ["an empty object", {}, true],
    ["a parsed object", JSON.parse('{"id":"x"}'), true],
    ["an object without a prototype", Object.create(null), true],
    ["an array", [1, 2], false],
    ["an empty array", [], false],
    ["null", null, false],
    ["undefined", undefined, false],
    ["a string", "{}", false],
    ["a number", 0, false],
    ["a boolean", true, false],
  ])("%s: %s", (_, value, expected) => {
    expect(isJsonRecord(value)).toBe(expected);
  });
});
