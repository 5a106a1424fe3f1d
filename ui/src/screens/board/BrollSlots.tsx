// The b-roll slots of a scene: what each shows, its timing within the scene, how the speaker is
// seen during it, its speed and zoom. Every change is fitted to the scene by the slot rules and
// replaces the slot with the same id.
import { useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import { addEntry, removeEntry, type BrollEntry } from "../../lib/broll/layers";
import type { ScenePlan } from "../../lib/cut/types";
import { Button } from "../../ui";
import { chosenSlot, withSlot } from "../../flow/boardEdits";
import { BrollPickerDialog } from "./BrollPickerDialog";
import { BrollSlotRow } from "./BrollSlotRow";
import { useProbedLocalFiles } from "./useProbedLocalFiles";

export { isStillAsset, slotDefaults, sliderZoom } from "./brollSlotRules";

const T = thBoard.slots;

export function BrollSlots(props: {
  sceneId: string;
  sceneLength: number;
  slots: readonly BrollEntry[];
  brollOn: boolean;
  talkingHead: boolean;
  picking: boolean;
  defaults: { matte?: boolean; bubble?: boolean };
  onChange(next: BrollEntry[]): void;
  onAutoPick(): void;
  /** The project whose folder downloads go to; without it the picker is not offered. */
  projectId?: string;
  ratio?: string;
  /** The clip of the slots; the picker's AI help needs it. */
  clipId?: string;
  /** The scene's cut plan: where its cuts are, for the speaker cut-out's reach. */
  plan?: Pick<ScenePlan, "ranges">;
  /** Seeks the preview to a time inside the scene. */
  onSeek?(offset: number): void;
  /** The preview's time inside the scene, marked on the start slider. */
  playhead?: number | null;
}) {
  const { sceneId, sceneLength: n } = props;
  const [picking, setPicking] = useState<string | null>(null);
  const pickingSlot = props.slots.find((s) => s.id === picking);
  const own = props.slots.filter((s) => s.sceneId === sceneId);
  useProbedLocalFiles(own);
  const replace = (slot: BrollEntry) => props.onChange(withSlot(props.slots, slot, n));

  return (
    <section className="sb-slots" style={props.brollOn ? undefined : { opacity: 0.6 }}>
      <h4>{T.heading}</h4>
      {own.length === 0 && <p className="muted">{T.empty}</p>}
      {own.map((slot) => (
        <BrollSlotRow
          key={slot.id}
          slot={slot}
          sceneLength={n}
          brollOn={props.brollOn}
          talkingHead={props.talkingHead}
          picking={props.picking}
          {...(props.projectId ? { projectId: props.projectId } : {})}
          {...(props.plan ? { plan: props.plan } : {})}
          {...(props.onSeek ? { onSeek: props.onSeek } : {})}
          {...(props.playhead !== undefined ? { playhead: props.playhead } : {})}
          replace={replace}
          onRemove={() => props.onChange(removeEntry(props.slots, slot.id))}
          onPick={() => setPicking(slot.id)}
          onAutoPick={props.onAutoPick}
        />
      ))}
      <Button
        size="sm"
        onClick={() =>
          props.onChange(addEntry(props.slots, sceneId, n, props.talkingHead ? props.defaults : {}))
        }
      >
        {T.add}
      </Button>
      {pickingSlot && props.projectId && (
        <BrollPickerDialog
          projectId={props.projectId}
          slot={pickingSlot}
          ratio={props.ratio ?? "9:16"}
          {...(props.clipId ? { clipId: props.clipId } : {})}
          onClose={() => setPicking(null)}
          onChoose={(asset, found) => {
            replace(chosenSlot(pickingSlot, asset, found));
            setPicking(null);
          }}
        />
      )}
    </section>
  );
}
