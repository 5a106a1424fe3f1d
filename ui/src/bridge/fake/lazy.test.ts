// @vitest-environment node
import { describe, expect, it } from "vitest";
import "./answers";
import { lazyTables } from "./lazy";

describe("answer tables loaded on demand", () => {
  it("name every command their table answers, and only those", async () => {
    expect(lazyTables.length).toBeGreaterThan(0);
    for (const { names, load } of lazyTables) {
      expect([...names].sort()).toEqual(Object.keys(await load()).sort());
    }
  });
});
