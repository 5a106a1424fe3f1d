// The opening line of a clip must be honest: a number it promises must be in the content, a
// question must be a question, a warning must not promise more than the clip gives. These are
// the hook styles the AI is offered, the guidance it reads about them, and the code-side checks
// and repairs that hold the AI to them.
import { thAi } from "../../i18n/thAi";
import { textLength } from "../thai";
import { cutToLimit } from "../thai/graphemes";

export const HOOK_STYLE_IDS = [
  "auto",
  "question",
  "negative",
  "number",
  "result",
  "bold",
  "story",
] as const;
export type HookStyleId = (typeof HOOK_STYLE_IDS)[number];
/** The styles a hook can actually have (every style but `auto`). */
export type ConcreteHookStyle = Exclude<HookStyleId, "auto">;
export const CONCRETE_HOOK_STYLES: readonly ConcreteHookStyle[] = [
  "question",
  "negative",
  "number",
  "result",
  "bold",
  "story",
];

export interface HookStyle {
  id: HookStyleId;
  /** The style's name in prompts. */
  name: string;
  rule: string;
  /** Thai sentence frames the AI may adapt. */
  frames: readonly string[];
  /** Thai examples; the first is also shown in the automatic form. */
  examples: readonly string[];
}

export const HOOK_STYLES: Readonly<Record<HookStyleId, HookStyle>> = {
  auto: {
    id: "auto",
    name: "auto",
    rule: "Pick the one style below that fits THIS content best (a list of tips → number; a myth or a common mistake → negative; a surprising outcome → result; a personal moment → story; something the viewer wonders about → question; a strong opinion → bold).",
    frames: [],
    examples: [],
  },
  question: {
    id: "question",
    name: "question",
    rule: 'Open with ONE real question the viewer relates to and the clip answers by the end. It must read as a question (ไหม / ยังไง / ทำไม / อะไร / เท่าไหร่ … or "?"). Not a yes/no question whose answer is obvious.',
    frames: ["เคย…ไหม", "ถ้า… จะ…ยังไง", "ทำไม…", "เชื่อไหมว่า…", "เป็นเหมือนกันไหม…", "สงสัยไหมว่า…"],
    examples: [
      "เคยตั้งใจออมเงิน แต่สิ้นเดือนเหลือศูนย์ไหม?",
      "ทำไมกาแฟแก้วเดียวกัน บางร้านขายแพงกว่าสามเท่า?",
      "ถ้าต้องอยู่โดยไม่มีมือถือหนึ่งวัน คุณจะทำอะไรก่อน?",
    ],
  },
  negative: {
    id: "negative",
    name: "negative / warning",
    rule: "Open with a warning, a common mistake or a myth the clip really corrects, so the viewer worries about missing it. Only warn about what the clip actually covers; no fear, threat or promise beyond what it delivers.",
    frames: [
      "อย่าเพิ่ง… ถ้ายังไม่…",
      "ข้อผิดพลาดที่…",
      "ความจริงที่ไม่ค่อยมีใครพูดถึง…",
      "…ไม่ได้แปลว่า…",
      "สิ่งที่หลายคนพลาดตอน…",
    ],
    examples: [
      "อย่าเพิ่งซื้อกล้องใหม่ ถ้ายังไม่ได้ลองตั้งค่านี้",
      "ข้อผิดพลาดที่ทำให้ต้นไม้ในคอนโดเหี่ยวเร็ว",
      "นอนเยอะขึ้น ไม่ได้แปลว่าจะหายเพลีย",
    ],
  },
  number: {
    id: "number",
    name: "number",
    rule: "Open with a number that tells what the clip gives and how much: how many points / steps / reasons, or how long. The number MUST match the content: the count of points or steps the clip really has, a figure the clip states, or the clip's real length. Never invent or round up a number.",
    frames: ["N วิธี…", "N เหตุผลที่…", "N สิ่งที่…", "N นาที…"],
    examples: [
      "3 เทคนิคจัดกระเป๋าเดินทาง ใส่ของได้มากขึ้น",
      "1 นาที เข้าใจภาษีของฟรีแลนซ์",
      "2 ขั้นตอน ล้างแอร์เองได้ที่บ้าน",
    ],
  },
  result: {
    id: "result",
    name: "result first",
    rule: "Open with the outcome the clip shows (the finished result, the change, the payoff), then the clip explains how. The result must be one the clip really shows or states — no made-up figures.",
    frames: ["…ได้ผลแบบนี้ เพราะ…", "จาก… กลายเป็น… ด้วย…", "นี่คือ… ที่ทำจาก…"],
    examples: ["ค่าไฟเดือนนี้ลดลงเกือบครึ่ง เพราะเปลี่ยนแค่อย่างเดียว", "ห้องรก ๆ กลายเป็นมุมทำงาน ด้วยงบหลักร้อย"],
  },
  bold: {
    id: "bold",
    name: "bold statement",
    rule: "Open with one confident, clear-cut statement (an opinion or a fact) the clip then backs up. Strong but honest: the clip must actually argue it.",
    frames: ["…ที่สำคัญที่สุดคือ…", "…ไม่จำเป็นต้อง…", "…คือ…ที่คุ้มที่สุด"],
    examples: ["ทักษะที่คนทำงานปีนี้ต้องมี คือการถามให้เป็น", "เรซูเม่ที่ดี ไม่จำเป็นต้องยาวเกินหนึ่งหน้า"],
  },
  story: {
    id: "story",
    name: "story",
    rule: "Open in the middle of a short real moment (who, when, what happened) that makes the viewer want to know what came next. Only a moment the clip really tells.",
    frames: ["เมื่อวาน…", "ตอนที่…", "…ปีก่อน…"],
    examples: ["เมื่อวานมีลูกค้าเดินเข้าร้าน พร้อมคำถามที่ผมตอบไม่ได้", "ตอนเปิดร้านวันแรก ขายได้แค่สองแก้ว"],
  },
};

