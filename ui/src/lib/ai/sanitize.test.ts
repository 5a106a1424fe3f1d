// @vitest-environment node
import { expect, it } from "vitest";
import { sanitizePromptList, sanitizePromptText } from "./sanitize";

it.each([
  [
    "tags, fences, braces and control characters",
    "  <b>ชื่อ</b>\n\t`x` {y}\u007f ",
    Infinity,
    "b ชื่อ /b x y",
  ],
  ["a text longer than the limit", "abcdef ghi", 8, "abcdef…"],
  ["a text exactly at the limit", "abcdefgh", 8, "abcdefgh"],
  ["Thai cut by characters", "กขคงจฉ", 4, "กขค…"],
  ["something that is not text", 42, 10, ""],
])("sanitises %s", (_name, input, limit, expected) => {
  expect(sanitizePromptText(input, limit)).toBe(expected);
});

it("sanitises a list, drops empty items and keeps the first n", () => {
  expect(sanitizePromptList([" a ", "", "<>", 5, "bbbbbb", "c"], 4, 2)).toEqual(["a", "bbb…"]);
  expect(sanitizePromptList("not a list")).toEqual([]);
});
