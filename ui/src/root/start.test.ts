// @vitest-environment node
// The page's start reaches the modules it needs file by file: an index that re-exports others
// would carry into the start-up chunk every module of it that two screens share.
import { existsSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const SRC = join(__dirname, "..");

/** The page's modules that `from` reaches through static imports of values (types are erased). */
function startModules(from: string): Set<string> {
  const seen = new Set<string>();
  const queue = [from];
  while (queue.length > 0) {
    const file = queue.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    const text = readFileSync(file, "utf8");
    for (const match of text.matchAll(
      /^(?:import|export)(?!\s+type\b)\b[^;]*?\bfrom\s+["'](\.[^"']+)["']/gms,
    )) {
      const base = resolve(dirname(file), match[1]);
      const found = [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts")].find(
        (path) => existsSync(path) && statSync(path).isFile(),
      );
      if (found) queue.push(found);
    }
  }
  return seen;
}

describe("the page's start", () => {
  const reached = [...startModules(join(SRC, "main.tsx"))].map((path) => relative(SRC, path));

  it("reaches the shell through its own files", () => {
    expect(reached).toEqual(
      expect.arrayContaining(["root/AppRoutes.tsx", "bridge/start.ts", "store/core.ts"]),
    );
  });

  it("goes through no index of the bridge, the controls, the shell or a library", () => {
    const indexes = reached.filter((path) =>
      /^(bridge|ui|app|root|mcp|agent|lib\/[^/]+)\/index\.ts$/.test(path),
    );
    expect(indexes).toEqual([]);
  });
});
