// @vitest-environment node
// The bridge's modules import one another in one direction: the generated typings import
// nothing, and nothing the connection reaches (the fake back end and what it uses, loaded at once
// or on demand) leads back to the connection through a client. Type imports count: a circle of types is a circle of modules.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const SRC = join(__dirname, "..");

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test(-d)?\.tsx?$/.test(name) ? [path] : [];
  });
}

/** The page's modules and the modules of the page each imports or re-exports. */
function importGraph(): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const file of sourceFiles(SRC)) {
    const text = readFileSync(file, "utf8");
    const targets: string[] = [];
    const specifiers = [
      ...text.matchAll(/^(?:import|export)\b[^;]*?\bfrom\s+["'](\.[^"']+)["']/gms),
      // A module loaded on demand is still a module the importer leads to.
      ...text.matchAll(/\bimport\(\s*["'](\.[^"']+)["']\s*\)/g),
    ];
    for (const match of specifiers) {
      const base = resolve(dirname(file), match[1]);
      const found = [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts")].find(
        (path) => existsSync(path) && statSync(path).isFile(),
      );
      if (found) targets.push(found);
    }
    graph.set(file, targets);
  }
  return graph;
}

function reached(graph: Map<string, string[]>, from: string): Set<string> {
  const seen = new Set<string>();
  const queue = [...(graph.get(from) ?? [])];
  while (queue.length > 0) {
    const next = queue.pop()!;
    if (seen.has(next)) continue;
    seen.add(next);
    queue.push(...(graph.get(next) ?? []));
  }
  return seen;
}

describe("the bridge's imports", () => {
  const graph = importGraph();
  const name = (path: string) => relative(SRC, path);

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
