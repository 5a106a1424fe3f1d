// Story proposals in the flow: one `stories` job per project at a time reads the transcripts the
// queue cached (or the stored ones), lets the AI propose, and lands the options in one step.
import { track } from "../lib/analytics/analytics";
import { thFlow } from "../i18n/thFlow";
import { applyProposal, type ProposePhase, proposeStories } from "../lib/story/propose";
import { projectStoryMode } from "../lib/story/storyStep";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { runningJobOf } from "./tracker";
import type { CachedTranscript } from "./transcription";

export interface StoryOperations {
  /**
   * Proposes stories from the footage (three, or two with a request); not twice at once. A
   * project cut to music makes no proposals.
   */
  proposeStories(projectId: string, request?: string): Promise<void>;
}

const PHASE_PCT: Record<ProposePhase, number> = {
  transcripts: 0,
  visuals: 5,
  summary: 15,
  concepts: 55,
};

export function createStoryOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
): StoryOperations {
  const { board } = host;
  return {
    async proposeStories(projectId, request) {
      const project = latestProject(host, projectId);
      if (runningJobOf(board.getView().jobs, projectId, "stories")) return;
      const mode = projectStoryMode(project);
      if (mode === "music") return;
      const ask = request?.trim() || undefined;
      const abort = new AbortController();
      const jobId = board.start({
        kind: "stories",
        projectId,
        label: ask ? thFlow.stories.labelWithRequest : thFlow.stories.label,
        phase: "transcripts",
        abort,
      });
      let result: "success" | "cancel" | "fail" = "fail";
      await runJob(board, jobId, async () => {
        try {
          const dir = await projectFolder(host, projectId);
          const transcripts = await loadTranscripts(projectId);
          const byHash = new Map(
            latestProject(host, projectId)
              .footage.filter((item) => transcripts[item.id])
              .map((item) => [item.media.hash, transcripts[item.id]!]),
          );
          const proposal = await proposeStories({
            project: latestProject(host, projectId),
            channel: channelOf(host, project),
            projectDir: dir,
            ...(ask ? { request: ask } : {}),
            signal: abort.signal,
            onPhase: (phase, pct) =>
              board.progress(jobId, { phase, pct: Math.max(pct, PHASE_PCT[phase]) }),
            loadTranscript: async (_dir, hash) => {
              const found = byHash.get(hash);
              if (!found) throw new Error(hash);
              return {
                language: found.language ?? "th",
                duration: found.durationSec ?? 0,
                words: found.words,
                ...(found.model ? { model: found.model } : {}),
              };
            },
          });
          board.throwIfCancelled(jobId);
          changeProject(host, projectId, (p) => applyProposal(p, proposal), {
            history: true,
            label: thFlow.stories.undo,
          });
          result = "success";
          return { value: undefined, message: proposal.message };
        } catch (error) {
          result =
            board.isCancelled(jobId) || (error as { code?: string })?.code === "cancelled"
              ? "cancel"
              : "fail";
          throw error;
        } finally {
          track("ai_propose_story", { mode, result });
        }
      });
    },
  };
}
