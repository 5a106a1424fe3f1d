// The cut tools of the flow context (`tightness`): change the level, arrange scenes, insert a cold
// open, trim to a length or smooth with AI, and restore what was cut. Every change re-plans the
// clip in one store update; the store, the job runner and the AI steps are handed in.

import { editClip } from "../project/clipEdit";
import { pageError } from "../../bridge";
import { thTools } from "../../i18n/thTools";
import type { Channel, Clip, ClipTightness, Project } from "../project/types";
import { joinWords, type Phrase } from "../thai";
import { coldOpenScene, insertColdOpen, pickColdOpen, withoutColdOpens } from "./coldOpen";
import {
  clipCutOptions,
  cutKeyOf,
  manualCutsOf,
  manualKey,
  smoothDropsOf,
  trimDropsOf,
} from "./levels";
import { invalidateOutputs, replanClip } from "./replan";
import type { ManualCut, PlanScene, PlanSpeech, ScenePlan, SmoothDrop, TrimDrop } from "./types";

export interface UpdateOptions {
  label?: string;
  history?: boolean;
  toast?: boolean;
}

export type ProjectChange = (project: Project) => Project;

export type CutJobKind = "trim" | "smooth";

/** What a job hands to its work: a signal that fires when the creator cancels. */
export interface CutJob {
  signal?: AbortSignal;
}

/** Input of the AI trim step: drop whole sentences to reach the target length. */
export interface TrimRequest extends SmoothRequest {
  targetSec: number;
}

export interface TrimResult {
  dropped: TrimDrop[];
  reply: string;
}

/** Input of the AI smoothing step: decide which fillers and restarts to drop. */
export interface SmoothRequest {
  projectId: string;
  clip: Clip;
  scenes: PlanScene[];
  plans: ScenePlan[];
  phrases: readonly Phrase[];
  transcripts: PlanSpeech["transcripts"];
  channel: Channel | null | undefined;
  signal?: AbortSignal;
}

export interface SmoothResult {
  dropped: SmoothDrop[];
  reply: string;
}

export interface CutToolDeps {
  /** The store's update: change is (project) => project. */
  updateProject(projectId: string, change: ProjectChange, options?: UpdateOptions): unknown;
  /** The project as it stands now. */
  getProject(projectId: string): Project | null | undefined;
  /** The channel of a project. */
  getChannel(project: Project): Channel | null | undefined;
  /** The project's transcripts and their phrases. */
  speech(projectId: string): PlanSpeech | Promise<PlanSpeech>;
  runJob<T>(
    kind: CutJobKind,
    label: string,
    projectId: string,
    work: (job: CutJob) => Promise<T>,
  ): Promise<T>;
  trimStep(request: TrimRequest): Promise<TrimResult>;
  smoothStep(request: SmoothRequest): Promise<SmoothResult>;
  now?(): number;
}

/** An item of the list of what was cut (the cut report). */
export interface RestorableCut {
  key: string;
  kind: string;
  phraseId?: string;
}

export interface CutTools {
  set(
    projectId: string,
    clipId: string,
    tightness: ClipTightness | null,
    label?: string,
  ): Promise<void>;
  arrange(
    projectId: string,
    clipId: string,
    change: (clip: Clip) => Clip,
    label?: string,
  ): Promise<void>;
  setColdOpen(projectId: string, clipId: string, on: boolean, fromScene?: string): Promise<boolean>;
  trim(projectId: string, clipId: string, targetSec: number): Promise<void>;
  restore(projectId: string, clipId: string, phraseId: string): Promise<void>;
  smooth(projectId: string, clipId: string): Promise<void>;
  aiDelete(projectId: string, clipId: string): Promise<{ count: number; label: string }>;
  restoreCut(projectId: string, clipId: string, cut: RestorableCut): Promise<void>;
  restoreAll(projectId: string, clipId: string, cuts: readonly RestorableCut[]): Promise<void>;
}

const T = thTools.cut;
export const TRIM_DONE = T.trimDone;
export const SMOOTH_DONE = T.smoothDone;

function findClip(project: Project | null | undefined, clipId: string): Clip | undefined {
  return project?.clips.find((c) => c.id === clipId);
}

