// The scenes of a voice-over clip: its clip record, and its lines from the AI's plan of the
// script, a pasted script split word for word, or a story of the creator's footage. A line whose
// words did not change keeps its voice and picture.
import { editClip } from "../../lib/project/clipEdit";
import { normalizeError, pageError } from "../../bridge/errors";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import { channelContext } from "../../lib/ai/context";
import type { Ratio, VoiceoverScene } from "../../lib/project/types";
import { footageVoScenes, type VoLine } from "../../lib/story/footageVo";
import type { MontageLine } from "../../lib/story/montage";
import { annotateVoiceoverLines, splitVoiceover } from "../../lib/writing/voiceover";
import { channelOf, latestProject } from "../host";
import {
  montageScenes,
  newVoiceoverClip,
  pastedScenes,
  quickTitle,
  splitScript,
  voiceoverPlanRequest,
} from "../voiceoverRules";
import { keepVoices, sceneList, type VoiceoverContext, withVoiceover } from "./context";
import { isJsonRecord } from "../../lib/json/record";

/** The steps of a pasted script's plan, in order: its split into lines, then the picture notes. */
export type PlanStep = "split" | "plan";

export interface SceneOperations {
  ensureClip(projectId: string, title?: string, clipId?: string): Promise<string>;
  addClip(
    projectId: string,
    title?: string,
    options?: { ratio?: Ratio; id?: string },
  ): Promise<string>;
  plan(projectId: string, clipId?: string, script?: string): Promise<string>;
  /** Split and picture notes of a pasted script, stored as the clip's scenes. */
  splitAndPlan(
    projectId: string,
    clipId: string,
    text: string,
    signal: AbortSignal,
    progress?: (step: PlanStep) => void,
  ): Promise<number>;
  planFromPaste(projectId: string, text: string, options?: { clipId?: string }): Promise<string>;
  fromFootage(projectId: string, storyOptionId: string): Promise<string>;
  setAmbience(projectId: string, clipId: string, value: number): Promise<void>;
}

export function createSceneOperations(ctx: VoiceoverContext): SceneOperations {
  const { host, board, update, job, lengthMessage } = ctx;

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
    progress?: (step: PlanStep) => void,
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
        ...editClip(next, clipId, (c) => ({ ...c, pastedScript: text })),
        status: { text: T.waitVoice, tone: "purple" },
      };
    });
    return scenes.length;
  }

  async function fromFootage(projectId: string, storyOptionId: string): Promise<string> {
    const project = latestProject(host, projectId);
    const option = project.storyOptions.find((o) => o.id === storyOptionId);
    const told = isJsonRecord(option?.concept) ? option!.concept.footageVo : undefined;
    // A script montage keeps its lines with their shots and its settings; a footage story is
    // a list of lines of one clip each.
    const montage = isJsonRecord(told) && Array.isArray(told.lines) ? told : undefined;
    const lines = montage ? (montage.lines as unknown[]) : told;
    if (!option || !Array.isArray(lines)) throw pageError("invalid_request", T.footage.noLines);
    const id = `clip-${option.id}`;
    const scenes: VoiceoverScene[] = montage
      ? montageScenes(lines as MontageLine[], project.footage)
      : footageVoScenes(lines as VoLine[], project.footage);
    const warnings = scenes.length < lines.length ? [T.footage.dropped] : [];
    const settings = isJsonRecord(montage?.montage)
      ? montage.montage
      : isJsonRecord(project.scriptMontage) && montage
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

  return {
    ensureClip,
    addClip,
    plan,
    splitAndPlan,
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
    async setAmbience(projectId, clipId, value) {
      const ambience = Math.min(0.3, Math.max(0, value));
      update(projectId, (p) => withVoiceover(p, clipId, (vo) => ({ ...vo, ambience })));
    },
  };
}
