// The review map: word by word, what the viewer will hear of each scene and why the rest is cut;
// the creator's selections on it become manual cuts, and restoring a range undoes every kind of
// cut over it.
import {
  cutKeyOf,
  detectCuts,
  manualCutsOf,
  mergeManualCuts,
  scenePhraseIds,
  smoothDropsOf,
  timelineMap,
  trimDropsOf,
  type CutOptions,
  type CutRange,
  type ManualCut,
  type PlanScene,
  type ScenePlan,
  type TranscriptMap,
  type WordSpan,
} from "../cut";
import { joinWords, thaiWordGroups, type Phrase } from "../thai";
import type { ClipTightness, Word } from "../project/types";
import { kindLabel } from "./cutReport";
import {
  inRanges,
  isSpoken,
  levelOptions,
  mid,
  planOf,
  round3,
  wordReasons,
  type ReviewContext,
  type WordReason,
} from "./plans";

export interface WordCut {
  kind: string;
  label: string;
  reason?: string;
}

export interface DisplayWord {
  /** "{sourceId}:{first index}". */
  id: string;
  sourceId: string;
  from: number;
  to: number;
  text: string;
  start: number;
  end: number;
  heard: boolean;
  /** Output time when heard. */
  outAt?: number;
  cut?: WordCut;
}

export interface ReviewLine {
  phraseId: string;
  sourceId: string;
  words: DisplayWord[];
}

export interface ReviewScene {
  sceneId: string;
  beat: string;
  /** From 1, in play order. */
  number: number;
  /** The number of the scene a cold open replays; 0 when that scene is gone. */
  coldOpenOf?: number;
  lines: ReviewLine[];
}

export interface ReviewMap {
  scenes: ReviewScene[];
  heard: number;
  total: number;
}

function inManual(manual: readonly ManualCut[], sourceId: string, index: number): boolean {
  return manual.some(
    (c) => !c.sound && c.sourceId === sourceId && index >= c.firstWord && index <= c.lastWord,
  );
}

/**
 * The shown words of a phrase (spoken, in the loose plan) as runs of neighbours: a run ends at a
 * word not shown and at the edge of a manual cut, so a display word is never half cut by hand.
 */
function shownRuns(
  words: readonly Word[],
  phrase: Phrase,
  looseRanges: readonly CutRange[],
  manual: readonly ManualCut[],
): number[][] {
  const runs: number[][] = [];
  let run: number[] = [];
  let runCut = false;
  for (let i = phrase.firstWord; i <= phrase.lastWord && i < words.length; i++) {
    const w = words[i]!;
    if (!isSpoken(w) || !inRanges(looseRanges, phrase.sourceId, mid(w))) {
      if (run.length) runs.push(run);
      run = [];
      continue;
    }
    const cut = inManual(manual, phrase.sourceId, i);
    if (run.length && cut !== runCut) {
      runs.push(run);
      run = [];
    }
    runCut = cut;
    run.push(i);
  }
  if (run.length) runs.push(run);
  return runs;
}

function displayWord(sourceId: string, words: readonly Word[], from: number, to: number) {
  let text = "";
  for (let i = from; i <= to; i++) text += words[i]!.text.trim();
  const display: DisplayWord = {
    id: `${sourceId}:${from}`,
    sourceId,
    from,
    to,
    text: from === to ? words[from]!.text : text,
    start: words[from]!.start,
    end: words[to]!.end,
    heard: false,
  };
  return display;
}

/** Words shorter than this are timing slivers of a speech engine, not something heard. */
const HEARD_MIN_SEC = 0.005;

/**
 * The word of `from`..`to` that makes the display word heard: the first one lasting at least
 * 0.005 s (any of them when none does) that the tight plan plays.
 */
function heardWord(
  words: readonly Word[],
  from: number,
  to: number,
  plays: (w: Word) => boolean,
): Word | null {
  const all = words.slice(from, to + 1);
  const lasting = all.filter((w) => w.end - w.start >= HEARD_MIN_SEC);
  return (lasting.length ? lasting : all).find(plays) ?? null;
}

const REASON_RANK: Readonly<Record<string, number>> = { manual: 3, smooth: 2 };

/** Why a display word is cut: its words' reasons, manual before smoothing before the rest. */
function strongestReason(
  reasons: ReadonlyMap<number, WordReason>,
  from: number,
  to: number,
): WordReason | undefined {
  let best: WordReason | undefined;
  for (let i = from; i <= to; i++) {
    const r = reasons.get(i);
    if (r && (!best || (REASON_RANK[r.kind] ?? 1) > (REASON_RANK[best.kind] ?? 1))) best = r;
  }
  return best;
}