/** Manual cuts with the new ones in: a new cut replaces the old cuts it contains. */
export function mergeManualCuts(
  old: readonly ManualCut[],
  added: readonly ManualCut[],
): ManualCut[] {
  const inside = (o: ManualCut, n: ManualCut): boolean =>
    o.sourceId === n.sourceId && o.firstWord >= n.firstWord && o.lastWord <= n.lastWord;
  const kept = old.filter((o) => !added.some((n) => !n.sound && !o.sound && inside(o, n)));
  const byKey = new Map<string, ManualCut>();
  for (const c of [...kept, ...added]) byKey.set(manualKey(c), c);
  return [...byKey.values()].sort(
    (a, b) =>
      (a.sourceId < b.sourceId ? -1 : a.sourceId > b.sourceId ? 1 : 0) || a.firstWord - b.firstWord,
  );
}

/** The tightness record with one cut of the list of what was cut put back. */
export function restoreCutIn(tightness: ClipTightness, cut: RestorableCut): ClipTightness {
  const t: ClipTightness = { ...tightness };
  switch (cut.kind) {
    case "filler":
    case "stutter": {
      const keep = new Set(Array.isArray(t.keep) ? t.keep : []);
      keep.add(cut.key);
      t.keep = [...keep];
      break;
    }
    case "manual": {
      const manual = manualCutsOf(t).filter(
        (c) =>
          manualKey(c) !== cut.key && cutKeyOf(c.sourceId, c.firstWord, c.lastWord) !== cut.key,
      );
      if (manual.length) t.manual = manual;
      else delete t.manual;
      break;
    }
    case "smooth":
      if (t.smooth) {
        t.smooth = {
          ...t.smooth,
          dropped: smoothDropsOf(t).filter(
            (d) => cutKeyOf(d.sourceId, d.firstWord, d.lastWord) !== cut.key,
          ),
        };
      }
      break;
    case "sentence": {
      const phraseId = cut.phraseId ?? (cut.key.startsWith("trim:") ? cut.key.slice(5) : "");
      if (t.trim && phraseId) {
        t.trim = { ...t.trim, dropped: trimDropsOf(t).filter((d) => d.phraseId !== phraseId) };
      }
      break;
    }
    default:
      break;
  }
  return t;
}

/** A level for a record that has none yet: the clip's current one. */
function baseTightness(clip: Clip, channel: Channel | null | undefined): ClipTightness {
  return clip.tightness ?? { level: clipCutOptions(clip, channel).level };
}

/** A clip with a board, ready for an AI step: its project, speech, channel, scenes and plans. */
interface AiInput {
  project: Project;
  clip: Clip;
  speech: PlanSpeech;
  channel: Channel | null | undefined;
  scenes: PlanScene[];
  plans: ScenePlan[];
}

type ClipChange = (clip: Clip, channel: Channel | null | undefined) => Clip;

/** What every tool does with the store: find a clip, load its speech, commit one change. */
interface ClipAccess {
  requireClip(projectId: string, clipId: string): { project: Project; clip: Clip };
  loadSpeech(clip: Clip, projectId: string): Promise<PlanSpeech>;
  /** One store update of one clip; a clip with a board is re-planned afterwards. */
  commit(projectId: string, clipId: string, change: ClipChange, label?: string): Promise<void>;
  aiInput(projectId: string, clipId: string): Promise<AiInput>;
}

function clipAccess(deps: CutToolDeps): ClipAccess {
  const requireClip = (projectId: string, clipId: string) => {
    const project = deps.getProject(projectId);
    const clip = findClip(project, clipId);
    if (!project || !clip) throw pageError("not_found", T.noClip);
    return { project, clip };
  };

  const loadSpeech = async (clip: Clip, projectId: string): Promise<PlanSpeech> => {
    const speech = await deps.speech(projectId);
    const keeps = (clip.board?.scenes ?? []).some((s) => (s.keepPhraseIds?.length ?? 0) > 0);
    // Planning without the transcripts would throw the whole cut away.
    if (keeps && speech.phrases.length === 0) throw pageError("not_ready", T.noSpeech);
    return speech;
  };

  return {
    requireClip,
    loadSpeech,
    async commit(projectId, clipId, change, label) {
      const { clip } = requireClip(projectId, clipId);
      const speech = clip.board ? await loadSpeech(clip, projectId) : null;
      const options: UpdateOptions = { history: true };
      if (label) {
        options.label = label;
        options.toast = true;
      }
      deps.updateProject(
        projectId,
        (project) => {
          const current = findClip(project, clipId);
          if (!current) return project;
          const channel = deps.getChannel(project);
          const changed = change(current, channel);
          const next =
            changed.board && speech
              ? replanClip(changed, { ...speech, channel })
              : invalidateOutputs(changed);
          return editClip(project, clipId, () => next);
        },
        options,
      );
    },
    async aiInput(projectId, clipId) {
      const { project, clip } = requireClip(projectId, clipId);
      if (!clip.board) throw pageError("invalid_request", T.noBoard);
      const speech = await loadSpeech(clip, projectId);
      return {
        project,
        clip,
        speech,
        channel: deps.getChannel(project),
        scenes: clip.board.scenes as PlanScene[],
        plans: (Array.isArray(clip.board.plans) ? clip.board.plans : []) as ScenePlan[],
      };
    },
  };
}

