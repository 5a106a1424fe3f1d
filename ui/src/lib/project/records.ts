// The sub-records a clip keeps in `project.json`, each described once: its type is inferred from
// the schema that the store's door checks it with (`readClipRecords`), so the edits and the
// readers work on the shape that was checked. The schemas check JSON kinds and the ids a reader
// needs to use an entry; value rules (ranges, known kinds, whole numbers) stay with the reader
// that owns the record, so a value a later build adds is still read as the reader reads it today.
// Every object is loose: keys the page does not know are kept as they were saved.
import { z } from "../../bridge/zod";

// The members a record's type names: the ones described. The schemas are loose, so the members
// they do not name are kept on the stored object, unread; a type of the page (an interface of a
// reader) is then assignable to the record it writes. A record whose members its owner reads
// is an `object` here, which any record the owner writes is.
type Described<T> = {
  [K in keyof T as string extends K ? never : number extends K ? never : K]: T[K];
};
export type Known<T> = T extends readonly (infer I)[]
  ? Known<I>[]
  : T extends Record<string, unknown>
    ? keyof Described<T> extends never
      ? unknown extends T[string]
        ? object
        : { [key: string]: Known<T[string]> }
      : { [K in keyof Described<T>]: Known<Described<T>[K]> }
    : T;
/** The type of a stored record, from its description. */
export type Stored<S extends z.ZodMiniType> = Known<z.infer<S>>;

const text = () => z.optional(z.string());
const num = () => z.optional(z.number());
const flag = () => z.optional(z.boolean());
const texts = () => z.optional(z.array(z.string()));
/** A record whose members its owner reads (a sound reference, a card's spec…). */
const open = () => z.record(z.string(), z.unknown());
/** A text or a list of texts: the project's and clip's own words read either way. */
const words = () => z.optional(z.union([z.string(), z.array(z.string())]));

// ---------------------------------------------------------------------------------------------
// Sounds

/** A stored sound: `builtin`, `bundled` or `file`, read by `readSoundRef` of lib/sound. */
export const soundRefRecord = z.looseObject({
  kind: z.string(),
  sound: text(),
  id: text(),
  path: text(),
  name: text(),
  libraryId: text(),
  durationSec: num(),
  credit: text(),
});
export type SoundRefRecord = Stored<typeof soundRefRecord>;

/** A sound placed on a scene; its anchor (`start`, `offset`, `word`) is read by `clipPlacements`. */
export const sfxPlacementRecord = z.looseObject({
  id: z.string(),
  sceneId: z.string(),
  ref: soundRefRecord,
  /** `start`, `offset` by `sec`, or a `word` of a `source` `at` a time. */
  anchor: z.looseObject({ type: z.string(), sec: num(), source: text(), at: num(), text: text() }),
  volume: num(),
  ai: flag(),
});
export type SfxPlacement = Stored<typeof sfxPlacementRecord>;

// ---------------------------------------------------------------------------------------------
// Finish

/**
 * What the clip changes of its channel's finish: the bumpers and logo switched, the sounds
 * (off, density, keys removed, a cut's own sound), the transitions (style, kind, per cut and
 * which the AI chose), the keyword pop-ups' own settings and the freeze switch.
 */
export const clipFinishRecord = z.looseObject({
  intro: flag(),
  outro: flag(),
  logo: flag(),
  sfxOff: flag(),
  sfxDensity: text(),
  sfxSkip: texts(),
  cutSfx: z.optional(z.record(z.string(), soundRefRecord)),
  transitions: text(),
  transitionKind: text(),
  transitionAt: z.optional(z.record(z.string(), z.string())),
  transitionAi: texts(),
  keywordPopup: z.optional(
    z.looseObject({
      enabled: flag(),
      look: text(),
      sound: z.optional(z.nullable(open())),
      frequency: text(),
      emoji: text(),
      motion: text(),
      place: text(),
    }),
  ),
  freeze: flag(),
});
export type ClipFinish = Stored<typeof clipFinishRecord>;

/** The clip's music: absent for the channel's, `none`, or a `track` with the AI's reason. */
export const clipMusicRecord = z.looseObject({
  mode: text(),
  trackId: text(),
  ai: z.optional(z.looseObject({ mood: text(), reason: text() })),
});
export type ClipMusicRecord = Stored<typeof clipMusicRecord>;

/** A voice effect over part of a scene. */
export const voiceFxRecord = z.looseObject({
  id: z.string(),
  sceneId: z.string(),
  effect: z.string(),
  span: z.optional(z.looseObject({ source: z.string(), start: z.number(), end: z.number() })),
  text: text(),
  ai: flag(),
});
export type VoiceFxRecord = Stored<typeof voiceFxRecord>;

