// Rendering a clip into an MP4 per size (its cut with the decoration the finish step shows,
// drawn and listed by renderDecor.ts, its cut-out speakers made first by matte.ts), whether an earlier render can stand for a new one,
// changing a rendered clip by a request in plain words, and going back to a kept version. Before
// a size is rendered again its current file is kept as a version (the version store deletes what
// nothing uses once more than five are kept); every version move of a clip goes through one
// queue, so a re-render, a revision and a restore never interleave.
import { isInShell } from "../bridge";
import { matteSegment, type MatteSegment } from "../bridge/broll";
import { cancelledError, pageError } from "../bridge/errors";
import { filesEnsureDir, filesKeepRender, filesRemoveRenders } from "../bridge/files";
import type { ProgressEvent } from "../bridge/jobs";
import { mediaProbe, mediaRender } from "../bridge/media";
import { thEdit } from "../i18n/thEdit";
import { thRender } from "../i18n/thRender";
import { clipLengthTarget, reviewEdl, summarizeReview } from "../lib/edl";
import { loadedTranscripts } from "../lib/finish/clipView";
import { finishKey } from "../lib/finish";
import {
  computeRenderKey,
  renderLength,
  outputPlan,
  renderOutputPath,
  renderSettingsKey,
  renderSummary,
  type OutputPlan,
} from "../lib/output";
import { editClip } from "../lib/project/clipEdit";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../lib/project/types";
import {
  createReviseModule,
  type ApplyOutcome,
  type EditOp,
  type ReviseJob,
  type ReviseModule,
  type RevisionPlan,
} from "../lib/revise";
import { createCutTools } from "../lib/cut";
import { planSpeech } from "../lib/board/speech";
import { thRevise } from "../i18n/thRevise";
import { clipReviewView } from "./clipView";
import {
  changeProject,
  channelOf,
  type FlowHost,
  latestProject,
  notFoundError,
  projectFolder,
} from "./host";
import { MATTE_BAND, matteOptions, matteRequests, matteSummary, prepareMattes } from "./matte";
import { renderedFile, startRenderJob, type RenderPending } from "./renderJob";
import { renderTarget, runningJobOf } from "./tracker";
import type { CachedTranscript } from "./transcription";

