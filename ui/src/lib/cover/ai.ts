// The two AI tasks of covers: three headline options for a clip's cover (each two short lines in
// a hook style, honest to what the clip says), and the cover template that suits a title.

import type { AiTask } from "../ai/prompt";
import { runTask, type TaskRunOptions } from "../ai/prompt";
import type { Checker, ParseResult } from "../ai/schema";
import {
  CONCRETE_HOOK_STYLES,
  checkHook,
  contentFacts,
  hookInstructionBlock,
  hookStyleOf,
  type ConcreteHookStyle,
  type HookStyleId,
  type StoryLine,
} from "../story/hookStyles";
import { textLength, tokenize } from "../thai";
import { PRESET_KEYS, presetInfo, type PresetKey } from "./templates";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export interface CoverTitleOption {
  line1: string;
  line2: string;
  accent: string[];
  type: ConcreteHookStyle | null;
}

export interface CoverTitleRequest {
  title: string;
  lengthSec?: number;
  hook?: string;
  /** The clip's parts, the opening first; or only its opening narration. */
  sections?: readonly StoryLine[];
  opening?: string;
  style: HookStyleId;
}

const MAX_LINE = 22;
const MAX_WORDS = 8;

/** Text tokens with a letter or digit in them: Thai is cut into words by the word break. */
function wordCount(text: string): number {
  return tokenize(text).filter((t) => t.kind !== "space" && /[\p{L}\p{N}]/u.test(t.text)).length;
}

function accentsOf(value: unknown, text: string): string[] | string {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) return "expected array";
  const out: string[] = [];
  for (const a of value) {
    if (typeof a !== "string" || !a.trim()) continue;
    if (!text.includes(a.trim())) return `"${a}" does not occur in the lines`;
    out.push(a.trim());
  }
  return out.length > 2 ? "at most 2 words" : out;
}

/** The reply checker of the headline task, for a request's style and the clip's facts. */
export function coverTitleChecker(request: CoverTitleRequest): Checker<CoverTitleOption[]> {
  const facts = contentFacts(request.sections ?? [], request.lengthSec);
  const styles = CONCRETE_HOOK_STYLES.join(" | ");
  return {
    optional: false,
    describe: () =>
      `{"options": [{"type": ${styles}, "line1": string (≤${MAX_LINE} visible characters), "line2": string (≤${MAX_LINE}), "accent": string[] (0–2 words copied from the lines)}] — 3 items, each at most ${MAX_WORDS} words in total}`,
    parse(value: unknown, path = "$"): ParseResult<CoverTitleOption[]> {
      const options = isJsonRecord(value) ? value.options : undefined;
      if (!Array.isArray(options) || options.length === 0)
        return { ok: false, errors: [`${path}.options: expected 3 items`] };
      const errors: string[] = [];
      const out: CoverTitleOption[] = [];
      const seen = new Set<string>();
      options.slice(0, 5).forEach((raw, i) => {
        const at = `${path}.options[${i}]`;
        const o = isJsonRecord(raw) ? raw : {};
        const line1 = typeof o.line1 === "string" ? o.line1.trim() : "";
        const line2 = typeof o.line2 === "string" ? o.line2.trim() : "";
        if (!line1) {
          errors.push(`${at}.line1: required`);
          return;
        }
        const stated = CONCRETE_HOOK_STYLES.find((s) => s === o.type);
        const type: ConcreteHookStyle | null =
          request.style === "auto" ? (stated ?? null) : request.style;
        const problems: string[] = [];
        for (const issue of checkHook(`${line1} ${line2}`.trim(), type ?? "auto", facts))
          problems.push(`${at}: ${issue.text}`);
        for (const [name, line] of [
          ["line1", line1],
          ["line2", line2],
        ] as const) {
          const n = textLength(line);
          if (n > MAX_LINE)
            problems.push(`${at}.${name}: at most ${MAX_LINE} visible characters (got ${n})`);
        }
        const words = wordCount(`${line1} ${line2}`);
        if (words > MAX_WORDS)
          problems.push(`${at}: at most ${MAX_WORDS} words in total (got ${words})`);
        const accent = accentsOf(o.accent, `${line1} ${line2}`);
        if (typeof accent === "string") problems.push(`${at}.accent: ${accent}`);
        if (problems.length) {
          errors.push(...problems);
          return;
        }
        const key = `${line1}\n${line2}`;
        if (seen.has(key)) return;
        seen.add(key);
        out.push({ line1, line2, accent: accent as string[], type });
      });
      return out.length ? { ok: true, value: out.slice(0, 3) } : { ok: false, errors };
    },
  };
}

const TITLE_INSTRUCTIONS = (styles: string) =>
  [
    "Write 3 different opening titles for a vertical short video. The title is burned over the first seconds and is what the profile grid shows, so it must read in one glance on a small tile. It is the clip's on-screen hook.",
    '- Two lines: line1 = the topic / the hook in 1–4 words (shown big in the accent colour); line2 = the question or the twist that makes people tap (e.g. "convince ยังไงดี?", "สำคัญมากๆ"). line1 + line2 read together = one hook in its style.',
    "- At most 8 words in total, at most 22 visible characters per line. Natural spoken Thai; keep English terms the creator says in English (AI, CEO, Prompt…).",
    `- type = the option's hook style (${styles}).`,
    "- Must match what the clip really says — no clickbait claims, no numbers that are not in the clip. Different from the current hook text and from each other.",
    "- accent: 0–2 keywords copied exactly from line1/line2 to colour.",
    "Return JSON only.",
  ].join("\n");

