// What the tools find in and report of the documents: the project, clip and scenes a call names,
// and the short summaries of clips, footage, scenes and a clip's finishing touches.
import { editClip } from "../../lib/project/clipEdit";
import { thMcp } from "../../i18n/thMcp";
import type {
  Clip,
  FootageItem,
  Open,
  Project,
  Ratio,
  VoiceoverScene,
} from "../../lib/project/types";
import { fail } from "./args";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";
import { cutToLimit } from "../../lib/thai/graphemes";

const r1 = (x: number) => Math.round(x * 10) / 10;

export function findProject(projects: readonly Project[], id: string): Project {
  return projects.find((p) => p.id === id) ?? fail(thMcp.noProject(id));
}

export const isVoiceoverClip = (clip: Clip): boolean => !!clip.voiceover && !clip.board;

/** The clip named, else the first voice-over clip, else the first clip. */
export function chooseClip(project: Project, clipId: string | undefined): Clip {
  if (clipId !== undefined) {
    return project.clips.find((c) => c.id === clipId) ?? fail(thMcp.noClip(clipId));
  }
  const clip = project.clips.find(isVoiceoverClip) ?? project.clips[0];
  return clip ?? fail(thMcp.noClips);
}

/** As `chooseClip`, refusing a clip cut from footage. */
export function chooseVoiceoverClip(project: Project, clipId: string | undefined): Clip {
  const clip = chooseClip(project, clipId);
  if (!isVoiceoverClip(clip)) fail(thMcp.footageClip);
  return clip;
}

export const voiceoverScenes = (clip: Clip): VoiceoverScene[] =>
  (clip.voiceover?.scenes ?? []).filter(isJsonRecord);

/** The scene's index in its clip; an unknown id fails. */
export function sceneIndex(clip: Clip, sceneId: string): number {
  const index = voiceoverScenes(clip).findIndex((s) => s.id === sceneId);
  if (index < 0) fail(thMcp.noScene(sceneId));
  return index;
}

/** Every id must name a scene; the failure names all unknown ones. */
export function checkSceneIds(clip: Clip, ids: readonly string[]): void {
  const known = new Set(voiceoverScenes(clip).map((s) => s.id));
  const unknown = ids.filter((id) => !known.has(id));
  if (unknown.length > 0) fail(thMcp.noScene(unknown.join(", ")));
}

/**
 * One scene replaced; every change of a voice-over scene drops the clip's renders (they no
 * longer show it).
 */
export function withScene(
  project: Project,
  clipId: string,
  sceneId: string,
  change: (scene: VoiceoverScene) => VoiceoverScene,
): Project {
  return editClip(project, clipId, (clip) => {
    if (!clip.voiceover) return clip;
    const next: Clip = {
      ...clip,
      voiceover: {
        ...clip.voiceover,
        scenes: clip.voiceover.scenes.map((s) =>
          isJsonRecord(s) && s.id === sceneId ? change(s) : s,
        ),
      },
    };
    delete next.renders;
    return next;
  });
}

// ---------------------------------------------------------------------------------------------
// Summaries

export function renderedRatios(clip: Clip): { ratio: Ratio; path: string; duration_sec: number }[] {
  const out: { ratio: Ratio; path: string; duration_sec: number }[] = [];
  for (const [ratio, render] of Object.entries(clip.renders ?? {})) {
    if (!render || typeof render.outPath !== "string" || !render.outPath) continue;
    out.push({
      ratio: ratio as Ratio,
      path: typeof render.savedTo === "string" && render.savedTo ? render.savedTo : render.outPath,
      duration_sec: r1(Number(render.durationSec) || 0),
    });
  }
  return out;
}

export const sceneCount = (clip: Clip): number =>
  isVoiceoverClip(clip)
    ? voiceoverScenes(clip).length
    : (clip.board?.scenes.length ?? clip.scenes.length);

export function clipSummary(clip: Clip) {
  return {
    id: clip.id,
    title: clip.title,
    kind: isVoiceoverClip(clip) ? "voiceover" : "footage",
    ratios: [...clip.ratios],
    scenes: sceneCount(clip),
    rendered: renderedRatios(clip),
  };
}

export function finishSummary(clip: Clip) {
  const finish = clip.finish ?? {};
  let captions = "channel";
  if (isVoiceoverClip(clip)) {
    const scenes = voiceoverScenes(clip);
    const off = scenes.filter((s) => s.subtitles === false).length;
    captions = off === 0 ? "on" : off < scenes.length ? "some" : "off";
  }
  const color = clip.color?.preset ?? "none";
  const music = clip.music?.mode ?? "channel";
  const popups = finish.keywordPopup?.enabled;
  const own = (value: unknown) => (typeof value === "boolean" ? value : "channel");
  return {
    captions,
    transitions: finish.transitions ?? "channel",
    transition_kind: finish.transitionKind ?? "mixed",
    color,
    music,
    intro: own(finish.intro),
    outro: own(finish.outro),
    logo: own(finish.logo),
    sound_effects: finish.sfxOff === true ? "off" : "on",
    keyword_popups: own(popups),
  };
}

/** A picture-only clip by the user's kind, else the detected one, else by its missing sound. */
export function footageKind(item: FootageItem): "picture" | "speech" {
  const kind = item.visual?.kind;
  if (typeof kind === "string" && kind) return kind === "visual" ? "picture" : "speech";
  return item.media && item.media.hasAudio === false ? "picture" : "speech";
}

export function footageSummary(item: FootageItem) {
  const description = item.visual?.description?.trim();
  return {
    id: item.id,
    name: item.name,
    duration: item.duration,
    kind: footageKind(item),
    ...(description ? { shows: cutToLimit(description, 120) } : {}),
  };
}

function pictureOf(scene: JsonRecord): { source: string; label: string } | null {
  const visual = isJsonRecord(scene.visual) ? scene.visual : undefined;
  if (!visual) return null;
  return {
    source: typeof visual.source === "string" ? visual.source : "",
    label: typeof visual.label === "string" ? visual.label : "",
  };
}

export const sceneText = (scene: JsonRecord): string =>
  typeof scene.text === "string" ? scene.text : "";

export function voiceoverSceneSummary(scene: JsonRecord, index: number) {
  const voice =
    isJsonRecord(scene.voice) && typeof scene.voice.path === "string" && scene.voice.path;
  const query = typeof scene.query === "string" && scene.query.trim() ? scene.query : null;
  return {
    id: String(scene.id),
    n: index + 1,
    beat: typeof scene.beat === "string" ? scene.beat : "",
    text: sceneText(scene),
    picture: pictureOf(scene),
    picture_query: query,
    voice: voice ? "made" : "missing",
    ...(scene.subtitles === false ? { captions: "off" } : {}),
  };
}

export function footageSceneSummaries(clip: Clip) {
  return clip.scenes.map((scene, index) => ({
    id: scene.id,
    n: index + 1,
    kind: scene.kind,
    start: scene.start,
    end: scene.end,
    text: scene.text,
  }));
}

/** The brief's length in seconds; null when the AI chooses it. */
export function briefLength(project: Project): number | null {
  const preset = project.brief.lengthPreset;
  if (typeof preset === "number") return preset;
  return preset === "custom" ? project.brief.customLengthSec : null;
}

export type { Open };
