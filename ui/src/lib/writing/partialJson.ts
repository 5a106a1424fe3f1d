// Reading a JSON answer while it still streams: the text so far is completed (open strings and
// containers closed, a dangling key given null) and parsed, so a script can show beat by beat
// as the model writes it.

type Frame =
  | { kind: "object"; expect: "key" | "colon" | "value" | "comma" }
  | { kind: "array"; expect: "value" | "comma" };

const LITERAL = /^(?:true|false|null|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)$/;

/** The value of a possibly unfinished JSON text, or undefined when it cannot be read. */
export function readPartialJson(text: string): unknown {
  const start = text.search(/[{[]/);
  if (start === -1) return undefined;
  const stack: Frame[] = [];
  let inString = false;
  let escaped = false;
  let stringIsKey = false;
  let end = text.length;
  let bare = "";
  let bareStart = -1;

  const valueDone = () => {
    const top = stack[stack.length - 1];
    if (top) top.expect = "comma";
  };

  for (let i = start; i < text.length; i += 1) {
    const ch = text[i]!;
    if (inString) {
      if (escaped) escaped = false;
      else if (ch === "\\") escaped = true;
      else if (ch === '"') {
        inString = false;
        const top = stack[stack.length - 1];
        if (top?.kind === "object" && stringIsKey) top.expect = "colon";
        else valueDone();
      }
      continue;
    }
    if (bareStart !== -1 && !/[\w.+-]/.test(ch)) {
      bare = "";
      bareStart = -1;
      valueDone();
    }
    if (ch === '"') {
      const top = stack[stack.length - 1];
      stringIsKey = top?.kind === "object" && top.expect === "key";
      inString = true;
    } else if (ch === "{") {
      stack.push({ kind: "object", expect: "key" });
    } else if (ch === "[") {
      stack.push({ kind: "array", expect: "value" });
    } else if (ch === "}" || ch === "]") {
      stack.pop();
      if (stack.length === 0) {
        end = i + 1;
        break;
      }
      valueDone();
    } else if (ch === ":") {
      const top = stack[stack.length - 1];
      if (top?.kind === "object") top.expect = "value";
    } else if (ch === ",") {
      const top = stack[stack.length - 1];
      if (top) top.expect = top.kind === "object" ? "key" : "value";
    } else if (/[\w.+-]/.test(ch)) {
      if (bareStart === -1) bareStart = i;
      bare += ch;
    }
  }

  let body = text.slice(start, end);
  if (stack.length === 0) return parse(body);

  // Complete the unfinished text.
  if (inString) {
    if (escaped) body = body.slice(0, -1);
    // A half-written \u escape would not parse either.
    body = body.replace(/\\u[0-9a-fA-F]{0,3}$/, "");
    body += '"';
    const top = stack[stack.length - 1];
    if (top?.kind === "object" && stringIsKey) top.expect = "colon";
    else valueDone();
  } else if (bareStart !== -1) {
    if (LITERAL.test(bare)) valueDone();
    else body = body.slice(0, body.length - bare.length);
  }
  body = body.replace(/\s+$/, "");
  for (let index = stack.length - 1; index >= 0; index -= 1) {
    const frame = stack[index]!;
    body = body.replace(/\s+$/, "");
    if (body.endsWith(",")) body = body.slice(0, -1);
    if (frame.kind === "object") {
      if (frame.expect === "colon") body += ":null";
      else if (frame.expect === "value") body = body.endsWith(":") ? `${body}null` : body;
      body += "}";
    } else {
      body += "]";
    }
  }
  return parse(body);
}

function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export interface ScriptPreviewBeat {
  id: string;
}

/**
 * The title and beat texts of a streaming script answer, each beat mapped to the beat with its
 * id, else to the beat at the same position.
 */
export function scriptPreview<B extends ScriptPreviewBeat>(
  text: string,
  beats: readonly B[],
): { title?: string; beats: { beat: B; text: string; onScreenText?: string }[] } {
  const value = readPartialJson(text);
  if (typeof value !== "object" || value === null) return { beats: [] };
  const record = value as { title?: unknown; beats?: unknown };
  const out: { beat: B; text: string; onScreenText?: string }[] = [];
  if (Array.isArray(record.beats)) {
    record.beats.forEach((item: unknown, index: number) => {
      if (typeof item !== "object" || item === null) return;
      const entry = item as { beatId?: unknown; text?: unknown; onScreenText?: unknown };
      if (typeof entry.beatId !== "string" || typeof entry.text !== "string") return;
      const beat = beats.find((b) => b.id === entry.beatId) ?? beats[index];
      if (!beat) return;
      out.push({
        beat,
        text: entry.text,
        ...(typeof entry.onScreenText === "string" ? { onScreenText: entry.onScreenText } : {}),
      });
    });
  }
  return { ...(typeof record.title === "string" ? { title: record.title } : {}), beats: out };
}
