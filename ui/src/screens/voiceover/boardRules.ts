// The voice-over storyboard's rules: which scenes still need a voice or a picture, what the main
// button says, the scene selection (Shift extends from the last toggled scene) and the edits of
// the scene list.
import type { VoSceneRecord } from "../../flow/voiceover";
import { mismatchAt, scriptPieces } from "../../flow/voiceoverRules";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { estimateSpeech } from "../../lib/edl/voiceover";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

const textOf = (s: JsonRecord) => (typeof s.text === "string" ? s.text : "");

export interface Completeness {
  noVoice: number;
  noPicture: number;
  noText: number;
  /** Some scenes already have a voice or a picture. */
  started: boolean;
}

/** A scene to be voiced that has no voice, or a voice of other words or settings. */
export function sceneNeedsVoice(
  scene: JsonRecord,
  keyOf: ((text: string) => string) | null,
): boolean {
  if (scene.selfVoice === true || !textOf(scene).trim()) return false;
  const voice = isJsonRecord(scene.voice) ? scene.voice : undefined;
  if (!voice || typeof voice.path !== "string" || !voice.path) return true;
  return keyOf !== null && voice.key !== keyOf(textOf(scene));
}

export function completeness(
  scenes: readonly JsonRecord[],
  keyOf: ((text: string) => string) | null,
): Completeness {
  let noVoice = 0;
  let noPicture = 0;
  let noText = 0;
  let started = false;
  for (const scene of scenes) {
    if (sceneNeedsVoice(scene, keyOf)) noVoice += 1;
    if (!isJsonRecord(scene.visual)) noPicture += 1;
    if (!textOf(scene).trim() && !isJsonRecord(scene.visual) && !(Number(scene.holdSec) > 0))
      noText += 1;
    if (isJsonRecord(scene.voice) || isJsonRecord(scene.visual)) started = true;
  }
  return { noVoice, noPicture, noText, started };
}

/** The lines still to voice, their characters and their estimated seconds (one decimal). */
export function voiceEstimate(
  scenes: readonly JsonRecord[],
  keyOf: ((text: string) => string) | null,
  speed: number,
): { lines: number; chars: number; sec: number } {
  const todo = scenes.filter((s) => sceneNeedsVoice(s, keyOf));
  const chars = todo.reduce((n, s) => n + [...textOf(s).replace(/\s+/gu, "")].length, 0);
  const sec = todo.reduce((n, s) => n + estimateSpeech(textOf(s), speed), 0);
  return { lines: todo.length, chars, sec: Math.round(sec * 10) / 10 };
}

/** The main button's words: complete, the missing part, or everything. */
export function mainLabel(c: Completeness): string {
  const missing = c.noVoice + c.noPicture;
  if (missing === 0) return T.complete;
  return c.started ? T.makeMissing(missing) : T.makeAll;
}

export function mainTitle(c: Completeness): string {
  return T.mainTitle(c.noVoice, c.noPicture, c.noText);
}

/**
 * A toggle of scene `id`: alone it flips that scene; with Shift it sets the whole range from the
 * last toggled scene to the state the last toggle gave.
 */
export function toggleSelection(
  ids: readonly string[],
  chosen: ReadonlySet<string>,
  last: { id: string; on: boolean } | null,
  id: string,
  shift: boolean,
): { chosen: Set<string>; last: { id: string; on: boolean } } {
  const next = new Set([...chosen].filter((x) => ids.includes(x)));
  const from = last ? ids.indexOf(last.id) : -1;
  const to = ids.indexOf(id);
  if (shift && last && from >= 0 && to >= 0) {
    const [a, b] = from < to ? [from, to] : [to, from];
    for (const x of ids.slice(a, b + 1)) {
      if (last.on) next.add(x);
      else next.delete(x);
    }
    return { chosen: next, last: { id, on: last.on } };
  }
  const on = !next.has(id);
  if (on) next.add(id);
  else next.delete(id);
  return { chosen: next, last: { id, on } };
}

const freshId = (scenes: readonly JsonRecord[]): string => {
  const taken = new Set(scenes.map((s) => String(s.id)));
  let n = scenes.length + 1;
  while (taken.has(`s${n}`)) n += 1;
  return `s${n}`;
};