/** A freeze frame with its callout. */
export const freezeRecord = z.looseObject({
  id: z.string(),
  sceneId: z.string(),
  offsetSec: num(),
  durationSec: num(),
  text: text(),
  arrow: z.optional(z.looseObject({ x: z.number(), y: z.number() })),
  ai: flag(),
});
export type FreezeRecord = Stored<typeof freezeRecord>;

/** A graphic card on a scene; its spec is read by `normalizeCardSpec` of lib/cards. */
export const cardRecord = z.looseObject({
  id: z.string(),
  sceneId: z.string(),
  offsetSec: num(),
  spec: open(),
  fallback: flag(),
});
export type CardRecord = Stored<typeof cardRecord>;

/** A b-roll slot the creator or the automatic pick filled, read by lib/broll's `readEntry`. */
export const brollRecord = z.looseObject({
  id: text(),
  sceneId: text(),
  keyword: text(),
  query: text(),
  offsetSec: num(),
  durationSec: num(),
  zoom: num(),
  matte: flag(),
  bubble: flag(),
  line: text(),
  skip: flag(),
  /** The picture found for it: stock (by its key), the creator's own clip (from a time) or a file. */
  asset: z.optional(
    z.looseObject({
      kind: text(),
      path: text(),
      key: text(),
      sourceId: text(),
      fileStart: num(),
    }),
  ),
});
export type BrollRecord = Stored<typeof brollRecord>;

/** The clip's colour: sliders, preset, look and its strength, vignette and grain. */
export const clipColorRecord = z.looseObject({
  preset: text(),
  brightness: num(),
  contrast: num(),
  saturation: num(),
  temperature: num(),
  sharpness: num(),
  look: text(),
  strength: num(),
  vignette: flag(),
  grain: flag(),
});
export type ClipColorRecord = Stored<typeof clipColorRecord>;

/** The clip's own file settings over the channel's (`validExportFields` keeps the allowed ones). */
export const exportOverrideRecord = z.looseObject({
  resolution: num(),
  fps: z.optional(z.union([z.number(), z.string()])),
  quality: text(),
  codec: text(),
});
export type ExportOverride = Stored<typeof exportOverrideRecord>;

/** The clip's own settings over the project's and channel's (the layers of `effectiveSettings`). */
export const clipTopUpRecord = z.looseObject({
  note: text(),
  coldOpen: flag(),
  subtitles: flag(),
  lengthSec: z.optional(z.union([z.number(), z.literal("auto")])),
  ratios: words(),
  audience: words(),
  tone: words(),
  masterPrompt: text(),
  bannedWords: text(),
  templateId: text(),
  speaker: text(),
  voiceId: text(),
  voiceSpeed: text(),
  theme: text(),
  hookType: text(),
});
export type ClipTopUp = Stored<typeof clipTopUpRecord>;

// ---------------------------------------------------------------------------------------------
// Tightness

const wordSpan = {
  sourceId: z.string(),
  firstWord: z.number(),
  lastWord: z.number(),
};

/** A cut the creator (or a helper acting for them) made by hand. */
export const manualCutRecord = z.looseObject({
  ...wordSpan,
  text: z.string(),
  /** `me` when absent; also `filler`, `retake`, `ai`. */
  by: text(),
  reason: text(),
  /** A cut of a sound between words (dead air): the source times it removes. */
  sound: z.optional(z.looseObject({ start: z.number(), end: z.number() })),
});
export type ManualCut = Stored<typeof manualCutRecord>;

/** A span the AI smoothing step decided to drop. */
export const smoothDropRecord = z.looseObject({
  ...wordSpan,
  sceneId: text(),
  text: text(),
  kind: text(),
  reason: text(),
});
export type SmoothDrop = Stored<typeof smoothDropRecord>;

/** A sentence the AI trim step dropped. */
export const trimDropRecord = z.looseObject({
  phraseId: z.string(),
  sceneId: text(),
  text: text(),
  reason: text(),
});
export type TrimDrop = Stored<typeof trimDropRecord>;

/** The cutting parameters a clip changes at its own level (`levelParams` keeps the valid ones). */
export const cutTweaksRecord = z.looseObject({
  silenceSec: num(),
  deadAirSec: num(),
  leadPadSec: num(),
  tailPadSec: num(),
  minSegmentSec: num(),
  crossfadeMs: num(),
  fillers: text(),
  stutters: text(),
  breaths: flag(),
});
export type CutTweaks = Stored<typeof cutTweaksRecord>;

/** How tight a footage clip is cut, and what the creator and the AI cut or kept by hand. */
export const clipTightnessRecord = z.looseObject({
  level: z.number(),
  tweaks: z.optional(cutTweaksRecord),
  keep: texts(),
  manual: z.optional(z.array(manualCutRecord)),
  smooth: z.optional(
    z.looseObject({ dropped: z.array(smoothDropRecord), reply: text(), at: z.number() }),
  ),
  trim: z.optional(
    z.looseObject({
      targetSec: z.number(),
      dropped: z.array(trimDropRecord),
      reply: text(),
      at: z.number(),
    }),
  ),
});
export type ClipTightness = Stored<typeof clipTightnessRecord>;

