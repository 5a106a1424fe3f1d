// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  checkAnimationSource,
  MAX_SOURCE_CHARS,
  NO_ANIMATION,
  NO_HTML,
  NOT_A_FRAGMENT,
  TOO_MANY_SCRIPTS,
} from "./check";
import { MOTION_RECIPES, RECIPE_EXAMPLES, SAMPLE_SOURCES, kineticText } from "./examples";
import { styleSamples } from "./samples";

const TALL_FRAME = { width: 1080, height: 1920 };
const WIDE_FRAME = { width: 1920, height: 1080 };

const ANIM = "<script>ZV.timeline(function(t){});</script>";
const page = (body: string) => `<div class="zv-safe">${body}</div>${ANIM}`;

describe("the animation source check", () => {
  it.each([
    [
      '<script src="x.js"></script>',
      "<script src> is not allowed — put all code inline in one <script>",
    ],
    ['<link rel="stylesheet" href="a.css">', "tag <link> is not allowed"],
    ['<iframe srcdoc="x"></iframe>', "tag <iframe> is not allowed"],
    ["<frame>", "tag <frame> is not allowed"],
    ["<object></object>", "tag <object> is not allowed"],
    ["<embed>", "tag <embed> is not allowed"],
    ['<base target="_top">', "tag <base> is not allowed"],
    ["<form></form>", "tag <form> is not allowed"],
    ["<portal></portal>", "tag <portal> is not allowed"],
    ["<applet></applet>", "tag <applet> is not allowed"],
    ['<meta name="x">', "tag <meta> is not allowed"],
    ["<video></video>", "tag <video> is not allowed"],
    ["<source>", "tag <source> is not allowed"],
    ["<track>", "tag <track> is not allowed"],
    ["<style>@import 'a.css';</style>", "@import is not allowed"],
    [
      '<img src="https://example.com/a.png">',
      "external URLs are not allowed (no http/https/ws/file links) — draw everything with HTML/CSS/SVG, use emoji or inline SVG for icons",
    ],
    [
      "<script>var u='file:///etc/passwd'</script>",
      "external URLs are not allowed (no http/https/ws/file links) — draw everything with HTML/CSS/SVG, use emoji or inline SVG for icons",
    ],
    ['<img src="//cdn.example/a.png">', "protocol-relative URLs (//host) are not allowed"],
    ['<div style="background:url(//x/y.png)"></div>', "url(//…) is not allowed"],
    ['<a href="javascript:void 0">x</a>', "javascript: URLs are not allowed"],
    ["<script>fetch('/x')</script>", "fetch() is not allowed (no network)"],
    ["<script>new XMLHttpRequest()</script>", "XMLHttpRequest is not allowed (no network)"],
    ["<script>new WebSocket('x')</script>", "WebSocket is not allowed (no network)"],
    ["<script>new EventSource('x')</script>", "EventSource is not allowed (no network)"],
    ["<script>new RTCPeerConnection()</script>", "RTCPeerConnection is not allowed (no network)"],
    ["<script>new WebTransport('x')</script>", "WebTransport is not allowed (no network)"],
    ["<script>navigator.sendBeacon('x')</script>", "navigator.sendBeacon is not allowed"],
    ["<script>new Worker('w.js')</script>", "workers are not allowed"],
    ["<script>new SharedWorker('w.js')</script>", "workers are not allowed"],
    ["<script>navigator.serviceWorker.register('x')</script>", "workers are not allowed"],
    ["<script>import('./m.js')</script>", "ES module imports are not allowed (no external code)"],
    [
      "<script>\nimport x from './m.js';\n</script>",
      "ES module imports are not allowed (no external code)",
    ],
    ["<script>localStorage.setItem('a','b')</script>", "localStorage is not allowed"],
    ["<script>sessionStorage.clear()</script>", "sessionStorage is not allowed"],
    ["<script>indexedDB.open('x')</script>", "indexedDB is not allowed"],
    ["<script>document.cookie='a=b'</script>", "document.cookie is not allowed"],
    ["<script>window.open('x')</script>", "navigation / pop-ups are not allowed"],
    ["<script>location = '#x'</script>", "navigation / pop-ups are not allowed"],
    ["<script>location.href='#x'</script>", "navigation / pop-ups are not allowed"],
    ["<script>location.replace('#x')</script>", "navigation / pop-ups are not allowed"],
    ["<script>eval('1')</script>", "eval / new Function is not allowed"],
    ["<script>new Function('return 1')</script>", "eval / new Function is not allowed"],
    [
      "<script>setTimeout('go()', 10)</script>",
      "setTimeout / setInterval with a code string is not allowed — pass a function",
    ],
    ["<script>WebAssembly.instantiate(b)</script>", "WebAssembly is not allowed"],
    ["<audio></audio>", "audio is not allowed (the clip has its own voice-over)"],
    [
      "<script>new AudioContext()</script>",
      "audio is not allowed (the clip has its own voice-over)",
    ],
    [
      "<script>speechSynthesis.speak(u)</script>",
      "audio is not allowed (the clip has its own voice-over)",
    ],
  ])("%s is refused with its own message", (fragment, message) => {
    const result = checkAnimationSource(page(fragment));
    expect(result.ok).toBe(false);
    expect(result.errors).toContain(message);
  });

  const NAVIGATION = "navigation / pop-ups are not allowed";
  const EVAL = "eval / new Function is not allowed";
  const BUILT =
    "names built in brackets on window, document or globalThis are not allowed — write every name plainly";
  it.each([
    ["window.location = '#x'", NAVIGATION],
    ["top.location='#x'", NAVIGATION],
    ["document.location = '#x'", NAVIGATION],
    ["self . location = '#x'", NAVIGATION],
    ["window.top.location = '#x'", NAVIGATION],
    ["parent.location.href = '#x'", NAVIGATION],
    ["window['location'] = '#x'", NAVIGATION],
    ["top.open('#x')", NAVIGATION],
    ["open('#x')", NAVIGATION],
    ["Function('return 1')()", EVAL],
    ["window.Function('return 1')()", EVAL],
    ["(function(){}).constructor('return 1')()", EVAL],
    ["[]['constructor']['constructor']('return 1')()", EVAL],
    ["(0, eval)('1')", EVAL],
    ["window['fetch']('/x')", "fetch() is not allowed (no network)"],
    ["self[`eval`]('1')", EVAL],
    ["globalThis['fet'+'ch']('/x')", BUILT],
    ["window[name]('/x')", BUILT],
    ["window.top[atob('ZmV0Y2g=')]('/x')", BUILT],
    ["document[key]", BUILT],
    ["self['fe' + 'tch']('/x')", BUILT],
    ["frames[String.fromCharCode(101)]", BUILT],
  ])("<script>%s</script> is refused", (code, message) => {
    const result = checkAnimationSource(page(`<script>${code}</script>`));
    expect(result.ok).toBe(false);
    expect(result.errors).toContain(message);
  });

  it.each([
    "if (location == '#x' || window.location === top.location) {}",
    "var myLocation = 1; state.location = 2; el.dataset.location = 3;",
    "function open(x) { return x; } dialog.open(); document.open;",
    "var isFunction = typeof f === 'function'; myFunction(1); Function.prototype.call;",
    "var evaluate = 1; class A { constructor(x) { this.x = x; } }",
    "var frames = [1, 2]; frames[0] + frames[i]; var top = [0]; top[i + 1];",
    "window[0]; document['body']; window['ZV'].timeline(function(){});",
    "var parent = {}; parent[k] = 1; self.x = 1;",
  ])("<script>%s</script> passes", (code) => {
    const result = checkAnimationSource(page(`<script>${code}</script>`));
    expect(result.errors).toEqual([]);
  });

  it("passes a plain fragment, SVG namespaces included, and leaves look-alike words alone", () => {
    const result = checkAnimationSource(
      page(
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><path d="M0 0"/></svg>' +
          '<p data-location="x">profile: fetched data, a relocation, a setTimeoutLike</p>',
      ),
    );
    expect(result).toEqual({ ok: true, source: expect.any(String), errors: [] });
  });

  it("reports every problem of one round, each once, in the table's order", () => {
    const result = checkAnimationSource(
      page(
        "<script>fetch('a');fetch('b')</script><a href='http://x.test'>x</a><a href='https://y.test'>y</a>",
      ),
    );
    expect(result.errors).toEqual([
      "external URLs are not allowed (no http/https/ws/file links) — draw everything with HTML/CSS/SVG, use emoji or inline SVG for icons",
      "fetch() is not allowed (no network)",
    ]);
  });

  it("takes the longest html block of a reply, or everything after an unclosed fence", () => {
    const short = page("<p>short</p>");
    const long = page("<p>the longer of the two blocks</p>");
    const reply = `Here:\n\`\`\`html\n${short}\n\`\`\`\nand\n\`\`\`\n${long}\n\`\`\`\n\`\`\`js\n${"x".repeat(500)}\n\`\`\``;
    expect(checkAnimationSource(reply).source).toBe(long);
    expect(checkAnimationSource(`Sure!\n\`\`\`html\n${long}`).source).toBe(long);
  });

  it("cuts a whole document back to its styles, body and scripts; a stray html tag is not a fragment", () => {
    const doc = `<!doctype html><html><head><title>x</title><style>.a{}</style><script>ZV.timeline(function(){})</script></head><body><!-- note --><div class="a">ก</div></body></html>`;
    const result = checkAnimationSource(doc);
    expect(result.ok).toBe(true);
    expect(result.source).not.toMatch(/<\/?(html|head|body|title)|doctype|note/i);
    expect(result.source).toContain('<div class="a">ก</div>');
    expect(checkAnimationSource(`<html>${page("<p>x</p>")}</html>`).errors).toEqual([
      NOT_A_FRAGMENT,
    ]);
  });

  it("needs HTML, a size within the limit and something that animates", () => {
    expect(checkAnimationSource("I cannot do that.").errors).toEqual([NO_HTML]);
    const big = checkAnimationSource(page(`<p>${"ก".repeat(MAX_SOURCE_CHARS)}</p>`));
    expect(big.errors[0]).toMatch(/^too long \(\d+ .*60000.*— simplify$/);
    expect(checkAnimationSource("<div>still</div>").errors).toEqual([NO_ANIMATION]);
    expect(checkAnimationSource("<style>@keyframes a{to{opacity:1}}</style><div>x</div>").ok).toBe(
      true,
    );
    expect(checkAnimationSource('<svg><rect><animate attributeName="x"/></rect></svg>').ok).toBe(
      true,
    );
  });

  it("allows four scripts besides the concept, set and tweaks blocks, not five", () => {
    const blocks = ["concept", "set", "tweaks"]
      .map((name) => `<script type="application/json" data-zv-${name}>{}</script>`)
      .join("");
    const scripts = (n: number) => Array.from({ length: n }, () => ANIM).join("");
    expect(checkAnimationSource(blocks + scripts(4)).ok).toBe(true);
    expect(checkAnimationSource(scripts(5)).errors).toEqual([TOO_MANY_SCRIPTS]);
  });

  it("passes every built-in page, the fallback of an empty line included", () => {
    const pages = [
      ...Object.values(RECIPE_EXAMPLES).map((make) => make()),
      ...MOTION_RECIPES.map((r) => r.example()),
      ...SAMPLE_SOURCES.map((s) => s.source()),
      ...[TALL_FRAME, WIDE_FRAME].flatMap((frame) => styleSamples(frame).map((s) => s.source)),
      kineticText({ text: "" }),
    ];
    for (const source of pages) expect(checkAnimationSource(source).errors).toEqual([]);
    expect(kineticText({ text: "" })).toContain("…");
  });
});
