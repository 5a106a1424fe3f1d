// Storyboards in the flow: the selected speech stories become clip records (`clip-<option id>`,
// kept and updated when they exist), then each clip without a board gets one `storyboard` job
// in turn: the AI's storyboard from the story's concept and the transcripts, cut with the clip's
// tightness.
import { pageError } from "../bridge/errors";
import { thFlow } from "../i18n/thFlow";
import { track } from "../lib/analytics/analytics";
import { channelContext } from "../lib/ai/context";
import { effectiveSettings } from "../lib/ai/effective";
import { clipCutOptions } from "../lib/cut/levels";
import { replanClip } from "../lib/cut/replan";
import type { PlanScene } from "../lib/cut/types";
import { editClip } from "../lib/project/clipEdit";
import { storyClipId } from "../lib/project/ids";
import type { Channel, Clip, DisplayScene, Project, StoryOption } from "../lib/project/types";
import { pictureClipOf } from "../lib/story/pictures";
import { optionStoryMode, optionsOfMode, projectStoryMode } from "../lib/story/storyStep";
import type { SpeechClip } from "../lib/story/stories";
import type { HookStyleId } from "../lib/story/hookStyles";
import { buildPhrases } from "../lib/thai/phrases";
import { reviseScene as reviseSceneStep } from "../lib/writing/revise";
import {
  boardConceptOf,
  buildStoryboard,
  storyboardScene,
  type StoryboardRequest,
} from "../lib/writing/storyboard";
import { demoClipScenes } from "../lib/board/demoStories";
import { runJob } from "./board";
import { changeProject, channelOf, type FlowHost, latestProject } from "./host";
import { runningJobOf } from "./tracker";
import type { CachedTranscript } from "./transcription";

export interface StoryboardOperations {
  /** Clip records for the selected stories, then a storyboard for each clip without one. */
  buildStoryboards(projectId: string): Promise<void>;
  /**
   * The AI rewrites one scene of a clip's board by the creator's message; aborting `signal`
   * (the cancel of the work that asked for it) cancels the scene's job.
   */
  reviseScene(
    projectId: string,
    clipId: string,
    sceneId: string,
    instruction: string,
    signal?: AbortSignal,
  ): Promise<void>;
}

/** The speech the AI cuts from: each transcribed speech clip's phrases (inside a window). */
function speechOf(project: Project, cached: Record<string, CachedTranscript>, window?: Window) {
  const transcripts: Record<string, CachedTranscript & { duration: number; language: string }> = {};
  const speech: SpeechClip[] = [];
  for (const item of project.footage) {
    const transcript = cached[item.id];
    if (!transcript || item.visual?.kind === "visual") continue;
    transcripts[item.id] = {
      ...transcript,
      language: transcript.language ?? "th",
      duration: transcript.durationSec ?? item.media.durationSec,
    };
    if (window && window.sourceId !== item.id) continue;
    const phrases = buildPhrases(transcript.words, item.id).filter(
      (phrase) => !window || (phrase.end > window.start && phrase.start < window.end),
    );
    speech.push({
      sourceId: item.id,
      name: item.name,
      phrases,
      durationSec: transcript.durationSec ?? item.media.durationSec,
    });
  }
  return { speech, transcripts };
}

interface Window {
  sourceId: string;
  start: number;
  end: number;
}

const windowOf = (option: StoryOption): Window | undefined => {
  const window = (option.window ?? (option.concept as { window?: unknown } | undefined)?.window) as
    Window | undefined;
  return window && typeof window.start === "number" && typeof window.end === "number"
    ? window
    : undefined;
};

/** The clip records of the selected stories of the current mode, made or updated. */
export function clipsForStories(project: Project): { clips: Clip[]; built: string[] } {
  const mode = projectStoryMode(project);
  const chosen = optionsOfMode(project.storyOptions, mode).filter(
    (option) =>
      option.selected &&
      option.ratios.length > 0 &&
      (option.concept === undefined || optionStoryMode(option) === "speech"),
  );
  const byId = new Map(project.clips.map((clip) => [clip.id, clip]));
  const built: string[] = [];
  for (const option of chosen) {
    const id = storyClipId(option.id);
    const existing = byId.get(id);
    const clip: Clip = existing
      ? { ...existing, ratios: [...option.ratios], title: option.title }
      : {
          id,
          storyOptionId: option.id,
          title: option.title,
          ratios: [...option.ratios],
          // A sample story has no concept to build a storyboard from: its outline is the clip.
          scenes: option.concept === undefined ? demoClipScenes(option) : [],
        };
    const window = windowOf(option);
    if (window && clip.topUp?.lengthSec === undefined) {
      clip.topUp = { ...clip.topUp, lengthSec: Math.round(window.end - window.start) };
    }
    byId.set(id, clip);
    built.push(id);
  }
  const order = [...project.clips.map((clip) => clip.id)];
  for (const id of built) if (!order.includes(id)) order.push(id);
  return { clips: order.map((id) => byId.get(id)!), built };
}

