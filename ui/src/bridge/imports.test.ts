// @vitest-environment node
// The bridge's modules import one another in one direction: the generated typings import
// nothing, and nothing the connection reaches (the fake back end and what it uses, loaded at once
// or on demand) leads back to the connection through a client. Type imports count: a circle of types is a circle of modules.
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { importGraph, reached, sourceName as name } from "../sources.test-util";

describe("the bridge's imports", () => {
  const graph = importGraph();

  it("finds the modules it looks at", () => {
    expect(graph.get(join(__dirname, "fake/index.ts"))?.map(name)).toContain(
      "bridge/fake/answers.ts",
    );
    expect(graph.get(join(__dirname, "fake/answers.ts"))?.map(name)).toContain(
      "bridge/fake/broll.ts",
    );
  });

  it("keeps the generated typings free of imports", () => {
    expect(graph.get(join(__dirname, "commands.gen.ts"))).toEqual([]);
  });

  it("never leads from the connection back to it", () => {
    const connection = join(__dirname, "connection.ts");
    const circle = [...reached(graph, connection)]
      .filter((path) => reached(graph, path).has(connection))
      .map(name)
      .sort();
    expect(circle).toEqual([]);
  });
});
