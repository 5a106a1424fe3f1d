// The word editor of the storyboard: the clip's words as the review map lays them out, a
// selection over the words that can be edited (a cold open's words are edited at their own
// scene), and what cutting or restoring that selection does to the clip's cut record.
import type { ManualCut, TranscriptMap } from "../cut";
import type { ClipTightness } from "../project/types";
import {
  mergeManualCuts,
  restoreRanges,
  scenesLeftEmpty,
  selectionToCuts,
  type DisplayWord,
  type RestoreContext,
  type ReviewMap,
} from "../review";
import { cutToLimit } from "../thai/graphemes";
import { thBoard } from "../../i18n/thBoard";

const T = () => thBoard.words;

/** A word of the editor with its place: `index` in the selectable list, −1 for cold-open words. */
export interface EditorWord extends DisplayWord {
  index: number;
  sceneNumber: number;
}

export interface EditorLine {
  phraseId: string;
  words: EditorWord[];
}

export interface EditorScene {
  sceneId: string;
  number: number;
  beat: string;
  coldOpenOf?: number;
  lines: EditorLine[];
}

export interface EditorModel {
  scenes: EditorScene[];
  /** The words that can be selected, in order; `index` points into this list. */
  selectable: EditorWord[];
}

export function editorModel(map: ReviewMap): EditorModel {
  const selectable: EditorWord[] = [];
  const scenes = map.scenes.map((scene) => {
    const cold = scene.coldOpenOf !== undefined;
    const out: EditorScene = {
      sceneId: scene.sceneId,
      number: scene.number,
      beat: scene.beat,
      lines: scene.lines.map((line) => ({
        phraseId: line.phraseId,
        words: line.words.map((w) => {
          const word: EditorWord = { ...w, index: -1, sceneNumber: scene.number };
          if (!cold) {
            word.index = selectable.length;
            selectable.push(word);
          }
          return word;
        }),
      })),
    };
    if (cold) out.coldOpenOf = scene.coldOpenOf;
    return out;
  });
  return { scenes, selectable };
}

export interface Selection {
  anchor: number;
  focus: number;
}

/** The selected words, in order. */
export function selectedWords(model: EditorModel, sel: Selection | null): EditorWord[] {
  if (!sel) return [];
  const lo = Math.max(0, Math.min(sel.anchor, sel.focus));
  const hi = Math.min(model.selectable.length - 1, Math.max(sel.anchor, sel.focus));
  return model.selectable.slice(lo, hi + 1);
}

const LATIN_OR_DIGIT = /[A-Za-z0-9]/;

/** A space between two words when either side of the join is a Latin letter or a digit. */
export function needsSpace(first: string, second: string): boolean {
  if (first === "") return false;
  return LATIN_OR_DIGIT.test(first.slice(-1)) || LATIN_OR_DIGIT.test(second.slice(0, 1));
}

/** Words joined as the editor shows them: Thai words run together. */
export function joinEditorWords(words: readonly { text: string }[]): string {
  let out = "";
  for (const w of words) out += (needsSpace(out, w.text) ? " " : "") + w.text;
  return out;
}

/** The selection's text in a quote, cut to `limit` characters with "…". */
export function quoted(words: readonly { text: string }[], limit: number): string {
  const text = joinEditorWords(words);
  const cut = cutToLimit(text, limit);
  return cut.length < text.length ? `${cut}…` : text;
}

/** Seconds from the first word's start to the last word's end. */
export function spanSec(words: readonly { start: number; end: number }[]): number {
  if (words.length === 0) return 0;
  return Math.max(0, words[words.length - 1].end - words[0].start);
}

/** The last heard word at or before the clock (+0.02 s): the word that plays. */
export function playingWord(model: EditorModel, clock: number | null): string | null {
  if (clock === null) return null;
  let id: string | null = null;
  let best = -Infinity;
  for (const scene of model.scenes) {
    for (const line of scene.lines) {
      for (const w of line.words) {
        if (w.heard && w.outAt !== undefined && w.outAt <= clock + 0.02 && w.outAt > best) {
          best = w.outAt;
          id = w.id;
        }
      }
    }
  }
  return id;
}

export type CutOutcome =
  | { kind: "warning"; text: string }
  | { kind: "none" }
  | { kind: "cut"; tightness: ClipTightness; label: string; status: string; cuts: ManualCut[] };

/**
 * Cutting the heard words of a selection: refused with the warning when a scene would be left
 * with nothing heard; otherwise the word ranges join the clip's manual cuts.
 */
export function cutSelection(
  map: ReviewMap,
  model: EditorModel,
  sel: Selection | null,
  tightness: ClipTightness,
  transcripts: TranscriptMap,
): CutOutcome {
  const heard = selectedWords(model, sel).filter((w) => w.heard);
  if (heard.length === 0) return { kind: "none" };
  const ids = heard.map((w) => w.id);
  const empty = scenesLeftEmpty(map, ids);
  if (empty.length > 0) return { kind: "warning", text: T().allWords(empty) };
  const cuts = selectionToCuts(map, ids, transcripts);
  const manual = mergeManualCuts(tightness.manual ?? [], cuts);
  const text = quoted(heard, 24);
  const sec = heard.reduce((sum, w) => sum + Math.max(0, w.end - w.start), 0);
  return {
    kind: "cut",
    tightness: { ...tightness, manual },
    label: T().cutLabel(text),
    status: T().cutStatus(text, sec),
    cuts,
  };
}

/** Restoring the cut words of a selection: keep entries stop the level from cutting them again. */
export function restoreSelection(
  model: EditorModel,
  sel: Selection | null,
  tightness: ClipTightness,
  ctx: RestoreContext,
): { tightness: ClipTightness; label: string; status: string } | null {
  const cut = selectedWords(model, sel).filter((w) => !w.heard);
  if (cut.length === 0) return null;
  const ranges = cut.map((w) => ({ sourceId: w.sourceId, firstWord: w.from, lastWord: w.to }));
  return {
    tightness: restoreRanges(tightness, ranges, ctx),
    label: T().restoreLabel,
    status: T().restoreStatus(quoted(cut, 24)),
  };
}

/** The manual cuts of words (not of sounds), with their total length in the source. */
export function manualWordCuts(
  tightness: ClipTightness | undefined,
  transcripts: TranscriptMap,
): { cuts: ManualCut[]; sec: number } {
  const cuts = (tightness?.manual ?? []).filter((c) => !c.sound);
  let sec = 0;
  for (const c of cuts) {
    const words = transcripts[c.sourceId]?.words ?? [];
    const a = words[c.firstWord];
    const b = words[c.lastWord];
    if (a && b) sec += Math.max(0, b.end - a.start);
  }
  return { cuts, sec };
}

/** The record without its manual cuts of words. */
export function withoutManualCuts(tightness: ClipTightness): ClipTightness {
  const kept = (tightness.manual ?? []).filter((c) => c.sound);
  const next: ClipTightness = { ...tightness };
  if (kept.length) next.manual = kept;
  else delete next.manual;
  return next;
}

/** Where a key moves the selection, or null for a key the word area does not move with. */
export function moveSelection(
  sel: Selection | null,
  key: string,
  shift: boolean,
  count: number,
): Selection | null {
  if (count === 0 || (key !== "ArrowRight" && key !== "ArrowLeft")) return null;
  const from = sel ? sel.focus : -1;
  const focus = Math.max(0, Math.min(count - 1, from + (key === "ArrowRight" ? 1 : -1)));
  if (shift && sel) return { anchor: sel.anchor, focus };
  return { anchor: focus, focus };
}