/** What building a clip's storyboard asks of the AI, from the story it was made for. */
export function storyboardRequestFor(
  project: Project,
  channel: Channel | null | undefined,
  clip: Clip,
  option: StoryOption,
  cached: Record<string, CachedTranscript>,
): StoryboardRequest {
  const settings = effectiveSettings(channel, project, clip);
  const window = windowOf(option);
  const { speech, transcripts } = speechOf(project, cached, window);
  const pictures = window
    ? []
    : project.footage
        .filter((item) => item.media?.path && item.visual?.kind === "visual")
        .map((item) => pictureClipOf(item));
  const length = settings.lengthSec.value;
  const topUpLength = clip.topUp?.lengthSec;
  return {
    context: channelContext(channel, project, clip, { rules: true, brief: true, brand: true }),
    concept: boardConceptOf(option.concept),
    footage: speech,
    transcripts,
    options: clipCutOptions(clip, channel),
    rules: channel?.rules ?? null,
    visuals: pictures,
    coldOpen: settings.coldOpen.value,
    // A clip's own "auto" leaves the length to the storyboard, as the project's does.
    ...(typeof topUpLength === "number" && topUpLength > 0
      ? { targetSec: topUpLength }
      : typeof length === "number"
        ? { targetSec: length }
        : {}),
    hookType: settings.hookType.value as HookStyleId,
  };
}

