// The subtitle lines of one storyboard scene: the words each played range keeps (as the captions
// will show them), a selection of words inside one source, and what the selection does to the
// clip when it is lifted to open the clip or put in place of the hook.
import {
  coldOpenScene,
  insertColdOpen,
  isColdOpen,
  manualCutsOf,
  type PlanScene,
  type ScenePlan,
  type TranscriptMap,
} from "../cut";
import type { Channel, Clip } from "../project/types";
import { captionEditUnits, type CaptionEdit, type CaptionEditUnit } from "../review";
import type { Phrase } from "../thai";
import { joinEditorWords } from "./wordEdit";

export interface LineWord {
  /** The word's index in its source's transcript. */
  index: number;
  text: string;
  start: number;
  end: number;
}

export interface SubtitleLine extends CaptionEditUnit {
  words: LineWord[];
}

/** Words of one source, first to last (transcript indexes, inclusive). */
export interface LineSelection {
  sourceId: string;
  first: number;
  last: number;
}

/** A selection longer than this makes a weak hook. */
export const HOOK_MAX_SEC = 6;

function spoken(word: { type?: string; text: string }): boolean {
  return (word.type === undefined || word.type === "word") && word.text.trim() !== "";
}

/** The scene's lines: one per played range, its words without the ones cut by hand. */
export function sceneLines(
  plan: Pick<ScenePlan, "ranges"> | undefined,
  transcripts: TranscriptMap,
  clip: { captionEdits?: unknown; tightness?: Clip["tightness"] },
): SubtitleLine[] {
  if (!plan) return [];
  const edits = (Array.isArray(clip.captionEdits) ? clip.captionEdits : []) as CaptionEdit[];
  const cuts = manualCutsOf(clip.tightness).filter((c) => !c.sound);
  const units = captionEditUnits(plan.ranges, transcripts, edits, cuts);
  return units.map((unit) => {
    const words = transcripts[unit.sourceId]?.words ?? [];
    const line: LineWord[] = [];
    for (let i = unit.firstWord; i <= unit.lastWord; i++) {
      const w = words[i];
      if (!w || !spoken(w)) continue;
      if (cuts.some((c) => c.sourceId === unit.sourceId && i >= c.firstWord && i <= c.lastWord))
        continue;
      line.push({ index: i, text: w.text, start: w.start, end: w.end });
    }
    // Unedited, the line reads as its shown words (a word cut by hand inside it is gone).
    return { ...unit, text: unit.edited ? unit.text : joinEditorWords(line), words: line };
  });
}

/**
 * A press on a word: the first press selects it, a press on another word of the same source
 * extends the single-word selection to it, anything else starts again.
 */
export function pressLineWord(
  sel: LineSelection | null,
  sourceId: string,
  index: number,
): LineSelection {
  if (!sel || sel.first !== sel.last || sel.sourceId !== sourceId || sel.first === index) {
    return { sourceId, first: index, last: index };
  }
  return { sourceId, first: Math.min(sel.first, index), last: Math.max(sel.last, index) };
}

export interface SelectionFacts {
  text: string;
  sec: number;
  single: boolean;
}

/** The selected words' text (Thai words run together) and length in the source. */
export function selectionFacts(sel: LineSelection, transcripts: TranscriptMap): SelectionFacts {
  const words = transcripts[sel.sourceId]?.words ?? [];
  const picked = words.slice(sel.first, sel.last + 1).filter(spoken);
  const a = words[sel.first];
  const b = words[sel.last];
  return {
    text: joinEditorWords(picked),
    sec: a && b ? Math.round(Math.max(0, b.end - a.start) * 1000) / 1000 : 0,
    single: sel.first === sel.last,
  };
}

/** The phrases the selection touches, in order. */
export function selectedPhraseIds(sel: LineSelection, phrases: readonly Phrase[]): string[] {
  return phrases
    .filter(
      (p) => p.sourceId === sel.sourceId && p.firstWord <= sel.last && p.lastWord >= sel.first,
    )
    .map((p) => p.id);
}

