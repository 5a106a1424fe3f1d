// The one-click video of a pasted script (split, picture notes, voice, pictures, render as one
// job), and the voice then the pictures of a planned clip.
import { pageError } from "../../bridge/errors";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import type { Ratio } from "../../lib/project/types";
import { latestProject } from "../host";
import { quickTitle, splitScript } from "../voiceoverRules";
import type { VoiceoverContext } from "./context";
import type { OutputOperations } from "./output";
import type { PictureOperations } from "./pictures";
import type { PlanStep, SceneOperations } from "./scenes";
import type { VoiceOperations } from "./voice";

/** The one-click steps: the plan of the pasted script's, then the voice, the pictures, the render. */
export type OneClickStep = PlanStep | "voice" | "visuals" | "render";

/** The one-click steps and their share of the bar, in order. */
export const ONE_CLICK_STEPS: readonly { id: OneClickStep; weight: number }[] = [
  { id: "split", weight: 2 },
  { id: "plan", weight: 8 },
  { id: "voice", weight: 30 },
  { id: "visuals", weight: 25 },
  { id: "render", weight: 35 },
];

/** Where a step starts on the one-click bar: the weights before it. */
export const stepStartPct = (step: OneClickStep): number => {
  let sum = 0;
  for (const entry of ONE_CLICK_STEPS) {
    if (entry.id === step) return sum;
    sum += entry.weight;
  }
  return sum;
};

export interface OneClickOperations {
  makeAll(projectId: string, clipId: string, options?: { animate?: boolean }): Promise<void>;
  quickVideo(
    projectId: string,
    text: string,
    options?: { title?: string; ratio?: Ratio; clipId?: string },
  ): Promise<{ clipId: string; stoppedAt: OneClickStep | null }>;
}

export function createOneClickOperations(
  ctx: VoiceoverContext,
  {
    addClip,
    splitAndPlan,
    synthesize,
    visuals,
    animateScenes,
    render,
  }: Pick<SceneOperations, "addClip" | "splitAndPlan"> &
    Pick<VoiceOperations, "synthesize"> &
    PictureOperations &
    Pick<OutputOperations, "render">,
): OneClickOperations {
  const { host, board, findClip, update, job } = ctx;

  async function makeAll(projectId: string, clipId: string, options: { animate?: boolean } = {}) {
    const voiced = await synthesize(projectId, clipId);
    if (!voiced) return;
    await visuals(projectId, clipId);
    if (options.animate) await animateScenes(projectId, clipId);
  }

  async function quickVideo(
    projectId: string,
    text: string,
    options: { title?: string; ratio?: Ratio; clipId?: string } = {},
  ): Promise<{ clipId: string; stoppedAt: OneClickStep | null }> {
    // The split comes first: a script it would change stops everything before any clip exists.
    splitScript(text);
    const project = latestProject(host, projectId);
    const untitled = !project.title.trim() || project.title === "โปรเจกต์ใหม่";
    const title = options.title?.trim() || (untitled ? quickTitle(text) : project.title);
    update(projectId, (p) => ({
      ...p,
      pastedScript: text,
      ...(untitled ? { title } : {}),
      brief: {
        ...p.brief,
        ...(options.ratio ? { ratio: options.ratio } : {}),
        speaker: "ai-voice",
      },
    }));
    const clipId =
      options.clipId && project.clips.some((c) => c.id === options.clipId)
        ? options.clipId
        : await addClip(projectId, title, options.ratio ? { ratio: options.ratio } : {});
    const ratio = options.ratio ?? findClip(projectId, clipId).ratios[0] ?? project.brief.ratio;
    const O = T.oneclick;
    let stoppedAt: OneClickStep | null = null;
    try {
      await job(
        { kind: "oneclick", projectId, label: O.label, target: clipId, phase: "split" },
        async (jobId, signal) => {
          const at = (step: OneClickStep) =>
            board.progress(jobId, { phase: step, pct: stepStartPct(step), message: O.steps[step] });
          await splitAndPlan(projectId, clipId, text, signal, at);
          board.throwIfCancelled(jobId);
          at("voice");
          if (!(await synthesize(projectId, clipId))) {
            stoppedAt = "voice";
            throw pageError("invalid_request", O.stopped(O.stopVoice));
          }
          board.throwIfCancelled(jobId);
          at("visuals");
          if (!(await visuals(projectId, clipId))) {
            stoppedAt = "visuals";
            throw pageError("invalid_request", O.stopped(O.stopVisuals));
          }
          board.throwIfCancelled(jobId);
          at("render");
          await render(projectId, clipId, ratio);
          const failed = Object.values(board.getView().jobs)
            .filter(
              (j) =>
                j.kind === "render" && j.target === `${clipId}:${ratio}` && j.status !== "running",
            )
            .sort((a, b) => (b.finishedAt ?? 0) - (a.finishedAt ?? 0))[0];
          if (failed?.error) {
            stoppedAt = "render";
            throw failed.error;
          }
          return { value: undefined, message: failed?.message ?? O.steps.render };
        },
      );
    } catch (error) {
      if (stoppedAt === null) throw error;
    }
    return { clipId, stoppedAt };
  }

  return { makeAll, quickVideo };
}
