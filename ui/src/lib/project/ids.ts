// Identifiers of documents and their parts. General ids carry the time and a per-session counter,
// so two made in the same millisecond still differ; footage numbers are never reused.
import type { Clip, FootageItem, Project } from "./types";

let counter = 0;

function time36(now = Date.now()): string {
  return now.toString(36);
}

/** `<prefix>-<time base 36>-<session counter base 36>`: `p` projects, `ch` channels, `b` beats, … */
export function makeId(prefix: string, now = Date.now()): string {
  return `${prefix}-${time36(now)}-${(counter++).toString(36)}`;
}

// ---------------------------------------------------------------------------------------------
// Footage

function footageNumber(id: string): number {
  const match = /^v(\d+)$/.exec(id);
  return match ? Number(match[1]) : 0;
}

/** The highest footage number the project has ever given. */
export function highestFootageNo(project: Pick<Project, "footage" | "lastFootageNo">): number {
  let highest = typeof project.lastFootageNo === "number" ? project.lastFootageNo : 0;
  for (const item of project.footage) highest = Math.max(highest, footageNumber(item.id));
  return highest;
}

/** `v` and one more than any number given so far. */
export function nextFootageId(project: Pick<Project, "footage" | "lastFootageNo">): string {
  return `v${highestFootageNo(project) + 1}`;
}

/** Adds footage items under fresh ids (their own ids are replaced) and remembers the numbers. */
export function addFootage(project: Project, items: Omit<FootageItem, "id">[]): Project {
  let next = highestFootageNo(project);
  const added = items.map((item) => ({ ...item, id: `v${++next}` }) as FootageItem);
  return { ...project, footage: [...project.footage, ...added], lastFootageNo: next };
}

/** Removes footage items; `lastFootageNo` keeps their numbers from being given again. */
export function removeFootage(project: Project, ids: Iterable<string>): Project {
  const gone = new Set(ids);
  const lastFootageNo = highestFootageNo(project);
  return {
    ...project,
    footage: project.footage.filter((item) => !gone.has(item.id)),
    lastFootageNo,
  };
}

// ---------------------------------------------------------------------------------------------
// Clips and their parts

export function storyClipId(storyOptionId: string): string {
  return `clip-${storyOptionId}`;
}

export const BEAT_CLIP_ID = "clip-beat";

/** A voice-over clip added by hand. */
export function voiceoverClipId(used: Iterable<string>, now = Date.now()): string {
  const taken = new Set(used);
  for (;;) {
    const id = `clip-vo-${time36(now)}${(counter++).toString(36)}`;
    if (!taken.has(id)) return id;
  }
}

function sceneIdsOf(clip: Pick<Clip, "scenes" | "board" | "voiceover">): Set<string> {
  const ids = new Set<string>();
  for (const scene of clip.scenes ?? []) ids.add(scene.id);
  for (const scene of clip.board?.scenes ?? []) ids.add(scene.id);
  for (const removed of clip.board?.removed ?? []) ids.add(removed.scene.id);
  for (const scene of clip.voiceover?.scenes ?? [])
    if (typeof scene.id === "string") ids.add(scene.id);
  return ids;
}

function unusedId(base: string, used: Set<string>): string {
  if (!used.has(base)) return base;
  for (let n = 1; ; n += 1) if (!used.has(`${base}-${n}`)) return `${base}-${n}`;
}

/** A scene added in the storyboard (`sc`) or a voice-over scene added by hand (`vo`). */
export function newSceneId(
  clip: Pick<Clip, "scenes" | "board" | "voiceover">,
  prefix: "sc" | "vo" = "sc",
  now = Date.now(),
): string {
  return unusedId(`${prefix}-${time36(now)}`, sceneIdsOf(clip));
}

export function coldOpenSceneId(clip: Pick<Clip, "scenes" | "board" | "voiceover">): string {
  return unusedId("sc-cold", sceneIdsOf(clip));
}

/** A keyword pop-up added by an edit request. */
export function requestKeywordId(keywordCount: number, now = Date.now()): string {
  return `kw-r${time36(now)}${keywordCount}`;
}

/** A sound-effect placement. */
export function sfxId(now = Date.now(), random: () => number = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i += 1) tail += Math.floor(random() * 36).toString(36);
  return `sfx-${time36(now)}-${tail}`;
}
