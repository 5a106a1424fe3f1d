// Shapes of the footage cut engine: cutting parameters, the options a plan is cut with, source
// ranges, scene and board plans, and the storyboard scene fields the planner reads.

import type { SpeechEnergy as BridgeSpeechEnergy } from "../../bridge/commands.gen";
import type { BoardScene, Transcript } from "../project/types";
import type { Phrase } from "../thai";

export type FillerMode = "none" | "clear";
export type StutterMode = "off" | "stutter" | "restart" | "repeat";

/** Cutting parameters of a level, under the keys that tweaks store. */
export interface CutParams {
  /** A pause this long (seconds) between two words is cut out. */
  silenceSec: number;
  /** Soft split length (seconds) for the short pauses inside a sentence; 0 = off. */
  deadAirSec: number;
  leadPadSec: number;
  tailPadSec: number;
  fillers: FillerMode;
  stutters: StutterMode;
  breaths: boolean;
  minSegmentSec: number;
  crossfadeMs: number;
}

export type LevelNumber = 1 | 2 | 3 | 4 | 5;

export interface TightnessLevel {
  level: LevelNumber;
  name: string;
  hint: string;
  params: CutParams;
}

/** A word span of one transcript: word indexes, inclusive. */
export interface WordSpan {
  sourceId: string;
  firstWord: number;
  lastWord: number;
}

/** The cuts by hand and the AI's drops, as a clip's tightness stores them. */
import type { ManualCut, SmoothDrop } from "../project/records";
export type { ManualCut, SmoothDrop, TrimDrop } from "../project/records";

/** Everything one plan is cut with. */
export interface CutOptions {
  level: LevelNumber;
  params: CutParams;
  leadPadSec: number;
  tailPadSec: number;
  removeFillers: boolean;
  fillerWords: readonly string[];
  removeSilence: boolean;
  silenceSec: number;
  deadAirSec: number;
  keepLaughter: boolean;
  stutters: StutterMode;
  minSegmentSec: number;
  crossfadeMs: number;
  wordSafe: boolean;
  /** Cut keys of filler, stutter and smoothing cuts the creator restored. */
  keep: readonly string[];
  smoothDrops: readonly SmoothDrop[];
  manual: readonly ManualCut[];
  /** Phrase ids the AI trim dropped (level 5 only). */
  trimDropped: readonly string[];
}

/** The speech-energy scan of a source as the back end answers it. */
/**
 * The speech energy scan as the planner reads it: the back end's record (`db`, one byte per hop,
 * value − 100 = dB; `zcr`, the zero-crossing rate per hop; both base64 on the wire), whose
 * tracks may also be decoded already, and whose zero crossings a stored scan may lack.
 */
export type SpeechEnergy = Pick<BridgeSpeechEnergy, "hopSec"> & {
  db: BridgeSpeechEnergy["db"] | ArrayLike<number>;
  zcr?: BridgeSpeechEnergy["zcr"] | ArrayLike<number>;
};

/** A transcript as the planner reads it: the words, the length and the energy scan if any. */
export type SourceTranscript = Transcript & { energy?: SpeechEnergy | null };

export type TranscriptMap = Readonly<Record<string, SourceTranscript | undefined>>;

export interface CutRange {
  source: string;
  start: number;
  end: number;
  beat?: string;
  quote?: string;
}

export interface OwnFootageSpan {
  /** Footage id of the creator's clip. */
  sourceId: string;
  start: number;
  end: number;
}

/** A moment of a scene where a picture covers the speech (output times of the clip). */
export interface BrollSlot {
  key: string;
  sceneId: string;
  start: number;
  end: number;
  keyword: string;
  query: string;
  /** The words the slot covers. */
  line: string;
  look?: "bubble";
  speed?: "slow" | "ramp" | "fast";
  /** Placed by the filler pass in a long stretch without pictures. */
  fill?: boolean;
  /** The creator's own clip shown in the slot. */
  own?: OwnFootageSpan;
}

export interface ScenePlan {
  sceneId: string;
  beat: string;
  ranges: CutRange[];
  outStart: number;
  outEnd: number;
  highlights: string[];
  brollSlots: BrollSlot[];
}

export interface BoardPlan {
  ranges: CutRange[];
  scenes: ScenePlan[];
  totalSec: number;
  missingPhraseIds: string[];
  level: LevelNumber;
  /** The crossfade at every cut (milliseconds). */
  fadeMs: number;
}

/** A stock b-roll idea of a storyboard scene. */
export interface BrollIdea {
  keyword: string;
  query?: string;
  look?: "bubble";
  speed?: "slow" | "ramp" | "fast";
  /** The idea's own length in seconds, when it asks for one. */
  durationSec?: number;
}

/** A picture clip of the creator's placed in a scene, with its source span. */
export interface SceneVisual {
  clipId: string;
  mode: "cutaway" | "main";
  keyword?: string;
  start?: number;
  end?: number;
}

/** The storyboard scene fields the planner reads. */
export interface PlanScene extends BoardScene {
  wordSpan?: WordSpan;
  captionHighlights?: string[];
  broll?: BrollIdea[];
  visuals?: SceneVisual[];
  onScreenText?: string;
}

/** The speech a board is planned from. */
export interface PlanSpeech {
  phrases: readonly Phrase[];
  transcripts: TranscriptMap;
}
