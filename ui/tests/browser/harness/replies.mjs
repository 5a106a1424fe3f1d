// Every reply a page receives from the test host, checked against the command's generated
// validator as the bridge's `invoke` checks it. Clients that read a reply themselves
// (`invokeReading`) keep only what they can read, so a reply of the wrong shape from the real
// back end could pass the page unseen; here it fails the test during which it arrived, named by
// its command and the validator's first mismatch.
import { Buffer } from "node:buffer";
import { fileURLToPath } from "node:url";
import { after, afterEach } from "node:test";
import { build } from "vite";

const generated = fileURLToPath(new URL("../../../src/bridge/validators.gen.ts", import.meta.url));

let loaded;

/** `replyValidators` as the page builds it: the generated file and zod bundled, never copied. */
function replyValidators() {
  loaded ??= build({
    configFile: false,
    logLevel: "warn",
    publicDir: false,
    build: {
      write: false,
      minify: false,
      lib: { entry: generated, formats: ["es"], fileName: "validators" },
    },
  }).then(async (outputs) => {
    const chunk = [outputs].flat()[0].output[0];
    const url = `data:text/javascript;base64,${Buffer.from(chunk.code).toString("base64")}`;
    return (await import(url)).replyValidators;
  });
  return loaded;
}

const INVOKE = "/invoke/";
const mismatches = [];

/** The reply's value as the bridge's test-host transport hands it on, or undefined for a refusal. */
function valueOf(response, body) {
  if ((response.headers()["content-type"] ?? "").startsWith("application/octet-stream")) {
    return body.buffer.slice(body.byteOffset, body.byteOffset + body.byteLength);
  }
  let reply;
  try {
    reply = JSON.parse(body.toString("utf8"));
  } catch {
    return undefined; // Not an envelope: the page rejects it itself.
  }
  return reply?.ok === true ? (reply.value ?? null) : undefined;
}

async function check(cmd, response, body) {
  const value = valueOf(response, body);
  if (value === undefined) return;
  const validator = (await replyValidators())[cmd];
  // Shell plug-in commands (`plugin:…`) are not in the back end's table.
  if (validator === undefined) return;
  const checked = validator().safeParse(value);
  if (checked.success) return;
  const issue = checked.error.issues[0];
  const path = issue?.path.length ? issue.path.join(".") : "reply";
  mismatches.push(`${cmd}: ${path}: ${issue?.message ?? "invalid"}`);
}

/**
 * Checks every test-host reply `context`'s pages receive, from now on, before the page reads it:
 * the reply is fetched here and handed on unchanged, so one that arrives as its page closes is
 * checked too. A test's own route for a command runs first; one that answers or continues the
 * request itself keeps that reply from this check.
 */
export function checkReplies(context) {
  // Built while the page loads, so that its first reply does not wait for it.
  replyValidators().catch(() => {});
  return context.route(
    (url) => url.pathname.startsWith(INVOKE),
    async (route) => {
      const { pathname } = new URL(route.request().url());
      const cmd = decodeURIComponent(pathname.slice(INVOKE.length));
      let response;
      let body;
      try {
        // No limit of its own: a command may take as long as the test lets it.
        response = await route.fetch({ timeout: 0 });
        body = await response.body();
      } catch {
        // The host is gone or the page closed: the page sees the failed request, as without this.
        await route.abort("failed").catch(() => {});
        return;
      }
      try {
        await check(cmd, response, body);
      } catch (error) {
        mismatches.push(`${cmd}: not checked: ${error.message}`);
      }
      // The page may have closed meanwhile; nothing is left to answer then.
      await route.fulfill({ response }).catch(() => {});
    },
  );
}

/** Fails the test (or the file's last hooks) during which a reply of the wrong shape arrived. */
function assertReplies() {
  if (mismatches.length === 0) return;
  const found = mismatches.splice(0);
  throw new Error(`replies that fail their generated validator:\n  ${found.join("\n  ")}`);
}

afterEach(assertReplies);
after(assertReplies);
