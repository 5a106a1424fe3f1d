// The preview's bubble of a b-roll slot: its own corner and shape, the automatic corner being
// the one the render picks without caption or logo hints.
import { defaultBubbleCorner, type BrollEntry } from "../../lib/broll/layers";
import type { PlayerBroll } from "./scenePlayerRules";

export function bubbleOfSlot(
  slot: Pick<BrollEntry, "bubbleCorner" | "bubbleShape">,
): NonNullable<PlayerBroll["bubble"]> {
  const corner =
    slot.bubbleCorner && slot.bubbleCorner !== "auto" ? slot.bubbleCorner : defaultBubbleCorner({});
  return { corner, ...(slot.bubbleShape ? { shape: slot.bubbleShape } : {}) };
}
