// Runs the browser tests, a file per process, with half the machine's processors at once: each
// file starts Chromium, the test host and its ffmpeg children, and node's default of one file
// per processor leaves the slower ones waiting past their limits on a large machine.
import { spawnSync } from "node:child_process";
import { availableParallelism } from "node:os";

const concurrency = Math.max(1, Math.floor(availableParallelism() / 2));
const result = spawnSync(
  process.execPath,
  ["--test", `--test-concurrency=${concurrency}`, ...process.argv.slice(2), "tests/browser/"],
  { stdio: "inherit" },
);
process.exit(result.status ?? 1);
