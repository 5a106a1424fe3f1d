// What the page measures of one ratio of a rendered (or about to be rendered) clip: length, how
// fast the picture changes, what is heard first, b-roll coverage, subtitles, logo and music
// credit. The review's checks and limits read only these facts.
import type { FinishPlan, FinishScene } from "../finish";
import type { Channel, Clip, Ratio, RenderRecord } from "../project/types";

export interface ClipFacts {
  kind: "footage" | "voiceover";
  ratio: Ratio;
  contentSec: number;
  totalSec: number;
  rendered: boolean;
  /** Null when the intro is a clip whose length is unknown. */
  introSec: number | null;
  hookSec: number;
  coverTemplate: boolean;
  hookText: string;
  first3s: string;
  firstWordSec: number | null;
  scenes: number;
  cuts: number;
  cutsPerMin: number;
  words: number;
  wordsPerSec: number;
  longestStill: { from: number; to: number; sec: number } | null;
  brollPct: number | null;
  brollSlots: number;
  zoomScenes: number;
  cards: number;
  transitions: number;
  coldOpen: boolean;
  coldOpenGapSec: number | null;
  coldOpenMinGapSec: number | null;
  sfxDensity: string;
  sfx: { t: number; kind: string; sound: string }[];
  subtitles: { on: boolean; position: string; emphasis: string; lineBreak: string; size: number };
  logoCorner: string | null;
  captionsUnderUi: boolean;
  size?: { width: number; height: number };
  music: { song: string | null; cc: boolean; creditInRender: boolean };
  /** The clip ends in the middle of a sentence. */
  endsMidSentence: boolean;
}

export interface FactsInput {
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  /** The cut view on the output timeline (content time, without the intro). */
  scenes: readonly FinishScene[];
  finish: FinishPlan;
  /** Spoken words on the content timeline. */
  words: readonly { text: string; start: number; end: number }[];
  /** B-roll pictures on the content timeline. */
  broll?: readonly { start: number; end: number }[];
  brollSlots?: number;
  /** Starts of motion-graphic cards on the content timeline. */
  cardStarts?: readonly number[];
  render?: RenderRecord;
  coverTemplate: boolean;
  /** From the cold-open functions; null without a cold open. */
  coldOpen?: { gapSec: number; minGapSec: number } | null;
  /** 9:16 only: the subtitles sit below the caption zone of the apps. */
  captionsUnderUi?: boolean;
  subtitlesOn: boolean;
  endsMidSentence?: boolean;
}

const r1 = (t: number) => Math.round(t * 10) / 10;
const r3 = (t: number) => Math.round(t * 1000) / 1000;

const segmenter = new Intl.Segmenter("th", { granularity: "word" });

/** Word count by the Thai word segmenter. */
export function wordCount(text: string): number {
  let n = 0;
  for (const part of segmenter.segment(text)) if (part.isWordLike) n += 1;
  return n;
}

function bumperSec(plan: FinishPlan["intro"]): number | null {
  if (plan === null) return 0;
  if (plan.kind === "card") return plan.card.durationSec;
  return null;
}

function unionLength(spans: readonly { start: number; end: number }[]): number {
  const sorted = [...spans].filter((s) => s.end > s.start).sort((a, b) => a.start - b.start);
  let total = 0;
  let start = -Infinity;
  let end = -Infinity;
  for (const s of sorted) {
    if (s.start > end) {
      if (end > start) total += end - start;
      start = s.start;
      end = s.end;
    } else end = Math.max(end, s.end);
  }
  if (end > start) total += end - start;
  return total;
}