/** The line that would open the clip, as a cold-open scene; null when none fits. */
async function findColdOpen(
  access: ClipAccess,
  deps: CutToolDeps,
  projectId: string,
  clipId: string,
  fromScene: string | undefined,
): Promise<PlanScene | null> {
  const { project, clip } = access.requireClip(projectId, clipId);
  if (!clip.board) return null;
  const speech = await access.loadSpeech(clip, projectId);
  const channel = deps.getChannel(project);
  const scenes = withoutColdOpens(clip.board.scenes as PlanScene[]);
  const line = pickColdOpen(
    scenes,
    { ...speech, options: clipCutOptions(clip, channel) },
    fromScene === undefined ? {} : { fromScene },
  );
  if (!line) return null;
  // The cold open being replaced gives its id back.
  const kept = new Set(scenes.map((x) => x.id));
  const shown = (clip.scenes ?? []).filter((x) => kept.has(x.id));
  return coldOpenScene({ ...clip, scenes: shown, board: { ...clip.board, scenes } }, line);
}

/** Turns the cold open on (with the line found, if any) or off. */
function coldOpenChange(on: boolean, cold: PlanScene | null): ClipChange {
  return (current) => {
    const next: Clip = { ...current, topUp: { ...current.topUp, coldOpen: on } };
    // Without a new line an existing cold open stays: a failed search loses nothing.
    if (!current.board || (on && !cold)) return next;
    const scenes = withoutColdOpens(current.board.scenes);
    next.board = { ...current.board, scenes: cold ? insertColdOpen(scenes, cold) : scenes };
    return next;
  };
}

/** The manual cuts of the words the smoothing step would drop. */
function aiDeleteCuts(input: AiInput, dropped: readonly SmoothDrop[]): ManualCut[] {
  return dropped
    .filter((d) => d.firstWord <= d.lastWord)
    .map((d) => {
      const cut: ManualCut = {
        sourceId: d.sourceId,
        firstWord: d.firstWord,
        lastWord: d.lastWord,
        text: d.text ?? wordsText(input.speech, d),
        by: "ai",
      };
      if (d.reason) cut.reason = d.reason;
      return cut;
    });
}

/** The tools that change the clip by hand: level, arrangement, cold open, restoring cuts. */
function editTools(access: ClipAccess, deps: CutToolDeps) {
  return {
    async set(projectId: string, clipId: string, tightness: ClipTightness | null, label?: string) {
      const change: ClipChange = (clip) => {
        const next = { ...clip };
        if (tightness) next.tightness = tightness;
        else delete next.tightness;
        return next;
      };
      await access.commit(projectId, clipId, change, label);
    },

    async arrange(projectId: string, clipId: string, change: (clip: Clip) => Clip, label?: string) {
      await access.commit(projectId, clipId, (clip) => change(clip), label);
    },

    async setColdOpen(projectId: string, clipId: string, on: boolean, fromScene?: string) {
      const cold = on ? await findColdOpen(access, deps, projectId, clipId, fromScene) : null;
      // No "done" toast when no line was found: the caller reports that from the answer.
      const label = on ? (cold ? T.coldOpenOn : undefined) : T.coldOpenOff;
      await access.commit(projectId, clipId, coldOpenChange(on, cold), label);
      return cold !== null;
    },

    async restore(projectId: string, clipId: string, phraseId: string) {
      const change: ClipChange = (clip) => {
        const t = clip.tightness;
        if (!t?.trim) return clip;
        return {
          ...clip,
          tightness: restoreCutIn(t, { key: `trim:${phraseId}`, kind: "sentence", phraseId }),
        };
      };
      await access.commit(projectId, clipId, change, T.restoredSentence);
    },

    async restoreCut(projectId: string, clipId: string, cut: RestorableCut) {
      const change: ClipChange = (clip, channel) => ({
        ...clip,
        tightness: restoreCutIn(baseTightness(clip, channel), cut),
      });
      await access.commit(
        projectId,
        clipId,
        change,
        cut.kind === "sentence" ? T.restoredSentence : T.restored,
      );
    },

    async restoreAll(projectId: string, clipId: string, cuts: readonly RestorableCut[]) {
      const list = cuts.filter((c) => c.kind !== "other");
      if (list.length === 0) return;
      const change: ClipChange = (clip, channel) => ({
        ...clip,
        tightness: list.reduce(restoreCutIn, baseTightness(clip, channel)),
      });
      await access.commit(projectId, clipId, change, T.restoredAll(list.length));
    },
  };
}