/**
 * The map of the storyboard: a loose plan (the channel's base cut) gives the words shown, grouped
 * into Thai words, and the tight plan (the clip's level) decides which are heard. `plans` are
 * accepted for the caller's convenience; the map plans both itself so that it always matches the
 * options.
 */
export function reviewMap(
  scenes: readonly PlanScene[],
  _plans: readonly ScenePlan[] | null,
  ctx: ReviewContext,
): ReviewMap {
  const tightOptions = levelOptions(ctx);
  const looseOptions: CutOptions = {
    ...levelOptions({ ...ctx, clip: { tightness: undefined } }),
    manual: [],
  };
  const loose = planOf(scenes, ctx, looseOptions);
  const tight = planOf(scenes, ctx, tightOptions);
  const timeline = timelineMap(tight.ranges);
  const manual = manualCutsOf(ctx.clip.tightness);
  const trimmed = new Map(
    tightOptions.level === 5 ? trimDropsOf(ctx.clip.tightness).map((d) => [d.phraseId, d]) : [],
  );
  const byId = new Map(ctx.phrases.map((p) => [p.id, p] as const));
  const numberOf = new Map(scenes.map((s, i) => [s.id, i + 1] as const));
  const reasonsCache = new Map<string, ReturnType<typeof wordReasons>>();
  const reasonsOf = (sourceId: string) => {
    let reasons = reasonsCache.get(sourceId);
    if (!reasons) {
      reasons = wordReasons(sourceId, ctx.transcripts[sourceId]?.words ?? [], tightOptions);
      reasonsCache.set(sourceId, reasons);
    }
    return reasons;
  };

  const map: ReviewMap = { scenes: [], heard: 0, total: 0 };
  scenes.forEach((scene, index) => {
    const looseRanges = loose.scenes[index]?.ranges ?? [];
    const tightRanges = tight.scenes[index]?.ranges ?? [];
    const out: ReviewScene = { sceneId: scene.id, beat: scene.beat, number: index + 1, lines: [] };
    if (scene.coldOpenOf) out.coldOpenOf = numberOf.get(scene.coldOpenOf) ?? 0;
    // The loose plan shows the trimmed sentences too; the tight one does not play them.
    const ids = scenePhraseIds(scene, looseOptions);
    for (const id of ids) {
      const phrase = byId.get(id);
      if (!phrase) continue;
      const words = ctx.transcripts[phrase.sourceId]?.words ?? [];
      const line: ReviewLine = { phraseId: id, sourceId: phrase.sourceId, words: [] };
      for (const run of shownRuns(words, phrase, looseRanges, manual)) {
        for (const group of thaiWordGroups(run.map((i) => words[i]!))) {
          const from = run[group.first]!;
          const to = run[group.last]!;
          const display = displayWord(phrase.sourceId, words, from, to);
          const played = inManual(manual, phrase.sourceId, from)
            ? null
            : heardWord(words, from, to, (w) => inRanges(tightRanges, phrase.sourceId, mid(w)));
          if (played) {
            display.heard = true;
            const at = timeline.outputTime(phrase.sourceId, mid(played));
            if (at !== null) display.outAt = round3(at);
          } else {
            const drop = trimmed.get(id);
            if (drop) {
              display.cut = { kind: "sentence", label: kindLabel("sentence") };
              if (drop.reason) display.cut.reason = drop.reason;
            } else {
              const reason = strongestReason(reasonsOf(phrase.sourceId), from, to);
              const kind = reason?.kind ?? "other";
              display.cut = { kind, label: kindLabel(kind) };
              if (reason?.reason) display.cut.reason = reason.reason;
            }
          }
          line.words.push(display);
          map.total += 1;
          if (display.heard) map.heard += 1;
        }
      }
      if (line.words.length > 0) out.lines.push(line);
    }
    map.scenes.push(out);
  });
  return map;
}

/** Consecutive selected words of one line (same source) become one manual cut by `me`. */
export function selectionToCuts(
  map: ReviewMap,
  selected: ReadonlySet<string> | readonly string[],
  transcripts: TranscriptMap,
): ManualCut[] {
  const chosen = new Set(selected);
  const cuts: ManualCut[] = [];
  for (const scene of map.scenes) {
    for (const line of scene.lines) {
      let run: DisplayWord[] = [];
      const close = () => {
        if (run.length === 0) return;
        const first = run[0]!.from;
        const last = run[run.length - 1]!.to;
        const words = transcripts[line.sourceId]?.words ?? [];
        cuts.push({
          sourceId: line.sourceId,
          firstWord: first,
          lastWord: last,
          text: joinWords(words, first, last),
          by: "me",
        });
        run = [];
      };
      for (const word of line.words) {
        if (chosen.has(word.id)) run.push(word);
        else close();
      }
      close();
    }
  }
  return cuts;
}