export interface RenderOperations {
  /** Starts the render of one size; nothing when that size already renders. */
  renderClip(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  /** True when the size's render still shows the clip as it is set now. */
  renderReusable(projectId: string, clipId: string, ratio: Ratio): Promise<boolean>;
  /** The changes by request of one clip. */
  clipRevise(projectId: string, clipId: string): Promise<ClipRevise>;
}

export interface ClipRevise {
  /** Asks the AI what to change for a request; the plan waits for `apply`. */
  plan(request: string): Promise<RevisionPlan | null>;
  /** The plan still waiting, if any; `drop` discards it. */
  pending(drop?: boolean): RevisionPlan | null;
  /** Carries out the chosen operations, keeps the live renders as a version, renders again. */
  apply(ops: readonly EditOp[]): Promise<ApplyOutcome>;
  /** Brings back the files and settings of a kept version; the live renders become a version. */
  restore(n: number): Promise<void>;
  /** Keeps the live render of a size as a version before it is rendered again. */
  keepBeforeRender(ratio: Ratio): Promise<void>;
}

// The render step looks its jobs up by this target.
export { renderTarget };

// The back end's phases are finer than the checklist's: its matte pass runs while composing.
export const shownPhase = (phase: string) => (phase === "matte" ? "compose" : phase);

// Share of the bar the page's own preparation takes before the back end reports.
const PREPARED_PCT = 8;

// The usage events' names of a size and a codec, which the other renders use as well.
export { codecOf, resolutionOf } from "./renderJob";

function findClip(project: Project, clipId: string): Clip {
  const clip = project.clips.find((c) => c.id === clipId);
  if (!clip) throw pageError("not_found", thRevise.jobs.noClip);
  return clip;
}

interface RenderDeps {
  loadTranscripts(projectId: string): Promise<Record<string, CachedTranscript>>;
  reviseScene(
    projectId: string,
    clipId: string,
    sceneId: string,
    instruction: string,
    signal?: AbortSignal,
  ): Promise<void>;
}

type TranscriptsOf = (projectId: string) => Promise<Record<string, CachedTranscript>>;
type RenderOne = (projectId: string, clipId: string, ratio: Ratio) => Promise<void>;

const planOf = (project: Project, channel: Channel | null, clip: Clip, ratio: Ratio) =>
  outputPlan(project, channel ?? undefined, clip, ratio);

const keyOf = (
  project: Project,
  channel: Channel | null,
  clip: Clip,
  ratio: Ratio,
  plan: OutputPlan,
) =>
  channel ? computeRenderKey({ ratio, output: plan.output, channel, project, clip }) : undefined;

/**
 * One revise module per clip: its jobs carry the clip as their target, and its queue keeps the
 * clip's version moves in order.
 */
function createReviseModules(
  host: FlowHost,
  deps: RenderDeps,
  transcriptsOf: TranscriptsOf,
  render: RenderOne,
): (projectId: string, clipId: string) => ReviseModule {
  const { board } = host;

  /** A flow job around one step of a revision; the cancel button aborts its AI call. */
  const runJob = async <T>(
    kind: "clip-revise",
    label: string,
    projectId: string,
    work: (job: ReviseJob) => Promise<T>,
    target?: string,
  ): Promise<T> => {
    const abort = new AbortController();
    const jobId = board.start({ kind, projectId, label, abort, ...(target ? { target } : {}) });
    let message: string | undefined;
    try {
      const value = await work({
        signal: abort.signal,
        progress: (pct, text) => {
          message = text;
          board.progress(jobId, { pct, message: text });
        },
      });
      board.throwIfCancelled(jobId);
      board.succeed(jobId, message);
      return value;
    } catch (error) {
      board.fail(jobId, error);
      throw error;
    }
  };

  const cutTools = createCutTools({
    updateProject: (id, change, options) => host.store.updateProject(id, change, options),
    getProject: (id) => host.store.state.projects.find((p) => p.id === id),
    getChannel: (project) => channelOf(host, project),
    speech: async (projectId) => planSpeech(await transcriptsOf(projectId)),
    runJob: (_kind, _label, _projectId, work) => work({}),
    trimStep: () => Promise.reject(pageError("not_ready", thRevise.jobs.notReady)),
    smoothStep: () => Promise.reject(pageError("not_ready", thRevise.jobs.notReady)),
  });

  const modules = new Map<string, ReviseModule>();
  return (projectId, clipId) => {
    const key = `${projectId}:${clipId}`;
    let module = modules.get(key);
    if (module) return module;
    module = createReviseModule({
      getProject: (id) => host.store.state.projects.find((p) => p.id === id),
      getChannel: (project) => channelOf(host, project),
      updateProject: (id, change) => changeProject(host, id, change),
      projectDir: (id) => projectFolder(host, id),
      runJob: (kind, label, id, work) => runJob(kind, label, id, work, clipId),
      view: async (id, clip, ratio) => {
        const project = latestProject(host, id);
        const channel = channelOf(host, project);
        if (!channel) throw pageError("not_found", thRevise.jobs.noClip);
        const transcripts = clip.board ? await transcriptsOf(id) : {};
        return clipReviewView({ project, channel, clip, ratio, transcripts });
      },
      recut: (id, clip) => cutTools.arrange(id, clip, (c) => c),
      setColdOpen: (id, clip, on, sceneId) => cutTools.setColdOpen(id, clip, on, sceneId),
      reviseScene: deps.reviseScene,
      // The changed lines are voiced by the voice-over clips' own flow, which stores each new
      // voice on its scene; it reports a failure (its own job shows why) as false. The
      // revision's cancel cancels that voice job, and its back-end call with it.
      voiceLines: async (id, clip, sceneIds, signal) => {
        const { createVoiceoverOperations } = await import("./voiceover");
        const voiced = await createVoiceoverOperations(host).synthesize(
          id,
          clip,
          [...sceneIds],
          false,
          signal ? { signal } : {},
        );
        if (signal?.aborted) throw cancelledError();
        if (!voiced) throw pageError("voice_failed", thRevise.jobs.voiceFailed);
      },
      render: (id, clip, ratios) => {
        for (const ratio of ratios) void render(id, clip, ratio).catch(() => undefined);
      },
      files: { keep: filesKeepRender, remove: filesRemoveRenders },
    });
    modules.set(key, module);
    return module;
  };
}

/**
 * The render of one size of a clip: a voice-over clip goes to its own flow, a footage clip is
 * decorated, its speakers cut out and the whole rendered under one `render` job.
 */
function createClipRender(
  host: FlowHost,
  transcriptsOf: TranscriptsOf,
  reviseOf: (projectId: string, clipId: string) => ReviseModule,
): RenderOne {
  const { board } = host;

  return async function render(projectId, clipId, ratio) {
    const target = renderTarget(clipId, ratio);
    if (runningJobOf(board.getView().jobs, projectId, "render", target)) return;
    const first = findClip(latestProject(host, projectId), clipId);
    if (!first.board && !first.voiceover) {
      throw pageError("not_ready", thRender.job.voiceoverLater, {
        hint: thRender.job.voiceoverLaterHint,
      });
    }
    await reviseOf(projectId, clipId).keepBeforeRender(projectId, clipId, ratio);
    if (first.voiceover && !first.board) {
      const { createVoiceoverOperations } = await import("./voiceover");
      return createVoiceoverOperations(host).render(projectId, clipId, ratio);
    }
    if (runningJobOf(board.getView().jobs, projectId, "render", target)) return;

    const project = latestProject(host, projectId);
    const clip = findClip(project, clipId);
    const channel = channelOf(host, project);
    const job = startRenderJob(host, {
      projectId,
      label: thRender.job.label(clip.title, ratio),
      target,
      phase: "captions",
      status: thRender.job.status,
      usage: true,
    });
    const { jobId } = job;
    // The cut-outs and the render run one after the other under this job's id, so a cancel
    // reaches whichever runs; each registers the id anew.
    let renderFrom = PREPARED_PCT;
    let follow: ((event: ProgressEvent) => void) | null = null;
    const following = board.follow(jobId, (progress) => {
      if (follow) return follow(progress);
      board.progress(jobId, {
        phase: shownPhase(progress.phase),
        pct: renderFrom + ((100 - renderFrom) * progress.pct) / 100,
        message: progress.message,
      });
    });
    const commandStarts = () => following.nextCommand();
    try {
      if (!channel) throw notFoundError();
      const plan = await planOf(project, channel, clip, ratio);
      board.throwIfCancelled(jobId);
      job.planned(plan.output);
      // The decoration: planned from the finish plan the finish step shows, its images drawn
      // into the project folder, then listed with the cut.
      const decor = await import("./renderDecor");
      const transcripts = loadedTranscripts(await transcriptsOf(projectId));
      board.throwIfCancelled(jobId);
      const decorInput = { project, channel, clip, ratio, output: plan.output, transcripts };
      const planned = decor.planDecor(decorInput);
      const dir = await projectFolder(host, projectId);
      await filesEnsureDir(dir, `render/${clipId}`);
      board.throwIfCancelled(jobId);
      const drawn = await decor.drawDecor(planned, {
        projectDir: dir,
        channel,
        clip,
        isCancelled: () => board.isCancelled(jobId),
        progress: (share, message) =>
          board.progress(jobId, { pct: PREPARED_PCT * share, ...(message ? { message } : {}) }),
      });
      board.throwIfCancelled(jobId);
      const { edl: assembled, broll } = decor.decorEdl(
        decorInput,
        planned,
        drawn,
        channel.style?.stabilize,
      );
      const { edl, report } = reviewEdl(assembled, clipLengthTarget(channel, project, clip));
      if (report.blocking) {
        const issue = report.issues.find((i) => i.level === "error")!;
        throw pageError("quality", issue.message, { hint: thEdit.review.blockingHint });
      }
      board.progress(jobId, { pct: PREPARED_PCT });
      board.throwIfCancelled(jobId);

      // Outside the app nothing is cut out (the page's stand-in render draws no b-roll).
      const requests = isInShell() ? matteRequests(edl) : [];
      let mattes: MatteSegment[] = [];
      if (requests.length > 0) {
        mattes = await prepareMattes(requests, matteOptions(edl.output), {
          segment: (request, options) => {
            commandStarts();
            return matteSegment(
              dir,
              request.sourcePath,
              request.start,
              request.end,
              jobId,
              options,
            );
          },
          isCancelled: () => board.isCancelled(jobId),
          report: (pct, message) => board.progress(jobId, { phase: "matte", pct, message }),
          follow: (handler) => {
            follow = handler;
          },
        });
        renderFrom = MATTE_BAND.to;
      }

      const outPath = renderOutputPath(dir, clipId, ratio);
      const check = summarizeReview(report);
      const renderKey = keyOf(project, channel, clip, ratio, plan);
      const kept: RenderPending["record"] = {
        captions: planned.cues.length,
        settingsKey: renderSettingsKey(plan.output),
        ...decor.decorCredits(planned, channel, clip),
        finishKey: finishKey(channel, clip),
      };
      if (renderKey) kept.renderKey = renderKey;
      if (check) kept.check = check;
      job.launching({ clipId, ratio, outPath, record: kept });
      commandStarts();
      const result = await mediaRender(dir, edl, outPath, { quality: "final" }, jobId);
      board.throwIfCancelled(jobId);

      const record: RenderRecord = {
        ...renderedFile(result, planned.cues.length, renderSettingsKey(plan.output)),
        ...decor.decorCredits(planned, channel, clip),
      };
      if (renderKey) record.renderKey = renderKey;
      record.finishKey = finishKey(channel, clip);
      if (check) record.check = check;
      job.succeed(
        result,
        (p) =>
          editClip(p, clipId, (c) => ({
            ...c,
            renders: { ...(c.renders ?? {}), [ratio]: record },
          })),
        [
          planned.cues.length ? thRender.job.captionCount(planned.cues.length) : "",
          renderLength(result.duration),
          renderSummary(result, plan.output),
          ...plan.notes,
          matteSummary(mattes),
          ...broll.warnings,
          ...drawn.warnings,
        ],
      );
    } catch (thrown) {
      job.fail(thrown);
    } finally {
      following.stop();
    }
  };
}

export function createRenderOperations(host: FlowHost, deps: RenderDeps): RenderOperations {
  const { board } = host;
  const transcriptsOf: TranscriptsOf = (projectId) =>
    deps.loadTranscripts(projectId).catch(() => ({}) as Record<string, CachedTranscript>);
  const reviseOf = createReviseModules(host, deps, transcriptsOf, (id, clip, ratio) =>
    render(id, clip, ratio),
  );
  const render = createClipRender(host, transcriptsOf, reviseOf);

  return {
    renderClip: render,

    async renderReusable(projectId, clipId, ratio) {
      const project = latestProject(host, projectId);
      const clip = findClip(project, clipId);
      const record = clip.renders?.[ratio];
      if (!record?.outPath || !record.renderKey) return false;
      const channel = channelOf(host, project);
      const plan = await planOf(project, channel, clip, ratio);
      if (keyOf(project, channel, clip, ratio, plan) !== record.renderKey) return false;
      const probed = await mediaProbe(record.outPath);
      return (
        record.durationSec !== undefined && Math.abs(probed.duration - record.durationSec) <= 0.5
      );
    },

    async clipRevise(projectId, clipId) {
      const module = reviseOf(projectId, clipId);
      return {
        plan: (request) => module.plan(projectId, clipId, request),
        pending: (drop = false) => {
          if (drop) module.discard(projectId, clipId);
          return module.current(projectId, clipId) ?? null;
        },
        apply: (ops) => module.apply(projectId, clipId, ops),
        restore: (n) => restoreVersion(projectId, clipId, n),
        keepBeforeRender: (ratio) => module.keepBeforeRender(projectId, clipId, ratio),
      };
    },
  };

  function restoreVersion(projectId: string, clipId: string, n: number): Promise<void> {
    const clip = findClip(latestProject(host, projectId), clipId);
    // A version cannot come back while one of the clip's sizes renders.
    const rendering = Object.values(board.getView().jobs).some(
      (job) =>
        job.projectId === projectId &&
        job.kind === "render" &&
        job.status === "running" &&
        job.target?.startsWith(`${clip.id}:`),
    );
    if (rendering) {
      return Promise.reject(pageError("busy", thRender.versions.busy));
    }
    return reviseOf(projectId, clipId).restore(projectId, clipId, n);
  }
}
