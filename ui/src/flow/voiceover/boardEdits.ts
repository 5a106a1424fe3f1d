// The edits the voice-over board makes of its scenes by hand, on typed scene records: whole-list
// replacements, merged field changes, and the pictures and voices the creator chooses.
import { editClip } from "../../lib/project/clipEdit";
import type { AnimationVisual } from "../../lib/animation/generate";
import type { Clip, Open, Project, VoiceoverScene } from "../../lib/project/types";
import { type SceneVisual, visualFromFile } from "../../lib/visuals/sources";
import { r3 } from "./context";
import { isJsonRecord } from "../../lib/json/record";

/**
 * The fields of a board scene its edits write; whatever else the plan stored on a scene (picture
 * notes, montage marks, cards) rides along untouched.
 */
export interface VoSceneFields {
  text: string;
  visual: SceneVisual | Open;
  shots: Open[];
  holdSec: number;
  selfVoice: boolean;
  subtitles: boolean;
  query: string;
}

/** A scene of a voice-over board as the board edits it: the stored scene, its edited fields typed. */
export type VoSceneRecord = VoiceoverScene & Partial<VoSceneFields>;

/** An edit of one scene: a field given as `undefined` is removed from the scene. */
export type VoSceneChange = { [K in keyof VoSceneFields]?: VoSceneFields[K] | undefined };

/** The scenes of a clip's board, in order (anything stored there that is not a record is left out). */
export const voSceneRecords = (clip: Clip | undefined): VoSceneRecord[] =>
  (clip?.voiceover?.scenes ?? []).filter(isJsonRecord) as VoSceneRecord[];

/** The clip's board with its scenes replaced through a change; other clips and boardless ones stay. */
function withBoardScenes(
  project: Project,
  clipId: string,
  change: (scenes: VoiceoverScene[]) => VoiceoverScene[],
): Project {
  return editClip(project, clipId, (c) =>
    c.voiceover ? { ...c, voiceover: { ...c.voiceover, scenes: change(c.voiceover.scenes) } } : c,
  );
}

/** The board's scenes replaced whole: a move, an added, copied or deleted scene. */
export const setVoScenes = (
  project: Project,
  clipId: string,
  scenes: readonly VoSceneRecord[],
): Project => withBoardScenes(project, clipId, () => [...scenes]);

/** Edits of several scenes at once, each merged into its scene by id. */
export const changeVoScenes = (
  project: Project,
  clipId: string,
  changes: ReadonlyMap<string, VoSceneChange>,
): Project =>
  withBoardScenes(project, clipId, (list) =>
    list.map((s) => {
      if (!isJsonRecord(s)) return s;
      const change = changes.get(String(s.id));
      if (!change) return s;
      const next: VoiceoverScene = { ...s, ...change };
      for (const [k, v] of Object.entries(change)) if (v === undefined) delete next[k];
      return next;
    }),
  );

/** How long an own clip's stretch runs: to its end mark, else to the end of the file. */
export function ownLength(v: SceneVisual | Open): number {
  const start = typeof v.startSec === "number" ? v.startSec : 0;
  const data = isJsonRecord(v.data) ? v.data : {};
  const end =
    typeof data.end === "number"
      ? data.end
      : typeof v.durationSec === "number"
        ? v.durationSec
        : start;
  return r3(Math.max(0, end - start));
}

/**
 * A picture chosen by hand for a scene: it replaces the shots a montage gave the scene, and a
 * scene voiced by the creator keeps the length of their clip.
 */
export function pictureChange(
  scene: VoSceneRecord | undefined,
  visual: SceneVisual | Open,
): VoSceneChange {
  const self = scene?.selfVoice === true && visual.kind === "video";
  return { visual, shots: undefined, ...(self ? { holdSec: ownLength(visual) } : {}) };
}

/**
 * The scene's voice switched between the channel's and the creator's own (from their clip). Null
 * when the creator's voice needs a clip of theirs the scene does not have yet: `ownVoiceClip`
 * then takes the one they choose.
 */
export function selfVoiceChange(scene: VoSceneRecord, on: boolean): VoSceneChange | null {
  if (!on) return { selfVoice: undefined, holdSec: undefined };
  const v = isJsonRecord(scene.visual) ? scene.visual : undefined;
  if (v && v.kind === "video" && (v.source === "own" || v.source === "local")) {
    return { selfVoice: true, holdSec: ownLength(v) };
  }
  return null;
}

/** The creator's clip as the picture and voice of a scene they speak in. */
export const ownVoiceClip = (visual: SceneVisual): VoSceneChange => ({
  selfVoice: true,
  visual,
  holdSec: ownLength(visual),
});

/** A file of the creator's as it was probed. */
export interface ProbedFile {
  path: string;
  probe: { duration: number; width: number; height: number };
}

export const probedVisual = (file: ProbedFile): SceneVisual =>
  visualFromFile(file.path, {
    durationSec: file.probe.duration,
    width: file.probe.width,
    height: file.probe.height,
  });

/**
 * The creator's files as the pictures of their scenes (matched in order), labelled with what the
 * footage step learnt of a file it already knows.
 */
export function ownFootageChanges(
  project: Project,
  scenes: readonly VoSceneRecord[],
  matched: ReadonlyMap<string, ProbedFile>,
): Map<string, VoSceneChange> {
  const changes = new Map<string, VoSceneChange>();
  for (const [id, file] of matched) {
    const known = project.footage.find((f) => f.media?.path === file.path);
    const described = known?.visual?.description?.trim();
    const visual = probedVisual(file);
    if (described) visual.label = `${visual.label} · ${described}`;
    changes.set(
      id,
      pictureChange(
        scenes.find((s) => s.id === id),
        visual,
      ),
    );
  }
  return changes;
}

/** A finished animation as its scene's picture, in place of any shots of a montage. */
export const animationPicture = (
  project: Project,
  clipId: string,
  sceneId: string,
  visual: AnimationVisual,
): Project =>
  withBoardScenes(project, clipId, (list) =>
    list.map((s) => {
      if (!isJsonRecord(s) || String(s.id) !== sceneId) return s;
      const { shots: _shots, ...rest } = s;
      return { ...rest, visual };
    }),
  );

/** A screenshot written into the project folder, as a still picture of a scene. */
export const pastedShotVisual = (
  path: string,
  relPath: string,
  label: string,
  probe: { width?: number; height?: number } | null,
): SceneVisual => ({
  kind: "image",
  source: "image",
  label,
  path,
  relPath,
  key: `file:${path}`,
  motion: "zoom-in",
  ...(probe?.width ? { width: probe.width } : {}),
  ...(probe?.height ? { height: probe.height } : {}),
});