export function moveScene(
  scenes: readonly VoSceneRecord[],
  index: number,
  by: number,
): VoSceneRecord[] {
  const to = Math.min(scenes.length - 1, Math.max(0, index + by));
  const next = [...scenes];
  const [moved] = next.splice(index, 1);
  next.splice(to, 0, moved!);
  return next;
}

/** A new empty scene after `index` (at the end for -1). */
export function addScene(
  scenes: readonly VoSceneRecord[],
  index = -1,
): { scenes: VoSceneRecord[]; at: number } {
  const scene: VoSceneRecord = {
    id: freshId(scenes),
    beat: "POINT",
    kind: "point",
    text: "",
    highlights: [],
    query: "",
  };
  const at = index < 0 ? scenes.length : index + 1;
  const next = [...scenes];
  next.splice(at, 0, scene);
  return { scenes: next, at };
}

export function duplicateScene(scenes: readonly VoSceneRecord[], index: number): VoSceneRecord[] {
  const next = [...scenes];
  next.splice(index + 1, 0, { ...scenes[index]!, id: freshId(scenes) });
  return next;
}

export function deleteScene(scenes: readonly VoSceneRecord[], index: number): VoSceneRecord[] {
  return scenes.filter((_, i) => i !== index);
}

/** "m:ss" of seconds. */
export const clock = (sec: number): string => {
  const whole = Math.max(0, Math.round(sec));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
};

/** The pieces of a script, or where they stop matching it. */
export function pasteCheck(
  text: string,
  words?: (text: string) => string[],
): { pieces: string[]; mismatchAt: number | null } {
  if (!text.trim()) return { pieces: [], mismatchAt: null };
  const pieces = scriptPieces(text, words ? { words } : {});
  return { pieces, mismatchAt: mismatchAt(text, pieces) };
}

export type SelectionAction = "animation" | "card" | "replace" | "own" | "screen";

/**
 * The chosen scenes an action of the selection toolbar takes, in board order: screen and own
 * footage take every chosen scene; a new picture needs a query, words or an own-footage hint;
 * the others need words. The rest are skipped.
 */
export function selectionTargets(
  action: SelectionAction,
  scenes: readonly JsonRecord[],
  chosen: ReadonlySet<string>,
): { ids: string[]; skipped: number } {
  const picked = scenes.filter((s) => chosen.has(String(s.id)));
  const usable = picked.filter((s) => {
    if (action === "screen" || action === "own") return true;
    if (action === "replace") {
      return (
        (typeof s.query === "string" && s.query.trim() !== "") ||
        textOf(s).trim() !== "" ||
        s.visualHint === "own"
      );
    }
    return textOf(s).trim() !== "";
  });
  return { ids: usable.map((s) => String(s.id)), skipped: picked.length - usable.length };
}

/** Picture sources an "all scenes" animation leaves alone: made already, or the creator's own. */
const KEPT_SOURCES = new Set(["animation", "screen", "own"]);

/**
 * The scenes "all scenes" animates, in board order: those whose picture is not already an
 * animation, a screen recording or the creator's footage. Of those, scenes without words are
 * skipped, since the AI has nothing to draw from.
 */
export function allAnimationTargets(scenes: readonly JsonRecord[]): {
  ids: string[];
  skipped: number;
} {
  const open = scenes.filter(
    (s) => !(isJsonRecord(s.visual) && KEPT_SOURCES.has(String(s.visual.source))),
  );
  const usable = open.filter((s) => textOf(s).trim() !== "");
  return { ids: usable.map((s) => String(s.id)), skipped: open.length - usable.length };
}

/** Where a pasted screenshot of a scene is kept in the project. */
export function pastedShotPath(sceneId: string, ms: number): string {
  return `assets/pasted/scene_${sceneId.replace(/[^A-Za-z0-9_-]/gu, "_")}_${ms}.png`;
}

/**
 * The creator's files matched to scenes in order: the first file to the first target scene
 * and so on; files past the last scene are left out.
 */
export function matchFiles<F>(targetIds: readonly string[], files: readonly F[]): Map<string, F> {
  const out = new Map<string, F>();
  targetIds.slice(0, files.length).forEach((id, i) => out.set(id, files[i]!));
  return out;
}
