// The wizard's operations, made once per page for the flow context (app/flow.tsx loads this
// chunk with the first operation called). Each group lives in its own module; this one joins
// them and adds the transcription queue's controls.
import { mediaTranscribe } from "../bridge/mediaSources";
import { newJobId } from "../bridge/jobs";
import { thFlow } from "../i18n/thFlow";
import type { FootageItem, Project, Ratio } from "../lib/project/types";
import { fromBackendTranscript } from "../lib/thai/words";
import { type BrollOperations, createBrollOperations } from "./broll";
import { createCutOperations, type CutOperations } from "./cut";
import { createDubOperations, createDubRender, type DubOperations } from "./dub";
import { createFootageOperations, type FootageOperations } from "./footage";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { createHighlightOperations, type HighlightOperations } from "./highlights";
import { createLookOperations, type LookOperations } from "./look";
import { createRenderOperations, type RenderOperations } from "./render";
import { createReviseOperations, type ReviseOperations } from "./revise";
import { createSaveOperations, type SaveOperations } from "./save";
import { createScriptOperations, type ScriptOperations } from "./script";
import { createStoryOperations, type StoryOperations } from "./stories";
import { createStoryboardOperations, type StoryboardOperations } from "./storyboards";
import { runningJobOf } from "./tracker";
import { type CachedTranscript, engineOf, TranscriptionQueue } from "./transcription";

export type { FlowHost } from "./host";
export type { CachedTranscript } from "./transcription";

export interface QueueOperations {
  /** Pausing cancels the project's running transcription; resuming restarts the queue. */
  setTranscriptionPaused(projectId: string, paused: boolean): Promise<void>;
  requeue(projectId: string, itemId: string): Promise<void>;
  retranscribe(projectId: string, itemId: string): Promise<void>;
  /** `auto` follows the channel and the app again. */
  setClipEngine(projectId: string, itemId: string, engine: string): Promise<void>;
  skipTranscription(projectId: string, itemId: string): Promise<void>;
  /** Footage id → transcript of every transcribed item with media. */
  loadTranscripts(projectId: string): Promise<Record<string, CachedTranscript>>;
}

export interface ClipRenderOperation {
  /** Starts the render of one size, or of its dub in a language; nothing when that one runs. */
  renderClip(projectId: string, clipId: string, ratio: Ratio, lang?: string): Promise<void>;
}

export type FlowOperations = FootageOperations &
  QueueOperations &
  ScriptOperations &
  LookOperations &
  StoryOperations &
  StoryboardOperations &
  HighlightOperations &
  Omit<RenderOperations, "renderClip"> &
  ClipRenderOperation &
  SaveOperations &
  DubOperations &
  BrollOperations &
  CutOperations &
  ReviseOperations;

const withItem = (
  project: Project,
  itemId: string,
  change: (item: FootageItem) => FootageItem,
): Project => ({
  ...project,
  footage: project.footage.map((item) => (item.id === itemId ? change(item) : item)),
});

const queued = (item: FootageItem): FootageItem => {
  const next: FootageItem = {
    ...item,
    transcriptStatus: "queued",
    note: thFlow.footage.waiting,
    beatTag: { text: thFlow.footage.waiting, tone: "cyan" },
  };
  delete next.transcriptError;
  return next;
};

/** The engine a stored transcript was made with, from its model's name. */
const engineOfModel = (model: string | undefined): string | null =>
  model?.startsWith("whisper") ? "whisper" : model?.startsWith("scribe") ? "elevenlabs" : null;

