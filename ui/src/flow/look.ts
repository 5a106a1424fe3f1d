// The flow's look at the footage: every silent or transcribed clip gets its picture record, and
// picture clips their steady stretch and a description (from the AI when asked to describe,
// else a guess from the file name and motion). The creator's own kinds and descriptions stay.
import { thFlow } from "../i18n/thFlow";
import { channelContext } from "../lib/ai/context";
import type { FootageItem, FootageVisual } from "../lib/project/types";
import {
  editDescription,
  lookAtFootage,
  mergeLook,
  visualFromTranscript,
} from "../lib/story/footageLook";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import type { CachedTranscript, TranscriptionQueue } from "./transcription";

export interface LookOperations {
  /** Looks at the pictures; `describe` lets the AI describe them. */
  lookAtFootage(projectId: string, options?: { describe?: boolean }): Promise<void>;
  /** The creator's kind (`auto` gives it back to the detection) or description of a clip. */
  setClipVisual(
    projectId: string,
    itemId: string,
    change: { kind?: "auto" | "speech" | "visual"; description?: string },
  ): Promise<void>;
}

const needsRecord = (item: FootageItem) =>
  !!item.media?.hash &&
  !item.visual &&
  (item.transcriptStatus === "done" || item.transcriptStatus === "no-audio");

export function createLookOperations(
  host: FlowHost,
  queue: TranscriptionQueue,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
): LookOperations {
  const { board } = host;
  return {
    async lookAtFootage(projectId, options = {}) {
      const project = latestProject(host, projectId);
      const abort = new AbortController();
      const jobId = board.start({
        kind: "footage-look",
        projectId,
        label: thFlow.look.label,
        phase: "look",
        abort,
      });
      await runJob(board, jobId, async () => {
        const dir = await projectFolder(host, projectId);
        const records = new Map<string, FootageVisual>();
        // A transcribed clip's kind comes from its words: stored transcripts are read first.
        const stored = await loadTranscripts(projectId).catch(
          () => ({}) as Record<string, CachedTranscript>,
        );
        for (const item of project.footage) {
          if (!needsRecord(item)) continue;
          const cached = stored[item.id] ?? queue.cached(projectId, item);
          if (!cached && item.transcriptStatus === "done" && item.media.hasAudio) continue;
          records.set(
            item.id,
            visualFromTranscript(
              item,
              cached
                ? {
                    language: cached.language ?? "th",
                    duration: cached.durationSec ?? 0,
                    words: cached.words,
                  }
                : null,
            ),
          );
        }
        const withRecords = (footage: readonly FootageItem[]) =>
          footage.map((item) => {
            const visual = records.get(item.id);
            return visual && !item.visual ? { ...item, visual } : item;
          });
        const result = await lookAtFootage(withRecords(project.footage), {
          projectDir: dir,
          model: "",
          vision: options.describe === true,
          context: channelContext(channelOf(host, project), project),
          signal: abort.signal,
          onProgress: (progress) =>
            board.progress(jobId, { pct: progress.pct, message: progress.message }),
        });
        board.throwIfCancelled(jobId);
        changeProject(host, projectId, (p) => ({
          ...p,
          footage: mergeLook(withRecords(p.footage), result.patches),
        }));
        return { value: undefined, message: result.note ?? "" };
      });
    },

    async setClipVisual(projectId, itemId, change) {
      changeProject(
        host,
        projectId,
        (p) => ({
          ...p,
          footage: p.footage.map((item) => {
            if (item.id !== itemId) return item;
            if (change.description !== undefined) return editDescription(item, change.description);
            if (!change.kind) return item;
            const base = item.visual ?? { kind: "visual", speechSec: 0, words: 0 };
            if (change.kind === "auto") {
              const cached = queue.cached(projectId, item);
              const detected = visualFromTranscript(
                { ...item, visual: { ...base, kindByUser: false } },
                cached
                  ? { language: "th", duration: cached.durationSec ?? 0, words: cached.words }
                  : null,
              );
              const visual = { ...detected };
              delete visual.kindByUser;
              return { ...item, visual };
            }
            return { ...item, visual: { ...base, kind: change.kind, kindByUser: true } };
          }),
        }),
        {},
      );
    },
  };
}
