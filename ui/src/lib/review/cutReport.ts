// The list of what was cut (the storyboard's "what was cut"): per scene, the words the level
// removes with the reason, the manual cuts of sounds, the sentences the AI trim dropped and the
// pauses; its one-line summary; and what each of the five levels would leave.
import {
  TIGHTNESS_LEVELS,
  cutKeyOf,
  manualCutsOf,
  scenePhraseIds,
  trimDropsOf,
  type CutRange,
  type LevelNumber,
  type PlanScene,
} from "../cut";
import { joinWords } from "../thai";
import type { Word } from "../project/types";
import { thReview } from "../../i18n/thReview";
import {
  inRanges,
  isSpoken,
  levelOptions,
  manualLabel,
  mid,
  minutesText,
  planOf,
  round3,
  subtractRanges,
  uncutOptions,
  wordReasons,
  type ReviewContext,
} from "./plans";
import { cutEndToLimit } from "../thai/graphemes";

export type CutKind = "filler" | "stutter" | "smooth" | "sentence" | "manual" | "other";

export interface CutItem {
  key: string;
  kind: CutKind;
  sceneId: string;
  text: string;
  before: string;
  after: string;
  reason?: string;
  sec: number;
  phraseId?: string;
}

export interface SceneCuts {
  sceneId: string;
  beat: string;
  items: CutItem[];
  pauses: number;
  pauseSec: number;
}

export interface CutReport {
  scenes: SceneCuts[];
  /** Items other than sentences. */
  words: number;
  sentences: number;
  pauses: number;
  pauseSec: number;
}

const CONTEXT_CHARS = 16;
const PAUSE_MIN_SEC = 0.05;

export function kindLabel(kind: string): string {
  return thReview.kinds[kind] ?? thReview.kinds.other!;
}

/** A span of text of one scene: cut or kept, with its words' times. */
interface Piece {
  text: string;
  cut: boolean;
  key?: string;
  kind?: CutKind;
  reason?: string;
  start?: number;
  end?: number;
  sourceId?: string;
  first?: number;
  last?: number;
}

/** Up to 16 visible characters of kept text, ending (or starting) at a word edge when cut short. */
function context(pieces: readonly Piece[], from: number, step: 1 | -1): string {
  let text = "";
  for (let i = from; i >= 0 && i < pieces.length; i += step) {
    const p = pieces[i]!;
    if (p.cut) continue;
    text = step === 1 ? text + p.text : p.text + text;
    if ([...text.replace(/\s/g, "")].length >= CONTEXT_CHARS) break;
  }
  const chars = [...text];
  let visible = 0;
  const picked: string[] = [];
  const walk = step === 1 ? chars : [...chars].reverse();
  let shortened = false;
  for (const ch of walk) {
    if (visible >= CONTEXT_CHARS) {
      shortened = true;
      break;
    }
    picked.push(ch);
    if (!/\s/.test(ch)) visible += 1;
  }
  let out = step === 1 ? picked.join("") : picked.reverse().join("");
  if (shortened) {
    // End at a blank when one lies inside the kept part, so no word is cut in half.
    const blank = step === 1 ? out.lastIndexOf(" ") : out.indexOf(" ");
    if (blank > 0 && blank < out.length - 1) {
      out = step === 1 ? out.slice(0, blank) : out.slice(blank + 1);
    }
  }
  return out.replace(/\s+/g, " ").trim();
}

function joinPieceText(words: readonly Word[], first: number, last: number): string {
  return joinWords(words, first, last).replace(/\s+/g, " ").trim();
}