/** A style id as read from a document or an answer; anything unknown reads as `auto`. */
export function hookStyleOf(value: unknown): HookStyleId {
  return typeof value === "string" && (HOOK_STYLE_IDS as readonly string[]).includes(value)
    ? (value as HookStyleId)
    : "auto";
}

/** The Thai label and tip of a style, for pickers and warnings. */
export function hookStyleText(id: HookStyleId): { label: string; tip: string } {
  return thAi.hookStyles[id];
}

/** Words a hook may use only when the content says them too. */
export const CLICKBAIT_WORDS: readonly string[] = [
  "100%",
  "รับประกัน",
  "การันตี",
  "ช็อก",
  "ช็อค",
  "ไม่ดูเสียใจ",
  "ห้ามพลาดเด็ดขาด",
  "ตายแน่",
  "รวยทันที",
  "หายขาด",
  "ไม่มีใครรู้",
  "ทุกคนทำผิด",
  "ความลับที่",
];

export const COUNT_NOUNS: readonly string[] = [
  "ข้อผิดพลาด",
  "ข้อดี",
  "ข้อเสีย",
  "ข้อ",
  "ขั้นตอน",
  "ขั้น",
  "วิธี",
  "เหตุผล",
  "สิ่ง",
  "อย่าง",
  "เทคนิค",
  "เคล็ดลับ",
  "ทริค",
  "ทริก",
  "ทิป",
  "ประโยชน์",
  "จุด",
  "เรื่อง",
  "นิสัย",
  "สัญญาณ",
  "คำถาม",
  "เครื่องมือ",
  "แอป",
  "ไอเดีย",
  "ประโยค",
  "ท่า",
  "เมนู",
  "คำ",
  "แบบ",
  "ตัว",
];

export const TIME_NOUNS: readonly string[] = [
  "วินาที",
  "นาที",
  "ชั่วโมง",
  "วิ",
  "วัน",
  "สัปดาห์",
  "อาทิตย์",
  "เดือน",
  "ปี",
];

const NOUNS = [
  ...COUNT_NOUNS.map((noun) => ({ noun, kind: "count" as const })),
  ...TIME_NOUNS.map((noun) => ({ noun, kind: "time" as const })),
].sort((a, b) => b.noun.length - a.noun.length);