export function clipFacts(input: FactsInput): ClipFacts {
  const { channel, clip, finish } = input;
  const kind = clip.voiceover ? "voiceover" : "footage";
  const contentSec = r3(input.scenes[input.scenes.length - 1]?.outEnd ?? 0);
  const rendered = input.render !== undefined;
  const introCard = bumperSec(finish.intro);
  const outroCard = bumperSec(finish.outro) ?? 0;
  const introSec: number | null =
    typeof input.render?.introSec === "number" ? input.render.introSec : introCard;
  const totalSec = r3(
    (rendered ? input.render!.durationSec : undefined) ?? contentSec + (introCard ?? 0) + outroCard,
  );
  const first = input.scenes[0];
  const hookSec = r3(first ? first.outEnd - first.outStart : 0);
  const cover = clip.cover;
  const hookText = (
    input.coverTemplate && cover
      ? `${cover.line1 ?? ""} ${cover.line2 ?? ""}`
      : (clip.hookText ?? finish.hook?.text ?? "")
  )
    .replace(/\s+/g, " ")
    .trim();
  const intro = introSec ?? 0;
  const window = Math.max(0, 3 - intro);
  const first3s = input.words
    .filter((w) => w.start < window)
    .map((w) => w.text)
    .join("")
    .trim();
  const firstWord = input.words.find((w) => w.text.trim() !== "");
  const firstWordSec = firstWord ? r1(intro + firstWord.start) : null;

  // Picture changes on the content timeline.
  const changes = new Set<number>();
  const add = (t: number) => {
    if (t > 0.05 && t < contentSec - 0.05) changes.add(r1(t));
  };
  for (const scene of input.scenes) {
    add(scene.outStart);
    let at = scene.outStart;
    scene.ranges.forEach((range, i) => {
      if (i > 0) add(at);
      at += range.end - range.start;
    });
  }
  for (const b of input.broll ?? []) {
    add(b.start);
    add(b.end);
  }
  for (const t of input.cardStarts ?? []) add(t);
  const times = [...changes].sort((a, b) => a - b);
  let longestStill: ClipFacts["longestStill"] = null;
  const points = [0, ...times, contentSec];
  for (let i = 1; i < points.length; i++) {
    const sec = r1(points[i]! - points[i - 1]!);
    if (!longestStill || sec > longestStill.sec) {
      longestStill = { from: r1(points[i - 1]! + intro), to: r1(points[i]! + intro), sec };
    }
  }
  const words = wordCount(input.words.map((w) => w.text).join(" "));
  const subtitle = channel.style.subtitle;
  const logo = finish.logo as { corner?: string } | undefined;
  const credit = finish.track?.credit as { license?: string; line?: string } | undefined;
  const cc = Boolean(credit && (credit.license || credit.line));

  return {
    kind,
    ratio: input.ratio,
    contentSec,
    totalSec,
    rendered,
    introSec,
    hookSec,
    coverTemplate: input.coverTemplate,
    hookText,
    first3s,
    firstWordSec,
    scenes: input.scenes.length,
    cuts: times.length,
    cutsPerMin: contentSec > 0 ? r1((times.length * 60) / contentSec) : 0,
    words,
    wordsPerSec: contentSec > 0 ? r1(words / contentSec) : 0,
    longestStill,
    brollPct:
      kind === "voiceover" || contentSec <= 0
        ? null
        : Math.round((unionLength(input.broll ?? []) * 100) / contentSec),
    brollSlots: input.brollSlots ?? 0,
    zoomScenes: (clip.scenes ?? []).filter((s) => s.options?.zoom).length,
    cards: input.cardStarts?.length ?? 0,
    transitions: finish.transitions.length,
    coldOpen: Boolean(input.coldOpen),
    coldOpenGapSec: input.coldOpen ? r1(input.coldOpen.gapSec) : null,
    coldOpenMinGapSec: input.coldOpen ? r1(input.coldOpen.minGapSec) : null,
    sfxDensity: String(clip.finish?.sfxDensity ?? "normal"),
    sfx:
      clip.finish?.sfxOff === true
        ? []
        : finish.soundRows
            .filter((row) => !row.skipped && !row.paced)
            .map((row) => ({ t: row.t, kind: row.kind, sound: row.sound })),
    subtitles: {
      on: input.subtitlesOn,
      position: String(subtitle?.position ?? "bottom"),
      emphasis: String(subtitle?.emphasis ?? ""),
      lineBreak: String(subtitle?.lineBreak ?? ""),
      size: typeof subtitle?.size === "number" ? subtitle.size : 0,
    },
    logoCorner: logo?.corner ?? null,
    captionsUnderUi: input.ratio === "9:16" && input.subtitlesOn && input.captionsUnderUi === true,
    ...(input.render?.width !== undefined && input.render.height !== undefined
      ? { size: { width: input.render.width, height: input.render.height } }
      : {}),
    music: {
      song: finish.track ? (finish.track.file ?? finish.track.path ?? null) : null,
      cc,
      creditInRender: Boolean(input.render?.musicCredit),
    },
    endsMidSentence: input.endsMidSentence === true,
  };
}
