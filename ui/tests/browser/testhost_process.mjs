// Starts the real `zorvik-testhost` as the app runs: with its own folders, the app's own start-up
// and setup steps (`--setup`) and a keyring of its own (`--private-keyring`), plus the options a
// test adds (such as a fake provider's `hostArgs`; tests/testhost/README.md lists them all) and
// the environment it adds (such as the fake speech engine of `fakeSpeechEngine`), and reads its
// address from the line it prints when it listens.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync } from "node:fs";
import { chmod, copyFile, mkdir, writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

/** The app's data folder below the host's XDG_DATA_HOME. */
export const APP_FOLDER = "com.velquorin.zorvik";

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

/**
 * Starts the host. `options.environment` adds variables; `options.prepare(dataDir)` runs before
 * the start with the app's data folder (created), to lay down what a test needs there.
 */
export async function startTesthost(folder, args = [], options = {}) {
  const home = join(folder, "home");
  const tmp = join(folder, "tmp");
  for (const sub of ["data", "cache", "config"]) await mkdir(join(home, sub), { recursive: true });
  await mkdir(tmp, { recursive: true });
  const dataDir = join(home, "data", APP_FOLDER);
  if (options.prepare) {
    await mkdir(dataDir, { recursive: true });
    await options.prepare(dataDir);
  }
  const child = spawn(testhostBinary(), [...AS_THE_APP, ...args], {
    env: {
      ...process.env,
      ...options.environment,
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
    dataDir,
    /** `command` sent the way the page's transport sends it: its value, or an error naming it. */
    invoke: async (command, args = {}) => {
      const response = await fetch(`${url}/invoke/${command}`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(args),
      });
      const reply = await response.json();
      if (!reply.ok) throw new Error(`${command}: ${JSON.stringify(reply.error)}`);
      return reply.value;
    },
    /** `event` sent to the page as the back end sends it; the host must run with `--test-emit`. */
    emit: async (event, payload) => {
      const response = await fetch(`${url}/test/emit`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ event, payload }),
      });
      if (response.status !== 200) throw new Error(`${event} not sent: ${await response.text()}`);
    },
    /**
     * The next file dialog of `command` ("open" or "save") answers `answer` (a path, a list of
     * paths or null), as the user would in the app; the host must run with `--test-dialogs`.
     */
    answerDialog: async (command, answer) => {
      const response = await fetch(`${url}/test/dialog`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ command, answer }),
      });
      if (response.status !== 200) {
        throw new Error(`${command} dialog answer refused: ${await response.text()}`);
      }
    },
    stop: async () => {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
    /** Ends the host at once, as a crash or a forced close would: nothing of it cleans up. */
    kill: async () => {
      if (child.exitCode === null) child.kill("SIGKILL");
      await exited;
    },
  };
}

// The test model of the speech tests (tests/stt/stt_test_support.cpp): its bytes, and the
// catalogue entry that pins them.
const TEST_MODEL_BYTES = `ggml test model bytes\n${"m".repeat(4000)}`;
const TEST_MODEL = {
  id: "test-model",
  fileName: "ggml-test.bin",
  sha256: createHash("sha256").update(TEST_MODEL_BYTES).digest("hex"),
  sizeBytes: Buffer.byteLength(TEST_MODEL_BYTES),
  recommended: true,
};

/**
 * The local speech engine as tests/stt/testhost_stt_test.cpp sets it up: the fake whisper.cpp
 * (tests/fakes/fake_whisper_cli.sh) through ZORVIK_WHISPER_DIR, and the test model installed as
 * a download leaves it, pinned by ZORVIK_TEST_STT_CATALOGUE. Pass the answer's `environment` and
 * `prepare` to `startTesthost`; `engineDir` holds the fake's `runs.log` and `behaviour`.
 */
export async function fakeSpeechEngine(folder) {
  const engineDir = join(folder, "engine");
  await mkdir(engineDir, { recursive: true });
  const script = new URL("../../../tests/fakes/fake_whisper_cli.sh", import.meta.url).pathname;
  await copyFile(script, join(engineDir, "whisper-cli"));
  await chmod(join(engineDir, "whisper-cli"), 0o755);
  const catalogue = join(folder, "stt-catalogue.json");
  await writeFile(catalogue, JSON.stringify({ models: [TEST_MODEL] }));
  return {
    engineDir,
    environment: { ZORVIK_WHISPER_DIR: engineDir, ZORVIK_TEST_STT_CATALOGUE: catalogue },
    prepare: async (dataDir) => {
      const models = join(dataDir, "stt", "models");
      await mkdir(models, { recursive: true });
      await writeFile(join(models, TEST_MODEL.fileName), TEST_MODEL_BYTES);
    },
  };
}

/** The options of every file dialog `page` opens, as it sent them; the host still answers them. */
export async function recordDialogs(page) {
  const asked = [];
  await page.route(
    (url) => decodeURIComponent(url.pathname).startsWith("/invoke/plugin:dialog|"),
    async (route) => {
      asked.push(JSON.parse(route.request().postData() ?? "{}").options);
      await route.continue();
    },
  );
  return asked;
}
