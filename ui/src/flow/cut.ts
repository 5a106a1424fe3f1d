// The cut tools of a footage clip (`tightness`): its level, scene arrangement, cold open, the AI
// trim and smoothing, and restoring what was cut. Every change is one re-planned store update and
// one step of the project's history; the AI steps run as `trim` and `smooth` jobs on the board,
// streaming their progress, and a job the creator cancelled keeps the clip as it was.
import { createCutTools, type CutTools } from "../lib/cut/tools";
import { planSpeech } from "../lib/board/speech";
import { smoothStep, trimStep } from "../lib/review";
import { thFlow } from "../i18n/thFlow";
import { channelOf, type FlowHost, latestProject } from "./host";
import { streamedMessage, streamedProgress } from "./timing";
import type { CachedTranscript } from "./transcription";

export interface CutOperations {
  tightness: CutTools;
}

export function createCutOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
): CutOperations {
  const { board } = host;
  // The AI step only sees its request; its signal tells which job it streams into.
  const jobOfSignal = new WeakMap<AbortSignal, string>();

  const streaming = (signal: AbortSignal | undefined) => {
    const jobId = signal ? jobOfSignal.get(signal) : undefined;
    if (!jobId) return {};
    return {
      onText: (text: string) =>
        board.progress(jobId, {
          pct: streamedProgress(5, 95, text.length),
          message: streamedMessage(text.length),
        }),
      onMode: (streams: boolean) => {
        if (!streams) board.progress(jobId, { message: thFlow.streaming.local });
      },
    };
  };

  const tightness = createCutTools({
    updateProject: (id, change, options) => host.store.updateProject(id, change, options),
    // A project that is gone fails as every flow operation does; a clip that is gone, as its own.
    getProject: (id) => latestProject(host, id),
    getChannel: (project) => channelOf(host, project),
    speech: async (projectId) => planSpeech(await loadTranscripts(projectId)),
    async runJob(kind, label, projectId, work) {
      const abort = new AbortController();
      const jobId = board.start({ kind, projectId, label, abort });
      jobOfSignal.set(abort.signal, jobId);
      try {
        const result = await work({ signal: abort.signal });
        // An answer that arrives after the cancel is dropped, so the clip stays as it was.
        board.throwIfCancelled(jobId);
        const reply = (result as { reply?: unknown }).reply;
        board.succeed(jobId, typeof reply === "string" ? reply : undefined);
        return result;
      } catch (error) {
        board.fail(jobId, error);
        throw error;
      }
    },
    trimStep: (request) => trimStep(request, streaming(request.signal)),
    smoothStep: (request) => smoothStep(request, streaming(request.signal)),
  });

  return { tightness };
}
