// Board edits of the storyboard screen and of edit requests: moving, removing and restoring
// scenes, moving sentences into a scene of their own, adding a scene, and which scene keeps a
// phrase. Each edit is clip → clip; the cut tools' `arrange` re-plans the result.

import { newSceneId } from "../project/ids";
import { cutToLimit } from "../thai/graphemes";
import type { Phrase } from "../thai";
import type { Board, BoardScene, Clip, DisplayScene, RemovedBoardScene } from "../project/types";
import { trimDropsOf } from "./levels";
import { defaultDisplayScene, kindFromBeat, kindTone } from "./replan";
import type { PlanScene, SceneVisual } from "./types";

export const MOVED_LINES_NOTE = "ย้ายมาจากฉากเดิม";
export const ADDED_SCENE_NOTE = "เพิ่มเอง";
export const DEFAULT_BEAT = "POINT";
const MAX_BEAT_CHARS = 40;
/** A picture-only scene plays at least this much of its clip. */
export const MIN_VISUAL_SEC = 0.3;

const clamp = (n: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, n));

/** The board's scenes in the order of the display scenes (scenes not shown keep their place). */
function followDisplay(board: Board, display: readonly DisplayScene[]): BoardScene[] {
  const order = new Map(display.map((s, i) => [s.id, i] as const));
  const shown = board.scenes.filter((s) => order.has(s.id));
  shown.sort((a, b) => order.get(a.id)! - order.get(b.id)!);
  let k = 0;
  return board.scenes.map((s) => (order.has(s.id) ? shown[k++]! : s));
}

function moveItem<T>(list: readonly T[], from: number, to: number): T[] {
  const out = [...list];
  const [item] = out.splice(from, 1);
  out.splice(to, 0, item!);
  return out;
}

/** Moves a scene by an offset or to a position (clamped to the list). */
export function moveScene(
  clip: Clip,
  sceneId: string,
  where: { by: number } | { to: number },
): Clip {
  const display = clip.scenes ?? [];
  const useDisplay = display.some((s) => s.id === sceneId);
  const ids = useDisplay ? display.map((s) => s.id) : (clip.board?.scenes ?? []).map((s) => s.id);
  const from = ids.indexOf(sceneId);
  if (from < 0) return clip;
  const to = clamp("by" in where ? from + where.by : where.to, 0, ids.length - 1);
  if (to === from) return clip;
  if (!useDisplay) {
    const board = clip.board!;
    return { ...clip, board: { ...board, scenes: moveItem(board.scenes, from, to) } };
  }
  const scenes = moveItem(display, from, to);
  const out: Clip = { ...clip, scenes };
  if (clip.board) out.board = { ...clip.board, scenes: followDisplay(clip.board, scenes) };
  return out;
}

/** Takes a scene out into the board's `removed` list (never the last scene). */
export function removeScene(clip: Clip, sceneId: string, now = Date.now()): Clip {
  const board = clip.board;
  if (!board) {
    const scenes = clip.scenes ?? [];
    if (scenes.length <= 1 || !scenes.some((s) => s.id === sceneId)) return clip;
    return { ...clip, scenes: scenes.filter((s) => s.id !== sceneId) };
  }
  const index = board.scenes.findIndex((s) => s.id === sceneId);
  if (index < 0 || board.scenes.length <= 1) return clip;
  const entry: RemovedBoardScene = { scene: board.scenes[index]!, index, at: now };
  const ui = (clip.scenes ?? []).find((s) => s.id === sceneId);
  if (ui) entry.ui = ui;
  return {
    ...clip,
    scenes: (clip.scenes ?? []).filter((s) => s.id !== sceneId),
    board: {
      ...board,
      scenes: board.scenes.filter((s) => s.id !== sceneId),
      removed: [...(board.removed ?? []), entry],
    },
  };
}

/** Puts a removed scene back at its old position, with its display scene (or a fresh one). */
export function restoreScene(clip: Clip, sceneId: string): Clip {
  const board = clip.board;
  const removed = board?.removed ?? [];
  const k = removed.findIndex((r) => r?.scene?.id === sceneId);
  if (!board || k < 0) return clip;
  const entry = removed[k]!;
  if (board.scenes.some((s) => s.id === sceneId)) return clip;
  const index = clamp(
    Number.isInteger(entry.index) ? entry.index : board.scenes.length,
    0,
    board.scenes.length,
  );
  const scenes = [...board.scenes];
  scenes.splice(index, 0, entry.scene);
  const display = [...(clip.scenes ?? [])];
  display.splice(clamp(index, 0, display.length), 0, entry.ui ?? defaultDisplayScene(entry.scene));
  const rest = removed.filter((_, i) => i !== k);
  const nextBoard: Board = { ...board, scenes };
  if (rest.length) nextBoard.removed = rest;
  else delete nextBoard.removed;
  return { ...clip, scenes: display, board: nextBoard };
}

/**
 * Moves some sentences of a scene to a new position. When none would stay behind it is a scene
 * move; otherwise they become a new scene there.
 */
