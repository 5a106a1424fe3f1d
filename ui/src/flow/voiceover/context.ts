// What the voice-over operations share: the host's board, the latest project and its clips, one
// change of the project at a time, a flow job's start and end, and the board's scene helpers.
import { editClip } from "../../lib/project/clipEdit";
import { normalizeError, pageError } from "../../bridge/errors";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import { effectiveSettings } from "../../lib/ai/effective";
import { speedValue } from "../../lib/dub/voices";
import type { Clip, Project, VoiceoverBoard, VoiceoverScene } from "../../lib/project/types";
import { changeProject, channelOf, type FlowHost, latestProject } from "../host";
import type { JobBoard } from "../board";
import { emptyVoiceover, sceneText, voiceLengthCheck, voiceLengthTarget } from "../voiceoverRules";
import { isJsonRecord } from "../../lib/json/record";

export const r3 = (x: number) => Math.round(x * 1000) / 1000;

/** Replaces one clip's voice-over record through a change. */
export function withVoiceover(
  project: Project,
  clipId: string,
  change: (vo: VoiceoverBoard, clip: Clip) => VoiceoverBoard,
): Project {
  return editClip(project, clipId, (clip) => {
    const vo = clip.voiceover ?? emptyVoiceover(Date.now());
    return { ...clip, voiceover: change(vo, clip) };
  });
}

/** The board's scenes (anything stored there that is not a record is left out). */
export const sceneList = (vo: VoiceoverBoard | undefined): VoiceoverScene[] =>
  (vo?.scenes ?? []).filter(isJsonRecord);

/** One scene changed in place (a render made before it no longer matches its render key). */
export const withScene = (
  project: Project,
  clipId: string,
  sceneId: string,
  change: (s: VoiceoverScene) => VoiceoverScene,
) =>
  withVoiceover(project, clipId, (vo) => ({
    ...vo,
    scenes: vo.scenes.map((s) => (isJsonRecord(s) && s.id === sceneId ? change(s) : s)),
  }));

export const uniqueId = (id: string, taken: ReadonlySet<string>): string => {
  if (!taken.has(id)) return id;
  let n = 2;
  while (taken.has(`${id}-${n}`)) n += 1;
  return `${id}-${n}`;
};

/**
 * The new scenes; a scene whose words did not change keeps its voice and picture. Scenes
 * without words (pictures the script only directs) are not matched: they are all alike.
 */
export const keepVoices = (
  old: readonly VoiceoverScene[],
  next: readonly VoiceoverScene[],
): VoiceoverScene[] =>
  next.map((scene) => {
    const words = sceneText(scene).trim();
    const before = words ? old.find((s) => sceneText(s).trim() === words) : undefined;
    if (!before) return scene;
    return {
      ...scene,
      ...(before.voice ? { voice: before.voice } : {}),
      ...(before.visual ? { visual: before.visual } : {}),
    };
  });

export interface VoiceoverContext {
  host: FlowHost;
  board: JobBoard;
  /** The clip of the latest project; a clip gone since throws not_found. */
  findClip(projectId: string, clipId: string): Clip;
  /** A change of the project: an undo step under its label when it has one. */
  update(projectId: string, change: (p: Project) => Project, label?: string): void;
  /** A flow job: started, ended with its message, failed with its error (and re-thrown). */
  job<V>(
    start: {
      kind: "storyboard" | "voice" | "visuals" | "oneclick";
      projectId: string;
      label: string;
      target?: string;
      phase?: string;
    },
    body: (jobId: string, signal: AbortSignal) => Promise<{ value: V; message?: string }>,
  ): Promise<V>;
  /** The warning when the clip's voiced length misses the length it aims at, else null. */
  lengthMessage(projectId: string, clipId: string): string | null;
}

export function createVoiceoverContext(host: FlowHost): VoiceoverContext {
  const { board } = host;

  const findClip = (projectId: string, clipId: string): Clip => {
    const clip = latestProject(host, projectId).clips.find((c) => c.id === clipId);
    if (!clip) throw pageError("not_found", T.notFound);
    return clip;
  };

  const update = (projectId: string, change: (p: Project) => Project, label?: string) =>
    changeProject(host, projectId, change, label ? { history: true, label } : { history: false });

  async function job<V>(
    start: {
      kind: "storyboard" | "voice" | "visuals" | "oneclick";
      projectId: string;
      label: string;
      target?: string;
      phase?: string;
    },
    body: (jobId: string, signal: AbortSignal) => Promise<{ value: V; message?: string }>,
  ): Promise<V> {
    const abort = new AbortController();
    const jobId = board.start({ ...start, abort });
    try {
      const { value, message } = await body(jobId, abort.signal);
      board.throwIfCancelled(jobId);
      board.succeed(jobId, message);
      return value;
    } catch (error) {
      board.fail(jobId, error);
      throw normalizeError(error);
    }
  }

  const lengthMessage = (projectId: string, clipId: string): string | null => {
    const project = latestProject(host, projectId);
    const clip = project.clips.find((c) => c.id === clipId);
    if (!clip?.voiceover) return null;
    const channel = channelOf(host, project);
    const speed = speedValue(effectiveSettings(channel, project, clip).voiceSpeed.value);
    return (
      voiceLengthCheck(clip.voiceover, voiceLengthTarget(project, channel, clip), speed)?.message ??
      null
    );
  };

  return { host, board, findClip, update, job, lengthMessage };
}
