// The voice-over clip flows (`voiceover` of the flow context): clips whose sound is an AI
// narration over pictures. Scenes come from the script (the AI's lines), a pasted script (split
// word for word), a story of the creator's footage, the beats of a song or a screen recording;
// each line is voiced and stored the moment it is ready, pictures are found scene by scene, and
// the clip renders through the back end. Loaded on demand with the first call.
import { normalizeError, pageError, type PageError } from "../bridge/errors";
import { newJobId } from "../bridge/jobs";
import { mediaProbe } from "../bridge/media";
import { musicBeats } from "../bridge/music";
import { secretHas } from "../bridge/secrets";
import { voiceSynthesize } from "../bridge/voice";
import type { RecordResult } from "../bridge/commands.gen";
import type { ScreenStep } from "../bridge/screenrec";
import { thVoiceover as T } from "../i18n/thVoiceover";
import { brollFinder, usedStockKeys } from "../lib/aimedia/broll";
import { channelContext } from "../lib/ai/context";
import { effectiveSettings } from "../lib/ai/effective";
import { clock } from "../lib/cut/replan";
import { chooseVoiceProvider, geminiStyle, speedValue, voiceCacheKey } from "../lib/dub/voices";
import { boardScenes, boardTimings } from "../lib/edl/voiceover";
import { beatCut, type BeatSource } from "../lib/music/beatCut";
import { musicStatus } from "../lib/music/choice";
import type { Channel, Clip, Open, Project, Ratio, VoiceoverBoard } from "../lib/project/types";
import { footageVoScenes, type VoLine } from "../lib/story/footageVo";
import type { MontageLine } from "../lib/story/montage";
import { tidyStep } from "../lib/screenrec/steps";
import { ratioFrame } from "../lib/style/frames";
import { ownClipsFromFootage } from "../lib/visuals/ownClips";
import { orientationOf } from "../lib/visuals/scoring";
import type { BrollPlan } from "../lib/visuals/ladder";
import {
  autoVisual,
  getVisualSource,
  type SceneVisual,
  visualFromFile,
  type VisualContext,
} from "../lib/visuals/sources";
import type { AnimationVisual } from "../lib/animation/generate";
import { pickAnimationScenes } from "../lib/animation/scenes";
import { annotateVoiceoverLines, splitVoiceover } from "../lib/writing/voiceover";
import { changeProject, channelOf, type FlowHost, latestProject, projectFolder } from "./host";
import { runningJobOf } from "./tracker";
import {
  emptyVoiceover,
  montageScenes,
  needsVoice,
  voiceoverPlanRequest,
  newVoiceoverClip,
  pastedScenes,
  quickTitle,
  sceneText,
  splitScript,
  voiceLengthCheck,
  voiceLineId,
  type LengthTarget,
} from "./voiceoverRules";
import "./voiceoverSources";
import {
  renderVoiceover,
  voiceoverSrtCues,
  voiceoverTimeline,
  type VoiceoverTimelineInput,
} from "./voiceoverRender";

type Rec = Record<string, unknown>;
const isRecord = (v: unknown): v is Rec => typeof v === "object" && v !== null && !Array.isArray(v);
const r3 = (x: number) => Math.round(x * 1000) / 1000;

export interface VoiceConfig {
  provider: "elevenlabs" | "gemini";
  voiceId: string;
  model?: string;
  style?: string;
  speed: number;
}

export type OneClickStep = "split" | "plan" | "voice" | "visuals" | "render";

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

export interface RecordingFrame {
  [key: string]: unknown;
}

