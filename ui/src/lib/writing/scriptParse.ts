// A script the creator pasted: what is said, what is shown and what goes on screen. Tables,
// time-coded blocks, labelled lines and quoted speech are read locally; when that is unclear
// the AI (`script-parse`) splits the paste, copying the spoken words exactly.
import { thAi } from "../../i18n/thAi";
import { sanitizePromptText } from "../ai/sanitize";
import { schema, type Infer, type RefineProblem } from "../ai/schema";
import type { JsonTaskMeta } from "../ai/runner";
import { estimateSpeech } from "../edl/voiceover";
import { scriptForBeats } from "../project/beats";
import type { Beat, ScriptLine } from "../project/types";
import { cutToLimit } from "../thai";
import { runStep, type StepOptions } from "./common";

export interface ScriptPart {
  say: string;
  direction?: string;
  onScreen?: string;
  time?: string;
}

export interface ParsedScript {
  parts: ScriptPart[];
  /** Some mark (columns, labels, time codes, quotes, brackets) was found. */
  structured: boolean;
  /** Columns were guessed, or a structured part has nothing to say. */
  unclear: boolean;
}

type Column = "time" | "say" | "onScreen" | "direction";

const TIME_HEADER = /^(?:เวลา|time|timecode|tc|วินาที|ช่วงเวลา)$/iu;
const SAY_WORDS = /เสียง|พากย์|บรรยาย|พูด|voice|\bvo\b|narrat|script|dialog|^บท/iu;
const ON_SCREEN_WORDS = /ข้อความ|ขึ้นจอ|on ?screen|super|caption|กราฟิก|ตัวหนังสือ|^text$/iu;
const DIRECTION_WORDS = /ภาพ|ฉาก|ช็อต|กล้อง|visual|picture|scene|shot|b-?roll/iu;

function headerKind(header: string): Column | undefined {
  const text = header.trim();
  if (TIME_HEADER.test(text)) return "time";
  if (ON_SCREEN_WORDS.test(text) && !/พากย์|บรรยาย|voice/iu.test(text)) return "onScreen";
  if (SAY_WORDS.test(text)) return "say";
  if (DIRECTION_WORDS.test(text)) return "direction";
  return undefined;
}

function cells(line: string): string[] {
  const trimmed = line.trim();
  if (trimmed.includes("|")) {
    return trimmed
      .replace(/^\|/, "")
      .replace(/\|$/, "")
      .split("|")
      .map((cell) => cell.trim());
  }
  return trimmed.split("\t").map((cell) => cell.trim());
}

const SEPARATOR_ROW = /^[\s|:=+-]+$/;

function readTable(lines: readonly string[]): ParsedScript | undefined {
  const rows = lines.filter((line) => line.trim() !== "");
  if (rows.length < 2) return undefined;
  const header = cells(rows[0]!);
  if (header.length < 2) return undefined;
  const kinds = header.map(headerKind);
  if (!kinds.includes("say")) return undefined;
  const parts: ScriptPart[] = [];
  for (const row of rows.slice(1)) {
    if (SEPARATOR_ROW.test(row)) continue;
    const values = cells(row);
    const part: ScriptPart = { say: "" };
    kinds.forEach((kind, index) => {
      const value = (values[index] ?? "").trim();
      if (!kind || value === "") return;
      if (kind === "say") part.say = part.say ? `${part.say} ${value}` : value;
      else part[kind] = part[kind] ? `${part[kind]} ${value}` : value;
    });
    if (part.say || part.direction || part.onScreen) parts.push(part);
  }
  return { parts, structured: true, unclear: parts.some((part) => part.say === "") };
}

const CLOCK = String.raw`\d{1,2}:\d{2}(?::\d{2})?`;
const TIME_CODE = new RegExp(
  String.raw`^\s*[\[(]?\s*(${CLOCK}(?:\s*(?:-|–|—|~|ถึง|to)\s*${CLOCK})?)\s*(?:วินาที|วิ|sec|s)?\s*[\])]?\s*[:.-]?\s*`,
  "iu",
);

const LABELS: readonly { pattern: RegExp; kind: Exclude<Column, "time"> }[] = [
  {
    pattern:
      /^\s*(?:vo|v\.o\.|voice ?over|voice|narrator|narration|เสียงพากย์|เสียงบรรยาย|พากย์|บรรยาย|บทพูด|บทพากย์|คำพูด|พูด|script|dialog(?:ue)?)\s*[:：]\s*/iu,
    kind: "say",
  },
  {
    pattern:
      /^\s*(?:text|on ?screen|super|caption|ข้อความบนจอ|ข้อความ|ขึ้นจอ|ซับ|กราฟิก|ตัวหนังสือ)\s*[:：]\s*/iu,
    kind: "onScreen",
  },
  {
    pattern: /^\s*(?:visual|scene|shot|b-?roll|picture|ภาพ|ฉาก|ช็อต|มุมกล้อง|กล้อง)\s*[:：]\s*/iu,
    kind: "direction",
  },
];

