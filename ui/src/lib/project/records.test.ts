// @vitest-environment node
// Each sub-record a clip stores is described once (records.ts) and checked at the store's door
// (`clipRecords`): a member of `Clip` left open (`Open`, `unknown`) is checked by hand in every
// edit, and one typed from a description the door does not check holds whatever the file held.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { clipRecords } from "./records";

/** The members of an interface of a source: name → type text. */
function members(source: string, name: string): Map<string, string> {
  const start = source.indexOf(`export interface ${name} `);
  const body = source.slice(source.indexOf("{", start) + 1, source.indexOf("\n}\n", start));
  const out = new Map<string, string>();
  for (const m of body.matchAll(/^ {2}(\w+)\??: (.+?);$/gm)) out.set(m[1]!, m[2]!);
  return out;
}

/** The type names a source imports from the descriptions. */
const described = (source: string): Set<string> => {
  const block = /import type \{([^}]*)\} from "\.\/records";/.exec(source)?.[1] ?? "";
  return new Set(
    block
      .split(",")
      .map((name) => name.trim())
      .filter(Boolean),
  );
};

describe("a clip's stored sub-records", () => {
  const source = readFileSync(join(__dirname, "types.ts"), "utf8");
  const clip = members(source, "Clip");
  const names = described(source);

  it("are none of them open", () => {
    const open = [...clip].filter(([, type]) => /^(Open|unknown)(\[\])?$/.test(type));
    expect(open.map(([key]) => key)).toEqual([]);
  });

  it("are each checked at the door when typed from a description", () => {
    const fromDescriptions = [...clip]
      .filter(([, type]) => [...type.matchAll(/\w+/g)].some(([word]) => names.has(word)))
      .map(([key]) => key);
    expect(fromDescriptions.length).toBeGreaterThan(0);
    const checked = Object.keys(clipRecords.shape);
    expect(fromDescriptions.filter((key) => !checked.includes(key))).toEqual([]);
  });

  it("finds an open member and one the door misses", () => {
    const planted = `import type { ClipFinish } from "./records";
export interface Clip extends Open {
  id: string;
  finish?: ClipFinish;
  later?: Open;
  notes?: unknown[];
}
`;
    const found = members(planted, "Clip");
    expect([...found].filter(([, t]) => /^(Open|unknown)(\[\])?$/.test(t)).map(([k]) => k)).toEqual(
      ["later", "notes"],
    );
    expect(described(planted)).toEqual(new Set(["ClipFinish"]));
  });
});
