// Fitting a storyboard or a voice-over script to a target length.
export {
  DEFAULT_TARGET_SEC,
  chooseDrop,
  fitTarget,
  type DropCandidate,
  type FitTarget,
} from "./choose";
export {
  fitStoryboard,
  type DroppedLines,
  type StoryFitEngine,
  type StoryFitPlanner,
  type StoryboardFit,
  type StoryboardFitInput,
} from "./storyboard";
export { fitScript, type ScriptFit, type ScriptFitInput, type ScriptFitLine } from "./script";
export { storyFitSummary } from "./summary";
export { bodyLineScore, cutStoryFitEngine } from "./engine";