/** Numbers of the scenes whose heard words would all be cut by the selection. */
export function scenesLeftEmpty(
  map: ReviewMap,
  selected: ReadonlySet<string> | readonly string[],
): number[] {
  const chosen = new Set(selected);
  return map.scenes
    .filter((scene) => {
      const heard = scene.lines.flatMap((l) => l.words).filter((w) => w.heard);
      return heard.length > 0 && heard.every((w) => chosen.has(w.id));
    })
    .map((scene) => scene.number);
}

/** Manual cuts of word ranges, with their text from the transcripts. */
export function manualCutsFromRanges(
  ranges: readonly WordSpan[],
  transcripts: TranscriptMap,
  by = "me",
  reason?: string,
): ManualCut[] {
  return ranges
    .filter((r) => r.firstWord <= r.lastWord)
    .map((r) => {
      const cut: ManualCut = {
        sourceId: r.sourceId,
        firstWord: r.firstWord,
        lastWord: r.lastWord,
        text: joinWords(transcripts[r.sourceId]?.words ?? [], r.firstWord, r.lastWord),
        by,
      };
      if (reason) cut.reason = reason;
      return cut;
    });
}

export { mergeManualCuts };

const overlapsSpan = (a: WordSpan, b: WordSpan): boolean =>
  a.sourceId === b.sourceId && a.firstWord <= b.lastWord && a.lastWord >= b.firstWord;

export interface RestoreContext {
  transcripts: TranscriptMap;
  phrases: readonly Phrase[];
  /** The options whose automatic cuts a restore keeps out. */
  cut: Pick<CutOptions, "removeFillers" | "fillerWords" | "stutters">;
}

/**
 * The clip's cut state with the ranges restored: manual cuts over them are split around them
 * (pieces keep their recomputed text, empty pieces go), automatic cuts over them are kept out,
 * smoothing and trim drops over them are removed; emptied fields are deleted.
 */
export function restoreRanges(
  state: ClipTightness,
  ranges: readonly WordSpan[],
  ctx: RestoreContext,
): ClipTightness {
  const next: ClipTightness = { ...state };
  let manual = manualCutsOf(state);
  for (const range of ranges) {
    manual = manual.flatMap((c) => {
      if (c.sound || !overlapsSpan(c, range)) {
        if (c.sound && c.sourceId === range.sourceId) {
          // A sound cut sits between the words around it.
          const lo = Math.min(c.firstWord, c.lastWord);
          const hi = Math.max(c.firstWord, c.lastWord);
          if (lo <= range.lastWord && hi >= range.firstWord) return [];
        }
        return [c];
      }
      const words = ctx.transcripts[c.sourceId]?.words ?? [];
      const pieces: ManualCut[] = [];
      const piece = (first: number, last: number) => {
        if (first > last) return;
        const text = joinWords(words, first, last);
        if (text.trim() === "") return;
        pieces.push({ ...c, firstWord: first, lastWord: last, text });
      };
      piece(c.firstWord, range.firstWord - 1);
      piece(range.lastWord + 1, c.lastWord);
      return pieces;
    });
  }
  if (manual.length > 0) next.manual = manual;
  else delete next.manual;

  const keep = new Set(Array.isArray(state.keep) ? state.keep : []);
  for (const range of ranges) {
    const words = ctx.transcripts[range.sourceId]?.words ?? [];
    for (const d of detectCutsOf(range.sourceId, words, ctx.cut)) {
      if (overlapsSpan({ sourceId: range.sourceId, ...d }, range)) keep.add(d.key);
    }
  }
  if (keep.size > 0) next.keep = [...keep];
  else delete next.keep;

  if (state.smooth) {
    const dropped = smoothDropsOf(state).filter((d) => !ranges.some((r) => overlapsSpan(d, r)));
    next.smooth = { ...state.smooth, dropped };
  }
  if (state.trim) {
    const byId = new Map(ctx.phrases.map((p) => [p.id, p] as const));
    const dropped = trimDropsOf(state).filter((d) => {
      const phrase = byId.get(d.phraseId);
      return !phrase || !ranges.some((r) => overlapsSpan(phrase, r));
    });
    next.trim = { ...state.trim, dropped };
  }
  return next;
}

function detectCutsOf(
  sourceId: string,
  words: Parameters<typeof detectCuts>[1],
  options: RestoreContext["cut"],
) {
  return detectCuts(sourceId, words, options).map((d) => ({
    key: cutKeyOf(sourceId, d.firstWord, d.lastWord),
    firstWord: d.firstWord,
    lastWord: d.lastWord,
  }));
}
