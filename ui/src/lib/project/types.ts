// Shapes of the two documents the page owns: the channel list (`channels.json`) and one project
// (`project.json`). The back end stores them without looking inside, so these types are the only
// description of what is on disk. Keys are camelCase; optional keys are left out, never null.
// A clip's sub-records (finish, music, renders, versions, dubs…) are described in records.ts,
// whose schemas the store's door checks them with; the board's and voice-over's inner plans
// stay open here and are narrowed by the modules that own them.

import type { Transcript as BridgeTranscript } from "../../bridge/commands.gen";
import type { JsonRecord } from "../json/record";
import type {
  BrollRecord,
  CardRecord,
  ClipColorRecord,
  ClipFinish,
  ClipMusicRecord,
  ClipTightness,
  ClipTopUp,
  DubRecord,
  ExportOverride,
  FreezeRecord,
  RenderRecord,
  RenderVersionRecord,
  SfxPlacement,
  VoiceFxRecord,
} from "./records";

export type { ClipTightness, RenderRecord, SfxPlacement } from "./records";

/** Current schema version of both documents; every save writes it. */
export const SCHEMA_VERSION = 4;

export type Tone = "plain" | "blue" | "purple" | "cyan" | "green" | "red" | "orange";
export type StatusTone = "plain" | "blue" | "purple" | "cyan" | "green" | "red";

export type Ratio = "9:16" | "1:1" | "4:5" | "16:9";
export type Speaker = "self" | "ai-voice" | "mixed";
export const START_MODES = [
  "script",
  "footage",
  "footage-vo",
  "longform",
  "voiceover",
  "pasted-script",
] as const;
export type StartMode = (typeof START_MODES)[number];
export type StoryMode = "speech" | "footage-vo" | "music";
export type LengthPreset = 15 | 30 | 60 | 90 | "custom" | "auto";

export const WIZARD_STEPS = [
  "script",
  "footage",
  "story",
  "storyboard",
  "finish",
  "render",
  "export",
] as const;
export type WizardStep = (typeof WIZARD_STEPS)[number];

/** Open record: known keys are typed, the rest belongs to the feature that writes it. */
export type Open = JsonRecord;

export interface TextTag {
  text: string;
  tone: Tone;
}

// ---------------------------------------------------------------------------------------------
// Channel

export interface SubtitleStyle extends Open {
  font: string;
  size: number;
  color: string;
  outline: string;
  position: string;
  lineBreak: "word" | "phrase" | "sentence" | string;
  emphasis: string;
}

export interface HookStyle extends Open {
  length: number;
  effect: string;
  dimBackground: boolean;
  font: string;
}

/**
 * The channel's logo: its file, and where and how it shows once placed. A logo just picked has
 * no placement yet (its readers fall back to theirs), and the brand kit adds its own fields.
 */
export interface BrandLogo extends Open {
  file?: string;
  path?: string;
  src?: string;
  corner?: string;
  opacity?: number;
}

export interface BrandStyle extends Open {
  color: string;
  logo?: BrandLogo;
  colorGrade: string;
  music: string;
}

export interface ChannelStyle extends Open {
  theme: string;
  subtitle: SubtitleStyle;
  hook: HookStyle;
  brand: BrandStyle;
  defaultRatio: Ratio;
  defaultLengthSec: number;
  animationTheme?: unknown;
  animationCast?: unknown;
  export?: Open;
  brandKit?: unknown;
}

export interface ChannelProfile {
  about: string;
  audience: string[];
  tone: string[];
  bannedWords: string;
  /** A hook style id; absent means `auto`. */
  hookType?: string;
  masterPrompt: string;
}

export interface ChannelVoice extends Open {
  voiceId: string;
  speed: string;
  dubLanguages: string[];
  provider?: string;
  model?: string;
  style?: string;
}

export interface Beat {
  id: string;
  kind: string;
  label: string;
  durationSec: number;
}

export interface StructureTemplate {
  id: string;
  name: string;
  approxSec: number;
  summary?: string;
  learned?: boolean;
  beats: Beat[];
}

export interface EditingRules extends Open {
  removeFillers: boolean;
  fillerWords: string[];
  removeSilence: boolean;
  silenceThresholdSec: number;
  bestTake: boolean;
  keepLaughter: boolean;
  stabilize?: unknown;
}

export interface LearnedRule {
  id: string;
  text: string;
  detail?: string;
  enabled: boolean;
}

export interface Channel extends Open {
  id: string;
  name: string;
  initials: string;
  color: [string, string];
  style: ChannelStyle;
  profile: ChannelProfile;
  voice: ChannelVoice;
  structureTemplates: StructureTemplate[];
  defaultTemplateId: string;
  rules: EditingRules;
  learnedRules: LearnedRule[];
  sttEngine?: string;
}

/** What `channels.json` holds inside its envelope. */
export interface ChannelList {
  channels: Channel[];
  activeChannelId: string;
}