export function createStoryboardOperations(
  host: FlowHost,
  loadTranscripts: (projectId: string) => Promise<Record<string, CachedTranscript>>,
): StoryboardOperations {
  const { board } = host;

  async function buildOne(projectId: string, clipId: string): Promise<void> {
    const project = latestProject(host, projectId);
    const clip = project.clips.find((entry) => entry.id === clipId);
    const option = project.storyOptions.find((entry) => entry.id === clip?.storyOptionId);
    if (!clip || clip.board || !option?.concept) return;
    if (runningJobOf(board.getView().jobs, projectId, "storyboard", clipId)) return;
    const abort = new AbortController();
    const jobId = board.start({
      kind: "storyboard",
      projectId,
      label: thFlow.storyboards.label(option.shortTitle || option.title),
      target: clipId,
      phase: "planning",
      abort,
    });
    const mode = projectStoryMode(project);
    let result: "success" | "cancel" | "fail" = "fail";
    await runJob(board, jobId, async () => {
      try {
        const channel = channelOf(host, project);
        const cached = await loadTranscripts(projectId);
        board.throwIfCancelled(jobId);
        const request = storyboardRequestFor(project, channel, clip, option, cached);
        const { footage: speech, transcripts: transcriptMap, options } = request;
        const built = await buildStoryboard(request, { signal: abort.signal });
        board.throwIfCancelled(jobId);
        const phrases = speech.flatMap((entry) => entry.phrases);
        const scenes = built.scenes.map((scene) =>
          storyboardScene(scene, built.plan, { phrases, transcripts: transcriptMap }, options),
        );
        changeProject(host, projectId, (p) =>
          editClip(p, clipId, (entry) => {
            const withBoard: Clip = {
              ...entry,
              scenes,
              board: {
                scenes: built.scenes,
                plans: built.plan.scenes,
                totalSec: built.plan.totalSec,
                warnings: built.warnings,
                reshoots: built.reshoots,
                fadeMs: built.plan.fadeMs,
              },
            };
            return replanClip(withBoard, { phrases, transcripts: transcriptMap, channel });
          }),
        );
        result = "success";
        return { value: undefined, message: thFlow.storyboards.done(scenes.length) };
      } catch (error) {
        result =
          board.isCancelled(jobId) || (error as { code?: string })?.code === "cancelled"
            ? "cancel"
            : "fail";
        throw error;
      } finally {
        track("storyboard_build", { mode, result });
      }
    });
  }

  /** The chosen stories told over the creator's footage become voice-over clips. */
  async function voiceoverStories(projectId: string, project: Project): Promise<void> {
    const voiced = optionsOfMode(project.storyOptions, projectStoryMode(project)).filter(
      (option) =>
        option.selected && option.ratios.length > 0 && optionStoryMode(option) === "footage-vo",
    );
    const waiting = voiced.filter(
      (option) =>
        !project.clips.some(
          (clip) => clip.storyOptionId === option.id && (clip.voiceover?.scenes.length ?? 0) > 0,
        ),
    );
    if (waiting.length === 0) return;
    const { createVoiceoverOperations } = await import("./voiceover");
    const voiceover = createVoiceoverOperations(host);
    for (const option of waiting) await voiceover.fromFootage(projectId, option.id);
  }

  return {
    async buildStoryboards(projectId) {
      const project = latestProject(host, projectId);
      await voiceoverStories(projectId, project);
      const { built } = clipsForStories(project);
      if (built.length === 0) return;
      changeProject(
        host,
        projectId,
        (p) => ({
          ...p,
          clips: clipsForStories(p).clips,
          status: { text: thFlow.storyboards.status, tone: "purple" },
          step: Math.max(p.step, 4),
        }),
        { history: true, label: thFlow.storyboards.undo },
      );
      for (const clipId of built) await buildOne(projectId, clipId);
    },

    async reviseScene(projectId, clipId, sceneId, instruction, signal) {
      if (signal?.aborted) return;
      const t = thFlow.revise;
      const project = latestProject(host, projectId);
      const clip = project.clips.find((entry) => entry.id === clipId);
      if (!clip) return;
      const setScene = (change: (scene: DisplayScene) => DisplayScene, options = {}) =>
        changeProject(
          host,
          projectId,
          (p) =>
            editClip(p, clipId, (entry) => ({
              ...entry,
              scenes: entry.scenes.map((scene) => (scene.id === sceneId ? change(scene) : scene)),
            })),
          options,
        );
      const boardScene = (clip.board?.scenes as PlanScene[] | undefined)?.find(
        (scene) => scene.id === sceneId,
      );
      setScene((scene) => ({
        ...scene,
        status: "revising",
        chat: [...scene.chat, { from: "user", text: instruction }],
      }));
      if (!boardScene) {
        setScene((scene) => ({
          ...scene,
          status: "review",
          chat: [...scene.chat, { from: "ai", text: t.notFromFootage }],
        }));
        return;
      }
      const history = clip.scenes.find((scene) => scene.id === sceneId)?.chat ?? [];
      const abort = new AbortController();
      const jobId = board.start({
        kind: "revise",
        projectId,
        label: t.label(boardScene.beat),
        target: `${clipId}:${sceneId}`,
        abort,
      });
      const cancelOuter = () => board.cancel(jobId);
      signal?.addEventListener("abort", cancelOuter, { once: true });
      const channel = channelOf(host, project);
      const revised = await runJob(board, jobId, async () => {
        const cached = await loadTranscripts(projectId);
        const { speech, transcripts } = speechOf(project, cached);
        const options = clipCutOptions(clip, channel);
        const result = await reviseSceneStep(
          {
            context: channelContext(channel, project, clip, {
              rules: true,
              brief: true,
              brand: true,
            }),
            scene: boardScene,
            instruction,
            history,
            footage: speech,
            transcripts,
            options,
          },
          { signal: abort.signal },
        );
        board.throwIfCancelled(jobId);
        const current = latestProject(host, projectId).clips.find((entry) => entry.id === clipId);
        const still = (current?.board?.scenes as PlanScene[] | undefined)?.some(
          (scene) => scene.id === sceneId,
        );
        if (!current?.board || !still) throw pageError("conflict", t.rebuilt);
        const phrases = speech.flatMap((entry) => entry.phrases);
        const reply = [result.reply, ...result.warnings].join(" · ");
        changeProject(
          host,
          projectId,
          (p) =>
            editClip(p, clipId, (entry) => {
              if (!entry.board) return entry;
              const withScene: Clip = {
                ...entry,
                board: {
                  ...entry.board,
                  scenes: (entry.board.scenes as PlanScene[]).map((scene) =>
                    scene.id === sceneId ? result.scene : scene,
                  ),
                },
              };
              const replanned = replanClip(withScene, { phrases, transcripts, channel });
              return {
                ...replanned,
                scenes: replanned.scenes.map((scene) =>
                  scene.id === sceneId
                    ? {
                        ...scene,
                        status: "review",
                        chat: [...scene.chat, { from: "ai", text: reply }],
                      }
                    : scene,
                ),
              };
            }),
          { history: true, label: t.undo },
        );
        return { value: true, message: result.reply };
      });
      signal?.removeEventListener("abort", cancelOuter);
      if (revised === undefined) {
        const job = board.getView().jobs[jobId];
        setScene((scene) => ({
          ...scene,
          status: "review",
          chat:
            job?.status === "error" && job.error
              ? [...scene.chat, { from: "ai", text: t.failed(job.error.message, job.error.hint) }]
              : scene.chat,
        }));
      }
    },
  };
}
