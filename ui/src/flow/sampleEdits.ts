// The sample project's own files put in place once fetched: the finished render as its clip's
// 9:16 render, and each picture as its footage item's media and as the picture of the voice-over
// scenes made from it.
import type { SourceEntry } from "../bridge/media";
import { editClip } from "../lib/project/clipEdit";
import { SAMPLE_CLIP_ID } from "../lib/project/sample";
import { onDisk } from "../lib/project/sampleIds";
import type { FootageItem, Project, RenderRecord } from "../lib/project/types";
import { footageMedia } from "./footage";

export { onDisk };

/** The sample clip's 9:16 render replaced by the downloaded one; its other sizes stay. */
export const withSampleRender = (project: Project, render: RenderRecord): Project =>
  editClip(project, SAMPLE_CLIP_ID, (clip) => ({
    ...clip,
    renders: { ...clip.renders, "9:16": render },
  }));

const belongsTo = (scene: Record<string, unknown>, item: FootageItem): boolean => {
  const visual = scene.visual as { key?: unknown; path?: unknown } | undefined;
  if (typeof visual?.key === "string" && visual.key.startsWith(`own-${item.id}@`)) return true;
  const path = typeof visual?.path === "string" ? visual.path : "";
  return path.split(/[\\/]/).pop() === item.name;
};

/**
 * The project once a footage item has its imported media: the item itself, and every
 * voice-over scene of the sample clip made from it that has no picture on disk yet.
 */
export function withSampleFootage(project: Project, itemId: string, entry: SourceEntry): Project {
  const item = project.footage.find((candidate) => candidate.id === itemId);
  if (!item) return project;
  const media = footageMedia(entry);
  const footage = project.footage.map((candidate) =>
    candidate.id === itemId
      ? { ...candidate, media: { ...candidate.media, ...media }, sourceState: "ok" as const }
      : candidate,
  );
  return editClip({ ...project, footage }, SAMPLE_CLIP_ID, (clip) => {
    if (!clip.voiceover) return clip;
    let touched = false;
    const scenes = clip.voiceover.scenes.map((scene) => {
      const visual = scene.visual as Record<string, unknown> | undefined;
      if (!belongsTo(scene, item) || onDisk(visual?.path)) return scene;
      touched = true;
      return {
        ...scene,
        visual: {
          kind: "image",
          source: "own",
          label: item.name,
          key: `own-${item.id}@0`,
          ...visual,
          path: media.path,
          width: media.width,
          height: media.height,
        },
      };
    });
    return touched ? { ...clip, voiceover: { ...clip.voiceover, scenes } } : clip;
  });
}