export function moveLines(
  clip: Clip,
  sceneId: string,
  phraseIds: readonly string[],
  to: number,
  now = Date.now(),
): Clip {
  const board = clip.board;
  const scene = board?.scenes.find((s) => s.id === sceneId) as PlanScene | undefined;
  if (!board || !scene) return clip;
  const moving = new Set(phraseIds);
  const moved = scene.keepPhraseIds.filter((id) => moving.has(id));
  if (moved.length === 0) return clip;
  const left = scene.keepPhraseIds.filter((id) => !moving.has(id));
  if (left.length === 0) return moveScene(clip, sceneId, { to });

  // The old word span covered the moved words too; the scene now plays its remaining phrases.
  const rest: PlanScene = { ...scene, keepPhraseIds: left };
  delete rest.wordSpan;
  const first = to <= 0;
  const id = newSceneId(clip, "sc", now);
  const added: PlanScene = {
    id,
    beat: first ? "HOOK" : scene.beat,
    keepPhraseIds: moved,
    note: MOVED_LINES_NOTE,
  };
  const kind = first ? "hook" : scene.kind;
  if (kind !== undefined) added.kind = kind;

  const display = clip.scenes ?? [];
  const old = display.find((s) => s.id === sceneId);
  const ui: DisplayScene = old
    ? { ...old, id, text: "", chat: [], options: withoutZoomPoints(old.options) }
    : defaultDisplayScene(added);
  ui.kind = added.beat;
  ui.tone = kindTone(added.kind ?? kindFromBeat(added.beat));

  const scenes = board.scenes.map((s) => (s.id === sceneId ? rest : s));
  const at = clamp(to, 0, scenes.length);
  scenes.splice(at, 0, added);
  const shown = [...display];
  shown.splice(clamp(to, 0, shown.length), 0, ui);
  return { ...clip, scenes: shown, board: { ...board, scenes } };
}

function withoutZoomPoints(options: DisplayScene["options"]): DisplayScene["options"] {
  const out = { ...options };
  delete out.zoomPoints;
  return out;
}

export interface NewScene {
  /** Insert after this scene; at the end when absent or unknown. */
  after?: string;
  beat?: string;
  phraseIds?: readonly string[];
  /** A picture-only scene: a stretch of one of the creator's clips. */
  visual?: { clipId: string; start: number; end: number };
}

/** Adds a scene (from the creator's request or the add-scene dialog); answers its id too. */
export function addScene(
  clip: Clip,
  wanted: NewScene,
  phrases: readonly Phrase[],
  now = Date.now(),
): { clip: Clip; sceneId: string } {
  const board = clip.board ?? { scenes: [], plans: [], totalSec: 0, warnings: [] };
  const beat = cutToLimit((wanted.beat ?? "").trim(), MAX_BEAT_CHARS) || DEFAULT_BEAT;
  const order = new Map(phrases.map((p, i) => [p.id, i] as const));
  const ids = [...new Set(wanted.phraseIds ?? [])].sort(
    (a, b) => (order.get(a) ?? Infinity) - (order.get(b) ?? Infinity),
  );
  const id = newSceneId(clip, "sc", now);
  const scene: PlanScene = {
    id,
    beat,
    kind: kindFromBeat(beat),
    keepPhraseIds: ids,
    captionHighlights: [],
    broll: [],
    note: ADDED_SCENE_NOTE,
  };
  if (ids.length === 0 && wanted.visual && typeof wanted.visual.clipId === "string") {
    const start = Math.max(0, Number(wanted.visual.start) || 0);
    const end = Math.max(Number(wanted.visual.end) || 0, start + MIN_VISUAL_SEC);
    const visual: SceneVisual = { clipId: wanted.visual.clipId, mode: "main", start, end };
    scene.visuals = [visual];
  }
  const after =
    wanted.after === undefined ? -1 : board.scenes.findIndex((s) => s.id === wanted.after);
  const at = after < 0 ? board.scenes.length : after + 1;
  const scenes = [...board.scenes];
  scenes.splice(at, 0, scene);
  const display = [...(clip.scenes ?? [])];
  const uiAfter = wanted.after === undefined ? -1 : display.findIndex((s) => s.id === wanted.after);
  display.splice(uiAfter < 0 ? display.length : uiAfter + 1, 0, defaultDisplayScene(scene));

  const out: Clip = { ...clip, scenes: display, board: { ...board, scenes } };
  const t = clip.tightness;
  if (t?.trim && ids.length) {
    const back = new Set(ids);
    const dropped = trimDropsOf(t).filter((d) => !back.has(d.phraseId));
    out.tightness = { ...t, trim: { ...t.trim, dropped } };
  }
  return { clip: out, sceneId: id };
}

/** Each kept phrase → the 1-based number of the first scene (not a cold open) that keeps it. */
export function sceneNumbersOfPhrases(clip: Clip): Record<string, number> {
  const out: Record<string, number> = {};
  const board = clip.board;
  if (!board) return out;
  const display = (clip.scenes ?? []).map((s) => s.id);
  const number = (s: BoardScene, i: number): number => {
    const k = display.indexOf(s.id);
    return (k < 0 ? i : k) + 1;
  };
  board.scenes.forEach((s, i) => {
    if (typeof s.coldOpenOf === "string" && s.coldOpenOf) return;
    for (const id of s.keepPhraseIds ?? []) if (!(id in out)) out[id] = number(s, i);
  });
  return out;
}