export function createFlowOperations(host: FlowHost): FlowOperations {
  const { board } = host;
  const queue = new TranscriptionQueue(host);

  const requeue = async (projectId: string, itemId: string, force: boolean) => {
    latestProject(host, projectId);
    if (force) queue.force(itemId);
    changeProject(host, projectId, (p) => withItem(p, itemId, queued));
    board.setPaused(projectId, false);
    void queue.run(projectId);
  };

  const queueOperations: QueueOperations = {
    async setTranscriptionPaused(projectId, paused) {
      board.setPaused(projectId, paused);
      if (paused) {
        const running = runningJobOf(board.getView().jobs, projectId, "transcribe");
        if (running) board.cancel(running.id);
      } else {
        void queue.run(projectId);
      }
    },
    requeue: (projectId, itemId) => requeue(projectId, itemId, false),
    retranscribe: (projectId, itemId) => requeue(projectId, itemId, true),
    async setClipEngine(projectId, itemId, engine) {
      changeProject(
        host,
        projectId,
        (p) =>
          withItem(p, itemId, (item) => {
            const next = { ...item };
            if (engine === "auto") delete next.sttEngine;
            else next.sttEngine = engine;
            return next;
          }),
        {},
      );
    },
    async skipTranscription(projectId, itemId) {
      const running = queue.jobOf(itemId);
      if (running) {
        board.cancel(running);
        return;
      }
      changeProject(host, projectId, (p) =>
        withItem(p, itemId, (item) =>
          item.transcriptStatus === "queued" || item.transcriptStatus === "error"
            ? {
                ...item,
                transcriptStatus: "paused",
                note: thFlow.transcribe.skipped,
                beatTag: { text: thFlow.transcribe.notYetTag, tone: "plain" },
              }
            : item,
        ),
      );
    },
    async loadTranscripts(projectId) {
      const project = latestProject(host, projectId);
      const channel = channelOf(host, project);
      const dir = await projectFolder(host, projectId);
      const found: Record<string, CachedTranscript> = {};
      for (const item of project.footage) {
        if (item.transcriptStatus !== "done" || !item.media?.hash) continue;
        const cached = queue.cached(projectId, item);
        if (cached) {
          found[item.id] = cached;
          continue;
        }
        const engine = engineOfModel(item.transcriptModel) ?? engineOf(item, channel?.sttEngine);
        const transcript = fromBackendTranscript(
          await mediaTranscribe(dir, item.media.hash, newJobId("stt"), { engine }),
        );
        const entry: CachedTranscript = {
          sourceId: item.id,
          language: transcript.language,
          durationSec: transcript.duration,
          words: transcript.words,
        };
        if (transcript.model) entry.model = transcript.model;
        queue.remember(projectId, item, entry);
        found[item.id] = entry;
        if (transcript.model && transcript.model !== item.transcriptModel) {
          changeProject(host, projectId, (p) =>
            withItem(p, item.id, (other) => ({ ...other, transcriptModel: transcript.model })),
          );
        }
      }
      return found;
    },
  };

  const storyboards = createStoryboardOperations(host, queueOperations.loadTranscripts);
  const renders = createRenderOperations(host, {
    loadTranscripts: queueOperations.loadTranscripts,
    reviseScene: storyboards.reviseScene,
  });
  const renderDub = createDubRender(host);
  return {
    ...createFootageOperations(host, queue),
    ...queueOperations,
    ...createScriptOperations(host),
    ...createLookOperations(host, queue, queueOperations.loadTranscripts),
    ...createStoryOperations(host, queueOperations.loadTranscripts),
    ...storyboards,
    ...createHighlightOperations(
      host,
      queueOperations.loadTranscripts,
      storyboards.buildStoryboards,
    ),
    ...renders,
    ...createReviseOperations(host, renders.clipRevise),
    renderClip: (projectId, clipId, ratio, lang) =>
      lang
        ? renderDub(projectId, clipId, ratio, lang)
        : renders.renderClip(projectId, clipId, ratio),
    ...createSaveOperations(host, queueOperations.loadTranscripts),
    ...createDubOperations(host, queueOperations.loadTranscripts),
    ...createBrollOperations(host),
    ...createCutOperations(host, queueOperations.loadTranscripts),
  };
}
