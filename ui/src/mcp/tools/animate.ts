// AI animations as the pictures of voice-over scenes: the scenes are queued in the page's
// animation queue (a few at a time, each run a flow job of kind `animation`); each finished scene
// takes its animation at once, and the whole run is one undo step.
import { effectiveSettings } from "../../lib/ai/effective";
import { speedValue } from "../../lib/dub/voices";
import { boardTimings } from "../../lib/edl/voiceover";
import { thMcp } from "../../i18n/thMcp";
import { clampAnimationSec } from "../../lib/animation/theme";
import type { VoiceoverScene } from "../../lib/project/types";
import { type Args, fail, optionalText, optionalTexts, requiredText } from "./args";
import type { AnimationItem, ToolContext } from "./context";
import {
  checkSceneIds,
  chooseVoiceoverClip,
  sceneText,
  voiceoverScenes,
  withScene,
} from "./project";
import { isJsonRecord } from "../../lib/json/record";

const SKIPPED_SOURCES = new Set(["screen", "own", "animation"]);

/** The scenes that can take an animation: not screen recordings, own clips or animations. */
export function animatableScenes<S extends Record<string, unknown>>(scenes: readonly S[]): S[] {
  return scenes.filter((scene) => {
    const source = isJsonRecord(scene.visual) ? String(scene.visual.source) : "";
    return !SKIPPED_SOURCES.has(source);
  });
}

export async function animateScenes(ctx: ToolContext, args: Args) {
  const projectId = requiredText(args, "project_id");
  const project = ctx.project(projectId);
  const clip = chooseVoiceoverClip(project, optionalText(args, "clip_id"));
  const scenes = voiceoverScenes(clip);
  const asked = optionalTexts(args, "scene_ids");
  if (asked) checkSceneIds(clip, asked);
  const targets = asked
    ? scenes.filter((s) => asked.includes(String(s.id)))
    : animatableScenes(scenes);
  if (targets.length === 0) fail(thMcp.animate.none);
  const confirm = ctx.confirmFirst(args, thMcp.costs.animation(targets.length), {
    scenes: targets.length,
  });
  if (confirm) return confirm;
  const dir = ctx.host.inShell ? await ctx.host.store.projectDir(projectId) : null;
  if (!dir) fail(thMcp.animate.appOnly);

  const channel = ctx.host.store.state.channels.find((c) => c.id === project.channelId) ?? null;
  const speed = speedValue(effectiveSettings(channel, project, clip).voiceSpeed.value);
  const timings = clip.voiceover ? boardTimings(clip.voiceover, speed) : [];
  const totalSec = timings.at(-1)?.end ?? 0;
  const ratio = clip.ratios[0] ?? project.brief.ratio;
  const queue = await ctx.host.animations();
  // Every scene the run animates joins one undo step, closed when the run ends.
  const scope = ctx.host.store.openScope(projectId, thMcp.animate.undo);
  const items: AnimationItem[] = targets.map((scene) => {
    const index = scenes.indexOf(scene);
    const timing = timings[index];
    const sceneId = String(scene.id);
    const before = index > 0 ? sceneText(scenes[index - 1]!) : "";
    const after = index < scenes.length - 1 ? sceneText(scenes[index + 1]!) : "";
    return {
      key: `${projectId}:${clip.id}:${sceneId}`,
      label: thMcp.animate.sceneLabel(index + 1),
      input: {
        context: { channel, project, clip },
        line: sceneText(scene),
        ...(before ? { before } : {}),
        ...(after ? { after } : {}),
        ...(typeof scene.beat === "string" ? { beat: scene.beat } : {}),
        durationSec: clampAnimationSec(timing ? timing.end - timing.start : 4),
        ratio,
        projectDir: dir,
        ...(timing && totalSec > 0 ? { clip: { startSec: timing.start, totalSec } } : {}),
      },
      apply: (visual) =>
        ctx.host.store.updateProject(
          projectId,
          (p) =>
            withScene(p, clip.id, sceneId, (s) => {
              const next: VoiceoverScene = { ...s, visual };
              delete next.shots;
              return next;
            }),
          { history: true },
        ),
    };
  });

  let finished = 0;
  const jobId = ctx.startJob(
    {
      tool: "animate_scenes",
      kinds: ["animation"],
      projectId,
      progress: () => ({
        percent: Math.round((finished / items.length) * 100),
        message: thMcp.animate.progress(finished, items.length),
      }),
    },
    async () => {
      try {
        await queue.animate(items, () => (finished += 1));
      } finally {
        scope.commit();
      }
      return { scenes: items.length };
    },
  );
  return {
    job_id: jobId,
    clip_id: clip.id,
    scenes: targets.map((s) => String(s.id)),
    message: thMcp.animate.started,
  };
}
