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
 * `folder`. `answer(request)` gives `{ status, headers, body }` for each recorded request; by
 * default every request is answered 404.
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
      request.on("end", () => {
        const recorded = {
          method: request.method,
          url: request.url,
          headers: request.headers,
          body: Buffer.concat(chunks).toString("utf8"),
        };
        requests.push(recorded);
        const { status, headers = {}, body = "" } = answer(recorded);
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
