// The script montage: the creator wrote a script and shot mostly picture-only clips, and every
// section of the script gets shots of those clips. The AI (`script-montage`) proposes shots per
// section; the builder here places them (no moment used twice), fills sections the AI left
// empty from clips whose description matches the words, and cuts each section to its length.
// Without an AI answer the same builder fills every section.
import { isErrorRecord, pageError } from "../../bridge";
import { thAi } from "../../i18n/thAi";
import { buildSystemPrompt, promptVersionStamp, type TaskId } from "../ai/prompt";
import { runJsonTask, type JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type Infer } from "../ai/schema";
import { estimateSpeech } from "../edl/voiceover";
import type { Beat, Ratio, ScriptLine, StoryOption } from "../project/types";
import { wordSet } from "../visuals/words";
import { baseName, catalogueLine, type PictureClip, type Stretch } from "./pictures";
import type { StoriesRunOptions } from "./stories";

export type MontageRole = "narration" | "directions";
export type MontagePace = "auto" | number;

export interface MontageSettings {
  role: MontageRole;
  pace: MontagePace;
}

export const DEFAULT_MONTAGE: MontageSettings = { role: "narration", pace: "auto" };

export interface MontageSection {
  id: string;
  label: string;
  text: string;
  targetSec: number;
  onScreenText?: string;
}

export interface MontageShot {
  clipId: string;
  start: number;
  end: number;
}

export interface MontageLine {
  beat: string;
  /** The narration; empty when the script only directs the pictures. */
  text: string;
  clipId: string;
  start: number;
  end: number;
  shots: MontageShot[];
  targetSec: number;
  direction?: string;
  onScreenText?: string;
  /** Shots were picked by description because the AI placed none. */
  filled?: boolean;
}

export interface MontagePlan {
  lines: MontageLine[];
  warnings: string[];
  /** No AI answer: every section was filled from the descriptions. */
  fallback: boolean;
}

const round2 = (value: number): number => Math.round(value * 100) / 100;

/** The range of one shot's length, seconds. */
export function shotRange(pace: MontagePace): [number, number] {
  if (pace === "auto") return [1, 5];
  return [Math.max(1, pace - 0.5), Math.min(5, pace + 0.5)];
}

const HOOK_LABEL = /hook|ฮุก|เปิด/iu;
const CLOSING_LABEL = /cta|closer|ปิด|สรุป|outro/iu;

export function defaultShotSec(label: string, pace: MontagePace): number {
  if (pace !== "auto") return pace;
  if (HOOK_LABEL.test(label)) return 1.5;
  if (CLOSING_LABEL.test(label)) return 3;
  return 2.5;
}

export function paceLabel(pace: MontagePace): string {
  return pace === "auto" ? thAi.montage.paceAuto : thAi.montage.paceEvery(pace);
}