const UNIT_WORDS: Readonly<Record<string, number>> = {
  หนึ่ง: 1,
  เอ็ด: 1,
  สอง: 2,
  ยี่: 2,
  สาม: 3,
  สี่: 4,
  ห้า: 5,
  หก: 6,
  เจ็ด: 7,
  แปด: 8,
  เก้า: 9,
};
const MULTIPLIER_WORDS: Readonly<Record<string, number>> = {
  สิบ: 10,
  ร้อย: 100,
  พัน: 1_000,
  หมื่น: 10_000,
  แสน: 100_000,
  ล้าน: 1_000_000,
};
const NUMBER_WORD = new RegExp(
  `(?:${[...Object.keys(UNIT_WORDS), ...Object.keys(MULTIPLIER_WORDS)]
    .sort((a, b) => b.length - a.length)
    .join("|")})`,
  "y",
);
const DIGITS = /[0-9๐-๙](?:[0-9๐-๙]|[.,](?=[0-9๐-๙]))*/y;

function arabic(text: string): string {
  return text.replace(/[๐-๙]/g, (d) => String(d.charCodeAt(0) - 0x0e50));
}

/** The value of a run of Thai number words ("ยี่สิบห้า" 25, "สองพัน" 2000). */
export function thaiWordsValue(words: readonly string[]): number {
  let total = 0;
  let unit: number | undefined;
  for (const word of words) {
    const multiplier = MULTIPLIER_WORDS[word];
    if (multiplier === undefined) {
      unit = UNIT_WORDS[word] ?? 0;
      continue;
    }
    if (multiplier === 1_000_000) total = (total + (unit ?? (total > 0 ? 0 : 1))) * multiplier;
    else total += (unit ?? 1) * multiplier;
    unit = undefined;
  }
  return total + (unit ?? 0);
}

export type MentionKind = "count" | "time" | "bare";

export interface NumberMention {
  value: number;
  kind: MentionKind;
  noun?: string;
  /** The number as written, with its noun when one follows. */
  text: string;
  /** Where the number starts in the text, and where the mention ends. */
  index: number;
  end: number;
  /** Written with digits (not Thai number words). */
  digits: boolean;
}

function nounAt(
  text: string,
  at: number,
): { noun: string; kind: "count" | "time"; end: number } | undefined {
  let position = at;
  while (text[position] === " ") position += 1;
  for (const { noun, kind } of NOUNS) {
    if (text.startsWith(noun, position)) return { noun, kind, end: position + noun.length };
  }
  return undefined;
}

/**
 * The number mentions of a text: digits (Thai digits too) or Thai number words, each optionally
 * followed by a count or time noun. Number words count only before a noun unless `words` is set.
 */
export function numberMentions(text: string, words = false): NumberMention[] {
  const mentions: NumberMention[] = [];
  let at = 0;
  while (at < text.length) {
    DIGITS.lastIndex = at;
    const digits = DIGITS.exec(text);
    let value: number | undefined;
    let numberEnd = at;
    let isDigits = false;
    if (digits && !/[0-9๐-๙]/.test(text[at - 1] ?? "")) {
      value = Number(arabic(digits[0]).replace(/,/g, ""));
      numberEnd = at + digits[0].length;
      isDigits = true;
    } else {
      const run: string[] = [];
      let position = at;
      for (;;) {
        NUMBER_WORD.lastIndex = position;
        const word = NUMBER_WORD.exec(text);
        if (!word) break;
        run.push(word[0]);
        position += word[0].length;
      }
      if (run.length > 0) {
        value = thaiWordsValue(run);
        numberEnd = position;
      }
    }
    if (value === undefined || !Number.isFinite(value)) {
      at += 1;
      continue;
    }
    const noun = nounAt(text, numberEnd);
    if (noun || isDigits || words) {
      const end = noun?.end ?? numberEnd;
      mentions.push({
        value,
        kind: noun?.kind ?? "bare",
        ...(noun ? { noun: noun.noun } : {}),
        text: text.slice(at, end),
        index: at,
        end,
        digits: isDigits,
      });
      at = end;
    } else {
      at = numberEnd;
    }
  }
  return mentions;
}

