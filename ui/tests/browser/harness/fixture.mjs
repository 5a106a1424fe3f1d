// A browser test file's whole set-up in one call: a folder of its own, the fakes of the outside
// services it talks to, the real test host over that folder, the page it loads served in front
// of the host (with the bridge-only harness page beside it where asked), Chromium, and the
// teardown of all of it after the file's last test. Each piece is optional, so a file that only
// draws a page gets a browser and a server and nothing else.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { after } from "node:test";
import { build } from "vite";
import { startFakeProvider } from "../fake_provider.mjs";
import { answerUsageQuestion, skipOnboarding } from "../first_start.mjs";
import { startStaticServer } from "../static_server.mjs";
import { fakeSpeechEngine, startTesthost } from "../testhost_process.mjs";
import { buildHarness, distDir, launchApp, launchBrowser } from "./app.mjs";

/**
 * Opens what a file needs and registers its teardown with `after`; a set-up that fails part way
 * closes what it had opened before the error is thrown. `name` names the folder
 * (`zorvik-<name>-…`). Options, each with the common case as its default:
 *
 * - `fakes`: `{ name: (dir, folder) => fake }`, started in order in `dir` (`folder/<name>`),
 *   each with `close()` and, if the host reaches it, `hostArgs` (added to the host's options).
 * - `host`: the test host's `{ args, environment, prepare }` (see `startTesthost`), or a function
 *   of the folder and the started fakes giving them (for what must be made in the folder first),
 *   or false for no host.
 * - `speech`: the local speech engine of `fakeSpeechEngine` for the host: "engine" (the fake
 *   whisper.cpp and its test model, `app.speech` holding its `engineDir`), or "model" (the test
 *   model installed and pinned, but no engine program).
 * - `page`: what the file's server serves: "app" (the built page), `{ vite: configFile }` (a test
 *   page built into the folder), a function of the folder giving a built folder, or false.
 * - `harness`: also build and serve the bridge-only harness page (`harnessServer`).
 * - `browser`: "app" (a persistent context with a profile in the folder, as the web view keeps
 *   one), "plain" (a browser whose contexts are the tests' own), or false; `chromiumFlags` adds
 *   to the shared flags.
 * - `skipOnboarding` (the app context only): the guide and the sign-in welcome answered, as a
 *   user who has been through them. `usageAnswered`: the usage question answered "no".
 *   `recordViolations`: every page's content-policy violations in `window.__violations`.
 *
 * The answer holds `folder`, `fakes`, `speech`, `testhost`, `server`, `harnessServer`,
 * `context` (the app context) or `browser`, `defer(close)` to close something of the file's own
 * before the fixture's pieces, and `restart()` to start a new host over the same folder with new
 * servers in front (the old host is stopped first; a test that ends it otherwise does so before).
 */
export async function openApp(name, options = {}) {
  const {
    fakes: fakeStarters = {},
    host = {},
    page = "app",
    harness = false,
    browser: browserKind = "app",
    chromiumFlags = [],
    speech = null,
    skipOnboarding: skip = true,
    usageAnswered = false,
    recordViolations = false,
  } = options;
  // Closed last first: what was opened on top of a piece goes before it.
  const closers = [];
  const app = {
    folder: await mkdtemp(join(tmpdir(), `zorvik-${name}-`)),
    fakes: {},
    defer: (close) => closers.push(close),
  };
  const teardown = async () => {
    while (closers.length > 0) await closers.pop()();
    await rm(app.folder, { recursive: true, force: true });
  };
  after(teardown);

  try {
    for (const [fakeName, start] of Object.entries(fakeStarters)) {
      const fake = await start(join(app.folder, fakeName), app.folder);
      app.fakes[fakeName] = fake;
      closers.push(() => fake.close());
    }
    const given =
      typeof host === "function" ? await host(app.folder, app.fakes) : host === false ? null : host;
    const hostOptions = given && speech ? await withSpeech(app, speech, given) : given;
    const pageDir = await servedFolder(page, app.folder);
    const harnessDir = harness ? await buildHarness(join(app.folder, "harness")) : null;

    let current = null;
    const startServers = async () => {
      const testhost = hostOptions ? await startHostOver(app.folder, hostOptions, app.fakes) : null;
      const backend = testhost?.url;
      const server = pageDir ? await startStaticServer(pageDir, backend) : null;
      const harnessServer = harnessDir ? await startStaticServer(harnessDir, backend) : null;
      current = { testhost, server, harnessServer };
      Object.assign(app, current);
    };
    // One closer for whichever host and servers are current, so a restart leaves one set open.
    closers.push(async () => {
      await current?.server?.close();
      await current?.harnessServer?.close();
      await current?.testhost?.stop();
    });
    await startServers();
    app.restart = async () => {
      await current.server?.close();
      await current.harnessServer?.close();
      await current.testhost?.stop();
      current = null;
      await startServers();
    };

    if (browserKind === "app") {
      app.context = await launchApp(app.folder, chromiumFlags);
      closers.push(() => app.context.close());
      if (skip) await skipOnboarding(app.context);
      if (usageAnswered) await answerUsageQuestion(app.context);
      if (recordViolations) {
        await app.context.addInitScript(() => {
          window.__violations = [];
          document.addEventListener("securitypolicyviolation", (event) =>
            window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`),
          );
        });
      }
    } else if (browserKind === "plain") {
      app.browser = await launchBrowser(chromiumFlags);
      closers.push(() => app.browser.close());
    }
  } catch (error) {
    await teardown();
    throw error;
  }
  return app;
}

/** A fake provider for `hostNames` (see fake_provider.mjs), as a `fakes` entry. */
export function fakeProvider(hostNames) {
  return (folder) => startFakeProvider(folder, hostNames);
}

/** `options` with the speech engine's environment and data folder laid under the host's own. */
async function withSpeech(app, kind, options) {
  app.speech = await fakeSpeechEngine(app.folder);
  const environment =
    kind === "engine"
      ? app.speech.environment
      : { ZORVIK_TEST_STT_CATALOGUE: app.speech.environment.ZORVIK_TEST_STT_CATALOGUE };
  return {
    ...options,
    environment: { ...environment, ...options.environment },
    prepare: async (dataDir) => {
      await app.speech.prepare(dataDir);
      await options.prepare?.(dataDir);
    },
  };
}

async function startHostOver(folder, { args = [], environment, prepare }, fakes) {
  const fakeArgs = Object.values(fakes).flatMap((fake) => fake.hostArgs ?? []);
  return startTesthost(folder, [...args, ...fakeArgs], { environment, prepare });
}

async function servedFolder(page, folder) {
  if (page === false) return null;
  if (page === "app") return distDir;
  if (typeof page === "function") return page(folder);
  const outDir = join(folder, basename(dirname(page.vite)));
  await build({ configFile: page.vite, build: { outDir } });
  return outDir;
}
