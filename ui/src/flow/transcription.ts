// The per-project transcription queue: one runner per project takes the queued footage items
// one by one, never two at once; a failure that no retry can mend (no key, no credit, no
// network, no ffmpeg, outside the app) pauses the project's whole queue. Finished transcripts
// are cached for the session under project, footage item and media hash.
import type { RunningJob } from "../bridge/commands.gen";
import { jobCancelledError, normalizeError } from "../bridge/errors";
import { filesDevTranscript } from "../bridge/files";
import { newJobId, onJobProgress } from "../bridge/jobs";
import { mediaSpeechEnergy, type SpeechEnergy } from "../bridge/media";
import { mediaTranscribe } from "../bridge/mediaSources";
import { thFlow } from "../i18n/thFlow";
import type { FootageItem, Project, TranscriptLine, Word } from "../lib/project/types";
import { recognitionPrompt } from "../lib/review/vocabulary";
import { speechFacts, spokenWordCount } from "../lib/story/pictures";
import { findWordFillers } from "../lib/thai/fillers";
import { buildPhrases } from "../lib/thai/phrases";
import { fromBackendTranscript } from "../lib/thai/words";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { jobEnded } from "./backendJobs";
import { pageLeaving } from "./pageLeaving";

const t = thFlow.transcribe;

/** A word-timed transcript as the flow keeps it. */
export interface CachedTranscript {
  sourceId: string;
  language?: string;
  durationSec?: number;
  model?: string;
  words: Word[];
  energy?: SpeechEnergy;
}

/** Codes that pause the whole project's queue: the next item would fail the same way. */
export const QUEUE_STOPPING_CODES: ReadonlySet<string> = new Set([
  "no_key",
  "unauthorized",
  "missing_permission",
  "out_of_credit",
  "network",
  "ffmpeg_missing",
  "browser",
]);

const ENGINES = new Set(["elevenlabs", "whisper"]);

/** The item's own engine, else the channel's, else the app's default (null). */
export function engineOf(item: FootageItem, channelEngine: string | undefined): string | null {
  if (item.sttEngine && ENGINES.has(item.sttEngine)) return item.sttEngine;
  if (channelEngine && ENGINES.has(channelEngine)) return channelEngine;
  return null;
}

/** The label of a transcript's model. */
export function transcriptModelLabel(model: string | undefined): string {
  if (!model) return "";
  if (model === "fixture") return thFlow.models.fixture;
  if (model.startsWith("whisper-")) return thFlow.models.whisper(model.slice("whisper-".length));
  if (model.startsWith("scribe")) return thFlow.models.scribe(model);
  return model;
}

const clock = (sec: number): string => {
  const whole = Math.max(0, Math.floor(sec));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
};

/** The lines the footage step shows: one per phrase, its fillers marked. */
export function transcriptLines(
  words: readonly Word[],
  sourceId: string,
  fillers?: readonly string[],
): TranscriptLine[] {
  const filler = new Set<number>();
  const options = fillers && fillers.length > 0 ? { fillers } : {};
  for (const match of findWordFillers(words, options)) {
    if (!match.full) continue;
    for (let i = match.firstWord; i <= match.lastWord; i += 1) filler.add(i);
  }
  return buildPhrases(words, sourceId).map((phrase) => {
    const parts: TranscriptLine["parts"] = [];
    for (let i = phrase.firstWord; i <= phrase.lastWord; i += 1) {
      const word = words[i];
      if (!word || (word.type ?? "word") !== "word" || word.text.trim() === "") continue;
      const isFiller = filler.has(i);
      const last = parts[parts.length - 1];
      if (last && !!last.filler === isFiller) last.text += word.text;
      else parts.push(isFiller ? { text: word.text, filler: true } : { text: word.text });
    }
    return { t: clock(phrase.start), parts };
  });
}

const withItem = (
  project: Project,
  itemId: string,
  change: (item: FootageItem) => FootageItem,
): Project => ({
  ...project,
  footage: project.footage.map((item) => (item.id === itemId ? change(item) : item)),
});

