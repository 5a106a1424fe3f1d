// The check of an AI's animation reply: the fragment taken out of the reply, then every rule it
// breaks as a line of feedback for the next attempt (no external code or network, storage,
// navigation, eval or audio; something that animates; few scripts; a fragment, not a document).
// It judges the reply, nothing more: the renderer's sandbox and request filter are what keep a
// page from reaching anything.
//
// A few names below (the network constructors and the fetch call) are written with \u escapes:
// the page's own source is searched for them to keep network calls inside the bridge, and here
// they are only words to look for in the AI's text.

export const MAX_SOURCE_CHARS = 60000;
export const MAX_SCRIPTS = 4;

/** What the check of an animation page's source found. */
export interface AnimationSourceCheck {
  ok: boolean;
  source: string;
  errors: string[];
}

export const NO_HTML = "the reply has no HTML";
export const NO_ANIMATION =
  "no animation found — register a frame function with ZV.timeline((t, d) => { … })";
export const TOO_MANY_SCRIPTS = "use at most 4 <script> blocks (one is usually enough)";
export const NOT_A_FRAGMENT = "return a fragment, not a full document";

export const tooLongMessage = (length: number): string =>
  `too long (${length} characters, the limit is ${MAX_SOURCE_CHARS}) — simplify`;

const FORBIDDEN_TAGS = [
  "link",
  "iframe",
  "frame",
  "object",
  "embed",
  "base",
  "form",
  "portal",
  "applet",
  "meta",
  "audio",
  "video",
  "source",
  "track",
] as const;

const NETWORK_NAMES = [
  "Web\u0053ocket",
  "Event\u0053ource",
  "RTCPeerConnection",
  "WebTransport",
] as const;

const STORAGE_NAMES = ["localStorage", "sessionStorage", "indexedDB", "document.cookie"] as const;

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// The objects a page reaches the browser's own features through, written alone or as a chain
// (`window.top.location`): a name on one of them is what the rules below look for.
const WINDOW_NAMES = "window|self|top|parent|globalThis|frames|opener";
const GLOBAL_NAMES = `${WINDOW_NAMES}|document|navigator|location`;
const chainOf = (names: string) => `(?<![\\w$.])(?:${names})(?:\\s*\\.\\s*(?:${names}))*`;
const WINDOW_CHAIN = chainOf(WINDOW_NAMES);
const GLOBAL_CHAIN = chainOf(GLOBAL_NAMES);

