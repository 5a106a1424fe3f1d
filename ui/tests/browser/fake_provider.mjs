// An outside service's fake for browser tests: an HTTPS server on loopback whose certificate,
// for the service's real host names, a certificate authority made for the test has signed (by
// Debian's openssl). The test host trusts that authority and routes the names to the server
// (`--ca`, `--route`), so the back end calls the production address over real TLS. Each request
// is recorded; the test sets what the server answers.
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import https from "node:https";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);
const P256 = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];

// A CA certificate and a server certificate for `hostNames`, as PEM files in `folder`.
async function issueCertificates(folder, hostNames) {
  await mkdir(folder, { recursive: true });
  const file = (name) => join(folder, name);
  await run("openssl", [
    "req", "-x509", ...P256, "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2",
    "-subj", "/CN=Zorvik test CA",
    "-addext", "basicConstraints=critical,CA:TRUE",
    "-addext", "keyUsage=critical,keyCertSign,cRLSign",
  ]); // prettier-ignore
  await run("openssl", [
    "req", "-new", ...P256, "-keyout", file("server.key"), "-out", file("server.csr"),
    "-subj", `/CN=${hostNames[0]}`,
  ]); // prettier-ignore
  await writeFile(
    file("server.ext"),
    [
      `subjectAltName=${hostNames.map((name) => `DNS:${name}`).join(",")}`,
      "basicConstraints=critical,CA:FALSE",
      "keyUsage=critical,digitalSignature",
      "extendedKeyUsage=serverAuth",
      "subjectKeyIdentifier=hash",
      "authorityKeyIdentifier=keyid",
    ].join("\n"),
  );
  await run("openssl", [
    "x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"),
    "-set_serial", "1", "-days", "2", "-extfile", file("server.ext"), "-out", file("server.pem"),
  ]); // prettier-ignore
  return { caFile: file("ca.pem"), keyFile: file("server.key"), certFile: file("server.pem") };
}

/**
 * Starts the fake for `hostNames` (reached on port 443 under each name) with its files in
 * `folder`. `answer(request)` gives `{ status, headers, body }` (or a promise of it) for each
 * recorded request; by default every request is answered 404.
 */
export async function startFakeProvider(folder, hostNames) {
  const files = await issueCertificates(folder, hostNames);
  const requests = [];
  let answer = () => ({ status: 404, body: "" });
  const server = https.createServer(
    { key: await readFile(files.keyFile), cert: await readFile(files.certFile) },
    (request, response) => {
      const chunks = [];
      request.on("data", (chunk) => chunks.push(chunk));
      request.on("end", async () => {
        const recorded = {
          method: request.method,
          url: request.url,
          headers: request.headers,
          body: Buffer.concat(chunks).toString("utf8"),
        };
        requests.push(recorded);
        // An answer may be a promise, so a test can hold a reply until it has looked.
        const { status, headers = {}, body = "" } = await answer(recorded);
        response.writeHead(status, headers);
        response.end(body);
      });
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  return {
    requests,
    answerWith(next) {
      answer = next;
    },
    /** The test host's options that trust this fake and route its names to it. */
    hostArgs: [
      "--ca",
      files.caFile,
      ...hostNames.flatMap((name) => ["--route", `${name}:443=127.0.0.1:${port}`]),
    ],
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * An answer of OpenAI's Responses API carrying `text`: the whole response object, or (for a
 * request that asked to stream) its server-sent events, as api.openai.com sends them.
 */
export function openAiTextReply(text, { stream = false, model = "gpt-5.2-2026-01-01" } = {}) {
  const message = (status, content) => ({
    id: "msg_fake01",
    type: "message",
    status,
    role: "assistant",
    content: [{ type: "output_text", text: content, annotations: [] }],
  });
  const response = (status, output, usage) => ({
    id: "resp_fake01",
    object: "response",
    created_at: 1767225600,
    status,
    model,
    incomplete_details: null,
    output,
    usage,
  });
  const whole = response("completed", [message("completed", text)], {
    input_tokens: 31,
    output_tokens: 9,
    total_tokens: 40,
  });
  if (!stream) {
    return {
      status: 200,
      headers: { "content-type": "application/json" },
      body: JSON.stringify(whole),
    };
  }
  let sequence = 0;
  const event = (type, data) =>
    `event: ${type}\ndata: ${JSON.stringify({ ...data, type, sequence_number: sequence++ })}\n\n`;
  const started = response("in_progress", [], null);
  const pieces = text.match(/[\s\S]{1,40}/g) ?? [];
  const part = { item_id: "msg_fake01", output_index: 0, content_index: 0 };
  const body = [
    event("response.created", { response: started }),
    event("response.in_progress", { response: started }),
    event("response.output_item.added", { output_index: 0, item: message("in_progress", "") }),
    event("response.content_part.added", { ...part, part: { type: "output_text", text: "" } }),
    ...pieces.map((delta) => event("response.output_text.delta", { ...part, delta })),
    event("response.output_text.done", { ...part, text }),
    event("response.output_item.done", { output_index: 0, item: message("completed", text) }),
    event("response.completed", { response: whole }),
  ].join("");
  return { status: 200, headers: { "content-type": "text/event-stream" }, body };
}