const RANGE_IN_TAG = /(\d+):(\d{2})\s*[–-]\s*(\d+):(\d{2})/u;
const ON_SCREEN_NOTE = /ขึ้นจอ\s*:\s*["“]([^"”]+)["”]/u;

/** The sections of a script: every line with text, with its length and on-screen text. */
export function montageSections(
  script: readonly ScriptLine[],
  beats: readonly Beat[],
  role: MontageRole,
): MontageSection[] {
  const beatById = new Map(beats.map((beat) => [beat.id, beat]));
  const sections: MontageSection[] = [];
  for (const line of script) {
    const text = line.text.trim();
    if (text === "") continue;
    const cut = line.tag.indexOf(" ·");
    const label = cut > 0 ? line.tag.slice(0, cut).trim() : line.tag.trim() || line.beatId;
    let targetSec: number;
    if (role === "narration") {
      targetSec = round2(Math.max(1.2, estimateSpeech(text)) + 0.25);
    } else {
      const range = RANGE_IN_TAG.exec(line.tag);
      targetSec =
        beatById.get(line.beatId)?.durationSec ??
        (range
          ? Number(range[3]) * 60 + Number(range[4]) - (Number(range[1]) * 60 + Number(range[2]))
          : 5);
    }
    const note = [line.meta, line.metaTag?.text].find(
      (value) => value && ON_SCREEN_NOTE.test(value),
    );
    const onScreen = note ? ON_SCREEN_NOTE.exec(note)?.[1] : undefined;
    sections.push({
      id: line.beatId,
      label,
      text,
      targetSec: Math.max(0.5, targetSec),
      ...(onScreen ? { onScreenText: onScreen } : {}),
    });
  }
  return sections;
}

// ---------------------------------------------------------------------------------------------
// Placing shots

class ClipUsage {
  readonly #used = new Map<string, Stretch[]>();

  overlaps(clipId: string, span: Stretch): boolean {
    return (this.#used.get(clipId) ?? []).some(
      (used) => Math.min(used.end, span.end) - Math.max(used.start, span.start) > 0.05,
    );
  }

  take(clipId: string, span: Stretch): void {
    this.#used.set(clipId, [...(this.#used.get(clipId) ?? []), span]);
  }

  release(clipId: string, span: Stretch): void {
    this.#used.set(
      clipId,
      (this.#used.get(clipId) ?? []).filter(
        (used) => used.start !== span.start || used.end !== span.end,
      ),
    );
  }

  count(clipId: string): number {
    return this.#used.get(clipId)?.length ?? 0;
  }

  /** A free stretch of `length` in the clip's best stretch, near the preferred start. */
  free(clip: PictureClip, length: number, preferred: number): Stretch | undefined {
    const { start: from, end: to } = clip.best;
    if (to - from < length - 1e-9) return undefined;
    const clamp = (start: number) => Math.min(to - length, Math.max(from, start));
    const starts = [
      preferred,
      from,
      ...(this.#used.get(clip.id) ?? []).map((used) => used.end),
    ].map(clamp);
    const unique = [...new Set(starts.map(round2))];
    const ordered = [
      ...unique.filter((start) => start >= clamp(preferred)).sort((a, b) => a - b),
      ...unique.filter((start) => start < clamp(preferred)).sort((a, b) => a - b),
    ];
    for (const start of ordered) {
      const span = { start, end: round2(start + length) };
      if (!this.overlaps(clip.id, span)) return span;
    }
    return undefined;
  }
}

function placeShot(
  usage: ClipUsage,
  clip: PictureClip,
  wanted: { start?: number; end?: number; length: number },
  range: [number, number],
): MontageShot | undefined {
  const bestLength = clip.best.end - clip.best.start;
  if (bestLength < 0.5) return undefined;
  const asked =
    wanted.start !== undefined && wanted.end !== undefined && wanted.end > wanted.start
      ? wanted.end - wanted.start
      : wanted.length;
  const length = Math.min(bestLength, Math.min(range[1], Math.max(range[0], asked)));
  const span = usage.free(clip, length, wanted.start ?? clip.best.start);
  if (!span) return undefined;
  usage.take(clip.id, span);
  return { clipId: clip.id, ...span };
}

/** Clips by how many words their description and tags share with the text, most first. */
function clipOrder(text: string, clips: readonly PictureClip[]): PictureClip[] {
  const words = wordSet(text);
  const scored = clips.map((clip, index) => {
    let shared = 0;
    for (const word of wordSet([clip.description, ...clip.tags].join(" ")))
      if (words.has(word)) shared += 1;
    return { clip, index, shared };
  });
  return scored.sort((a, b) => b.shared - a.shared || a.index - b.index).map((entry) => entry.clip);
}

const total = (shots: readonly MontageShot[]): number =>
  shots.reduce((sum, shot) => sum + (shot.end - shot.start), 0);

const MAX_FILL_SHOTS = 200;

function fillSection(
  shots: MontageShot[],
  section: MontageSection,
  clips: readonly PictureClip[],
  usage: ClipUsage,
  settings: MontageSettings,
): void {
  const ordered = clipOrder(`${section.label} ${section.text}`, clips);
  const length = defaultShotSec(section.label, settings.pace);
  const range = shotRange(settings.pace);
  for (
    let added = 0;
    added < MAX_FILL_SHOTS && total(shots) < section.targetSec - 0.5;
    added += 1
  ) {
    const previous = shots[shots.length - 1]?.clipId;
    const candidates = ordered.filter((clip) => ordered.length === 1 || clip.id !== previous);
    const byUse = [...candidates].sort((a, b) => usage.count(a.id) - usage.count(b.id));
    let shot: MontageShot | undefined;
    for (const clip of byUse) {
      shot = placeShot(usage, clip, { length }, range);
      if (shot) break;
    }
    if (!shot) break;
    shots.push(shot);
  }
}

function trimSection(
  shots: MontageShot[],
  targetSec: number,
  clips: ReadonlyMap<string, PictureClip>,
  usage: ClipUsage,
): void {
  while (shots.length > 1 && total(shots.slice(0, -1)) >= targetSec) {
    const dropped = shots.pop()!;
    usage.release(dropped.clipId, dropped);
  }
  if (shots.length === 0) return;
  let remainder = targetSec - total(shots.slice(0, -1));
  if (remainder < 0.5 && shots.length > 1) {
    const dropped = shots.pop()!;
    usage.release(dropped.clipId, dropped);
    remainder += shots[shots.length - 1]!.end - shots[shots.length - 1]!.start;
  }
  const last = shots[shots.length - 1]!;
  const clip = clips.get(last.clipId);
  if (!clip) return;
  usage.release(last.clipId, last);
  const length = Math.max(0.1, Math.min(remainder, clip.best.end - clip.best.start));
  // Keep the cut where it was when it fits; otherwise start as early as the free room needs.
  let start = Math.max(clip.best.start, Math.min(last.start, clip.best.end - length));
  for (
    let guard = 0;
    guard < 100 && usage.overlaps(clip.id, { start, end: start + length });
    guard += 1
  ) {
    const next = Math.max(clip.best.start, start - 0.5);
    if (next === start) break;
    start = next;
  }
  const recut = { start: round2(start), end: round2(start + length) };
  usage.take(clip.id, recut);
  shots[shots.length - 1] = { clipId: clip.id, ...recut };
}

export interface MontageAiSection {
  id: string;
  shots: { clipId: string; start?: number; end?: number }[];
  onScreenText?: string;
}

/** Builds the timed sections from the AI's answer, or from the descriptions alone. */
export function buildMontage(
  sections: readonly MontageSection[],
  clips: readonly PictureClip[],
  settings: MontageSettings,
  answer?: readonly MontageAiSection[],
): MontagePlan {
  if (sections.length === 0)
    return { lines: [], warnings: [thAi.montage.noScript], fallback: !answer };
  const usage = new ClipUsage();
  const byId = new Map(clips.map((clip) => [clip.id, clip]));
  const range = shotRange(settings.pace);
  let unknown = 0;
  let filledCount = 0;
  const lines: MontageLine[] = [];
  sections.forEach((section, index) => {
    const ai =
      answer?.find((s) => s.id === `S${index + 1}`) ?? answer?.find((s) => s.id === section.id);
    const shots: MontageShot[] = [];
    for (const wanted of ai?.shots ?? []) {
      const clip = byId.get(wanted.clipId);
      if (!clip) {
        unknown += 1;
        continue;
      }
      const shot = placeShot(
        usage,
        clip,
        {
          start: wanted.start,
          end: wanted.end,
          length: defaultShotSec(section.label, settings.pace),
        },
        range,
      );
      if (shot) shots.push(shot);
    }
    const filled = shots.length === 0;
    if (filled) {
      fillSection(shots, section, clips, usage, settings);
      if (answer) filledCount += 1;
    }
    trimSection(shots, section.targetSec, byId, usage);
    const onScreen = ai?.onScreenText?.trim() || section.onScreenText;
    const first = shots[0];
    lines.push({
      beat: section.label,
      text: settings.role === "narration" ? section.text : "",
      clipId: first?.clipId ?? "",
      start: first?.start ?? 0,
      end: first?.end ?? 0,
      shots,
      targetSec: section.targetSec,
      ...(settings.role === "directions" ? { direction: section.text } : {}),
      ...(onScreen ? { onScreenText: onScreen } : {}),
      ...(filled ? { filled: true } : {}),
    });
  });
  const warnings: string[] = [];
  if (unknown > 0) warnings.push(thAi.montage.unknownClips(unknown));
  if (answer && filledCount > 0) warnings.push(thAi.montage.filledByWords(filledCount));
  const empty = lines.filter((line) => line.shots.length === 0).length;
  if (empty > 0) warnings.push(thAi.montage.noClips(empty));
  return { lines, warnings, fallback: !answer };
}

// ---------------------------------------------------------------------------------------------
// The `script-montage` task

export const SCRIPT_MONTAGE_TASK: TaskId = { id: "script-montage", version: 1 };

export const SCRIPT_MONTAGE_INSTRUCTIONS = [
  "You are the video editor. The creator wrote a script (sections in order) and shot lots of footage (mostly pictures without speech). Fill every script section with the creator's own clips.",
  "- Work like an editor: first group all clips by topic, place or action, then pick for each section the clips that show what it says.",
  "- One entry per section, with the same ids S1, S2 … in the same order. Never add, merge, split or skip a section, and never write narration.",
  "- Give each section several shots in playing order: about the section's length ÷ the shot length.",
  "- clipId: copied from the [V id] list. start and end: seconds inside the clip's best range. Several non-overlapping parts of a long clip are fine; never show the same moment twice.",
  "- When no clip fits a section exactly, use the closest related clips.",
  '- Pace: as the user message says. "AI decides" = 1–5 s per shot by mood: 1–2 s on the hook and energetic parts, 3–5 s on calm parts.',
  "- onScreenText: only when a section asks for on-screen text (≤ 30 characters).",
].join("\n");

const montageAnswerShape = schema.object({
  sections: schema.list(
    schema.object({
      id: schema.id(),
      shots: schema.list(
        schema.object({
          clipId: schema.id(),
          start: schema.optional(schema.number({ min: 0 })),
          end: schema.optional(schema.number({ min: 0 })),
        }),
        { max: 30 },
      ),
      onScreenText: schema.optional(schema.string({ max: 30, fit: true })),
    }),
    { min: 1, max: 40 },
  ),
});

export type MontageAnswer = Infer<typeof montageAnswerShape>;

export function montageSchema(count: number) {
  const ids = Array.from({ length: count }, (_, i) => `S${i + 1}`);
  return schema.refine(montageAnswerShape, (answer) => {
    const got = answer.sections.map((section) => section.id);
    if (got.length === count && got.every((id, i) => id === ids[i])) return [];
    return [
      {
        at: ".sections",
        problem: `expected exactly ${count} sections in script order with ids ${ids.join(", ")} (got ${got.join(", ") || "none"})`,
      },
    ];
  });
}

export function montageUserMessage(
  sections: readonly MontageSection[],
  clips: readonly PictureClip[],
  settings: MontageSettings,
  bannedTerms: readonly string[] = [],
): string {
  const banned = sanitizePromptList(bannedTerms, 40, 40);
  return [
    settings.role === "narration"
      ? "Script role: NARRATION — each section is read aloud word for word by an AI voice; the shots play under that line."
      : "Script role: DIRECTIONS — the sections are shot notes for you (what to show); nobody reads them aloud. Audio is the clips' own sound + music.",
    `Pace: ${settings.pace === "auto" ? "AI decides (1–5 s per shot by mood)" : `about ${settings.pace} s per shot (±0.5 s)`}`,
    ...(banned.length > 0 ? [`Banned words: ${banned.join(", ")}`] : []),
    "Script sections (id · label · length · text):",
    ...sections.map(
      (section, i) =>
        `S${i + 1} · ${sanitizePromptText(section.label, 40)} · ${section.targetSec.toFixed(1)} s · ${sanitizePromptText(section.text, 1200)}${section.onScreenText ? ` · on screen: ${sanitizePromptText(section.onScreenText, 60)}` : ""}`,
    ),
    "Clips (pictures you can show):",
    ...clips.map(catalogueLine),
  ].join("\n");
}

export interface ScriptMontageRequest {
  script: readonly ScriptLine[];
  beats: readonly Beat[];
  clips: readonly PictureClip[];
  settings: MontageSettings;
  context: string;
  bannedTerms?: readonly string[];
}

export interface ScriptMontageResult {
  plan: MontagePlan;
  sections: MontageSection[];
  meta?: JsonTaskMeta;
}

/**
 * Asks the AI for the shots of every section and builds the plan; when the AI fails (other
 * than a cancellation) the plan is built from the clip descriptions, with a warning saying so.
 */
export async function planScriptMontage(
  request: ScriptMontageRequest,
  options: StoriesRunOptions = {},
): Promise<ScriptMontageResult> {
  const sections = montageSections(request.script, request.beats, request.settings.role);
  if (sections.length === 0) {
    return { sections, plan: { lines: [], warnings: [thAi.montage.noScript], fallback: true } };
  }
  const checker = montageSchema(sections.length);
  let answer: MontageAnswer | undefined;
  let meta: JsonTaskMeta | undefined;
  let failure: string | undefined;
  try {
    const result = await runJsonTask(
      {
        system: buildSystemPrompt({
          taskId: SCRIPT_MONTAGE_TASK.id,
          instructions: SCRIPT_MONTAGE_INSTRUCTIONS,
          context: request.context,
          schema: checker.describe(),
        }),
        messages: [
          {
            role: "user",
            content: montageUserMessage(
              sections,
              request.clips,
              request.settings,
              request.bannedTerms,
            ),
          },
        ],
        maxTokens: 6000,
        json: true,
      },
      checker,
      promptVersionStamp(SCRIPT_MONTAGE_TASK),
      options,
    );
    answer = result.value;
    meta = result.meta;
  } catch (error) {
    if (options.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled"))
      throw error;
    failure = isErrorRecord(error) || error instanceof Error ? error.message : String(error);
  }
  const plan = buildMontage(sections, request.clips, request.settings, answer?.sections);
  if (failure !== undefined) plan.warnings.unshift(thAi.montage.aiFailed(failure));
  if (!plan.lines.some((line) => line.shots.length > 0)) {
    throw pageError("no_footage", thAi.montage.noFootage, { hint: thAi.montage.noFootageHint });
  }
  return { sections, plan, ...(meta ? { meta } : {}) };
}

/** The one story option a script montage makes. */
export function montageOption(
  plan: MontagePlan,
  clips: readonly PictureClip[],
  settings: MontageSettings,
  project: { title: string; topic: string; ratio: Ratio },
  poster?: (clipId: string) => string | undefined,
): StoryOption {
  const used = [...new Set(plan.lines.flatMap((line) => line.shots.map((shot) => shot.clipId)))];
  const shots = plan.lines.reduce((sum, line) => sum + line.shots.length, 0);
  const byId = new Map(clips.map((clip) => [clip.id, clip]));
  const title = project.title.trim() || project.topic.trim() || thAi.montage.untitled;
  return {
    id: "montage",
    kind: `${thAi.montage.kindPrefix}${settings.role === "narration" ? thAi.montage.roleNarration : thAi.montage.roleDirections}`,
    tone: "purple",
    durationSec: Math.round(plan.lines.reduce((sum, line) => sum + line.targetSec, 0)),
    title,
    shortTitle: thAi.montage.shortTitle,
    shots: used.map((id) => {
      const picture = poster?.(id);
      return { label: baseName(byId.get(id)?.name ?? id), ...(picture ? { poster: picture } : {}) };
    }),
    coverage: {
      level: "ok",
      text: thAi.montage.coverage(
        used.length,
        clips.length,
        plan.lines.length,
        shots,
        paceLabel(settings.pace),
      ),
    },
    outline: plan.lines.map((line) => ({
      k: line.beat,
      v: `${line.direction ?? line.text} · ${line.shots.length} ${thAi.montage.shotsWord}`,
    })),
    selected: true,
    ratios: [project.ratio],
    concept: {
      title,
      beats: [],
      gaps: [],
      clipsUsed: used,
      footageVo: { lines: plan.lines, montage: settings },
    },
  };
}
