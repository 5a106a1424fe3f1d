// Runs the browser tests, a file per process, with half the machine's processors at once: each
// file starts Chromium, the test host and its ffmpeg children, and node's default of one file
// per processor leaves the slower ones waiting past their limits on a large machine.
//
// Each file runs as its own `node --test`, so its wall time (start-up, hooks and all) can be
// told: the run ends with a table of the slowest files. The times are kept for the next run,
// which starts the slowest files first so that none of them is left running alone at the end.
//
// Usage: node scripts/test-browser.mjs [node --test options, as --name=value] [file filter…]
// A filter is a part of a file's name (`covers`, `stories.test`); without one every file runs.
import { spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..");
const folder = join(ui, "tests", "browser");
const timesFile = join(ui, "node_modules", ".cache", "zorvik-browser-times.json");
// ZORVIK_BROWSER_JOBS sets how many files run at once, to measure or to fit a machine. Two at
// least: much of a file's time is real time (recording, playback, a fake's answers), so on two
// cores two files at a time took 11 minutes where one at a time took 16.
const concurrency =
  Number.parseInt(process.env.ZORVIK_BROWSER_JOBS ?? "", 10) ||
  Math.max(2, Math.floor(availableParallelism() / 2));

const options = process.argv.slice(2).filter((arg) => arg.startsWith("-"));
// A file's path (tests/browser/covers.test.mjs) picks it as its name does.
const filters = process.argv
  .slice(2)
  .filter((arg) => !arg.startsWith("-"))
  .map((arg) => basename(arg));
const reporter = options.some((arg) => arg.startsWith("--test-reporter"))
  ? []
  : ["--test-reporter=spec"];

function readTimes() {
  try {
    const times = JSON.parse(readFileSync(timesFile, "utf8"));
    return typeof times === "object" && times !== null ? times : {};
  } catch {
    return {};
  }
}

const previous = readTimes();
const files = readdirSync(folder)
  .filter((name) => name.endsWith(".test.mjs"))
  .filter((name) => filters.length === 0 || filters.some((filter) => name.includes(filter)))
  .sort((a, b) => (previous[b] ?? 0) - (previous[a] ?? 0) || a.localeCompare(b));
if (files.length === 0) {
  console.error(`no browser test file matches ${filters.join(", ")}`);
  process.exit(1);
}

/** Runs one file; its output is written whole when it ends, so files never interleave. */
function runFile(name) {
  return new Promise((resolveRun) => {
    const started = performance.now();
    const child = spawn(process.execPath, ["--test", ...reporter, ...options, join(folder, name)], {
      cwd: ui,
      stdio: ["ignore", "pipe", "pipe"],
    });
    const output = [];
    child.stdout.on("data", (chunk) => output.push(chunk));
    child.stderr.on("data", (chunk) => output.push(chunk));
    child.once("close", (code, signal) => {
      process.stdout.write(Buffer.concat(output));
      resolveRun({ name, seconds: (performance.now() - started) / 1000, ok: code === 0, signal });
    });
  });
}

const started = performance.now();
const queue = [...files];
const results = [];
await Promise.all(
  Array.from({ length: Math.min(concurrency, Math.max(1, queue.length)) }, async () => {
    while (queue.length > 0) results.push(await runFile(queue.shift()));
  }),
);
const wall = (performance.now() - started) / 1000;

const times = { ...previous };
for (const result of results) times[result.name] = Math.round(result.seconds * 10) / 10;
try {
  mkdirSync(dirname(timesFile), { recursive: true });
  writeFileSync(timesFile, `${JSON.stringify(times, null, 2)}\n`);
} catch {
  // The order is only a speed-up: a run that cannot keep the times still runs every file.
}

const slowest = [...results].sort((a, b) => b.seconds - a.seconds);
const shown = slowest.slice(0, 12);
const width = Math.max(...shown.map((result) => result.name.length));
const busy = results.reduce((sum, result) => sum + result.seconds, 0);
console.log(`\nbrowser test files by wall time (${concurrency} at once):`);
for (const result of shown) {
  const mark = result.ok ? "" : result.signal ? `  ended by ${result.signal}` : "  FAILED";
  console.log(`  ${result.name.padEnd(width)}  ${result.seconds.toFixed(1).padStart(6)} s${mark}`);
}
if (slowest.length > shown.length) console.log(`  … ${slowest.length - shown.length} more`);
console.log(
  `  ${results.length} files, ${busy.toFixed(1)} s in all, ${wall.toFixed(1)} s from first to last`,
);
const failed = results.filter((result) => !result.ok);
if (failed.length > 0) {
  console.log(`failed: ${failed.map((result) => result.name).join(", ")}`);
  process.exit(1);
}
