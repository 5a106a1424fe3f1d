// A voice-over clip of a screen recording: the steps' lines voiced before the recording (so each
// step lasts as long as its line), then the recording's steps as the clip's scenes.
import { pageError } from "../../bridge/errors";
import type { RecordResult } from "../../bridge/commands.gen";
import type { ScreenStep } from "../../bridge/screenrec";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import { tidyStep } from "../../lib/screenrec/steps";
import { sceneText } from "../voiceoverRules";
import { withScreenFrame } from "../finishEdits";
import type { FrameChoice } from "../../lib/finish/devices";
import { editClip } from "../../lib/project/clipEdit";
import { sceneList, uniqueId, type VoiceoverContext, withVoiceover } from "./context";
import type { VoiceOperations } from "./voice";
import { isJsonRecord } from "../../lib/json/record";

export interface ScreenOperations {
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
}

export function createScreenOperations(
  ctx: VoiceoverContext,
  { synthesize }: Pick<VoiceOperations, "synthesize">,
): ScreenOperations {
  const { board, findClip, update } = ctx;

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
      const sec =
        isJsonRecord(voice) && typeof voice.durationSec === "number" ? voice.durationSec : 0;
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
            const visual: Record<string, unknown> = {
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
            };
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

  return {
    prepareScreenSteps,
    addRecording,
    async setScreenFrame(projectId, clipId, frame) {
      // The one change of a frame: the renders that framed a screen recording turn stale.
      update(projectId, (p) =>
        editClip(p, clipId, (clip) => withScreenFrame(clip, frame as FrameChoice | undefined)),
      );
    },
  };
}
