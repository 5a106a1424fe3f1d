// Serves a built page over loopback with the page's content security policy, and passes
// /invoke/*, /events and /asset/* (the local files the asset scope allows) through to the test
// host, so the page talks to the back end and loads its pictures on its own origin. Every request passed through is recorded for the test's assertions.
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import http from "node:http";
import { extname, join, normalize, resolve as resolvePath, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".mp4": "video/mp4",
  ".woff2": "font/woff2",
};

// The app's policy with the page's own origin standing in for the shell's schemes.
export const PAGE_POLICY = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "media-src 'self' blob:",
  "font-src 'self' data:",
  "connect-src 'self'",
].join("; ");

export async function startStaticServer(folder, backendUrl) {
  // Whole and normalised, as the paths it is compared with below (a root given as
  // "ui/../build/ui" would refuse every file).
  const root = resolvePath(folder);
  const forwarded = [];
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    if (
      backendUrl &&
      (url.pathname.startsWith("/invoke/") ||
        url.pathname === "/events" ||
        url.pathname.startsWith("/asset/"))
    ) {
      forward(request, response, backendUrl, forwarded);
      return;
    }
    const relative =
      url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname.slice(1));
    const file = normalize(join(root, relative));
    if (!file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error("not a file");
    } catch {
      response.writeHead(404).end();
      return;
    }
    const type = TYPES[extname(file)] ?? "application/octet-stream";
    const headers = { "content-type": type, "cache-control": "no-store" };
    if (type.startsWith("text/html")) headers["content-security-policy"] = PAGE_POLICY;
    response.writeHead(200, headers);
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    forwarded,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

function forward(request, response, backendUrl, forwarded) {
  const chunks = [];
  request.on("data", (chunk) => chunks.push(chunk));
  request.on("end", () => {
    const body = Buffer.concat(chunks);
    forwarded.push({ method: request.method, path: request.url, body: body.toString("utf8") });
    const target = new URL(request.url, backendUrl);
    const upstream = http.request(
      target,
      // A connection of its own per request: a kept-alive socket the test host has already
      // closed would fail the request it is reused for (a 502 seen only under load).
      { method: request.method, headers: { ...request.headers, host: target.host }, agent: false },
      (reply) => {
        response.writeHead(reply.statusCode ?? 502, reply.headers);
        reply.pipe(response);
      },
    );
    upstream.on("error", (error) => {
      if (!response.headersSent) response.writeHead(502);
      response.end(`upstream: ${error.code ?? error.message}`);
    });
    response.on("close", () => upstream.destroy());
    upstream.end(body);
  });
}