// ---------------------------------------------------------------------------------------------
// Renders, versions and dubs

/** The one-line summary of a render's review. */
export const reviewCheckRecord = z.looseObject({
  tone: z.string(),
  line: z.string(),
  details: z.optional(z.array(z.string())),
});

/**
 * A finished render of one size: its file, the file's facts and what it was made from. A render
 * is known by its file alone (a dub's render may hold nothing else): the file is what the
 * versions keep and the clean-up must not delete while a record names it.
 */
export const renderRecord = z.looseObject({
  outPath: z.string(),
  durationSec: num(),
  width: num(),
  height: num(),
  size: num(),
  /** How many caption cues it carries (older renders: whether it carries any). */
  captions: z.optional(z.nullable(z.union([z.number(), z.boolean()]))),
  fps: num(),
  codec: text(),
  /** A picture of the render's own (the sample's built-in video). */
  poster: text(),
  introSec: num(),
  /** The music it was made with; older renders name the file alone, or `false` for none. */
  music: z.optional(
    z.union([z.null(), z.boolean(), z.string(), z.looseObject({ path: text(), file: text() })]),
  ),
  musicCredit: text(),
  sfxCredits: texts(),
  settingsKey: text(),
  finishKey: text(),
  renderKey: text(),
  check: z.optional(reviewCheckRecord),
  savedTo: text(),
  renderedAt: num(),
  stale: flag(),
});
export type RenderRecord = Stored<typeof renderRecord>;

/** A clip's renders by size; a size this build does not know is kept as saved. */
export const rendersRecord = z.record(z.string(), renderRecord);

/** How a dub line's voice was fitted to its span (lib/dub's `fitDub`). */
export const PLACEMENT_KINDS = ["fit", "slip", "tempo", "tempo-slip", "fast", "cut"] as const;

/** The part of a dub the page reads; the dub flows own the rest of its keys. */
export const dubRecord = z.looseObject({
  lang: z.string(),
  /** The translated lines: each over a span of the clip, with its Thai and its length budget. */
  segments: z.optional(
    z.array(
      z.looseObject({
        id: z.string(),
        start: z.number(),
        end: z.number(),
        source: z.string(),
        text: z.string(),
        budget: z.number(),
      }),
    ),
  ),
  hookText: text(),
  /** The storyboard it was translated from, and when. */
  basis: text(),
  at: num(),
  voice: z.optional(z.looseObject({ provider: text(), voiceId: text(), voiceName: text() })),
  captions: text(),
  originalGain: num(),
  style: text(),
  model: text(),
  warnings: texts(),
  /** The voiced track: its file and where each line's voice sits in it (lib/dub's `fitDub`). */
  track: z.optional(
    z.nullable(
      z.looseObject({
        path: text(),
        placements: z.optional(
          z.array(
            z.looseObject({
              id: z.string(),
              at: z.number(),
              tempo: z.number(),
              length: z.number(),
              maxDur: num(),
              slip: z.number(),
              kind: z.enum(PLACEMENT_KINDS),
            }),
          ),
        ),
      }),
    ),
  ),
  renders: z.optional(rendersRecord),
});
export type DubRecord = Stored<typeof dubRecord>;

// The sub-records that a version keeps of the clip, as the clip keeps them.
const settingShape = {
  music: z.optional(clipMusicRecord),
  finish: z.optional(clipFinishRecord),
  sfx: z.optional(z.array(sfxPlacementRecord)),
  voiceFx: z.optional(z.array(voiceFxRecord)),
  freezes: z.optional(z.array(freezeRecord)),
  tightness: z.optional(clipTightnessRecord),
  topUp: z.optional(clipTopUpRecord),
};

/** One kept version of a clip's renders, with the settings that made them. */
export const renderVersionRecord = z.looseObject({
  n: z.number(),
  keptAt: num(),
  renders: z.optional(rendersRecord),
  /** The Thai lines of the change that replaced this version. */
  changedAfter: texts(),
  settings: z.optional(z.looseObject({ title: text(), hookText: text(), ...settingShape })),
});
export type RenderVersionRecord = Stored<typeof renderVersionRecord>;

// ---------------------------------------------------------------------------------------------
// The clip

/** Every sub-record of a clip the door checks, under its key. */
export const clipRecords = z.looseObject({
  ...settingShape,
  cards: z.optional(z.array(cardRecord)),
  broll: z.optional(z.array(brollRecord)),
  color: z.optional(clipColorRecord),
  export: z.optional(exportOverrideRecord),
  renders: z.optional(rendersRecord),
  versions: z.optional(z.array(renderVersionRecord)),
  renderVersion: z.optional(z.nullable(z.number())),
  dubs: z.optional(z.array(dubRecord)),
  setAside: z.optional(open()),
});
