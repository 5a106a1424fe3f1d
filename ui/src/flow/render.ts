// Rendering a clip at one ratio: the clip's edit list goes to the back end's render as a `render`
// job ("<clip id>:<ratio>"), and the finished file becomes the clip's render record of that ratio.
// One render per clip and ratio runs at a time; a second request while it runs does nothing.
import { pageError } from "../bridge/errors";
import { filesEnsureDir } from "../bridge/files";
import { onJobProgress } from "../bridge/jobs";
import { mediaRender } from "../bridge/media";
import { assembleFootage } from "../lib/edl/footage";
import { outputPlan, renderOutputPath } from "../lib/output/plan";
import type { Clip, Project, Ratio, RenderRecord } from "../lib/project/types";
import { runJob } from "./footage";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { runningJobOf } from "./tracker";

const TEXTS = {
  label: (title: string, ratio: string) => `ตัดต่อ ${title} · ${ratio}`,
  running: "กำลังตัดต่อ",
  ready: "พร้อมส่งออก",
  failed: "ตัดต่อไม่สำเร็จ",
  cancelled: "ยกเลิกการตัดต่อ",
  noClip: "ไม่พบคลิปนี้",
  voiceoverLater: "ยังตัดต่อคลิปเสียงพากย์จากหน้านี้ไม่ได้",
  done: (seconds: string, width: number, height: number) => `${seconds} วิ · ${width}×${height}`,
} as const;

export interface RenderOperations {
  renderClip(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
}

/** The render job's target. */
export const renderTarget = (clipId: string, ratio: Ratio): string => `${clipId}:${ratio}`;

const withClip = (project: Project, clipId: string, change: (clip: Clip) => Clip): Project => ({
  ...project,
  clips: project.clips.map((clip) => (clip.id === clipId ? change(clip) : clip)),
});

export function createRenderOperations(host: FlowHost): RenderOperations {
  const { board } = host;
  return {
    async renderClip(projectId, clipId, ratio) {
      const target = renderTarget(clipId, ratio);
      if (runningJobOf(board.getView().jobs, projectId, "render", target)) return;
      const project = latestProject(host, projectId);
      const clip = project.clips.find((c) => c.id === clipId);
      if (!clip) throw pageError("not_found", TEXTS.noClip);
      const jobId = board.start({
        kind: "render",
        projectId,
        label: TEXTS.label(clip.title, ratio),
        target,
        phase: "captions",
      });
      changeProject(host, projectId, (p) => ({
        ...p,
        status: { text: TEXTS.running, tone: "cyan" },
      }));
      const unlisten = onJobProgress(jobId, (progress) =>
        board.progress(jobId, {
          phase: progress.phase === "matte" ? "compose" : progress.phase,
          pct: progress.pct,
          message: progress.message,
        }),
      );
      const finished = await runJob(board, jobId, async () => {
        if (clip.voiceover && !clip.board) throw pageError("unsupported", TEXTS.voiceoverLater);
        const dir = await projectFolder(host, projectId);
        const current = latestProject(host, projectId);
        const plan = await outputPlan(current, channelOf(host, current) ?? undefined, clip, ratio);
        board.throwIfCancelled(jobId);
        const { edl } = assembleFootage({ project: current, clip, ratio, output: plan.output });
        board.throwIfCancelled(jobId);
        await filesEnsureDir(dir, `render/${clipId}`);
        board.throwIfCancelled(jobId);
        const result = await mediaRender(
          dir,
          edl,
          renderOutputPath(dir, clipId, ratio),
          { quality: "final" },
          jobId,
        );
        const record: RenderRecord = {
          outPath: result.outPath,
          durationSec: result.duration,
          width: result.width,
          height: result.height,
          size: result.size,
          captions: 0,
          ...(result.introDuration > 0 ? { introSec: result.introDuration } : {}),
          renderedAt: Date.now(),
        };
        changeProject(host, projectId, (p) => ({
          ...withClip(p, clipId, (c) => ({ ...c, renders: { ...c.renders, [ratio]: record } })),
          status: { text: TEXTS.ready, tone: "green" },
          step: Math.max(p.step, 6),
        }));
        return {
          value: true,
          message: [
            TEXTS.done(result.duration.toFixed(1), result.width, result.height),
            ...plan.notes,
          ].join(" · "),
        };
      }).finally(unlisten);
      if (!finished) {
        const cancelled = board.isCancelled(jobId);
        changeProject(host, projectId, (p) => ({
          ...p,
          status: cancelled
            ? { text: TEXTS.cancelled, tone: "plain" }
            : { text: TEXTS.failed, tone: "red" },
        }));
      }
    },
  };
}