/** The tools that run an AI step as a job and keep what it dropped. */
function aiTools(access: ClipAccess, deps: CutToolDeps) {
  const now = (): number => (deps.now ? deps.now() : Date.now());
  return {
    async trim(projectId: string, clipId: string, targetSec: number) {
      if (!(Number.isFinite(targetSec) && targetSec > 0)) {
        throw pageError("invalid_request", T.badTarget);
      }
      const input = await access.aiInput(projectId, clipId);
      const result = await deps.runJob("trim", T.trimJob + input.clip.title, projectId, (job) =>
        deps.trimStep({ ...smoothRequest(projectId, input, job), targetSec }),
      );
      const change: ClipChange = (clip, channel) => {
        const old = baseTightness(clip, channel);
        const tightness: ClipTightness = {
          ...old,
          level: 5,
          trim: { targetSec, dropped: result.dropped, reply: result.reply, at: now() },
        };
        if (old.level !== 5) delete tightness.tweaks;
        return { ...clip, tightness };
      };
      await access.commit(projectId, clipId, change, TRIM_DONE);
    },

    async smooth(projectId: string, clipId: string) {
      const input = await access.aiInput(projectId, clipId);
      const result = await deps.runJob("smooth", T.smoothJob + input.clip.title, projectId, (job) =>
        deps.smoothStep(smoothRequest(projectId, input, job)),
      );
      const change: ClipChange = (clip, channel) => ({
        ...clip,
        tightness: {
          ...baseTightness(clip, channel),
          smooth: { dropped: result.dropped, reply: result.reply, at: now() },
        },
      });
      await access.commit(projectId, clipId, change, SMOOTH_DONE);
    },

    async aiDelete(projectId: string, clipId: string) {
      const input = await access.aiInput(projectId, clipId);
      const result = await deps.runJob(
        "smooth",
        T.aiDeleteJob + input.clip.title,
        projectId,
        (job) => deps.smoothStep(smoothRequest(projectId, input, job)),
      );
      const cuts = aiDeleteCuts(input, result.dropped);
      const label = cuts.length ? T.aiDeleted(cuts.length) : T.aiDeleteNone;
      if (cuts.length) {
        const change: ClipChange = (clip, channel) => {
          const t = baseTightness(clip, channel);
          return { ...clip, tightness: { ...t, manual: mergeManualCuts(manualCutsOf(t), cuts) } };
        };
        await access.commit(projectId, clipId, change, label);
      }
      return { count: cuts.length, label };
    },
  };
}

export function createCutTools(deps: CutToolDeps): CutTools {
  const access = clipAccess(deps);
  return { ...editTools(access, deps), ...aiTools(access, deps) };
}

function smoothRequest(projectId: string, input: AiInput, job: CutJob): SmoothRequest {
  const request: SmoothRequest = {
    projectId,
    clip: input.clip,
    scenes: input.scenes,
    plans: input.plans,
    phrases: input.speech.phrases,
    transcripts: input.speech.transcripts,
    channel: input.channel,
  };
  if (job.signal) request.signal = job.signal;
  return request;
}

function wordsText(speech: PlanSpeech, span: SmoothDrop): string {
  const words = speech.transcripts[span.sourceId]?.words ?? [];
  return joinWords(words, span.firstWord, span.lastWord);
}
