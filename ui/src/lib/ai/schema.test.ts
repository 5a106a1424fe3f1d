// @vitest-environment node
import { describe, expect, it } from "vitest";
import { schema, type Checker, type Infer } from "./schema";

const errorsOf = (checker: Checker<unknown>, value: unknown) => {
  const result = checker.parse(value);
  return result.ok ? [] : result.errors;
};

describe("problem texts", () => {
  it.each<[string, Checker<unknown>, unknown, string[]]>([
    ["string of a number", schema.string(), 5, ["$: expected string, got number"]],
    ["string of null", schema.string(), null, ["$: expected string, got null"]],
    [
      "blank string with min 1",
      schema.string({ min: 1 }),
      "   ",
      ["$: expected a non-empty string"],
    ],
    ["short string", schema.string({ min: 3 }), "ab", ["$: expected at least 3 characters"]],
    [
      "long string",
      schema.string({ max: 3 }),
      "abcde",
      ["$: expected at most 3 characters (got 5)"],
    ],
    ["id of an array", schema.id(), ["a"], ["$: expected string, got array"]],
    ["empty id", schema.id(), " [ ] ", ["$: expected a non-empty id"]],
    ["number of a string", schema.number(), "3", ["$: expected number, got string"]],
    ["fraction for an integer", schema.number({ int: true }), 2.5, ["$: expected an integer"]],
    ["number below min", schema.number({ min: 1 }), 0, ["$: expected ≥ 1"]],
    ["number above max", schema.number({ max: 10 }), 11, ["$: expected ≤ 10"]],
    ["boolean of a string", schema.boolean(), "true", ["$: expected boolean, got string"]],
    [
      "unknown choice",
      schema.oneOf(["hook", "point"]),
      "cta",
      ['$: expected one of "hook" | "point"'],
    ],
    ["list of an object", schema.list(schema.number()), {}, ["$: expected array, got object"]],
    [
      "short list",
      schema.list(schema.number(), { min: 2 }),
      [1],
      ["$: expected at least 2 items (got 1)"],
    ],
    [
      "long list",
      schema.list(schema.number(), { max: 1 }),
      [1, 2],
      ["$: expected at most 1 items (got 2)"],
    ],
    [
      "bad list item",
      schema.list(schema.number()),
      [1, "x"],
      ["$[1]: expected number, got string"],
    ],
    ["object of an array", schema.object({}), [], ["$: expected object, got array"]],
    [
      "missing and wrong fields",
      schema.object({ a: schema.string(), b: schema.object({ c: schema.boolean() }) }),
      { b: { c: 1 } },
      ["$.a: missing", "$.b.c: expected boolean, got number"],
    ],
  ])("%s", (_name, checker, value, errors) => {
    expect(errorsOf(checker, value)).toEqual(errors);
  });

  it("reports at most 20 problems for a list and for an object", () => {
    expect(errorsOf(schema.list(schema.number()), Array(50).fill("x"))).toHaveLength(20);
    const fields = Object.fromEntries(
      Array.from({ length: 30 }, (_, i) => [`f${i}`, schema.string()]),
    );
    expect(errorsOf(schema.object(fields), {})).toHaveLength(20);
  });

  it("puts a refinement's problems at the value or below it", () => {
    const beats = schema.refine(schema.object({ beats: schema.list(schema.string()) }), (value) =>
      value.beats.length === 0 ? ["no beats", { at: ".beats", problem: "empty" }] : [],
    );
    expect(errorsOf(beats, { beats: [] })).toEqual(["$: no beats", "$.beats: empty"]);
    expect(errorsOf(beats, { beats: ["ก"] })).toEqual([]);
  });
});

describe("cleaning", () => {
  it("trims strings and cuts fitting ones at a grapheme with an ellipsis", () => {
    expect(schema.string({ max: 5 }).parse("  ก่อน  ")).toEqual({ ok: true, value: "ก่อน" });
    // "ที่นี่" is three graphemes: cutting must not split a tone mark from its letter.
    expect(schema.string({ max: 3, fit: true }).parse("ที่นี่ค่ะ")).toEqual({ ok: true, value: "ที่นี่…" });
  });

  it.each([
    ["[p12]", "p12"],
    ['"`c3`".', "c3"],
    ["(s-4),", "s-4"],
    ["V 7", "7"],
    ["p2 (the hook)", "p2"],
    ["  ‘a#3’ ", "a#3"],
  ])("takes the bare id out of %s", (input, id) => {
    expect(schema.id().parse(input)).toEqual({ ok: true, value: id });
  });

  it("leaves out absent optional fields, nulls and unknown keys", () => {
    const checker = schema.object({
      title: schema.string(),
      note: schema.optional(schema.string()),
      score: schema.optional(schema.number()),
    });
    type Value = Infer<typeof checker>;
    const value: Value = { title: "ก" };
    expect(checker.parse({ title: "ก", note: null, extra: 1 })).toEqual({ ok: true, value });
    expect(checker.parse({ title: "ก", score: 3 })).toEqual({
      ok: true,
      value: { title: "ก", score: 3 },
    });
  });

  it("accepts a choice written with blanks around it", () => {
    expect(schema.oneOf(["high", "low"]).parse(" high ")).toEqual({ ok: true, value: "high" });
  });
});

it("describes the shape for the prompt", () => {
  const checker = schema.object({
    id: schema.id(),
    kind: schema.oneOf(["hook", "point"]),
    lines: schema.list(
      schema.object({ text: schema.string(), sec: schema.optional(schema.number()) }),
    ),
    keep: schema.optional(schema.boolean()),
  });
  expect(checker.describe()).toBe(
    '{ id: string (id copied exactly, no brackets); kind: "hook" | "point"; ' +
      "lines: { text: string; sec?: number }[]; keep?: boolean }",
  );
});