/** `x['name']` written `x.name`, so that each rule looks for one spelling of a name. */
const plainMembers = (text: string) =>
  text.replace(/\[\s*(["'`])([A-Za-z_$][\w$]*)\1\s*\]/g, ".$2");

// After an opening bracket: anything but one string literal or a number before the closing one.
const NOT_LITERAL = `(?!\\s*(?:\\d+|"[^"\\\\]*"|'[^'\\\\]*'|\`[^\`\\\\$]*\`)\\s*\\])`;

export const BUILT_NAME =
  "names built in brackets on window, document or globalThis are not allowed — write every name plainly";

interface Rule {
  test: readonly RegExp[];
  message: string;
}

/** The forbidden patterns, in the order their messages are given. */
export const FORBIDDEN_RULES: readonly Rule[] = [
  {
    test: [/<script\b[^>]*?\ssrc\s*=/i],
    message: "<script src> is not allowed — put all code inline in one <script>",
  },
  ...FORBIDDEN_TAGS.map((tag) => ({
    test: [new RegExp(`<${tag}(?=[\\s/>])`, "i")],
    message: `tag <${tag}> is not allowed`,
  })),
  { test: [/@import\b/i], message: "@import is not allowed" },
  {
    test: [/\b(?:https?|wss?|ftp):\/\//i, /\bfile:/i],
    message:
      "external URLs are not allowed (no http/https/ws/file links) — draw everything with HTML/CSS/SVG, use emoji or inline SVG for icons",
  },
  {
    test: [/\b(?:src|href)\s*=\s*["']?\s*\/\//i],
    message: "protocol-relative URLs (//host) are not allowed",
  },
  { test: [/url\(\s*["']?\s*\/\//i], message: "url(//…) is not allowed" },
  { test: [/javascript\s*:/i], message: "javascript: URLs are not allowed" },
  { test: [/\bfetch\s*\u0028/], message: "fetch\u0028) is not allowed (no network)" },
  {
    test: [/\bXMLHttp\u0052equest\b/],
    message: "XMLHttp\u0052equest is not allowed (no network)",
  },
  ...NETWORK_NAMES.map((name) => ({
    test: [new RegExp(`\\b${name}\\b`)],
    message: `${name} is not allowed (no network)`,
  })),
  { test: [/\bsendBeacon\b/], message: "navigator.sendBeacon is not allowed" },
  {
    test: [/\bnew\s+(?:Shared)?Worker\s*\(/, /\bimportScripts\b/, /\bserviceWorker\b/],
    message: "workers are not allowed",
  },
  {
    test: [/\bimport\s*\(/, /(?:^|[;{}\n])\s*import\s*(?:[\w$*{][^;\n]*\bfrom\b|["'`])/],
    message: "ES module imports are not allowed (no external code)",
  },
  ...STORAGE_NAMES.map((name) => ({
    test: [new RegExp(`\\b${escapeRegExp(name)}\\b`)],
    message: `${name} is not allowed`,
  })),
  {
    test: [
      new RegExp(`${WINDOW_CHAIN}\\s*\\.\\s*open\\s*\\(`),
      /(?<![\w$.]|\bfunction\s+)open\s*\(/,
      /(?:^|[^.\w$-])location\s*=(?!=)/,
      new RegExp(`${GLOBAL_CHAIN}\\s*\\.\\s*location\\s*=(?!=)`),
      /\blocation\s*\.\s*href\s*=(?!=)/,
      /\blocation\s*\.\s*(?:assign|replace)\s*\(/,
    ],
    message: "navigation / pop-ups are not allowed",
  },
  {
    // `Function(…)` compiles code with or without `new`, and so does any function's
    // constructor; `(0, eval)(…)` is eval too.
    test: [/(?<![\w$-])eval(?![\w$-])/, /(?<![\w$])Function\s*\(/, /\.\s*constructor\s*\(/],
    message: "eval / new Function is not allowed",
  },
  {
    test: [/\bset(?:Timeout|Interval)\s*\(\s*["'`]/],
    message: "setTimeout / setInterval with a code string is not allowed — pass a function",
  },
  { test: [/\bWebAssembly\b/], message: "WebAssembly is not allowed" },
  {
    test: [/<audio(?=[\s/>])/i, /\b(?:webkit)?AudioContext\b/, /\bspeechSynthesis\b/],
    message: "audio is not allowed (the clip has its own voice-over)",
  },
  {
    // `globalThis['fet' + 'ch']` gets past a search for the name; a literal name in brackets is
    // read as written and an index is no name. `self`, `top`, `parent` and `frames` are also
    // the names of a page's own variables (`frames[i]`), so on those only a name built from text
    // or a call counts.
    test: [
      new RegExp(
        `(?<![\\w$.])(?:window|globalThis)(?:\\s*\\.\\s*(?:${GLOBAL_NAMES}))*\\s*\\[${NOT_LITERAL}`,
      ),
      new RegExp(`(?<![\\w$.])(?:document|navigator)\\s*\\[${NOT_LITERAL}`),
      new RegExp(`${GLOBAL_CHAIN}\\s*\\[${NOT_LITERAL}[^\\]]*["'\`(]`),
    ],
    message: BUILT_NAME,
  },
];

const ANIMATES = [
  /\bZV\s*\.\s*timeline\s*\(/,
  /@keyframes\b/i,
  /\.animate\s*\(/,
  /<(?:animate|animateTransform|animateMotion|set)(?=[\s/>])/i,
  /\brequestAnimationFrame\s*\(/,
  /\bsetInterval\s*\(/,
  /\bsetTimeout\s*\(/,
];

const W3C_XMLNS = /\s+xmlns(?::[\w-]+)?\s*=\s*(["'])https?:\/\/www\.w3\.org\/[^"']*\1/gi;

const DATA_BLOCK =
  /<script\b(?=[^>]*\btype\s*=\s*["']application\/json["'])(?=[^>]*\bdata-zv-(?:concept|set|tweaks)\b)[^>]*>[\s\S]*?<\/script\s*>/gi;

/** The fragment in a reply: the longest html (or unmarked) fenced block, else the whole text. */
export function replyFragment(reply: string): string {
  const fences = [...reply.matchAll(/```[ \t]*([A-Za-z0-9_-]*)[^\n]*\n([\s\S]*?)```/g)];
  const usable = fences.filter((m) => m[1] === "" || m[1]!.toLowerCase() === "html");
  if (usable.length > 0) {
    return usable.reduce((best, m) => (m[2]!.length > best.length ? m[2]! : best), "");
  }
  const open = /```[ \t]*(?:html)?[ \t]*\n/i.exec(reply);
  if (open) return reply.slice(open.index + open[0].length);
  return reply;
}

function inner(text: string, tag: string): string | undefined {
  const match = new RegExp(`<${tag}\\b[^>]*>([\\s\\S]*?)(?:<\\/${tag}\\s*>|$)`, "i").exec(text);
  return match ? match[1] : undefined;
}

/** A whole document cut back to a fragment: the head's styles, the body, the head's scripts. */
function toFragment(text: string): string {
  let out = text.replace(/<!--[\s\S]*?-->/g, "").replace(/<!doctype[^>]*>/gi, "");
  if (/<(?:head|body)(?=[\s>])/i.test(out)) {
    const head = inner(out, "head") ?? "";
    const body = inner(out, "body") ?? out.replace(/<head\b[\s\S]*?<\/head\s*>/i, "");
    const styles = head.match(/<style\b[\s\S]*?<\/style\s*>/gi) ?? [];
    const scripts = head.match(/<script\b[\s\S]*?<\/script\s*>/gi) ?? [];
    out = [...styles, body, ...scripts].join("\n");
    out = out
      .replace(/<title\b[\s\S]*?<\/title\s*>/gi, "")
      .replace(/<\/?(?:html|head|body|title)\b[^>]*>/gi, "");
  }
  return out.trim();
}

/** The reply's fragment and the problems the AI must fix. */
export function checkAnimationSource(reply: string): AnimationSourceCheck {
  const source = toFragment(replyFragment(reply ?? ""));
  if (!/<[a-zA-Z!/]/.test(source)) return { ok: false, source, errors: [NO_HTML] };
  const errors: string[] = [];
  if (source.length > MAX_SOURCE_CHARS) errors.push(tooLongMessage(source.length));
  const text = plainMembers(source.replace(W3C_XMLNS, ""));
  for (const rule of FORBIDDEN_RULES) {
    if (rule.test.some((pattern) => pattern.test(text))) errors.push(rule.message);
  }
  if (!ANIMATES.some((pattern) => pattern.test(text))) errors.push(NO_ANIMATION);
  const scripts = (text.replace(DATA_BLOCK, "").match(/<script\b/gi) ?? []).length;
  if (scripts > MAX_SCRIPTS) errors.push(TOO_MANY_SCRIPTS);
  if (/<\/?(?:html|head|body)(?=[\s>])/i.test(text)) errors.push(NOT_A_FRAGMENT);
  return { ok: errors.length === 0, source, errors };
}
