// Footage cut engine: tightness levels and cut options, dropped words and stutters, the ranges of
// a board, breath marks, b-roll slots, the timeline map, cold opens, re-planning, board edits
// and the cut tools of the flow context.

export type {
  BoardPlan,
  BrollIdea,
  BrollSlot,
  CutOptions,
  CutParams,
  CutRange,
  FillerMode,
  LevelNumber,
  ManualCut,
  OwnFootageSpan,
  PlanScene,
  PlanSpeech,
  SceneVisual,
  ScenePlan,
  SmoothDrop,
  SourceTranscript,
  SpeechEnergy,
  StutterMode,
  TightnessLevel,
  TranscriptMap,
  TrimDrop,
  WordSpan,
} from "./types";

export {
  DEFAULT_LEVEL,
  MIN_LEAD_PAD_SEC,
  MIN_TAIL_PAD_SEC,
  TIGHTNESS_LEVELS,
  clipCutOptions,
  clipLevel,
  cutKeyOf,
  cutOptions,
  isLevel,
  levelParams,
  manualCutsOf,
  manualKey,
  planKey,
  smoothDropsOf,
  tightnessLevel,
  trimDropsOf,
} from "./levels";
export type { ClipLevel, CutOptionsInput } from "./levels";

export { energyTrack, levelAt, loudLevel, percentile, quietLevel } from "./energy";
export type { EnergyTrack } from "./energy";

export { findStutters, letters } from "./stutters";
export type { Stutter } from "./stutters";

export { detectCuts, dropIsWordSafe, sourceDrops } from "./drops";
export type { DropKind, SoundCut, SourceDrops, WordDrop } from "./drops";

export { prepareSource, sourceCache } from "./source";
export type { CutSource } from "./source";

export {
  END_TAIL_SEC,
  enforceMinSegments,
  keptWords,
  mergeRanges,
  rangesOfPick,
  sceneRanges,
  snapPoint,
} from "./ranges";
export type { Pick, WorkRange } from "./ranges";

export { breathMarks, expectedWordSec } from "./breath";
export type { BreathMark } from "./breath";

export { createPlanner, planBoard, scenePhraseIds } from "./plan";
export type { PlanContext, Planner } from "./plan";

export { SLOT_MAX_SEC, SLOT_MIN_SEC, isProtectedScene, keywordScore } from "./broll";

export { timelineMap } from "./timeline";
export type { SourcePoint, TimelineMap } from "./timeline";

export {
  COLD_OPEN_NOTE,
  coldOpenGap,
  coldOpenMinGap,
  coldOpenScene,
  coldOpenScore,
  insertColdOpen,
  isColdOpen,
  pickColdOpen,
  withoutColdOpens,
} from "./coldOpen";
export type { ColdOpenGap, ColdOpenLine, ColdOpenRequest } from "./coldOpen";

export {
  clock,
  defaultDisplayScene,
  displayScene,
  invalidateOutputs,
  kindFromBeat,
  kindTone,
  needsReplan,
  planClip,
  replanClip,
} from "./replan";
export type { ReplanContext } from "./replan";

export {
  ADDED_SCENE_NOTE,
  DEFAULT_BEAT,
  MOVED_LINES_NOTE,
  addScene,
  moveLines,
  moveScene,
  removeScene,
  restoreScene,
  sceneNumbersOfPhrases,
} from "./edits";
export type { NewScene } from "./edits";

export { SMOOTH_DONE, TRIM_DONE, createCutTools, mergeManualCuts, restoreCutIn } from "./tools";
export type {
  CutJob,
  CutJobKind,
  CutToolDeps,
  CutTools,
  RestorableCut,
  SmoothRequest,
  SmoothResult,
  TrimRequest,
  TrimResult,
} from "./tools";
