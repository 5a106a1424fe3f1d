// Reads a footage clip's cut plan and saved b-roll entries into what the automatic pick needs:
// the empty slots, the own-clip stretches already shown and the stock already placed.
import type { BrollSlot, ScenePlan } from "../cut";
import type { BrollLook } from "../broll/layers";
import type { Channel, Clip, FootageItem } from "../project/types";
import type { AutoBrollSlot, OwnUse } from "./autoBroll";
import { isJsonRecord } from "../json/record";
import type { BrollRecord } from "../project/records";

function scenePlans(clip: Clip): ScenePlan[] {
  const plans = clip.board?.plans;
  if (!Array.isArray(plans)) return [];
  return plans.filter(
    (plan): plan is ScenePlan =>
      isJsonRecord(plan) && typeof plan.sceneId === "string" && Array.isArray(plan.brollSlots),
  );
}

const entriesOf = (clip: Clip): BrollRecord[] => clip.broll ?? [];

/** A scene shows the speaker when any of its sources has sound; unknown sources count. */
export function sceneHasSpeech(plan: ScenePlan, footage: readonly FootageItem[]): boolean {
  return plan.ranges.some((range) => {
    const item = footage.find((candidate) => candidate.id === range.source);
    return item?.media?.hasAudio !== false;
  });
}

export interface AutoBrollInputs {
  slots: AutoBrollSlot[];
  ownUses: OwnUse[];
  usedKeys: Set<string>;
}

/**
 * The slots of scenes with b-roll on that are not removed, have no picture yet and have a
 * query or keyword to search for; plus what the clip already shows.
 */
export function autoBrollInputs(clip: Clip, footage: readonly FootageItem[]): AutoBrollInputs {
  const entries = entriesOf(clip);
  const slots: AutoBrollSlot[] = [];
  const ownUses: OwnUse[] = [];
  const usedKeys = new Set<string>();

  for (const entry of entries) {
    const asset = entry.asset;
    if (!asset || entry.skip === true) continue;
    if (asset.kind === "stock" && asset.key !== undefined) usedKeys.add(asset.key);
    if (asset.kind === "own" && asset.sourceId !== undefined) {
      const start = asset.fileStart ?? 0;
      ownUses.push({ clipId: asset.sourceId, start, end: start + (entry.durationSec ?? 0) });
    }
  }

  if (!clip.board) return { slots, ownUses, usedKeys };
  for (const plan of scenePlans(clip)) {
    const scene = clip.scenes.find((candidate) => candidate.id === plan.sceneId);
    const brollOn = scene?.options?.broll !== false;
    const speech = sceneHasSpeech(plan, footage);
    for (const slot of plan.brollSlots as BrollSlot[]) {
      const entry = entries.find((candidate) => candidate.id === slot.key);
      if (slot.own) {
        // A slot that names the creator's clip already has its picture; it only takes a stretch.
        if (!entry?.asset) {
          ownUses.push({ clipId: slot.own.sourceId, start: slot.own.start, end: slot.own.end });
        }
        continue;
      }
      if (!brollOn || entry?.skip === true || entry?.asset) continue;
      const keyword = entry?.keyword || slot.keyword || "";
      const query = entry?.query || slot.query || "";
      if (keyword.trim() === "" && query.trim() === "") continue;
      const durationSec = entry?.durationSec ?? Math.max(0, slot.end - slot.start);
      slots.push({
        id: slot.key,
        sceneId: plan.sceneId,
        keyword,
        query,
        line: entry?.line || slot.line || "",
        durationSec,
        speech,
        ...(slot.fill ? { fill: true } : {}),
        ...(slot.look === "bubble" ? { look: "bubble" as const } : {}),
      });
    }
  }
  return { slots, ownUses, usedKeys };
}

/**
 * How much of a slot a cut-out speaker can cover when the slot runs over a cut of its scene: the
 * speaker must come from the one stretch of source the slot starts in. Null when the slot stays
 * inside that stretch (or starts outside every stretch, where the render shows it full frame).
 */
export function matteCoverSec(
  plan: Pick<ScenePlan, "ranges">,
  slot: { offsetSec: number; durationSec: number },
): number | null {
  const tolerance = 0.002;
  let at = 0;
  for (const range of plan.ranges) {
    const end = at + Math.max(0, range.end - range.start);
    if (slot.offsetSec >= at - tolerance && slot.offsetSec < end - tolerance) {
      const covered = Math.round((end - slot.offsetSec) * 1000) / 1000;
      return slot.offsetSec + slot.durationSec > end + tolerance ? Math.max(0, covered) : null;
    }
    at = end;
  }
  return null;
}

/** The channel's b-roll defaults (speaker cut out in front, or in a bubble). */
export function channelBrollLook(channel: Channel | null | undefined): BrollLook {
  const style = (channel?.style ?? {}) as { matteDefault?: unknown; bubbleDefault?: unknown };
  return {
    ...(style.matteDefault === true ? { matteDefault: true } : {}),
    ...(style.bubbleDefault === true ? { bubbleDefault: true } : {}),
  };
}