export function cutReport(scenes: readonly PlanScene[], ctx: ReviewContext): CutReport {
  const options = levelOptions(ctx);
  const uncut = uncutOptions(options);
  const looseScenes = planOf(scenes, ctx, uncut).scenes;
  const cutScenes = planOf(scenes, ctx, options).scenes;
  const reasonsBySource = new Map<string, ReturnType<typeof wordReasons>>();
  const reasonsOf = (sourceId: string) => {
    let reasons = reasonsBySource.get(sourceId);
    if (!reasons) {
      reasons = wordReasons(sourceId, ctx.transcripts[sourceId]?.words ?? [], options);
      reasonsBySource.set(sourceId, reasons);
    }
    return reasons;
  };
  const byId = new Map(ctx.phrases.map((p) => [p.id, p] as const));
  const manualSounds = manualCutsOf(ctx.clip.tightness).filter((c) => c.sound);
  const trimDrops = options.level === 5 ? trimDropsOf(ctx.clip.tightness) : [];

  const report: CutReport = { scenes: [], words: 0, sentences: 0, pauses: 0, pauseSec: 0 };
  scenes.forEach((scene, index) => {
    const uncutRanges: CutRange[] = looseScenes[index]?.ranges ?? [];
    const cutRanges: CutRange[] = cutScenes[index]?.ranges ?? [];
    const pieces: Piece[] = [];
    const heardMids: { source: string; t: number }[] = [];
    for (const id of scenePhraseIds(scene, options)) {
      const phrase = byId.get(id);
      const words = phrase ? (ctx.transcripts[phrase.sourceId]?.words ?? []) : [];
      if (!phrase) continue;
      const reasons = reasonsOf(phrase.sourceId);
      for (let i = phrase.firstWord; i <= phrase.lastWord && i < words.length; i++) {
        const w = words[i]!;
        if (!isSpoken(w)) {
          pieces.push({ text: " ", cut: false });
          continue;
        }
        const t = mid(w);
        heardMids.push({ source: phrase.sourceId, t });
        const cut =
          inRanges(uncutRanges, phrase.sourceId, t) && !inRanges(cutRanges, phrase.sourceId, t);
        const reason = cut ? reasons.get(i) : undefined;
        const piece: Piece = {
          text: w.text,
          cut,
          start: w.start,
          end: w.end,
          sourceId: phrase.sourceId,
          first: i,
          last: i,
        };
        if (cut) {
          piece.key = reason?.key ?? cutKeyOf(phrase.sourceId, i, i);
          piece.kind = (reason?.kind as CutKind | undefined) ?? "other";
          if (reason?.reason) piece.reason = reason.reason;
        }
        pieces.push(piece);
      }
      pieces.push({ text: " ", cut: false });
    }

    const items: CutItem[] = [];
    for (let i = 0; i < pieces.length; i++) {
      const p = pieces[i]!;
      if (!p.cut) continue;
      let j = i;
      // Consecutive cut words with the same key (blanks between them included) form one item.
      while (j + 1 < pieces.length) {
        let k = j + 1;
        while (k < pieces.length && !pieces[k]!.cut && pieces[k]!.text.trim() === "") k += 1;
        const next = pieces[k];
        if (!next?.cut || next.key !== p.key || next.sourceId !== p.sourceId) break;
        j = k;
      }
      const last = pieces[j]!;
      const words = ctx.transcripts[p.sourceId!]?.words ?? [];
      const key =
        p.kind === "other" ? cutKeyOf(p.sourceId!, p.first!, last.last!) : (p.key as string);
      const item: CutItem = {
        key,
        kind: p.kind!,
        sceneId: scene.id,
        text: joinPieceText(words, p.first!, last.last!),
        before: context(pieces, i - 1, -1),
        after: context(pieces, j + 1, 1),
        sec: round3(last.end! - p.start!),
      };
      if (p.reason) item.reason = p.reason;
      items.push(item);
      i = j;
    }

    const soundCuts: CutRange[] = [];
    for (const c of manualSounds) {
      const sound = c.sound!;
      const t = (sound.start + sound.end) / 2;
      if (!inRanges(uncutRanges, c.sourceId, t) || inRanges(cutRanges, c.sourceId, t)) continue;
      soundCuts.push({ source: c.sourceId, start: sound.start, end: sound.end });
      const words = ctx.transcripts[c.sourceId]?.words ?? [];
      const lastWord = Math.max(c.firstWord, c.lastWord);
      const item: CutItem = {
        key: cutKeyOf(c.sourceId, c.firstWord, c.lastWord),
        kind: "manual",
        sceneId: scene.id,
        text: thReview.noWordsSound,
        before: cutEndToLimit(
          joinPieceText(words, Math.max(0, lastWord - 3), lastWord),
          CONTEXT_CHARS,
        ),
        after: "",
        reason: manualLabel(c),
        sec: round3(sound.end - sound.start),
      };
      items.push(item);
    }

    for (const drop of trimDrops) {
      const inScene = drop.sceneId
        ? drop.sceneId === scene.id
        : scene.keepPhraseIds.includes(drop.phraseId);
      if (!inScene) continue;
      const phrase = byId.get(drop.phraseId);
      const item: CutItem = {
        key: `trim:${drop.phraseId}`,
        kind: "sentence",
        sceneId: scene.id,
        text: drop.text ?? phrase?.text ?? "",
        before: "",
        after: "",
        sec: 0,
        phraseId: drop.phraseId,
      };
      if (drop.reason) item.reason = drop.reason;
      items.push(item);
    }

    let pauses = 0;
    let pauseSec = 0;
    for (const piece of subtractRanges(uncutRanges, cutRanges)) {
      const length = piece.end - piece.start;
      if (length < PAUSE_MIN_SEC) continue;
      const inside = (source: string, t: number) =>
        source === piece.source && t >= piece.start && t <= piece.end;
      if (heardMids.some((m) => inside(m.source, m.t))) continue;
      if (soundCuts.some((s) => inside(s.source, (s.start + s.end) / 2))) continue;
      pauses += 1;
      pauseSec += length;
    }

    report.scenes.push({
      sceneId: scene.id,
      beat: scene.beat,
      items,
      pauses,
      pauseSec: round3(pauseSec),
    });
    report.words += items.filter((item) => item.kind !== "sentence").length;
    report.sentences += items.filter((item) => item.kind === "sentence").length;
    report.pauses += pauses;
    report.pauseSec += pauseSec;
  });
  report.pauseSec = round3(report.pauseSec);
  return report;
}

