// The automatic visual source "แอนิเมชัน (AI)": while the creator's preference is on, a voice-over
// scene with a line can get an AI animation. Only this small entry is loaded with the registry;
// the toolkit comes with the first pick.
import { isErrorRecord } from "../../bridge/errors";
import { thAnim } from "../../i18n/thAnim";
import { readPref, writePref } from "../analytics/prefs";
import type { Channel, Clip, Project, Ratio } from "../project/types";
import {
  registerVisualSource,
  type SceneVisual,
  type VisualContext,
  type VisualScene,
} from "../visuals/sources";

export const ANIMATION_SOURCE_ID = "animation";
/** The page preference that switches the source on ("1"). */
export const ANIMATION_AUTO_PREF = "animation.auto";

export function animationAutoOn(): boolean {
  return readPref(ANIMATION_AUTO_PREF) === "1";
}

/** Remembers the creator's choice (a blocked storage forgets it). */
export function setAnimationAuto(on: boolean): void {
  writePref(ANIMATION_AUTO_PREF, on ? "1" : "0");
}

/** What the automatic pick needs beyond the registry's context. */
export interface AnimationAutoContext {
  ai?: { channel: Channel | null; project: Project | null; clip?: Clip | null };
  clipPosition?: { startSec: number; totalSec: number };
  /** The last animation made in this run that is not a fallback: consecutive scenes share a set. */
  previous?: { source: string };
  onMade?: (made: { source: string; fallback: boolean }) => void;
}

export function registerAnimationSource(): void {
  registerVisualSource({
    id: ANIMATION_SOURCE_ID,
    label: thAnim.generate.label,
    kinds: ["video"],
    available: animationAutoOn,
    auto: async (scene: VisualScene, context: VisualContext): Promise<SceneVisual | undefined> => {
      const extra = context as VisualContext & AnimationAutoContext;
      if (!extra.ai || !context.projectDir || scene.text.trim() === "") return undefined;
      const toolkit = await import("./generate");
      try {
        const made = await toolkit.makeAnimation(
          {
            context: extra.ai,
            line: scene.text,
            ...(scene.beat ? { beat: scene.beat } : {}),
            durationSec: context.neededSec,
            ratio: (context.ratio ?? "9:16") as Ratio,
            projectDir: context.projectDir,
            ...(extra.clipPosition ? { clip: extra.clipPosition } : {}),
            ...(extra.previous ? { previous: extra.previous.source } : {}),
          },
          { fallbackOnError: true },
        );
        extra.onMade?.({ source: toolkit.draftSource(made.draft), fallback: made.draft.fallback });
        const visual: SceneVisual = { ...toolkit.animationVisual(made.draft, made.video) };
        return visual;
      } catch (error) {
        if (isErrorRecord(error) && error.code === "no_browser") return undefined;
        throw error;
      }
    },
  });
}
