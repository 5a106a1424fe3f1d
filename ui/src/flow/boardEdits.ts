// The storyboard's edits of a footage clip's own records, as typed operations: its scenes (one
// changed, all approved), its own settings, its b-roll slots, the sounds placed in its scenes and
// its density of AI sounds, the b-roll slot a picture was chosen for, and the word cuts the
// one-press tools add. The screens hand these to the project's change (through `editClip`) so
// every writer of these records goes through the same rules.
import { withCaptionEdits } from "../lib/board/sceneLines";
import type { CardRecord, ClipTopUp } from "../lib/project/records";
import type { ManualCut } from "../lib/cut/types";
import { recordCaptionEdit, type CaptionEdit } from "../lib/review";
import { manualKey } from "../lib/cut/levels";
import { clipBrollEntries, normalizeEntry, type BrollEntry } from "../lib/broll/layers";
import type { BrollEntryAsset } from "../lib/visuals/autoBroll";
import type { ChannelAudio } from "../lib/finish";
import type { Clip, ClipTightness, DisplayScene, FootageItem } from "../lib/project/types";
import type { Density, Placement } from "../lib/sound/pacing";

/** A placement id unique enough within a clip: time and a random tail. */
export function newPlacementId(): string {
  let tail = "";
  while (tail.length < 4) tail += Math.floor(Math.random() * 36).toString(36);
  return `sfx-${Date.now().toString(36)}-${tail}`;
}

/** The clip with its placed sounds replaced whole (added, removed or one's level changed). */
export const withPlacements = (clip: Clip, placements: readonly Placement[]): Clip => ({
  ...clip,
  // Stored as the pacing rules' Placement, which every reader parses back through `clipPlacements`.
  sfx: [...placements],
});

/** One placement's level (0-100) changed; the others stay as they are. */
export const placementVolume = (
  placements: readonly Placement[],
  id: string,
  volume: number,
): Placement[] => placements.map((p) => (p.id === id ? { ...p, volume } : p));

/** The clip's own density of AI sounds, kept with its finish settings. */
export const withSfxDensity = (clip: Clip, density: Density): Clip => ({
  ...clip,
  finish: { ...clip.finish, sfxDensity: density },
});

/** The channel's sound settings with a change merged in (the library, favourites, habits). */
export const withChannelAudio = <C extends Record<string, unknown>>(
  channel: C,
  change: Partial<ChannelAudio>,
): C => ({
  ...channel,
  audio: { ...((channel.audio as object | undefined) ?? {}), ...change },
});

/**
 * A slot given the picture the creator chose: what the automatic pick left on it (its mark, a
 * skip, its failure, how it found a picture and why the own clips did not fit) goes with the old
 * picture, and the AI's note of how it found the new one comes along when it was the AI's pick.
 */
export function chosenSlot(slot: BrollEntry, asset: BrollEntryAsset, found?: string): BrollEntry {
  const {
    auto: _auto,
    skip: _skip,
    autoError: _error,
    found: _found,
    ownNote: _note,
    ...rest
  } = slot;
  return { ...rest, asset, ...(found ? { found } : {}) };
}

/** Word cuts found by a tool added to the creator's own, each word range once. */
export function withFoundCuts(
  tightness: ClipTightness,
  found: readonly ManualCut[],
): ClipTightness {
  const old = tightness.manual ?? [];
  const keys = new Set(old.map(manualKey));
  return { ...tightness, manual: [...old, ...found.filter((c) => !keys.has(manualKey(c)))] };
}

/** A slot changed in the list: fitted to its scene by the slot rules, in place of its old self. */
export const withSlot = (
  slots: readonly BrollEntry[],
  slot: BrollEntry,
  sceneLength: number,
): BrollEntry[] => slots.map((s) => (s.id === slot.id ? normalizeEntry(slot, sceneLength) : s));

/** One scene changed by `change`; the other scenes stay as they are. */
export const withSceneChanged = (
  clip: Clip,
  sceneId: string,
  change: (scene: DisplayScene) => DisplayScene,
): Clip => ({
  ...clip,
  scenes: clip.scenes.map((s) => (s.id === sceneId ? change(s) : s)),
});

/** Every scene of the clip marked approved. */
export const withAllScenesApproved = (clip: Clip): Clip => ({
  ...clip,
  scenes: clip.scenes.map((s) => ({ ...s, status: "approved" as const })),
});

/** The clip's own settings (over the channel's) changed; none left removes the record. */
export function withClipTopUp(
  clip: Clip,
  change: (topUp: ClipTopUp | undefined) => ClipTopUp | undefined,
): Clip {
  const next = { ...clip };
  const topUp = change(clip.topUp);
  if (topUp) next.topUp = topUp;
  else delete next.topUp;
  return next;
}

/** A scene's slots cut its speaker out (or not); a cut-out is never also a bubble. */
export const withSceneMatte = (
  slots: readonly BrollEntry[],
  sceneId: string,
  on: boolean,
): BrollEntry[] =>
  slots.map((s) =>
    s.sceneId === sceneId ? { ...s, matte: on, ...(on ? { bubble: false } : {}) } : s,
  );

/** The clip's b-roll slots replaced whole. */
export const withBrollSlots = (clip: Clip, slots: readonly BrollEntry[]): Clip => ({
  ...clip,
  broll: [...slots],
});

/**
 * The clip's b-roll slots as `change` makes them of the slots it has now: the stored ones fitted
 * to its scenes, with the empty slots of scenes that have none yet.
 */
export const withBrollChanged = (
  clip: Clip,
  footage: readonly FootageItem[],
  change: (slots: BrollEntry[]) => BrollEntry[],
): Clip => withBrollSlots(clip, change(clipBrollEntries(clip, footage)));

/** A card as the clip stores it, read as it is: the card editors check each field they use. */
export const storedCards = (clip: Clip): CardRecord[] => clip.cards ?? [];

/** The clip's cards as `change` makes them of the stored ones. */
export const withCardsChanged = (
  clip: Clip,
  change: (cards: CardRecord[]) => CardRecord[],
): Clip => ({ ...clip, cards: change(storedCards(clip)) });

const captionEditsOf = (clip: Clip): CaptionEdit[] =>
  (Array.isArray(clip.captionEdits) ? clip.captionEdits : []) as CaptionEdit[];

/** A subtitle line's new text kept with the clip's other caption edits. */
export const withCaptionEdit = (clip: Clip, edit: CaptionEdit, original: string): Clip =>
  withCaptionEdits(clip, recordCaptionEdit(captionEditsOf(clip), edit, original));

/** The caption edits over a line's words dropped: the line shows what was said again. */
export const withLineReverted = (
  clip: Clip,
  line: { sourceId: string; firstWord: number; lastWord: number },
): Clip =>
  withCaptionEdits(
    clip,
    captionEditsOf(clip).filter(
      (e) =>
        !(
          e.sourceId === line.sourceId &&
          e.firstWord <= line.lastWord &&
          e.lastWord >= line.firstWord
        ),
    ),
  );
