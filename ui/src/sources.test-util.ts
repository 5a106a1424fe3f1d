// The page's own source files and the module graph they make, for the checks that read the
// sources (imports, casts).
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";

/** ui/src */
export const SRC = __dirname;

/** A test, a type test or a test's helper: not a module of the page. */
export const isTestFile = (path: string): boolean => /\.test(-d|-util)?\.tsx?$/.test(path);

/** The TypeScript files under a folder (ui/src by default), tests and their helpers included. */
export function sourceFiles(folder: string = SRC): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

/** A path as the checks name it: relative to ui/src. */
export const sourceName = (path: string): string => relative(SRC, path);

/**
 * The page's modules (tests and type tests left out) and the modules of the page each imports or
 * re-exports. Type-only imports count (a circle of types is a circle of modules), and so do
 * imports for effect alone and modules loaded on demand.
 */
export function importGraph(): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const file of sourceFiles().filter((path) => !/\.test(-d)?\.tsx?$/.test(path))) {
    const text = readFileSync(file, "utf8");
    const targets: string[] = [];
    const specifiers = [
      ...text.matchAll(/^(?:import|export)\b[^;]*?\bfrom\s+["'](\.[^"']+)["']/gms),
      ...text.matchAll(/^import\s+["'](\.[^"']+)["']/gm),
      // A module loaded on demand is still a module the importer leads to.
      ...text.matchAll(/\bimport\(\s*["'](\.[^"']+)["']\s*\)/g),
    ];
    for (const match of specifiers) {
      const base = resolve(dirname(file), match[1]);
      const found = [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts")].find(
        (path) => existsSync(path) && statSync(path).isFile(),
      );
      if (found && !targets.includes(found)) targets.push(found);
    }
    graph.set(file, targets);
  }
  return graph;
}

/** Every module a module leads to, itself only when a circle comes back to it. */
export function reached(graph: Map<string, string[]>, from: string): Set<string> {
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

/**
 * The circles of the graph: each set of modules that lead to one another, named by one round
 * through them ("a.ts → b.ts → a.ts"), from the first of the set by name.
 */
export function importCircles(graph: Map<string, string[]>): string[] {
  const circles: string[] = [];
  const placed = new Set<string>();
  for (const file of [...graph.keys()].sort()) {
    if (placed.has(file) || !reached(graph, file).has(file)) continue;
    const members = [...reached(graph, file)].filter((other) => reached(graph, other).has(file));
    members.forEach((member) => placed.add(member));
    circles.push(roundFrom(graph, file, new Set(members)).map(sourceName).join(" → "));
  }
  return circles;
}

/** The shortest way from a module back to itself through the members of its circle. */
function roundFrom(graph: Map<string, string[]>, start: string, members: Set<string>): string[] {
  const before = new Map<string, string>();
  const queue = [start];
  while (queue.length > 0) {
    const at = queue.shift()!;
    for (const next of graph.get(at) ?? []) {
      if (!members.has(next)) continue;
      if (next === start) {
        const path = [start];
        for (let step = at; step !== start; step = before.get(step) ?? start) path.unshift(step);
        return [start, ...path];
      }
      if (!before.has(next)) {
        before.set(next, at);
        queue.push(next);
      }
    }
  }
  return [start, start];
}