// ---------------------------------------------------------------------------------------------
// Project

export interface Brief {
  topic: string;
  note: string;
  lengthPreset: LengthPreset;
  customLengthSec: number;
  ratio: Ratio;
  speaker: Speaker;
  /** The clip type a stored brief may hold (`custom:<text>` beside its own label), unread here. */
  kind?: unknown;
  kindLabel?: unknown;
}

export interface ProjectOverride extends Open {
  speaker?: Speaker;
  lengthSec?: number | "auto";
  ratios?: Ratio[];
  note?: string;
  /** The project's own tone words (the script step keeps a list; one word reads the same). */
  tone?: string | string[];
  voiceSpeed?: string;
}

export interface ScriptLine {
  beatId: string;
  tag: string;
  tone: Tone;
  meta?: string;
  metaTag?: TextTag;
  text: string;
  writing?: boolean;
}

export interface TranscriptLine {
  t: string;
  parts: { text: string; filler?: true }[];
}

/** The imported source of a footage item: probe facts plus the preview images. */
export interface FootageMedia extends Open {
  path: string;
  hash: string;
  width: number;
  height: number;
  durationSec: number;
  hasAudio: boolean;
  poster?: string;
  filmstrip?: string[];
}

export type TranscriptStatus = "queued" | "running" | "done" | "error" | "paused" | "no-audio";
export type SourceState = "ok" | "missing" | "changed";

export interface FootageVisual extends Open {
  kind: string;
  speechSec: number;
  words: number;
  description?: string;
  tags?: string[];
  shot?: string;
  source?: "ai" | "user" | "heuristic";
  confidence?: "high" | "low";
  descKey?: string;
  best?: { start: number; end: number };
  kindByUser?: boolean;
}

export interface FootageItem extends Open {
  id: string;
  name: string;
  duration: string;
  note: string;
  beatTag: TextTag;
  media: FootageMedia;
  transcriptStatus: TranscriptStatus;
  transcriptError?: string;
  /** The back end's job while the transcription runs, so a page opened later can find it. */
  transcriptJob?: string;
  transcribing?: number;
  transcriptModel?: string;
  transcriptPrompt?: string;
  transcript?: TranscriptLine[];
  sttEngine?: string;
  sourceState: SourceState;
  summary?: string;
  visual?: FootageVisual;
  credit?: string;
}

export interface StoryShot {
  label: string;
  /** A longer label (the clip's name under a time range, what a missing shot needs). */
  hint?: string;
  gradient?: string;
  poster?: string;
  /** No footage shows this part yet. */
  missing?: boolean;
  /** The frame to show: the clip and the time in it. */
  at?: { clipId: string; t: number };
}

export interface StoryOption extends Open {
  id: string;
  kind: string;
  tone: Tone;
  durationSec: number;
  title: string;
  shortTitle: string;
  shots: StoryShot[];
  coverage: { text: string; level: "ok" | "warn" };
  outline: { k: string; v: string }[];
  selected: boolean;
  ratios: Ratio[];
  concept?: Open;
}

export interface Highlight extends Open {
  id: string;
  sourceId: string;
  firstPhraseId: string;
  lastPhraseId: string;
  start: number;
  end: number;
  score: number;
  stop: number;
  content: number;
  engage: number;
  capNotes?: string;
  title?: string;
  hookLine?: string;
  reason?: string;
  selected?: boolean;
}

export type SceneStatus = "review" | "approved" | "revising";

export interface SceneOptions extends Open {
  subtitles: boolean;
  broll: boolean;
  matte: boolean;
  zoom: boolean;
  zoomPoints?: unknown[];
}

/** A storyboard scene as the screen shows it. */
export interface DisplayScene extends Open {
  id: string;
  kind: string;
  tone: Tone;
  start: string;
  end: string;
  text: string;
  status: SceneStatus;
  tags: TextTag[];
  framing: string;
  options: SceneOptions;
  chat: { from: "user" | "ai"; text: string }[];
}

/** A scene of a footage clip's cut plan: which transcript phrases it keeps. */
export interface BoardScene extends Open {
  id: string;
  beat: string;
  kind?: string;
  keepPhraseIds: string[];
  note?: string;
  coldOpenOf?: string;
}

export interface RemovedBoardScene {
  scene: BoardScene;
  ui?: DisplayScene;
  index: number;
  at: number;
}

export interface Board extends Open {
  scenes: BoardScene[];
  plans: unknown[];
  totalSec: number;
  warnings: string[];
  reshoots?: unknown[];
  removed?: RemovedBoardScene[];
  fadeMs?: number;
  cutKey?: string;
}

/** A scene's voice line, as the voice step stores it: the file, its length and what it was made from. */
export interface SceneVoice extends Open {
  path: string;
  durationSec?: number;
  /** The words, voice and speed it was voiced from: a scene whose key differs is voiced again. */
  key?: string;
  provider?: string;
  alignment?: unknown;
}

