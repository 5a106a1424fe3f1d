// The storyboard's rules: the clip's planned scenes, the scenes the sound task is given, the
// replacement of one b-roll slot and the window's width class.
import type { BrollEntry } from "../../lib/broll/layers";
import type { PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip } from "../../lib/project/types";
import type { SuggestScene } from "../../lib/board/sfxPlace";
import { reviewMap } from "../../lib/review";
import type { PlanScene } from "../../lib/cut/types";

/** The board's planned scenes for the sound task: times, text and the heard words in them. */
export function aiScenesOf(
  clip: Clip,
  plans: readonly ScenePlan[],
  speech: PlanSpeech | null,
  channel: Channel,
): SuggestScene[] {
  const map = speech
    ? reviewMap((clip.board?.scenes ?? []) as PlanScene[], null, {
        phrases: speech.phrases,
        transcripts: speech.transcripts,
        clip,
        channel,
      })
    : null;
  return plans
    .filter((p) => p.ranges.length > 0)
    .map((p) => {
      const words = (map?.scenes.find((s) => s.sceneId === p.sceneId)?.lines ?? [])
        .flatMap((l) => l.words)
        .filter((w) => w.heard && w.outAt !== undefined)
        .map((w) => ({
          text: w.text,
          offset: w.outAt! - p.outStart,
          source: w.sourceId,
          at: w.start,
        }));
      const display = clip.scenes.find((s) => s.id === p.sceneId);
      return {
        id: p.sceneId,
        beat: p.beat,
        startSec: p.outStart,
        durationSec: p.outEnd - p.outStart,
        text: display?.text || words.map((w) => w.text).join(" "),
        words,
      };
    });
}

export function replaceSlot(entries: readonly BrollEntry[], slot: BrollEntry): BrollEntry[] {
  return entries.map((e) => (e.id === slot.id ? slot : e));
}

/** The clip's planned scenes, those with a list of ranges. */
export function plansOf(clip: Clip): ScenePlan[] {
  const plans = clip.board?.plans;
  return Array.isArray(plans)
    ? (plans as ScenePlan[]).filter((p) => p && Array.isArray(p.ranges))
    : [];
}

/** The window's width class: three wide columns, narrower ones, or one column. */
export function layoutOf(width: number): "wide" | "compact" | "narrow" {
  return width >= 1220 ? "wide" : width >= 1000 ? "compact" : "narrow";
}