export interface VoiceoverOperations {
  ensureClip(projectId: string, title?: string, clipId?: string): Promise<string>;
  addClip(
    projectId: string,
    title?: string,
    options?: { ratio?: Ratio; id?: string },
  ): Promise<string>;
  /** The AI's narration lines of the script, as the clip's scenes. */
  plan(projectId: string, clipId?: string, script?: string): Promise<string>;
  /** A pasted script split word for word into scenes, with the AI's picture notes. */
  planFromPaste(projectId: string, text: string, options?: { clipId?: string }): Promise<string>;
  fromFootage(projectId: string, storyOptionId: string): Promise<string>;
  fromBeats(projectId: string, clipId?: string): Promise<string>;
  setAmbience(projectId: string, clipId: string, value: number): Promise<void>;
  synthesize(projectId: string, clipId: string, only?: string[], force?: boolean): Promise<boolean>;
  visuals(projectId: string, clipId: string, only?: string[], kind?: string): Promise<boolean>;
  makeAll(projectId: string, clipId: string, options?: { animate?: boolean }): Promise<void>;
  animateScenes(projectId: string, clipId: string): Promise<boolean>;
  prepareScreenSteps(
    projectId: string,
    clipId: string,
    steps: readonly ScreenStep[],
    progress?: (text: string) => void,
  ): Promise<ScreenStep[]>;
  addRecording(
    projectId: string,
    clipId: string,
    recording: RecordResult,
    zoom?: boolean,
    frame?: unknown,
  ): Promise<void>;
  setScreenFrame(projectId: string, clipId: string, frame: unknown): Promise<void>;
  render(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  srtCues(
    projectId: string,
    clipId: string,
    ratio: Ratio,
  ): Promise<{ start: number; end: number; text: string }[]>;
  exportTimeline(
    projectId: string,
    clipId: string,
    ratio: Ratio,
    projectDir: string | null,
    target?: string,
  ): ReturnType<typeof voiceoverTimeline>;
  voiceConfig(projectId: string, clipId?: string): Promise<VoiceConfig>;
  quickVideo(
    projectId: string,
    text: string,
    options?: { title?: string; ratio?: Ratio; clipId?: string },
  ): Promise<{ clipId: string; stoppedAt: OneClickStep | null }>;
}

/** Replaces one clip's voice-over record through a change. */
function withVoiceover(
  project: Project,
  clipId: string,
  change: (vo: VoiceoverBoard, clip: Clip) => VoiceoverBoard,
): Project {
  return {
    ...project,
    clips: project.clips.map((clip) => {
      if (clip.id !== clipId) return clip;
      const vo = clip.voiceover ?? emptyVoiceover(Date.now());
      return { ...clip, voiceover: change(vo, clip) };
    }),
  };
}

const sceneList = (vo: VoiceoverBoard | undefined): Rec[] =>
  (vo?.scenes ?? []).filter(isRecord) as Rec[];

/** One scene changed in place (a render made before it no longer matches its render key). */
const withScene = (project: Project, clipId: string, sceneId: string, change: (s: Rec) => Rec) =>
  withVoiceover(project, clipId, (vo) => ({
    ...vo,
    scenes: vo.scenes.map((s) => (isRecord(s) && s.id === sceneId ? change(s) : s)),
  }));

const uniqueId = (id: string, taken: ReadonlySet<string>): string => {
  if (!taken.has(id)) return id;
  let n = 2;
  while (taken.has(`${id}-${n}`)) n += 1;
  return `${id}-${n}`;
};

const STOPPING = new Set(["no_key", "unauthorized", "cancelled", "rate_limited"]);

export function createVoiceoverOperations(host: FlowHost): VoiceoverOperations {
  const { board } = host;

  const findClip = (projectId: string, clipId: string): Clip => {
    const clip = latestProject(host, projectId).clips.find((c) => c.id === clipId);
    if (!clip) throw pageError("not_found", T.notFound);
    return clip;
  };

  const update = (projectId: string, change: (p: Project) => Project, label?: string) =>
    changeProject(host, projectId, change, label ? { history: true, label } : { history: false });

  /** A flow job: started, ended with its message, failed with its error (and re-thrown). */
  async function job<V>(
    start: {
      kind: "storyboard" | "voice" | "visuals" | "oneclick";
      projectId: string;
      label: string;
      target?: string;
      phase?: string;
    },
    body: (jobId: string, signal: AbortSignal) => Promise<{ value: V; message?: string }>,
  ): Promise<V> {
    const abort = new AbortController();
    const jobId = board.start({ ...start, abort });
    try {
      const { value, message } = await body(jobId, abort.signal);
      board.throwIfCancelled(jobId);
      board.succeed(jobId, message);
      return value;
    } catch (error) {
      board.fail(jobId, error);
      throw normalizeError(error);
    }
  }

  const lengthTarget = (
    project: Project,
    channel: Channel | null,
    clip: Clip,
  ): LengthTarget | null => {
    const trim = clip.tightness?.trim?.targetSec;
    if (typeof trim === "number" && trim > 0) return { sec: trim, auto: false };
    if (clip.pastedScript !== undefined || project.startMode === "pasted-script") return null;
    if (project.startMode === "script") return null;
    const sec = effectiveSettings(channel, project, clip).lengthSec.value;
    return typeof sec === "number" && sec > 0 ? { sec, auto: false } : null;
  };

  const lengthMessage = (projectId: string, clipId: string): string | null => {
    const project = latestProject(host, projectId);
    const clip = project.clips.find((c) => c.id === clipId);
    if (!clip?.voiceover) return null;
    const channel = channelOf(host, project);
    const speed = speedValue(effectiveSettings(channel, project, clip).voiceSpeed.value);
    return (
      voiceLengthCheck(clip.voiceover, lengthTarget(project, channel, clip), speed)?.message ?? null
    );
  };

  async function voiceConfig(projectId: string, clipId?: string): Promise<VoiceConfig> {
    const project = latestProject(host, projectId);
    const channel = channelOf(host, project);
    const clip = clipId ? project.clips.find((c) => c.id === clipId) : undefined;
    const settings = effectiveSettings(channel, project, clip);
    const voice = channel?.voice;
    const voiceId = (settings.voiceId.value ?? "").trim();
    const geminiKey = host.inShell ? await secretHas("key.gemini").catch(() => false) : true;
    const provider = chooseVoiceProvider({
      provider:
        voice?.provider === "gemini" || voice?.provider === "elevenlabs" ? voice.provider : null,
      voiceName: voiceId,
      geminiAvailable: geminiKey,
    });
    const speed = speedValue(settings.voiceSpeed.value);
    const link = T.voice.settingsLink;
    if (provider === "gemini") {
      if (!geminiKey) throw pageError("no_key", T.voice.noKey, { hint: T.voice.noKeyHint, link });
      return {
        provider,
        voiceId: /^[A-Z][a-z]+$/u.test(voiceId) ? voiceId : "Kore",
        ...(voice?.model ? { model: voice.model } : {}),
        style: geminiStyle(settings.tone.value, voice?.style),
        speed,
      };
    }
    if (!/^[A-Za-z0-9]{16,40}$/u.test(voiceId)) {
      throw pageError("no_voice", T.voice.noVoice, { hint: T.voice.noVoiceHint, link });
    }
    return { provider, voiceId, ...(voice?.model ? { model: voice.model } : {}), speed };
  }

  const keyOf = (config: VoiceConfig) => (text: string) =>
    voiceCacheKey(config.provider, config.voiceId, {
      ...(config.model ? { model: config.model } : {}),
      ...(config.style ? { style: config.style } : {}),
      speed: config.speed,
      text,
    });

  async function ensureClip(projectId: string, title?: string, clipId?: string): Promise<string> {
    const project = latestProject(host, projectId);
    const given = clipId ? project.clips.find((c) => c.id === clipId) : undefined;
    if (given) {
      if (!given.voiceover) update(projectId, (p) => withVoiceover(p, given.id, (vo) => vo));
      return given.id;
    }
    const first = project.clips.find((c) => c.voiceover && !c.board);
    if (first && !clipId) return first.id;
    return addClip(projectId, title ?? "", clipId ? { id: clipId } : {});
  }

  async function addClip(
    projectId: string,
    title = "",
    options: { ratio?: Ratio; id?: string } = {},
  ): Promise<string> {
    const project = latestProject(host, projectId);
    const clip = newVoiceoverClip(project, { title, ...(options.id ? { id: options.id } : {}) });
    if (options.ratio) clip.ratios = [options.ratio];
    update(projectId, (p) => ({ ...p, clips: [...p.clips, clip], step: Math.max(p.step, 4) }));
    return clip.id;
  }

  /**
   * The new scenes; a scene whose words did not change keeps its voice and picture. Scenes
   * without words (pictures the script only directs) are not matched: they are all alike.
   */
  const keepVoices = (old: readonly Rec[], next: readonly Rec[]): Rec[] =>
    next.map((scene) => {
      const words = sceneText(scene).trim();
      const before = words ? old.find((s) => sceneText(s).trim() === words) : undefined;
      if (!before) return scene;
      return {
        ...scene,
        ...(before.voice ? { voice: before.voice } : {}),
        ...(before.visual ? { visual: before.visual } : {}),
      };
    });

  async function plan(projectId: string, clipId?: string, script?: string): Promise<string> {
    const project = latestProject(host, projectId);
    const id = await ensureClip(projectId, project.title || project.brief.topic, clipId);
    return job(
      { kind: "storyboard", projectId, label: T.plan.label, target: id, phase: "planning" },
      async (jobId, signal) => {
        const p = latestProject(host, projectId);
        const clip = p.clips.find((c) => c.id === id)!;
        const channel = channelOf(host, p);
        const result = await splitVoiceover(voiceoverPlanRequest(p, channel, clip, script), {
          signal,
        });
        board.throwIfCancelled(jobId);
        update(projectId, (q) => ({
          ...withVoiceover(q, id, (vo) => ({
            ...vo,
            scenes: keepVoices(sceneList(vo), result.scenes),
            warnings: result.warnings,
          })),
          status: { text: T.waitVoice, tone: "purple" },
        }));
        const length = lengthMessage(projectId, id);
        if (length) {
          update(projectId, (q) =>
            withVoiceover(q, id, (vo) => ({ ...vo, warnings: [...vo.warnings, length] })),
          );
        }
        return {
          value: id,
          message: [T.plan.done(result.scenes.length), ...result.warnings, length]
            .filter(Boolean)
            .join(" · "),
        };
      },
    );
  }

  /** Split and picture notes of a pasted script, stored as the clip's scenes. */
  async function splitAndPlan(
    projectId: string,
    clipId: string,
    text: string,
    signal: AbortSignal,
    progress?: (step: OneClickStep) => void,
  ): Promise<number> {
    progress?.("split");
    const pieces = splitScript(text);
    const scenes = pastedScenes(pieces);
    const warnings: string[] = [];
    progress?.("plan");
    try {
      const p = latestProject(host, projectId);
      const clip = p.clips.find((c) => c.id === clipId)!;
      const channel = channelOf(host, p);
      const notes = await annotateVoiceoverLines(
        {
          context: channelContext(channel, p, clip, { brief: true, brand: true }),
          lines: pieces,
          visualSources: ["stock", "card"],
        },
        { signal },
      );
      notes.lines.forEach((note, i) => {
        const scene = scenes[i]!;
        scene.query = note.query;
        scene.visualHint = note.visual;
        scene.highlights = note.highlights;
      });
    } catch (error) {
      const record = normalizeError(error);
      if (record.code === "cancelled") throw record;
      warnings.push(T.plan.annotateFailed(record.message));
    }
    update(projectId, (q) => {
      const next = withVoiceover(q, clipId, (vo) => ({
        ...vo,
        scenes: keepVoices(sceneList(vo), scenes),
        warnings,
      }));
      return {
        ...next,
        clips: next.clips.map((c) => (c.id === clipId ? { ...c, pastedScript: text } : c)),
        status: { text: T.waitVoice, tone: "purple" },
      };
    });
    return scenes.length;
  }

  async function synthesize(
    projectId: string,
    clipId: string,
    only?: string[],
    force = false,
  ): Promise<boolean> {
    const clip = findClip(projectId, clipId);
    if (runningJobOf(board.getView().jobs, projectId, "voice", clipId)) return false;
    try {
      return await job(
        { kind: "voice", projectId, label: T.voice.label, target: clipId, phase: "voice" },
        async (jobId) => {
          const config = await voiceConfig(projectId, clipId);
          const scenes = sceneList(clip.voiceover);
          if (scenes.length === 0) throw pageError("invalid_request", T.noScenes);
          const key = keyOf(config);
          const chosen = scenes.filter(
            (s) =>
              (!only || only.includes(String(s.id))) &&
              s.selfVoice !== true &&
              sceneText(s).trim() !== "" &&
              (force || needsVoice(s, key)),
          );
          const dir = await projectFolder(host, projectId);
          let done = 0;
          for (const scene of chosen) {
            board.throwIfCancelled(jobId);
            board.progress(jobId, {
              pct: (done / chosen.length) * 100,
              message: T.voice.progress(done, chosen.length),
            });
            const text = sceneText(scene);
            const [line] = await voiceSynthesize({
              projectDir: dir,
              lines: [{ id: voiceLineId(clipId, String(scene.id)), text }],
              voiceId: config.voiceId,
              provider: config.provider,
              ...(config.model ? { modelId: config.model } : {}),
              ...(config.style ? { style: config.style } : {}),
              speed: config.speed,
              language: "th",
            });
            if (!line) throw pageError("internal", T.voice.missingLine(String(scene.id)));
            board.throwIfCancelled(jobId);
            let duration = line.durationSec;
            if (host.inShell) {
              const probed = await mediaProbe(line.path).catch(() => null);
              if (probed && probed.duration > 0) duration = probed.duration;
            }
            const voice = {
              path: line.path,
              durationSec: r3(duration),
              key: key(text),
              provider: config.provider,
              ...(line.alignment ? { alignment: line.alignment } : {}),
            };
            update(projectId, (p) =>
              withScene(p, clipId, String(scene.id), (s) => ({ ...s, voice })),
            );
            done += 1;
          }
          const length = lengthMessage(projectId, clipId);
          const head = done > 0 ? T.voice.done(done) : T.voice.upToDate;
          return { value: true, message: [head, length].filter(Boolean).join(" · ") };
        },
      );
    } catch {
      return false;
    }
  }

  async function visuals(
    projectId: string,
    clipId: string,
    only?: string[],
    kind?: string,
  ): Promise<boolean> {
    if (runningJobOf(board.getView().jobs, projectId, "visuals", clipId)) return false;
    const V = T.visuals;
    const replacing = !!only && !kind;
    const label =
      kind === "card"
        ? V.labelCards
        : kind === "animation"
          ? V.labelAnimation
          : replacing
            ? V.labelReplace
            : V.label;
    const undo =
      kind === "card"
        ? V.undoCards
        : kind === "animation"
          ? V.undoAnimation
          : replacing
            ? V.undoReplace
            : V.undo;
    try {
      return await job(
        { kind: "visuals", projectId, label, target: clipId, phase: "visuals" },
        async (jobId, signal) => {
          const project = latestProject(host, projectId);
          const clip = findClip(projectId, clipId);
          const channel = channelOf(host, project);
          const scenes = sceneList(clip.voiceover);
          if (scenes.length === 0) throw pageError("invalid_request", T.noScenes);
          const notes: string[] = [];
          const hasOwn = project.footage.some((f) => f.visual?.kind === "visual");
          const context = channelContext(channel, project, clip, { brief: true, brand: true });
          const needQuery = scenes.filter(
            (s) =>
              !(typeof s.query === "string" && s.query.trim()) &&
              sceneText(s).trim() &&
              (s.visualHint === undefined ||
                s.visualHint === "stock" ||
                (s.visualHint === "own" && !hasOwn)),
          );
          const queries = new Map<string, Rec>();
          if (needQuery.length > 0 && !kind) {
            board.progress(jobId, { pct: 2 });
            try {
              const answer = await annotateVoiceoverLines(
                { context, lines: needQuery.map(sceneText), visualSources: ["stock", "card"] },
                { signal },
              );
              answer.lines.forEach((line, i) =>
                queries.set(String(needQuery[i]!.id), {
                  query: line.query,
                  visualHint: line.visual,
                  highlights: line.highlights,
                }),
              );
            } catch (error) {
              const record = normalizeError(error);
              if (record.code === "cancelled") throw record;
              notes.push(V.annotateFailed(record.message));
            }
          }
          const todo = scenes
            .map((s) => ({ ...s, ...(queries.get(String(s.id)) ?? {}) }))
            .filter((s) => (only ? only.includes(String(s.id)) : !isRecord(s.visual)));
          const dir = await projectFolder(host, projectId);
          const ratio = clip.ratios[0] ?? project.brief.ratio;
          const frame = ratioFrame(ratio);
          const speed = speedValue(effectiveSettings(channel, project, clip).voiceSpeed.value);
          const timings = boardTimings(clip.voiceover!, speed);
          const used = new Set<string>(
            scenes
              .map((s) => (isRecord(s.visual) ? String(s.visual.key ?? "") : ""))
              .filter(Boolean),
          );
          const finder =
            host.inShell && !kind
              ? brollFinder({
                  context,
                  projectDir: dir,
                  title: clip.title,
                  topic: project.brief.topic,
                  vision: true,
                  onStatus: (message) => board.progress(jobId, { message }),
                  isCancelled: () => board.isCancelled(jobId),
                  step: { signal },
                })
              : undefined;
          // The AI plans the searches of every stock scene at once, so that the scenes do not
          // all search for the same words; without a plan each scene guesses from its line.
          const ownClips = ownClipsFromFootage(project.footage);
          const stockTodo = todo.filter(
            (s) =>
              s.visualHint === undefined ||
              s.visualHint === "stock" ||
              (s.visualHint === "own" && !hasOwn),
          );
          let plans: Record<string, BrollPlan> = {};
          if (finder && stockTodo.length > 0) {
            board.progress(jobId, { pct: 3, message: V.planning(stockTodo.length) });
            try {
              plans = await finder.plan(
                stockTodo.map((s) => ({
                  id: String(s.id),
                  line: sceneText(s),
                  keyword: Array.isArray(s.highlights) ? String(s.highlights[0] ?? "") : "",
                  query: typeof s.query === "string" ? s.query : "",
                })),
                ownClips,
              );
            } catch (error) {
              if (normalizeError(error).code === "cancelled") throw error;
            }
            board.throwIfCancelled(jobId);
          }
          const source = kind ? getVisualSource(kind) : undefined;
          if (kind && !source?.auto) throw pageError("not_ready", V.noAnimation);
          const errors: PageError[] = [];
          // Consecutive animated scenes share the set of the last one that was not a fallback.
          let previous: { source: string } | undefined;
          const totalSec = timings.at(-1)?.end ?? 0;
          let done = 0;
          // Every picture of the run is one undo step; what was found stays when the run stops.
          const scope = host.store.openScope(projectId, undo, { toast: replacing });
          try {
            for (const scene of todo) {
              board.throwIfCancelled(jobId);
              const i = scenes.findIndex((s) => s.id === scene.id);
              const t = timings[i];
              const ctx: VisualContext = {
                projectDir: dir,
                neededSec: t ? Math.max(0.5, t.end - t.start) : 3,
                position: i,
                count: scenes.length,
                ratio,
                output: frame,
                orientation: orientationOf(frame.width, frame.height),
                ownClips,
                ...(plans[String(scene.id)] ? { plan: plans[String(scene.id)] } : {}),
                usedKeys: used,
                avoidKeys: usedStockKeys(host.store.state.projects, project.channelId, {
                  projectId,
                  clipId,
                }),
                newJobId: () => newJobId("broll"),
                ...(finder ? { finder } : {}),
                // What the AI's card design reads: the channel, and the lines around the scene.
                aiContext: context,
                ai: { channel, project, clip },
                ...(t ? { clipPosition: { startSec: t.start, totalSec } } : {}),
                ...(previous ? { previous } : {}),
                onMade: (made: { source: string; fallback: boolean }) => {
                  if (!made.fallback) previous = { source: made.source };
                },
                before: i > 0 ? sceneText(scenes[i - 1]!) : "",
                after: i + 1 < scenes.length ? sceneText(scenes[i + 1]!) : "",
                signal,
              };
              const visualScene = {
                id: String(scene.id),
                text: sceneText(scene),
                ...(typeof scene.query === "string" ? { query: scene.query } : {}),
                ...(typeof scene.visualHint === "string" ? { visualHint: scene.visualHint } : {}),
                ...(typeof scene.beat === "string" ? { beat: scene.beat } : {}),
              };
              try {
                const found: SceneVisual | undefined = source?.auto
                  ? await source.auto(visualScene, ctx)
                  : await autoVisual(visualScene, ctx);
                if (found) {
                  if (found.key) used.add(found.key);
                  const extra = queries.get(String(scene.id)) ?? {};
                  changeProject(
                    host,
                    projectId,
                    (p) =>
                      withScene(p, clipId, String(scene.id), (s) => {
                        // The new picture replaces the shots a montage gave the scene.
                        const { shots: _shots, ...rest } = s;
                        return { ...rest, ...extra, visual: found };
                      }),
                    { history: true },
                  );
                }
              } catch (error) {
                const record = normalizeError(error);
                errors.push(record);
                if (STOPPING.has(record.code)) break;
              }
              done += 1;
              board.progress(jobId, {
                pct: 5 + (done / Math.max(1, todo.length)) * 95,
                message: V.progress(done, todo.length),
              });
            }
          } finally {
            scope.commit();
          }
          board.throwIfCancelled(jobId);
          const after = sceneList(findClip(projectId, clipId).voiceover);
          const missing = after.filter((s) => !isRecord(s.visual)).length;
          const message =
            missing > 0
              ? [V.missing(missing), ...notes, ...errors.map((e) => e.message)].join(" · ")
              : [V.allFound, ...notes].join(" · ");
          if (errors.length > 0 && STOPPING.has(errors.at(-1)!.code) && missing > 0) {
            throw errors.at(-1)!;
          }
          return { value: true, message };
        },
      );
    } catch {
      return false;
    }
  }

  async function makeAll(projectId: string, clipId: string, options: { animate?: boolean } = {}) {
    const voiced = await synthesize(projectId, clipId);
    if (!voiced) return;
    await visuals(projectId, clipId);
    if (options.animate) await animateScenes(projectId, clipId);
  }

  async function animateScenes(projectId: string, clipId: string): Promise<boolean> {
    const scenes = sceneList(findClip(projectId, clipId).voiceover);
    const animated = scenes.filter((s) => isRecord(s.visual) && s.visual.source === "animation");
    const free = scenes
      .filter((s) => {
        const v = isRecord(s.visual) ? s.visual : undefined;
        return !(v && ["animation", "screen", "own", "local"].includes(String(v.source)));
      })
      .map((s) => ({ id: String(s.id), text: sceneText(s) }));
    const chosen = pickAnimationScenes(free, Math.max(0, 3 - animated.length));
    if (chosen.length === 0) return false;
    return visuals(
      projectId,
      clipId,
      chosen.map((s) => s.id),
      "animation",
    );
  }

  async function fromFootage(projectId: string, storyOptionId: string): Promise<string> {
    const project = latestProject(host, projectId);
    const option = project.storyOptions.find((o) => o.id === storyOptionId);
    const told = isRecord(option?.concept) ? option!.concept.footageVo : undefined;
    // A script montage keeps its lines with their shots and its settings; a footage story is
    // a list of lines of one clip each.
    const montage = isRecord(told) && Array.isArray(told.lines) ? told : undefined;
    const lines = montage ? (montage.lines as unknown[]) : told;
    if (!option || !Array.isArray(lines)) throw pageError("invalid_request", T.footage.noLines);
    const id = `clip-${option.id}`;
    const scenes: Rec[] = montage
      ? montageScenes(lines as MontageLine[], project.footage)
      : (footageVoScenes(lines as VoLine[], project.footage) as Rec[]);
    const warnings = scenes.length < lines.length ? [T.footage.dropped] : [];
    const settings = isRecord(montage?.montage)
      ? montage.montage
      : isRecord(project.scriptMontage) && montage
        ? project.scriptMontage
        : undefined;
    const directions = settings?.role === "directions";
    update(projectId, (p) => {
      const exists = p.clips.some((c) => c.id === id);
      const clips = exists
        ? p.clips
        : [
            ...p.clips,
            {
              ...newVoiceoverClip(p, { id, title: option.title, storyOptionId: option.id }),
              ratios: [...(option.ratios.length ? option.ratios : [p.brief.ratio])],
            },
          ];
      return {
        ...withVoiceover({ ...p, clips }, id, (vo) => ({
          ...vo,
          scenes: keepVoices(sceneList(vo), scenes),
          warnings,
          fromFootage: true,
          ...(settings ? { montage: { role: settings.role, pace: settings.pace } } : {}),
        })),
        status: { text: directions ? T.waitReview : T.waitVoice, tone: "purple" },
        step: Math.max(p.step, 4),
      };
    });
    return id;
  }

  /** Whether the clip's beat cut was made for another song than the one it has now. */
  const beatCutStale = (_project: Project, channel: Channel | null, clip: Clip): boolean => {
    const cut = clip.voiceover?.beatCut;
    if (!cut || !channel) return false;
    const track = musicStatus(channel, clip).track;
    const file = track?.path ?? track?.file ?? null;
    const cutFile = isRecord(cut.track)
      ? (cut.track.path ?? cut.track.file ?? null)
      : (cut.track ?? null);
    return file !== cutFile;
  };

  async function fromBeats(projectId: string, clipId?: string): Promise<string> {
    const project = latestProject(host, projectId);
    let id =
      (clipId && project.clips.some((c) => c.id === clipId) ? clipId : undefined) ??
      project.clips.find((c) => c.voiceover?.beatCut)?.id ??
      project.clips.find((c) => c.id === "clip-beat")?.id;
    if (!id) {
      const clip = newVoiceoverClip(project, {
        id: "clip-beat",
        title: project.title && project.title !== "โปรเจกต์ใหม่" ? project.title : T.beatTitle,
      });
      clip.finish = { ...(clip.finish ?? {}), sfxOff: true };
      update(projectId, (p) => ({ ...p, clips: [...p.clips, clip] }));
      id = clip.id;
    }
    const clipIdFinal = id;
    update(projectId, (p) => ({ ...p, storyMode: "music" }));
    return job(
      {
        kind: "storyboard",
        projectId,
        label: T.beats.label,
        target: clipIdFinal,
        phase: "planning",
      },
      async (jobId) => {
        const p = latestProject(host, projectId);
        const clip = p.clips.find((c) => c.id === clipIdFinal)!;
        const channel = channelOf(host, p);
        const track = channel ? musicStatus(channel, clip).track : undefined;
        const songPath = track?.path ?? track?.file;
        board.progress(jobId, { pct: 10, ...(songPath ? { message: T.beats.listening } : {}) });
        let grid = null;
        let songSec: number | null = null;
        if (songPath) {
          grid = await musicBeats(songPath).catch(() => null);
          songSec = grid?.durationSec ?? null;
        }
        board.throwIfCancelled(jobId);
        const sources: BeatSource[] = p.footage
          .filter((f) => f.media?.path && f.sourceState !== "missing")
          .map((f) => ({
            id: f.id,
            name: f.name,
            path: f.media.path,
            width: f.media.width,
            height: f.media.height,
            durationSec: f.media.durationSec,
          }));
        const lengthSec = effectiveSettings(channel, p, clip).lengthSec.value;
        const cut = beatCut({
          sources,
          grid,
          songSec,
          targetSec: typeof lengthSec === "number" && lengthSec > 0 ? lengthSec : 30,
        });
        if (cut.scenes.length === 0) {
          throw pageError("no_footage", cut.warnings[0] ?? T.beats.noFootage, {
            hint: T.beats.noFootage,
          });
        }
        update(projectId, (q) => ({
          ...withVoiceover(q, clipIdFinal, (vo) => ({
            ...vo,
            scenes: cut.scenes,
            gapSec: 0,
            tailSec: 0,
            ambience: 0,
            fromFootage: true,
            warnings: cut.warnings,
            beatCut: {
              track: songPath ? { path: songPath } : null,
              bpm: cut.bpm,
              beatsPerShot: cut.beatsPerShot,
              shots: cut.shots as unknown[],
              totalSec: cut.totalSec,
            },
          })),
          step: Math.max(q.step, 4),
          status: { text: T.waitReview, tone: "purple" },
        }));
        const tempo =
          cut.bpm > 0 ? T.beats.tempo(Math.round(cut.bpm), cut.beatsPerShot) : T.beats.even;
        return {
          value: clipIdFinal,
          message: [
            T.beats.shots(cut.shots.length, clock(cut.totalSec)),
            tempo,
            ...cut.warnings,
          ].join(" · "),
        };
      },
    );
  }

  async function prepareScreenSteps(
    projectId: string,
    clipId: string,
    steps: readonly ScreenStep[],
    progress?: (text: string) => void,
  ): Promise<ScreenStep[]> {
    const clean = steps.map(tidyStep).map((s, i) => ({ ...s, id: s.id ?? `sr${i + 1}` }));
    update(projectId, (p) =>
      withVoiceover(p, clipId, (vo) => {
        const old = sceneList(vo);
        const byId = new Map(old.map((s) => [String(s.id), s]));
        const next = [...old];
        for (const step of clean) {
          const scene = byId.get(step.id!);
          const fields = { text: step.say, visualHint: "screen" };
          if (scene) next[next.indexOf(scene)] = { ...scene, ...fields };
          else
            next.push({
              id: step.id,
              beat: "DEMO",
              kind: "point",
              highlights: [],
              query: "",
              ...fields,
            });
        }
        return { ...vo, scenes: next };
      }),
    );
    progress?.(T.screen.voicing);
    const ok = await synthesize(
      projectId,
      clipId,
      clean.map((s) => s.id!),
    );
    if (!ok) {
      const failed = Object.values(board.getView().jobs)
        .filter((j) => j.kind === "voice" && j.target === clipId && j.status !== "running")
        .sort((a, b) => (b.finishedAt ?? 0) - (a.finishedAt ?? 0))[0];
      throw failed?.error ?? pageError("internal", T.voice.label);
    }
    const scenes = sceneList(findClip(projectId, clipId).voiceover);
    return clean.map((step) => {
      const voice = scenes.find((s) => s.id === step.id)?.voice;
      const sec = isRecord(voice) && typeof voice.durationSec === "number" ? voice.durationSec : 0;
      return sec > 0 ? { ...step, durationMs: Math.round(sec * 1000) } : step;
    });
  }

  async function addRecording(
    projectId: string,
    clipId: string,
    recording: RecordResult,
    zoom = true,
    frame?: unknown,
  ): Promise<void> {
    const steps = recording.timeline.steps;
    const layout = recording.timeline.layout;
    let host_ = recording.timeline.url;
    try {
      host_ = new URL(recording.timeline.url).host;
    } catch {
      // A recording of a page without a readable address keeps the address as it is.
    }
    const r = (x: number) => Math.round(x * 1000) / 1000;
    update(
      projectId,
      (p) =>
        withVoiceover(p, clipId, (vo) => {
          const old = sceneList(vo);
          const made = steps.map((step, i) => {
            const start = i === 0 ? Math.max(0, step.start - 0.4) : step.start;
            const end = steps[i + 1]?.start ?? recording.duration;
            const id = step.id ?? `sr${i + 1}`;
            const remembered = old.find((s) => s.id === id);
            const box = step.targetBox;
            const focus =
              box && recording.width > 0 && recording.height > 0
                ? {
                    x: r((box.x + box.w / 2) / recording.width),
                    y: r((box.y + box.h / 2) / recording.height),
                  }
                : undefined;
            const visual: Rec = {
              source: "screen",
              kind: "video",
              path: recording.video,
              width: recording.width,
              height: recording.height,
              durationSec: recording.duration,
              startSec: r(start),
              label: T.screen.label(host_, i + 1),
              ...(focus ? { focus } : {}),
              ...(focus && zoom && ["click", "fill", "press"].includes(step.action)
                ? { motion: "zoom-in", zoom: 1.5 }
                : {}),
              screen: layout.screen,
              data: {
                timelinePath: recording.timelinePath,
                step: step.index,
                action: step.action,
                url: step.url,
              },
            };
            return {
              id,
              beat: typeof remembered?.beat === "string" ? remembered.beat : "DEMO",
              kind: typeof remembered?.kind === "string" ? remembered.kind : "point",
              text: remembered ? sceneText(remembered) : step.say,
              highlights: Array.isArray(remembered?.highlights) ? remembered!.highlights : [],
              query: "",
              visualHint: "screen",
              visual,
              holdSec: r(end - start),
              ...(remembered?.voice ? { voice: remembered.voice } : {}),
            } as Rec;
          });
          const next = [...old];
          const taken = new Set(old.map((s) => String(s.id)));
          for (const scene of made) {
            const at = next.findIndex((s) => s.id === scene.id);
            if (at >= 0) next[at] = { ...scene, beat: next[at]!.beat ?? scene.beat };
            else {
              const id = uniqueId(String(scene.id), taken);
              taken.add(id);
              next.push({ ...scene, id });
            }
          }
          return { ...vo, scenes: next, ...(frame !== undefined ? { screenFrame: frame } : {}) };
        }),
      T.screen.undo,
    );
  }

  const render = (projectId: string, clipId: string, ratio: Ratio) =>
    renderVoiceover(host, projectId, clipId, ratio, {
      beatCutStale,
      recut: async (id, clip) => {
        await fromBeats(id, clip);
      },
    });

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

  return {
    ensureClip,
    addClip: (projectId, title, options) => addClip(projectId, title, options ?? {}),
    plan,
    async planFromPaste(projectId, text, options = {}) {
      splitScript(text);
      const id = await ensureClip(projectId, quickTitle(text), options.clipId);
      return job(
        { kind: "storyboard", projectId, label: T.plan.pasteLabel, target: id, phase: "planning" },
        async (_jobId, signal) => {
          const n = await splitAndPlan(projectId, id, text, signal);
          return { value: id, message: T.plan.pasteDone(n) };
        },
      );
    },
    fromFootage,
    fromBeats,
    async setAmbience(projectId, clipId, value) {
      const ambience = Math.min(0.3, Math.max(0, value));
      update(projectId, (p) => withVoiceover(p, clipId, (vo) => ({ ...vo, ambience })));
    },
    synthesize,
    visuals,
    makeAll,
    animateScenes,
    prepareScreenSteps,
    addRecording,
    async setScreenFrame(projectId, clipId, frame) {
      update(projectId, (p) => withVoiceover(p, clipId, (vo) => ({ ...vo, screenFrame: frame })));
    },
    render,
    async srtCues(projectId, clipId, ratio) {
      const project = latestProject(host, projectId);
      const channel = channelOf(host, project);
      if (!channel) throw pageError("not_found", T.notFound);
      return voiceoverSrtCues(project, channel, findClip(projectId, clipId), ratio);
    },
    async exportTimeline(projectId, clipId, ratio, projectDir, target = "capcut") {
      const project = latestProject(host, projectId);
      const channel = channelOf(host, project);
      if (!channel) throw pageError("not_found", T.notFound);
      const input: VoiceoverTimelineInput = {
        project,
        channel,
        clip: findClip(projectId, clipId),
        ratio,
        projectDir,
        target,
      };
      return voiceoverTimeline(input);
    },
    voiceConfig,
    quickVideo,
  };
}

/**
 * The fields of a board scene its edits write; whatever else the plan stored on a scene (picture
 * notes, montage marks, cards) rides along untouched.
 */
export interface VoSceneFields {
  text: string;
  visual: SceneVisual | Open;
  shots: Open[];
  holdSec: number;
  selfVoice: boolean;
  subtitles: boolean;
  query: string;
}

/** A scene of a voice-over board as the board edits it: every scene the rules make has an id. */
export interface VoSceneRecord extends Open, Partial<VoSceneFields> {
  id: string;
}

/** An edit of one scene: a field given as `undefined` is removed from the scene. */
export type VoSceneChange = { [K in keyof VoSceneFields]?: VoSceneFields[K] | undefined };

/** The scenes of a clip's board, in order (anything stored there that is not a record is left out). */
export const voSceneRecords = (clip: Clip | undefined): VoSceneRecord[] =>
  (clip?.voiceover?.scenes ?? []).filter(isRecord) as VoSceneRecord[];

/** The clip's board with its scenes replaced through a change; other clips and boardless ones stay. */
function withBoardScenes(
  project: Project,
  clipId: string,
  change: (scenes: Open[]) => Open[],
): Project {
  return {
    ...project,
    clips: project.clips.map((c) =>
      c.id === clipId && c.voiceover
        ? { ...c, voiceover: { ...c.voiceover, scenes: change(c.voiceover.scenes) } }
        : c,
    ),
  };
}

/** The board's scenes replaced whole: a move, an added, copied or deleted scene. */
export const setVoScenes = (
  project: Project,
  clipId: string,
  scenes: readonly VoSceneRecord[],
): Project => withBoardScenes(project, clipId, () => [...scenes]);

/** Edits of several scenes at once, each merged into its scene by id. */
export const changeVoScenes = (
  project: Project,
  clipId: string,
  changes: ReadonlyMap<string, VoSceneChange>,
): Project =>
  withBoardScenes(project, clipId, (list) =>
    list.map((s) => {
      if (!isRecord(s)) return s;
      const change = changes.get(String(s.id));
      if (!change) return s;
      const next: Rec = { ...s, ...change };
      for (const [k, v] of Object.entries(change)) if (v === undefined) delete next[k];
      return next;
    }),
  );

/** How long an own clip's stretch runs: to its end mark, else to the end of the file. */
export function ownLength(v: SceneVisual | Open): number {
  const start = typeof v.startSec === "number" ? v.startSec : 0;
  const data = isRecord(v.data) ? v.data : {};
  const end =
    typeof data.end === "number"
      ? data.end
      : typeof v.durationSec === "number"
        ? v.durationSec
        : start;
  return r3(Math.max(0, end - start));
}

/**
 * A picture chosen by hand for a scene: it replaces the shots a montage gave the scene, and a
 * scene voiced by the creator keeps the length of their clip.
 */
export function pictureChange(
  scene: VoSceneRecord | undefined,
  visual: SceneVisual | Open,
): VoSceneChange {
  const self = scene?.selfVoice === true && visual.kind === "video";
  return { visual, shots: undefined, ...(self ? { holdSec: ownLength(visual) } : {}) };
}

/**
 * The scene's voice switched between the channel's and the creator's own (from their clip). Null
 * when the creator's voice needs a clip of theirs the scene does not have yet: `ownVoiceClip`
 * then takes the one they choose.
 */
export function selfVoiceChange(scene: VoSceneRecord, on: boolean): VoSceneChange | null {
  if (!on) return { selfVoice: undefined, holdSec: undefined };
  const v = isRecord(scene.visual) ? scene.visual : undefined;
  if (v && v.kind === "video" && (v.source === "own" || v.source === "local")) {
    return { selfVoice: true, holdSec: ownLength(v) };
  }
  return null;
}

/** The creator's clip as the picture and voice of a scene they speak in. */
export const ownVoiceClip = (visual: SceneVisual): VoSceneChange => ({
  selfVoice: true,
  visual,
  holdSec: ownLength(visual),
});

/** A file of the creator's as it was probed. */
export interface ProbedFile {
  path: string;
  probe: { duration: number; width: number; height: number };
}

export const probedVisual = (file: ProbedFile): SceneVisual =>
  visualFromFile(file.path, {
    durationSec: file.probe.duration,
    width: file.probe.width,
    height: file.probe.height,
  });

/**
 * The creator's files as the pictures of their scenes (matched in order), labelled with what the
 * footage step learnt of a file it already knows.
 */
export function ownFootageChanges(
  project: Project,
  scenes: readonly VoSceneRecord[],
  matched: ReadonlyMap<string, ProbedFile>,
): Map<string, VoSceneChange> {
  const changes = new Map<string, VoSceneChange>();
  for (const [id, file] of matched) {
    const known = project.footage.find((f) => f.media?.path === file.path);
    const described = known?.visual?.description?.trim();
    const visual = probedVisual(file);
    if (described) visual.label = `${visual.label} · ${described}`;
    changes.set(
      id,
      pictureChange(
        scenes.find((s) => s.id === id),
        visual,
      ),
    );
  }
  return changes;
}

/** A finished animation as its scene's picture, in place of any shots of a montage. */
export const animationPicture = (
  project: Project,
  clipId: string,
  sceneId: string,
  visual: AnimationVisual,
): Project =>
  withBoardScenes(project, clipId, (list) =>
    list.map((s) => {
      if (!isRecord(s) || String(s.id) !== sceneId) return s;
      const { shots: _shots, ...rest } = s;
      return { ...rest, visual };
    }),
  );

/** A screenshot written into the project folder, as a still picture of a scene. */
export const pastedShotVisual = (
  path: string,
  relPath: string,
  label: string,
  probe: { width?: number; height?: number } | null,
): SceneVisual => ({
  kind: "image",
  source: "image",
  label,
  path,
  relPath,
  key: `file:${path}`,
  motion: "zoom-in",
  ...(probe?.width ? { width: probe.width } : {}),
  ...(probe?.height ? { height: probe.height } : {}),
});

export { boardScenes };