/** The length trim's dropped sentences without the chosen phrases (they are wanted now). */
function undropped(clip: Clip, phraseIds: readonly string[]): Clip {
  const trim = clip.tightness?.trim;
  if (!trim || !Array.isArray(trim.dropped)) return clip;
  const chosen = new Set(phraseIds);
  const dropped = trim.dropped.filter((d) => !chosen.has(String(d.phraseId)));
  if (dropped.length === trim.dropped.length) return clip;
  return { ...clip, tightness: { ...clip.tightness!, trim: { ...trim, dropped } } };
}

const span = (sel: LineSelection) => ({
  sourceId: sel.sourceId,
  firstWord: sel.first,
  lastWord: sel.last,
});

/**
 * The selection as the clip's opening: a cold-open scene of exactly those words, copied from the
 * scene they belong to (a cold open's own source scene when lifted from the cold open), with the
 * clip's cold-open setting on. Null without a board or without a phrase under the words.
 */
export function liftToOpening(
  clip: Clip,
  sceneId: string,
  sel: LineSelection,
  phrases: readonly Phrase[],
  transcripts: TranscriptMap,
): { clip: Clip; coldId: string } | null {
  const board = clip.board;
  const phraseIds = selectedPhraseIds(sel, phrases);
  if (!board || phraseIds.length === 0) return null;
  const scenes = board.scenes as PlanScene[];
  const from = scenes.find((s) => s.id === sceneId);
  const source = from && isColdOpen(from) ? String(from.coldOpenOf) : sceneId;
  const text = selectionFacts(sel, transcripts).text;
  const cold: PlanScene = {
    ...coldOpenScene(clip, { phraseIds, sceneId: source, text }),
    wordSpan: span(sel),
  };
  const next: Clip = {
    ...clip,
    topUp: { ...clip.topUp, coldOpen: true },
    board: { ...board, scenes: insertColdOpen(scenes, cold) },
  };
  return { clip: undropped(next, phraseIds), coldId: cold.id };
}

/**
 * The hook scene (the first that is not a cold open) made to say the selection: its phrases are
 * the ones under the words, its span the words, and its caption highlights only those still said.
 */
export function replaceHook(
  clip: Clip,
  sel: LineSelection,
  phrases: readonly Phrase[],
  transcripts: TranscriptMap,
): Clip | null {
  const board = clip.board;
  const phraseIds = selectedPhraseIds(sel, phrases);
  if (!board || phraseIds.length === 0) return null;
  const scenes = board.scenes as PlanScene[];
  const hook = scenes.find((s) => !isColdOpen(s));
  if (!hook) return null;
  const said = selectionFacts(sel, transcripts).text.replace(/\s+/g, "").toLowerCase();
  const next: PlanScene = {
    ...hook,
    keepPhraseIds: phraseIds,
    wordSpan: span(sel),
    captionHighlights: (hook.captionHighlights ?? []).filter(
      (h) =>
        typeof h === "string" &&
        h.trim() !== "" &&
        said.includes(h.replace(/\s+/g, "").toLowerCase()),
    ),
  };
  return undropped(
    { ...clip, board: { ...board, scenes: scenes.map((s) => (s === hook ? next : s)) } },
    phraseIds,
  );
}

/** The clip's caption edits with one line saved (an empty list removes the field). */
export function withCaptionEdits(clip: Clip, edits: readonly CaptionEdit[]): Clip {
  const next = { ...clip };
  if (edits.length) next.captionEdits = [...edits];
  else delete next.captionEdits;
  return next;
}

/** The channel with a word added to its vocabulary (once, whatever its letter case). */
export function rememberWord(channel: Channel, word: string): Channel {
  const rules = channel.rules as Channel["rules"] & { vocabulary?: unknown };
  const list = (Array.isArray(rules.vocabulary) ? rules.vocabulary : []) as unknown[];
  const term = word.trim();
  const lower = term.toLowerCase();
  const known = list.some((w) => typeof w === "string" && w.trim().toLowerCase() === lower);
  if (!term || known) return channel;
  return { ...channel, rules: { ...channel.rules, vocabulary: [...list, term] } };
}