const QUESTION_MARKS = [
  "?",
  "？",
  "ไหม",
  "มั้ย",
  "มั๊ย",
  "หรือเปล่า",
  "รึเปล่า",
  "หรือยัง",
  "รึยัง",
  "ยังไง",
  "อย่างไร",
  "ทำไม",
  "อะไร",
  "เท่าไหร่",
  "เท่าไร",
  "กี่",
  "ที่ไหน",
  "ตรงไหน",
  "อันไหน",
  "แบบไหน",
  "ใคร",
  "เมื่อไหร่",
  "เมื่อไร",
  "เหรอ",
  "หรอ",
  "ไหน",
];

export function isQuestion(text: string): boolean {
  return QUESTION_MARKS.some((mark) => text.includes(mark));
}

const NEGATIVE_STARTS = ["อย่า", "ห้าม", "หยุด", "เลิก"];
const NEGATIVE_WORDS = ["ข้อผิดพลาด", "ความจริงที่", "ไม่ได้แปลว่า", "พลาด", "เข้าใจผิด"];
const STORY_STARTS = ["เมื่อวาน", "เมื่อ", "ตอนที่", "ตอน", "วันหนึ่ง", "ปีที่แล้ว", "เดือนที่แล้ว"];
const NUMBER_OPENING =
  /(?:[0-9๐-๙]+|หนึ่ง|สอง|สาม|สี่|ห้า|หก|เจ็ด|แปด|เก้า|สิบ)\s*[\u0E01-\u0E2E\u0E40-\u0E44]/u;

/** The style a hook text reads as, or undefined when none shows. */
export function detectHookStyle(text: string): ConcreteHookStyle | undefined {
  const trimmed = text.trim();
  const head = cutToLimit(trimmed, 16);
  if (NUMBER_OPENING.test(head) && numberMentions(head, true).length > 0) return "number";
  if (isQuestion(trimmed)) return "question";
  if (
    NEGATIVE_STARTS.some((start) => trimmed.startsWith(start)) ||
    NEGATIVE_WORDS.some((word) => trimmed.includes(word))
  ) {
    return "negative";
  }
  if (STORY_STARTS.some((start) => trimmed.startsWith(start))) return "story";
  return undefined;
}

// ---------------------------------------------------------------------------------------------
// Content facts and the hook check

export interface StoryLine {
  kind?: string;
  text: string;
}

export interface ContentFacts {
  /** The counts a hook's count may name (each at least 2). */
  counts: number[];
  primaryCount?: number;
  /** Every number mention of the body, number words included. */
  mentions: NumberMention[];
  /** The body's text, for the clickbait check. */
  bodyText: string;
  clipSec?: number;
}

const ORDINAL = new RegExp(
  `(?:${[...COUNT_NOUNS].sort((a, b) => b.length - a.length).join("|")})\\s*(?:ที่)?\\s*([0-9๐-๙]+|แรก|หนึ่ง|สอง|สาม|สี่|ห้า|หก|เจ็ด|แปด|เก้า|สิบ)`,
  "gu",
);
const NUMBERED_LINE = /^\s*([0-9๐-๙]+)\s*[.)]/u;

function ordinalValue(token: string): number {
  if (token === "แรก") return 1;
  if (/^[0-9๐-๙]+$/.test(token)) return Number(arabic(token));
  return thaiWordsValue([token]);
}

/**
 * What the body of a story backs: its point, non-closer and written counts, its numbers and the
 * clip's length. `lines` are the story's lines after the first; hook lines are left out.
 */
