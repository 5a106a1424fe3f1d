// Starts the real `zorvik-testhost` as the app runs: with its own folders, the app's own start-up
// and setup steps (`--setup`) and a keyring of its own (`--private-keyring`), plus the options a
// test adds (such as a fake provider's `hostArgs`; tests/testhost/README.md lists them all), and
// reads its address from the line it prints when it listens.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const LISTENING = /zorvik-testhost listening on (http:\/\/127\.0\.0\.1:\d+)/;
const AS_THE_APP = ["--setup", "--private-keyring"];

export function testhostBinary() {
  const binary = resolve(
    process.env.ZORVIK_TESTHOST ??
      new URL("../../../build/tests/testhost/zorvik-testhost", import.meta.url).pathname,
  );
  if (!existsSync(binary)) {
    throw new Error(
      `zorvik-testhost not found at ${binary}: build it (ninja zorvik-testhost) and set ZORVIK_TESTHOST`,
    );
  }
  return binary;
}

export async function startTesthost(folder, args = []) {
  const home = join(folder, "home");
  const tmp = join(folder, "tmp");
  for (const sub of ["data", "cache", "config"]) await mkdir(join(home, sub), { recursive: true });
  await mkdir(tmp, { recursive: true });
  const child = spawn(testhostBinary(), [...AS_THE_APP, ...args], {
    env: {
      ...process.env,
      HOME: home,
      TMPDIR: tmp,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_CONFIG_HOME: join(home, "config"),
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise((resolveExit) => child.once("exit", resolveExit));
  const url = await new Promise((resolveUrl, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.on("line", (line) => {
      const match = LISTENING.exec(line);
      if (match) resolveUrl(match[1]);
    });
    child.once("exit", (code) =>
      reject(new Error(`zorvik-testhost ended (${code}) before it listened`)),
    );
    child.once("error", reject);
  });
  return {
    url,
    stop: async () => {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}
