// The page level the screens stand on: the flow and theme contexts, paths and steps, layout, the
// step gate and the navigation's vocabulary. The shell that draws the screens is in ../root.
export { AI_MODE_EVENT, checkAiSource, startupAiSourceCheck, type AiChoice } from "./aiSourceCheck";
export {
  channelStyleLink,
  DEFAULT_STYLE_SECTION,
  isStyleSection,
  PREVIEW_SECTIONS,
  searchStyleCards,
  STYLE_CARDS,
  STYLE_SECTIONS,
  styleCard,
  styleCardElementId,
  styleSearchTerms,
  styleSectionFor,
  type StyleCard,
  type StyleSection,
} from "./channelStyleIndex";
export { BEFORE_CLOSE_HOOK, installBeforeCloseHook } from "./closeFlush";
export { BOUNDARY_TEXTS, ErrorBoundary, FailureScreen } from "./ErrorBoundary";
export {
  anyJobRunning,
  FlowProvider,
  useFlow,
  useFlowHost,
  type FlowValue,
  type Job,
  type JobKind,
  type JobStatus,
} from "./flow";
export {
  clipHasRender,
  GATE_TEXTS,
  gateFixLabel,
  raisedStep,
  reachedStep,
  stepGate,
  type GateDecision,
} from "./gate";
export { GateScreen } from "./GateScreen";
export { COMPACT_MIN_PX, NARROW_QUERY, useNarrow, WIDE_MIN_PX } from "./layout";
export { Brand, Layout, LAYOUT_TEXTS } from "./Layout";
export { SHELL_TEXTS } from "./loading";
export { pendingLeave, releasePendingLeave, setPendingLeave } from "./leaveGuard";
export { NOTICE_TEXTS } from "./notices";
export {
  channelPath,
  HOME_PATH,
  projectIdOfPath,
  projectPath,
  projectStepPath,
  SETTINGS_PATH,
  settingsPath,
  stepOfPath,
  type ChannelPage,
} from "./paths";
export {
  clampStep,
  furthestStep,
  isMusicCut,
  isWizardStep,
  projectSteps,
  recordedStep,
  startStep,
  STEP_TEXTS,
  stepLabel,
  stepNumber,
  WIZARD_STEPS,
  type WizardStep,
} from "./steps";
export {
  applySavedTheme,
  applyTheme,
  readSavedTheme,
  THEME_KEY,
  ThemeProvider,
  THEMES,
  useTheme,
  type Theme,
} from "./theme";
export { projectUndoAction, type UndoAction } from "./undoKeys";
export { MAKER_SHORT_NAME, NAV, stepName } from "./vocabulary";