export function contentFacts(lines: readonly StoryLine[], clipSec?: number): ContentFacts {
  const body = lines.filter((line) => line.kind !== "hook");
  const points = body.filter(
    (line) => line.kind === "point" || line.kind === "case" || line.kind === "solution",
  ).length;
  const nonCloser = body.filter((line) => line.kind !== "closer").length;
  let written = 0;
  for (const line of body) {
    for (const match of line.text.matchAll(ORDINAL)) {
      const value = ordinalValue(match[1]!);
      if (value <= 20) written = Math.max(written, value);
    }
    const numbered = NUMBERED_LINE.exec(line.text);
    if (numbered) {
      const value = Number(arabic(numbered[1]!));
      if (value <= 20) written = Math.max(written, value);
    }
  }
  const counts = [...new Set([points, nonCloser, written].filter((n) => n >= 2))];
  const primaryCount = written >= 2 ? written : points >= 2 ? points : undefined;
  return {
    counts,
    ...(primaryCount !== undefined ? { primaryCount } : {}),
    mentions: body.flatMap((line) => numberMentions(line.text, true)),
    bodyText: body.map((line) => line.text).join(" "),
    ...(clipSec !== undefined && clipSec > 0 ? { clipSec } : {}),
  };
}

const TIME_SECONDS: Readonly<Record<string, number>> = { นาที: 60, วินาที: 1, วิ: 1 };

function isBacked(mention: NumberMention, facts: ContentFacts): boolean {
  const body = facts.mentions;
  if (mention.kind === "count") {
    return (
      facts.counts.includes(mention.value) ||
      body.some((other) => other.kind === "count" && other.value === mention.value)
    );
  }
  if (mention.kind === "time") {
    if (body.some((other) => other.noun === mention.noun && other.value === mention.value))
      return true;
    const factor = mention.noun ? TIME_SECONDS[mention.noun] : undefined;
    if (factor === undefined || facts.clipSec === undefined) return false;
    const seconds = mention.value * factor;
    return seconds >= facts.clipSec / 2 && seconds <= Math.max(2 * facts.clipSec, 60);
  }
  return body.some((other) => other.value === mention.value);
}

export type HookIssueCode =
  "number-missing" | "number-unbacked" | "not-question" | "clickbait" | "too-long";

export interface HookIssue {
  code: HookIssueCode;
  /** For the AI. */
  text: string;
  /** For the creator. */
  thai: string;
}

/** Checks a hook text against its style and the content. */
export function checkHook(
  hook: string,
  style: HookStyleId,
  facts: ContentFacts,
  limit?: number,
): HookIssue[] {
  const issues: HookIssue[] = [];
  const mentions = numberMentions(hook);
  if (style === "number" && mentions.length === 0) {
    issues.push({
      code: "number-missing",
      text: "a number hook must open with a number (how many points / steps, or how long)",
      thai: thAi.hookCheck.numberMissing,
    });
  }
  for (const mention of mentions) {
    if (isBacked(mention, facts)) continue;
    const real =
      mention.kind === "count" && facts.primaryCount !== undefined
        ? ` — the content has ${facts.primaryCount}`
        : "";
    issues.push({
      code: "number-unbacked",
      text: `the hook says "${mention.text}" but the content does not back that number${real}; use the real number or no number`,
      thai: thAi.hookCheck.numberUnbacked(mention.text),
    });
  }
  if (style === "question" && !isQuestion(hook)) {
    issues.push({
      code: "not-question",
      text: 'a question hook must be a real question (ไหม / ยังไง / ทำไม / อะไร … or "?")',
      thai: thAi.hookCheck.notQuestion,
    });
  }
  const bait = CLICKBAIT_WORDS.filter(
    (word) => hook.includes(word) && !facts.bodyText.includes(word),
  );
  if (bait.length > 0) {
    issues.push({
      code: "clickbait",
      text: `no clickbait the content does not back: ${bait.map((word) => `"${word}"`).join(", ")}`,
      thai: thAi.hookCheck.clickbait(bait),
    });
  }
  if (limit !== undefined) {
    const length = textLength(hook);
    if (length > limit) {
      issues.push({
        code: "too-long",
        text: `the on-screen hook must be ≤ ${limit} characters (got ${length})`,
        thai: thAi.hookCheck.tooLong(limit),
      });
    }
  }
  return issues;
}