/** The item without the back end's job it named while it ran. */
function withoutJob(item: FootageItem): FootageItem {
  const next = { ...item };
  delete next.transcriptJob;
  return next;
}

export class TranscriptionQueue {
  readonly #host: FlowHost;
  /** Projects whose runner is going. */
  readonly #running = new Set<string>();
  /** Projects opened this session: their queues start by themselves. */
  readonly #opened = new Set<string>();
  /** Items to transcribe again with the force flag. */
  readonly #forced = new Set<string>();
  /** Footage item id → its running transcription job. */
  readonly #jobs = new Map<string, string>();
  readonly #cache = new Map<string, CachedTranscript>();

  constructor(host: FlowHost) {
    this.#host = host;
    host.store.subscribe(() => {
      for (const projectId of this.#opened) this.#startWhenWaiting(projectId);
    });
  }

  static cacheKey(projectId: string, itemId: string, hash: string): string {
    return `${projectId}:${itemId}:${hash}`;
  }

  cached(projectId: string, item: FootageItem): CachedTranscript | undefined {
    return this.#cache.get(TranscriptionQueue.cacheKey(projectId, item.id, item.media.hash));
  }

  remember(projectId: string, item: FootageItem, transcript: CachedTranscript): void {
    this.#cache.set(TranscriptionQueue.cacheKey(projectId, item.id, item.media.hash), transcript);
  }

  forget(projectId: string, itemId: string): void {
    const prefix = `${projectId}:${itemId}:`;
    for (const key of [...this.#cache.keys()]) if (key.startsWith(prefix)) this.#cache.delete(key);
  }

  opened(projectId: string): boolean {
    return this.#opened.has(projectId);
  }

  markOpened(projectId: string): void {
    this.#opened.add(projectId);
  }

  isRunning(projectId: string): boolean {
    return this.#running.has(projectId);
  }

  /** The running transcription job of a footage item, if any. */
  jobOf(itemId: string): string | undefined {
    return this.#jobs.get(itemId);
  }

  force(itemId: string): void {
    this.#forced.add(itemId);
  }

  /**
   * Follows a transcription the back end still runs for an item, started by a page that is gone,
   * in place of starting a second one (a second paid run with a cloud engine); it holds the
   * project's runner meanwhile. When it ends the item goes back in the queue, whose next run
   * reads the transcript it stored; a cancel leaves the item not transcribed.
   */
  async follow(projectId: string, itemId: string, running: RunningJob, dir: string): Promise<void> {
    if (this.#running.has(projectId)) return;
    const host = this.#host;
    const { board } = host;
    const item = latestProject(host, projectId).footage.find((entry) => entry.id === itemId);
    if (!item) return;
    this.#running.add(projectId);
    const jobId = running.jobId;
    board.start({
      id: jobId,
      kind: "transcribe",
      projectId,
      label: t.label(item.name),
      target: itemId,
      phase: running.phase ?? "prepare",
    });
    if (running.pct > 0) board.progress(jobId, { pct: running.pct });
    this.#jobs.set(itemId, jobId);
    const unlisten = onJobProgress(jobId, (progress) => {
      board.progress(jobId, {
        phase: progress.phase,
        pct: progress.pct,
        message: progress.message,
      });
      const whole = Math.floor(progress.pct);
      if (whole < 100) {
        changeProject(host, projectId, (p) =>
          withItem(p, itemId, (entry) =>
            entry.transcriptStatus === "running" ? { ...entry, note: t.running(whole) } : entry,
          ),
        );
      }
    });
    try {
      await jobEnded(dir, jobId);
    } finally {
      unlisten();
      if (this.#jobs.get(itemId) === jobId) this.#jobs.delete(itemId);
    }
    const cancelled = board.isCancelled(jobId);
    changeProject(host, projectId, (p) =>
      withItem(p, itemId, (entry) =>
        withoutJob(
          cancelled
            ? {
                ...entry,
                transcriptStatus: "paused",
                note: t.cancelled,
                beatTag: { text: t.notYetTag, tone: "plain" },
              }
            : {
                ...entry,
                transcriptStatus: "queued",
                note: thFlow.footage.waiting,
                beatTag: { text: thFlow.footage.waiting, tone: "cyan" },
              },
        ),
      ),
    );
    if (cancelled) board.fail(jobId, jobCancelledError());
    else board.succeed(jobId);
    this.#running.delete(projectId);
    void this.run(projectId);
  }

  #startWhenWaiting(projectId: string): void {
    if (this.#running.has(projectId) || this.#host.board.isPaused(projectId)) return;
    const project = this.#host.store.state.projects.find((p) => p.id === projectId);
    if (project && nextQueued(project, new Set()) !== undefined) void this.run(projectId);
  }

  /** Runs the project's queue until it is paused or nothing is left; one runner per project. */
  async run(projectId: string): Promise<void> {
    if (this.#running.has(projectId)) return;
    this.#running.add(projectId);
    const tried = new Set<string>();
    try {
      for (;;) {
        if (this.#host.board.isPaused(projectId)) break;
        const project = this.#host.store.state.projects.find((p) => p.id === projectId);
        const item = project && nextQueued(project, tried);
        if (!item) break;
        tried.add(item.id);
        // A project deleted meanwhile ends the run; the item's own failures end its job.
        const going = await this.#transcribe(projectId, item.id).then(
          () => true,
          () => false,
        );
        if (!going) break;
      }
    } finally {
      this.#running.delete(projectId);
    }
    this.#markAllDone(projectId);
  }

  #markAllDone(projectId: string): void {
    const project = this.#host.store.state.projects.find((p) => p.id === projectId);
    if (!project) return;
    // A run that ends with a failed item leaves the import's "transcribing" line saying so, and
    // where to try again; any other line (a later step's) stays.
    if (
      project.status.text === t.projectRunning &&
      !this.#running.has(projectId) &&
      project.footage.some((item) => item.media?.hash && item.transcriptStatus === "error")
    ) {
      changeProject(this.#host, projectId, (p) => ({
        ...p,
        status: { text: t.projectFailed, tone: "red" },
      }));
      return;
    }
    if (this.#host.board.isPaused(projectId) || project.step > 2) return;
    const withMedia = project.footage.filter((item) => item.media?.hash);
    if (withMedia.length === 0) return;
    const finished = (item: FootageItem) =>
      item.transcriptStatus === "done" || item.transcriptStatus === "no-audio";
    if (!withMedia.every(finished)) return;
    if (project.status.text === t.allDone) return;
    changeProject(this.#host, projectId, (p) => ({
      ...p,
      status: { text: t.allDone, tone: "blue" },
    }));
  }

  async #transcribe(projectId: string, itemId: string): Promise<void> {
    const host = this.#host;
    const { board } = host;
    const project = latestProject(host, projectId);
    const item = project.footage.find((entry) => entry.id === itemId);
    if (!item) return;
    const channel = channelOf(host, project);
    const force = this.#forced.delete(itemId);
    const jobId = board.start({
      kind: "transcribe",
      projectId,
      label: t.label(item.name),
      target: itemId,
      phase: "prepare",
    });
    this.#jobs.set(itemId, jobId);
    changeProject(host, projectId, (p) => {
      const next = withItem(p, itemId, (entry) => ({
        ...entry,
        transcriptStatus: "running",
        transcriptJob: jobId,
        note: t.running(0),
        beatTag: { text: t.runningTag, tone: "cyan" },
      }));
      // Trying again after a failure transcribes again.
      return p.status.text === t.projectFailed
        ? { ...next, status: { text: t.projectRunning, tone: "cyan" } }
        : next;
    });
    let shownPct = 0;
    const following = board.follow(jobId, (progress) => {
      board.progress(jobId, {
        phase: progress.phase,
        pct: progress.pct,
        message: progress.message,
      });
      const whole = Math.floor(progress.pct);
      if (whole !== shownPct && whole < 100 && board.getView().jobs[jobId]?.status === "running") {
        shownPct = whole;
        changeProject(host, projectId, (p) =>
          withItem(p, itemId, (entry) =>
            entry.transcriptStatus === "running" ? { ...entry, note: t.running(whole) } : entry,
          ),
        );
      }
    });
    try {
      const dir = await projectFolder(host, projectId);
      board.throwIfCancelled(jobId);
      if (host.inShell && !force) {
        await filesDevTranscript(dir, item.media.hash, item.media.path).catch(() => false);
        board.throwIfCancelled(jobId);
      }
      const prompt = recognitionPrompt(channel) ?? "";
      const reply = await mediaTranscribe(dir, item.media.hash, jobId, {
        engine: engineOf(item, channel?.sttEngine),
        force,
        prompt,
      });
      board.throwIfCancelled(jobId);
      const transcript = fromBackendTranscript(reply);
      const energy = await mediaSpeechEnergy(dir, item.media.hash, newJobId("energy")).catch(
        () => undefined,
      );
      const cached: CachedTranscript = {
        sourceId: itemId,
        language: transcript.language,
        durationSec: transcript.duration,
        words: transcript.words,
      };
      if (transcript.model) cached.model = transcript.model;
      if (energy) cached.energy = energy;
      this.remember(projectId, item, cached);
      const words = spokenWordCount(transcript.words);
      const fixture = transcript.model === "fixture";
      const lines = transcriptLines(transcript.words, itemId, channel?.rules?.fillerWords);
      changeProject(host, projectId, (p) =>
        withItem(p, itemId, (entry) => {
          const done: FootageItem = {
            ...entry,
            transcriptStatus: "done",
            note: t.done(words, fixture),
            beatTag: { text: t.doneTag, tone: "green" },
            transcript: lines,
          };
          delete done.transcriptError;
          delete done.transcriptJob;
          if (transcript.model) done.transcriptModel = transcript.model;
          if (prompt) done.transcriptPrompt = prompt;
          else delete done.transcriptPrompt;
          if (!entry.visual?.kindByUser) {
            const facts = speechFacts(transcript.words, entry.media.durationSec);
            done.visual = { ...entry.visual, ...facts };
          }
          return done;
        }),
      );
      board.succeed(jobId, t.done(words, fixture));
    } catch (thrown) {
      const error = normalizeError(thrown);
      const cancelled = error.code === "cancelled" || board.isCancelled(jobId);
      if (pageLeaving()) {
        // The transcription may go on, for the next page to follow: the item keeps its job.
      } else if (cancelled) {
        const paused = board.isPaused(projectId);
        changeProject(host, projectId, (p) =>
          withItem(p, itemId, (entry) =>
            withoutJob({
              ...entry,
              transcriptStatus: paused ? "queued" : "paused",
              note: paused ? t.pausedByProject : t.cancelled,
              beatTag: paused
                ? { text: t.waitingTag, tone: "cyan" }
                : { text: t.notYetTag, tone: "plain" },
            }),
          ),
        );
      } else {
        changeProject(host, projectId, (p) =>
          withItem(p, itemId, (entry) =>
            withoutJob({
              ...entry,
              transcriptStatus: "error",
              transcriptError: error.message,
              note: t.failed,
              beatTag: { text: t.failedTag, tone: "red" },
            }),
          ),
        );
        if (QUEUE_STOPPING_CODES.has(error.code)) board.setPaused(projectId, true);
      }
      board.fail(jobId, error);
    } finally {
      following.stop();
      if (this.#jobs.get(itemId) === jobId) this.#jobs.delete(itemId);
    }
  }
}

/** The first queued item with media whose source is there and that this run has not tried. */
function nextQueued(project: Project, tried: ReadonlySet<string>): FootageItem | undefined {
  return project.footage.find(
    (item) =>
      !!item.media?.hash &&
      item.transcriptStatus === "queued" &&
      item.sourceState !== "missing" &&
      !tried.has(item.id),
  );
}