/**
 * A scene of a voice-over board as stored: the line, its picture (or shots) and its voice. Every
 * scene the flows write has an id; the readers that draw or render a board still check each key
 * (`boardScenes` of lib/edl/voiceover), as older documents may lack one.
 */
export interface VoiceoverScene extends Open {
  id: string;
  beat?: string;
  kind?: string;
  text?: string;
  highlights?: string[];
  query?: string;
  /** Where the picture comes from when it is found: "stock", "own", "card", "screen", … */
  visualHint?: string;
  /** The picture (a `SceneVisual` of lib/visuals), checked where it is read. */
  visual?: unknown;
  shots?: Open[];
  holdSec?: number;
  voice?: SceneVoice;
  selfVoice?: boolean;
  subtitles?: boolean;
}

export interface VoiceoverBoard extends Open {
  scenes: VoiceoverScene[];
  gapSec: number;
  tailSec: number;
  warnings: string[];
  createdAt: number;
  fromFootage?: boolean;
  montage?: unknown;
  beatCut?: {
    track: unknown;
    bpm: number;
    beatsPerShot: number;
    shots: unknown[];
    totalSec: number;
  };
  ambience?: number;
  screenFrame?: unknown;
}

/** A keyword of the clip's own list, as lib/popups writes it (its `PopupKeyword`). */
export interface KeywordPopup extends Open {
  id: string;
  sceneId: string;
  offsetSec: number;
  word: string;
  text: string;
  ai?: boolean;
  /** null: the creator took the emoji away. */
  emoji?: string | null;
  emojiAt?: "before" | "after";
}

export interface Clip extends Open {
  id: string;
  storyOptionId: string;
  title: string;
  ratios: Ratio[];
  scenes: DisplayScene[];
  board?: Board;
  voiceover?: VoiceoverBoard;
  hookText?: string;
  cover?: { line1: string; line2: string; accent?: string };
  keywords?: KeywordPopup[];
  finish?: ClipFinish;
  sfx?: SfxPlacement[];
  music?: ClipMusicRecord;
  voiceFx?: VoiceFxRecord[];
  freezes?: FreezeRecord[];
  cards?: CardRecord[];
  broll?: BrollRecord[];
  color?: ClipColorRecord;
  export?: ExportOverride;
  tightness?: ClipTightness;
  topUp?: ClipTopUp;
  renders?: Partial<Record<Ratio, RenderRecord>>;
  versions?: RenderVersionRecord[];
  renderVersion?: number | null;
  dubs?: DubRecord[];
  postCaption?: { caption: string; hashtags: string[]; at: number; stale?: boolean };
  pastedScript?: string;
  /** What the store's door found unreadable in the sub-records, as it was, by its place. */
  setAside?: JsonRecord;
}

export interface ParkedStory {
  storyOptions: StoryOption[];
  clips: Clip[];
}

export interface Project extends Open {
  id: string;
  channelId: string;
  title: string;
  draft?: boolean;
  step: number;
  updated: string;
  status: { text: string; tone: StatusTone };
  startMode: StartMode;
  storyMode?: StoryMode;
  parkedStories?: Partial<Record<StoryMode, ParkedStory>>;
  thumb: string;
  brief: Brief;
  override: ProjectOverride;
  templateId: string;
  beats: Beat[];
  aiBeats?: boolean;
  script: ScriptLine[];
  pastedScript?: string;
  scriptMontage?: { role: "narration" | "directions"; pace: "auto" | number };
  footage: FootageItem[];
  lastFootageNo?: number;
  storyOptions: StoryOption[];
  highlights?: Highlight[];
  highlightChoice?: Open;
  clips: Clip[];
  /** The renders the back end runs for the project, so a page opened later can find them. */
  renderJobs?: RenderJobMark[];
}

/**
 * A render that was started: the job's id and what it renders. Once the file is handed over,
 * `pending` holds where the result goes and the record the file's facts complete.
 */
export interface RenderJobMark {
  id: string;
  label: string;
  target: string;
  startedAt: number;
  pending?: {
    clipId: string;
    ratio: Ratio;
    lang?: string;
    outPath: string;
    /** The record without the file's facts (path, length, frame, size). */
    record: Partial<RenderRecord>;
  };
}

// ---------------------------------------------------------------------------------------------
// Speech (word-timed transcripts from the back end)

export interface Word {
  text: string;
  start: number;
  end: number;
  type?: "word" | "spacing" | "audio_event";
  speakerId?: string;
}

/**
 * A transcript as the project keeps it: the back end's (`media_transcribe`) with its words in the
 * page's form, a language always set, and the model and prompt that older projects lack.
 */
export type Transcript = Pick<BridgeTranscript, "duration"> &
  Partial<Pick<BridgeTranscript, "model">> & {
    language: string;
    prompt?: string | null;
    words: Word[];
  };