/**
 * Replaces every count the content does not back by the content's real count (from the last
 * mention backwards, so earlier positions stay valid). Unchanged without a primary count.
 */
export function repairHookNumbers(hook: string, facts: ContentFacts): string {
  if (facts.primaryCount === undefined) return hook;
  let text = hook;
  const mentions = numberMentions(hook).filter(
    (mention) => mention.kind === "count" && !isBacked(mention, facts),
  );
  for (const mention of mentions.reverse()) {
    const spacing = mention.text.slice(0, mention.text.length - (mention.noun?.length ?? 0));
    const gap = /\s+$/.exec(spacing)?.[0] ?? (mention.digits ? "" : " ");
    text = `${text.slice(0, mention.index)}${facts.primaryCount}${gap}${mention.noun ?? ""}${text.slice(mention.end)}`;
  }
  return text;
}

/** The style a hook is checked under: the chosen one, else the stated, else the detected one. */
export function effectiveHookStyle(
  chosen: HookStyleId,
  hook: string,
  stated?: unknown,
): HookStyleId {
  if (chosen !== "auto") return chosen;
  const said = hookStyleOf(stated);
  if (said !== "auto") return said;
  return detectHookStyle(hook) ?? "auto";
}

/**
 * A hook of one or more lines: repaired line by line, then checked as the lines joined by
 * spaces, under the style it is held to.
 */
export function checkAndRepairHook(
  hook: string,
  chosen: HookStyleId,
  facts: ContentFacts,
  options: { stated?: unknown; limit?: number } = {},
): { text: string; style: HookStyleId; issues: HookIssue[] } {
  const text = hook
    .split("\n")
    .map((line) => repairHookNumbers(line, facts))
    .join("\n");
  const joined = text
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean)
    .join(" ");
  const style = effectiveHookStyle(chosen, joined, options.stated);
  return { text, style, issues: checkHook(joined, style, facts, options.limit) };
}

// ---------------------------------------------------------------------------------------------
// Prompt guidance

const quoted = (texts: readonly string[]): string => texts.map((text) => `"${text}"`).join(" · ");

export interface HookBlockOptions {
  /** Where the hook goes, e.g. "each concept's first line (and its onScreenText)". */
  where: string;
  limit?: number;
  /** Ask the model to say which style it used. */
  stateStyle?: boolean;
}

/** The hook instruction block of a prompt, lines joined by line breaks. */
export function hookInstructionBlock(style: HookStyleId, options: HookBlockOptions): string {
  const lines = [`Hook style (${options.where}):`];
  if (style === "auto") {
    lines.push(`- Style: AUTO. ${HOOK_STYLES.auto.rule}`);
    for (const id of CONCRETE_HOOK_STYLES) {
      const s = HOOK_STYLES[id];
      lines.push(
        `- ${id} (${thAi.hookStyles[id].label}): ${s.rule} Frames: ${quoted(s.frames)}. e.g. "${s.examples[0]}"`,
      );
    }
  } else {
    const s = HOOK_STYLES[style];
    lines.push(`- Style: ${s.name.toUpperCase()} (the creator chose it — use it).`);
    lines.push(`- ${s.rule}`);
    lines.push(`- Frames you may adapt: ${quoted(s.frames)}`);
    lines.push(
      `- Examples (show the style only — never copy them, write about THIS clip): ${quoted(s.examples)}`,
    );
  }
  lines.push(
    `- Guardrails: any number in the hook must come from the content (count of the points / steps it really has, a figure it states, or its real length); a question hook must be a real question the clip answers; a warning must not promise or threaten more than the clip delivers; no clickbait words (${CLICKBAIT_WORDS.slice(0, 6).join(", ")} …) unless the content says them.`,
  );
  lines.push(
    `- Natural spoken Thai, short and punchy${options.limit !== undefined ? `; on-screen hook ≤ ${options.limit} characters` : ""}.`,
  );
  if (options.stateStyle) {
    lines.push(
      "- hookType: the style you used (question | negative | number | result | bold | story).",
    );
  }
  return lines.join("\n");
}