/** "ตัดคำ n จุด · ช่วงเงียบ n จุด (s วิ) · n ประโยค", or "ไม่มีอะไรถูกตัด". */
export function cutSummary(report: CutReport): string {
  const S = thReview.summary;
  const parts: string[] = [];
  if (report.words > 0) parts.push(S.words(report.words));
  if (report.pauses > 0) parts.push(S.pauses(report.pauses, Math.round(report.pauseSec)));
  if (report.sentences > 0) parts.push(S.sentences(report.sentences));
  return parts.length > 0 ? parts.join(" · ") : S.nothing;
}

export interface LevelEstimate {
  level: LevelNumber;
  beforeSec: number;
  afterSec: number;
  cutSec: number;
  /** Pieces of at least 0.05 s removed from the uncut ranges. */
  cuts: number;
  /** Ranges left. */
  ranges: number;
}

/** What each of the five levels leaves of the clip (the clip's tweaks only at its own level). */
export function levelEstimates(scenes: readonly PlanScene[], ctx: ReviewContext): LevelEstimate[] {
  const own = levelOptions(ctx);
  const uncut = planOf(scenes, ctx, { ...uncutOptions(own), trimDropped: [] });
  return TIGHTNESS_LEVELS.map(({ level }) => {
    const plan = planOf(scenes, ctx, levelOptions(ctx, level));
    const removed = subtractRanges(uncut.ranges, plan.ranges).filter(
      (r) => r.end - r.start >= PAUSE_MIN_SEC,
    );
    return {
      level,
      beforeSec: round3(uncut.totalSec),
      afterSec: round3(plan.totalSec),
      cutSec: round3(Math.max(0, uncut.totalSec - plan.totalSec)),
      cuts: removed.length,
      ranges: plan.ranges.length,
    };
  });
}

/** "1:05 → 0:48 (ตัด 17 วิ, 12 จุด)". */
export function estimateText(estimate: LevelEstimate): string {
  return thReview.estimate(
    minutesText(estimate.beforeSec),
    minutesText(estimate.afterSec),
    Math.round(estimate.cutSec),
    estimate.cuts,
  );
}
