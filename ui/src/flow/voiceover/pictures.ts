// The pictures of a voice-over clip, found scene by scene: stock through the AI's search plan,
// the AI's cards, or animations of the scenes the creator's own pictures leave free.
import { normalizeError, pageError, type PageError } from "../../bridge/errors";
import { newJobId } from "../../bridge/jobs";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import { brollFinder, usedStockKeys } from "../../lib/aimedia/broll";
import { channelContext } from "../../lib/ai/context";
import { effectiveSettings } from "../../lib/ai/effective";
import { pickAnimationScenes } from "../../lib/animation/scenes";
import { annotateVoiceoverLines } from "../../lib/writing/voiceover";
import { speedValue } from "../../lib/dub/voices";
import { boardTimings } from "../../lib/edl/voiceover";
import { ratioFrame } from "../../lib/style/frames";
import { ownClipsFromFootage } from "../../lib/visuals/ownClips";
import { orientationOf } from "../../lib/visuals/scoring";
import type { BrollPlan } from "../../lib/visuals/ladder";
import type { VoiceoverScene } from "../../lib/project/types";
import {
  autoVisual,
  getVisualSource,
  type SceneVisual,
  type VisualContext,
} from "../../lib/visuals/sources";
import { changeProject, channelOf, latestProject, projectFolder } from "../host";
import { runningJobOf } from "../tracker";
import { sceneText } from "../voiceoverRules";
import { sceneList, type VoiceoverContext, withScene } from "./context";
import { isJsonRecord } from "../../lib/json/record";

const STOPPING = new Set(["no_key", "unauthorized", "cancelled", "rate_limited"]);

export interface PictureOperations {
  visuals(projectId: string, clipId: string, only?: string[], kind?: string): Promise<boolean>;
  animateScenes(projectId: string, clipId: string): Promise<boolean>;
}

export function createPictureOperations(ctx: VoiceoverContext): PictureOperations {
  const { host, board, findClip, job } = ctx;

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
          const queries = new Map<string, Partial<VoiceoverScene>>();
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
            .filter((s) => (only ? only.includes(String(s.id)) : !isJsonRecord(s.visual)));
          const dir = await projectFolder(host, projectId);
          const ratio = clip.ratios[0] ?? project.brief.ratio;
          const frame = ratioFrame(ratio);
          const speed = speedValue(effectiveSettings(channel, project, clip).voiceSpeed.value);
          const timings = boardTimings(clip.voiceover!, speed);
          const used = new Set<string>(
            scenes
              .map((s) => (isJsonRecord(s.visual) ? String(s.visual.key ?? "") : ""))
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
          const missing = after.filter((s) => !isJsonRecord(s.visual)).length;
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

  async function animateScenes(projectId: string, clipId: string): Promise<boolean> {
    const scenes = sceneList(findClip(projectId, clipId).voiceover);
    const animated = scenes.filter(
      (s) => isJsonRecord(s.visual) && s.visual.source === "animation",
    );
    const free = scenes
      .filter((s) => {
        const v = isJsonRecord(s.visual) ? s.visual : undefined;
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

  return { visuals, animateScenes };
}