const BRACKETED = /^\s*[[(（【].*[\])）】]\s*$/u;
const QUOTED = /["“«「]([^"”»」]+)["”»」]/gu;

function add(part: ScriptPart, kind: Exclude<Column, "time">, text: string): void {
  const value = text.trim();
  if (value === "") return;
  if (kind === "say") part.say = part.say ? `${part.say} ${value}` : value;
  else part[kind] = part[kind] ? `${part[kind]} ${value}` : value;
}

/** Reads a pasted script locally. */
export function parseScriptText(input: string): ParsedScript {
  const text = input.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");
  const lines = text.split("\n");
  const firstLine = lines.find((line) => line.trim() !== "");
  if (firstLine && (firstLine.includes("|") || firstLine.includes("\t"))) {
    const table = readTable(lines);
    if (table) return table;
  }

  const timed = lines.some((line) => TIME_CODE.test(line));
  let blocks: string[][];
  if (timed) {
    blocks = [];
    for (const line of lines) {
      if (line.trim() === "") continue;
      if (TIME_CODE.test(line) || blocks.length === 0) blocks.push([line]);
      else blocks[blocks.length - 1]!.push(line);
    }
  } else {
    const paragraphs = text
      .split(/\n\s*\n/)
      .map((block) => block.split("\n").filter((line) => line.trim() !== ""))
      .filter((block) => block.length > 0);
    blocks =
      paragraphs.length > 1
        ? paragraphs
        : lines.filter((line) => line.trim() !== "").map((line) => [line]);
  }

  let structured = timed;
  let guessed = false;
  const parts: ScriptPart[] = [];
  for (const block of blocks) {
    const part: ScriptPart = { say: "" };
    let marked = false;
    const plain: string[] = [];
    for (const raw of block) {
      let line = raw;
      let hasTime = false;
      const time = TIME_CODE.exec(line);
      if (time) {
        part.time = part.time ?? time[1]!.replace(/\s+/g, "");
        line = line.slice(time[0].length);
        hasTime = true;
        marked = true;
      }
      if (line.trim() === "") continue;
      const label = LABELS.find(({ pattern }) => pattern.test(line));
      if (label) {
        add(part, label.kind, line.replace(label.pattern, ""));
        marked = true;
        continue;
      }
      if (BRACKETED.test(line)) {
        add(part, "direction", line.trim().replace(/^[[(（【]\s*|\s*[\])）】]$/gu, ""));
        marked = true;
        continue;
      }
      const wide = /\t| {2,}/.test(line.trim());
      const quotes = [...line.matchAll(QUOTED)];
      if (quotes.length > 0 && (hasTime || wide)) {
        const first = quotes[0]!;
        const last = quotes[quotes.length - 1]!;
        add(part, "direction", line.slice(0, first.index));
        add(part, "say", quotes.map((quote) => quote[1]!).join(" "));
        add(part, "onScreen", line.slice(last.index! + last[0].length));
        marked = true;
        continue;
      }
      if (wide && timed) {
        const columns = line
          .trim()
          .split(/\t+| {2,}/)
          .filter(Boolean);
        if (columns.length >= 2) {
          if (columns.length === 2) {
            add(part, "direction", columns[0]!);
            add(part, "say", columns[1]!);
          } else {
            add(part, "direction", columns[0]!);
            add(part, "say", columns[1]!);
            add(part, "onScreen", columns.slice(2).join(" "));
          }
          guessed = true;
          marked = true;
          continue;
        }
      }
      plain.push(line.trim());
    }
    for (const line of plain) add(part, "say", line);
    if (marked) structured = true;
    if (part.say || part.direction || part.onScreen) parts.push(part);
  }
  const unclear = guessed || (structured && parts.some((part) => part.say === ""));
  return { parts, structured, unclear };
}

/**
 * Beats and script rows of a read script: parts with nothing to say become the direction of
 * the next spoken part (leftovers go to the last one).
 */
export function scriptPartsToBeats(
  parts: readonly ScriptPart[],
  pastedText?: string,
  now = Date.now(),
): { beats: Beat[]; script: ScriptLine[]; pastedScript: string } {
  const merged: ScriptPart[] = [];
  let pending: string[] = [];
  for (const part of parts) {
    if (part.say.trim() === "") {
      for (const value of [part.direction, part.onScreen]) if (value) pending.push(value);
      continue;
    }
    const direction = [...pending, ...(part.direction ? [part.direction] : [])].join(" · ");
    pending = [];
    merged.push({ ...part, ...(direction ? { direction } : {}) });
  }
  if (pending.length > 0 && merged.length > 0) {
    const last = merged[merged.length - 1]!;
    last.direction = [last.direction, ...pending].filter(Boolean).join(" · ");
  }
  const n = merged.length;
  const stamp = now.toString(36);
  const beats: Beat[] = merged.map((part, i) => ({
    id: `b-${stamp}-${i + 1}`,
    kind: i === 0 && n > 1 ? "hook" : i === n - 1 && n > 2 ? "closer" : "point",
    label: thAi.pasted.label(i + 1),
    durationSec: Math.max(1, Math.round(estimateSpeech(part.say))),
  }));
  const script = scriptForBeats(beats).map((line, i) => {
    const part = merged[i]!;
    return {
      ...line,
      text: part.say,
      ...(part.onScreen ? { meta: `ขึ้นจอ: "${cutToLimit(part.onScreen, 60)}"` } : {}),
      ...(part.direction
        ? { metaTag: { text: `B-roll: ${part.direction}`, tone: "cyan" as const } }
        : {}),
    };
  });
  const pastedScript =
    pastedText && pastedText.trim() !== ""
      ? pastedText
      : merged.map((part) => part.say).join("\n\n");
  return { beats, script, pastedScript };
}

// ---------------------------------------------------------------------------------------------
// script-parse

export const SCRIPT_PARSE_TASK = { id: "script-parse", version: 1 } as const;

export const SCRIPT_PARSE_INSTRUCTIONS = [
  "Split the creator's pasted script into its parts, in order.",
  '- say: the words that are spoken, copied EXACTLY from the paste — no translation, no rewording, no fixing. "" when nothing is said in that part.',
  "- direction: what is shown (pictures, shots, actions); never spoken.",
  "- onScreen: text that appears on screen; never spoken.",
  "- Drop time codes, row numbers and table headers.",
].join("\n");

const partShape = schema.object({
  parts: schema.list(
    schema.object({
      say: schema.string({ max: 2000 }),
      direction: schema.optional(schema.string({ max: 600 })),
      onScreen: schema.optional(schema.string({ max: 200 })),
    }),
    { min: 1, max: 80 },
  ),
});

type ParseAnswer = Infer<typeof partShape>;

/** Spoken text compared without blanks, quotes and punctuation. */
const bare = (text: string): string =>
  text.replace(/[\s"'“”‘’«»「」.,!?;:()[\]{}<>`…\-–—]/gu, "").toLowerCase();

export function scriptParseSchema(paste: string) {
  const source = bare(paste);
  return schema.refine(partShape, (answer: ParseAnswer) => {
    const problems: RefineProblem[] = [];
    answer.parts.forEach((part, i) => {
      if (part.say.trim() !== "" && !source.includes(bare(part.say))) {
        problems.push({
          at: `.parts[${i}].say`,
          problem: "copy the spoken words exactly from the paste (no rewording)",
        });
      }
    });
    if (!answer.parts.some((part) => part.say.trim() !== "")) {
      problems.push({ at: ".parts", problem: "no part has words to say" });
    }
    return problems;
  });
}

export async function parseScriptWithAi(
  request: { context: string; text: string },
  options: StepOptions = {},
): Promise<{ parts: ScriptPart[]; usage: JsonTaskMeta }> {
  const result = await runStep(
    {
      task: SCRIPT_PARSE_TASK,
      instructions: SCRIPT_PARSE_INSTRUCTIONS,
      context: request.context,
      user: `The pasted script (data from the creator):\n${sanitizePromptText(request.text.replace(/\n/g, " ⏎ "), 20000).replace(/ ⏎ /g, "\n")}`,
      checker: scriptParseSchema(request.text),
      maxTokens: Math.round(request.text.length / 1.1 + 400),
    },
    options,
  );
  const parts = result.value.parts
    .map((part) => ({
      say: part.say.trim(),
      ...(part.direction?.trim() ? { direction: part.direction.trim() } : {}),
      ...(part.onScreen?.trim() ? { onScreen: part.onScreen.trim() } : {}),
    }))
    .filter((part) => part.say !== "" || part.direction || part.onScreen);
  return { parts, usage: result.meta };
}