/** The user message: the clip, the style wanted, and what the clip says. */
export function coverTitleMessage(request: CoverTitleRequest): string {
  const lines = [`Clip title: ${request.title}`];
  if (request.lengthSec !== undefined)
    lines.push(`Clip length: ${Math.round(request.lengthSec)} s`);
  if (request.hook?.trim()) lines.push(`Current hook text: ${request.hook.trim()}`);
  lines.push("");
  lines.push(
    request.style === "auto"
      ? "Styles: 3 DIFFERENT styles — the ones that fit this clip best."
      : `Styles: all 3 in the "${request.style}" style.`,
  );
  lines.push(
    hookInstructionBlock(request.style, { where: "every option, line1 + line2 together" }),
  );
  lines.push("");
  if (request.sections?.length) {
    lines.push("What the clip says, part by part (part 1 = the opening):");
    request.sections.forEach((s, i) => lines.push(`${i + 1}. [${s.kind ?? "point"}] ${s.text}`));
  } else if (request.opening?.trim()) {
    lines.push(`Opening narration: ${request.opening.trim()}`);
  }
  return lines.join("\n").replace(/\n{3,}/g, "\n\n");
}

export function coverTitleTask(
  request: CoverTitleRequest,
): AiTask<CoverTitleRequest, CoverTitleOption[]> {
  return {
    id: "cover-title",
    version: 2,
    instructions: TITLE_INSTRUCTIONS(CONCRETE_HOOK_STYLES.join(" | ")),
    user: coverTitleMessage,
    schema: coverTitleChecker(request),
  };
}

/** The hook style of a request: the one asked, else the project's, else the channel's. */
export function coverHookStyle(asked: unknown, project: unknown, channel: unknown): HookStyleId {
  for (const v of [asked, project, channel]) {
    if (typeof v === "string" && hookStyleOf(v) === v) return v as HookStyleId;
  }
  return "auto";
}

export async function coverTitles(
  request: CoverTitleRequest,
  options: Omit<TaskRunOptions, "maxTokens">,
): Promise<CoverTitleOption[]> {
  const result = await runTask(coverTitleTask(request), request, { ...options, maxTokens: 600 });
  return result.value;
}

export interface CoverStylePick {
  preset: PresetKey;
  accent: string[];
  why: string;
}

export function coverStyleChecker(title: string): Checker<CoverStylePick> {
  return {
    optional: false,
    describe: () =>
      `{"preset": one of ${PRESET_KEYS.join(" | ")}, "accent": string[] (0–2 words copied from the title), "why": string (≤120 characters)}`,
    parse(value: unknown, path = "$"): ParseResult<CoverStylePick> {
      const o = isJsonRecord(value) ? value : {};
      const preset = PRESET_KEYS.find((k) => k === o.preset);
      if (!preset)
        return { ok: false, errors: [`${path}.preset: one of ${PRESET_KEYS.join(", ")}`] };
      const accent = accentsOf(o.accent, title);
      if (typeof accent === "string") return { ok: false, errors: [`${path}.accent: ${accent}`] };
      const why = typeof o.why === "string" ? cutToLimit(o.why.trim(), 120) : "";
      return { ok: true, value: { preset, accent, why } };
    },
  };
}

const STYLE_INSTRUCTIONS = () =>
  [
    "Pick the cover / opening-title style that best fits a short vertical video. Styles:",
    ...PRESET_KEYS.map((k) => {
      const p = presetInfo(k);
      return `- ${k}: ${p.label} — ${p.description} (fits: ${p.fits})`;
    }),
    "Rules: a number in the title → bignum or list; a comparison (vs / หรือ / กับ) → vs; a question → bubble or talk; urgent / shocking news → shock or news; calm business → minimal or serif. Prefer variety over always choosing talk.",
    "accent: 0–2 keywords copied exactly from the title that deserve a highlight colour.",
    "Return JSON only.",
  ].join("\n");

export function coverStyleTask(
  title: string,
): AiTask<{ title: string; topic?: string }, CoverStylePick> {
  return {
    id: "cover-style",
    version: 1,
    instructions: STYLE_INSTRUCTIONS(),
    user: (input) =>
      [
        `Title: ${input.title}`,
        ...(input.topic?.trim() ? [`Topic: ${input.topic.trim()}`] : []),
      ].join("\n"),
    schema: coverStyleChecker(title),
  };
}

export async function coverStylePick(
  input: { title: string; topic?: string },
  options: Omit<TaskRunOptions, "maxTokens" | "context">,
): Promise<CoverStylePick> {
  const result = await runTask(coverStyleTask(input.title), input, {
    ...options,
    context: "",
    maxTokens: 200,
  });
  return result.value;
}

/** Another template than the current one, drawn evenly (from the filtered ones when any pass). */
export function randomOtherPreset(
  current: PresetKey,
  random: () => number = Math.random,
  filter?: (key: PresetKey) => boolean,
): PresetKey {
  const others = PRESET_KEYS.filter((k) => k !== current);
  const passing = filter ? others.filter(filter) : others;
  const pool = passing.length ? passing : others;
  return pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))]!;
}
