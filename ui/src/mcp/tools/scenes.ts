// The tools that change a voice-over clip's scenes: their words, their voices, their pictures.
// Every scene change drops the clip's renders; long work runs as the flow's own jobs.
import { thMcp } from "../../i18n/thMcp";
import type { VoiceoverScene } from "../../lib/project/types";
import {
  type Args,
  fail,
  optionalSeconds,
  optionalText,
  optionalTexts,
  requiredOneOf,
  requiredText,
} from "./args";
import type { ToolContext } from "./context";
import {
  checkSceneIds,
  chooseVoiceoverClip,
  sceneIndex,
  voiceoverScenes,
  withScene,
} from "./project";
import { isJsonRecord } from "../../lib/json/record";
import { cutToLimit } from "../../lib/thai/graphemes";

export const MAX_SCENE_TEXT = 2000;
const MAX_QUERY = 200;
const r1 = (x: number) => Math.round(x * 10) / 10;

export async function setSceneText(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const project = ctx.project(projectId);
  const clip = chooseVoiceoverClip(project, requiredText(args, "clip_id"));
  const sceneId = requiredText(args, "scene_id");
  const text = requiredText(args, "text");
  const index = sceneIndex(clip, sceneId);
  if ([...text].length > MAX_SCENE_TEXT) fail(thMcp.sceneText.tooLong("2,000"));
  ctx.update(
    projectId,
    (p) => withScene(p, clip.id, sceneId, (scene) => ({ ...scene, text })),
    thMcp.sceneText.undo(index + 1),
  );
  await ctx.waitFor(() => {
    const now = ctx.project(projectId).clips.find((c) => c.id === clip.id);
    return now ? voiceoverScenes(now)[index]?.text === text : false;
  });
  return { ok: true, message: thMcp.sceneText.done };
}

/** The clip and the scenes a voice or picture tool works on (all when none are listed). */
function sceneTarget(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const clip = chooseVoiceoverClip(ctx.project(projectId), optionalText(args, "clip_id"));
  const sceneIds = optionalTexts(args, "scene_ids");
  if (sceneIds) checkSceneIds(clip, sceneIds);
  return { projectId, clip, sceneIds };
}

export function synthesizeVoice(ctx: ToolContext, args: Args) {
  const { projectId, clip, sceneIds } = sceneTarget(ctx, args);
  const asked = ctx.confirmFirst(args, thMcp.costs.voice);
  if (asked) return asked;
  const jobId = ctx.startJob(
    { tool: "synthesize_voice", kinds: ["voice"], projectId, target: clip.id },
    () => ctx.host.flow.synthesize(projectId, clip.id, sceneIds),
  );
  return { job_id: jobId, clip_id: clip.id };
}

export function findVisuals(ctx: ToolContext, args: Args) {
  const { projectId, clip, sceneIds } = sceneTarget(ctx, args);
  const asked = ctx.confirmFirst(args, thMcp.costs.visuals);
  if (asked) return asked;
  const jobId = ctx.startJob(
    { tool: "find_visuals", kinds: ["visuals"], projectId, target: clip.id },
    () => ctx.host.flow.visuals(projectId, clip.id, sceneIds),
  );
  return { job_id: jobId, clip_id: clip.id };
}

const SOURCES = ["stock", "card", "own", "image"] as const;

export async function setSceneVisual(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const project = ctx.project(projectId);
  const clip = chooseVoiceoverClip(project, optionalText(args, "clip_id"));
  const sceneId = requiredText(args, "scene_id");
  const source = requiredOneOf(args, "source", SOURCES);
  const index = sceneIndex(clip, sceneId);
  const n = index + 1;
  const picked = (visual: Record<string, unknown>, hint: string | undefined) => {
    ctx.update(
      projectId,
      (p) =>
        withScene(p, clip.id, sceneId, (scene) => {
          const next: VoiceoverScene = { ...scene, visual };
          delete next.shots;
          if (hint) next.visualHint = hint;
          return next;
        }),
      thMcp.visual.undo(n),
    );
  };
  const applied = () =>
    ctx.waitFor(() => {
      const now = ctx.project(projectId).clips.find((c) => c.id === clip.id);
      const scene = now ? voiceoverScenes(now)[index] : undefined;
      return !!scene && isJsonRecord(scene.visual) && !scene.shots;
    });

  if (source === "own") {
    const footageId = requiredText(args, "footage_id");
    const startArg = optionalSeconds(args, "start_sec");
    const endArg = optionalSeconds(args, "end_sec");
    const item = project.footage.find((f) => f.id === footageId);
    if (!item) return fail(thMcp.visual.noFootage(footageId));
    if (!item.media?.path) return fail(thMcp.visual.notImported);
    const length = Number(item.media.durationSec);
    const known = Number.isFinite(length) && length > 0;
    const best = item.visual?.best;
    let start = startArg ?? best?.start ?? 0;
    if (known) start = Math.min(start, Math.max(0, length - 0.5));
    start = r1(start);
    const end = known
      ? r1(Math.max(start + 0.5, Math.min(length, endArg ?? best?.end ?? length)))
      : r1(start + 4);
    const relPath = typeof item.media.relPath === "string" ? item.media.relPath : item.media.path;
    const visual = {
      kind: "video",
      source: "own",
      label: item.name,
      path: item.media.path,
      relPath,
      key: `own-${item.id}@${start}`,
      startSec: start,
      durationSec: r1(end - start),
      ...(item.media.width ? { width: item.media.width } : {}),
      ...(item.media.height ? { height: item.media.height } : {}),
      data: { sourceId: item.id, end },
    };
    picked(visual, "own");
    await applied();
    return {
      ok: true,
      scene: sceneId,
      picture: { source: "own", label: item.name, start_sec: start },
    };
  }

  if (source === "image") {
    const attachmentId = requiredText(args, "attachment_id");
    const pasted = ctx.host.pastedImages;
    if (!pasted) return fail(thMcp.visual.imageChatOnly);
    const image = pasted().find((i) => i.id === attachmentId);
    if (!image) return fail(thMcp.visual.noImage(attachmentId));
    const size = ctx.host.probeImage ? await ctx.host.probeImage(image.path) : undefined;
    const visual = {
      kind: "image",
      source: "image",
      label: thMcp.visual.imageLabel,
      path: image.path,
      relPath: image.path,
      ...(size ? { width: size.width, height: size.height } : {}),
    };
    picked(visual, undefined);
    await applied();
    return {
      ok: true,
      scene: sceneId,
      picture: { source: "image", label: thMcp.visual.imageLabel },
    };
  }

  const query = cutToLimit(optionalText(args, "query")?.trim() ?? "", MAX_QUERY);
  const asked = ctx.confirmFirst(args, source === "card" ? thMcp.costs.card : thMcp.costs.stock);
  if (asked) return asked;
  if (source === "stock" && query) {
    ctx.update(projectId, (p) =>
      withScene(p, clip.id, sceneId, (scene) => ({ ...scene, query, visualHint: "stock" })),
    );
  }
  const jobId = ctx.startJob(
    { tool: "set_scene_visual", kinds: ["visuals"], projectId, target: clip.id },
    () =>
      ctx.host.flow.visuals(projectId, clip.id, [sceneId], source === "card" ? "card" : undefined),
  );
  return { job_id: jobId, clip_id: clip.id, scene: sceneId };
}
