// Clip revision by request and render versions: the clip's digest for the AI, the fixed
// operations with their checks and Thai lines, applying them to the clip, the AI task
// `clip-revise`, the revise module of the flow, and keeping and restoring render versions.
export {
  LIMITS,
  clipDigest,
  clockText,
  digestText,
  requestMessage,
  type ClipDigest,
  type CueKind,
  type DigestCue,
  type DigestInput,
  type DigestScene,
} from "./digest";
export {
  FOOTAGE_ONLY,
  OP_NAMES,
  RECUT_OPS,
  VOICEOVER_ONLY,
  coverAccents,
  finalizeOps,
  isOpName,
  opChecker,
  opLine,
  opProblems,
  planCost,
  replySchema,
  type EditOp,
  type OpName,
  type OpOf,
  type PlanCost,
} from "./ops";
export { applyOps, type ApplyContext, type ApplyResult } from "./apply";
export {
  VERSIONS_KEPT,
  clipVersions,
  keepVersion,
  liveVersionNumber,
  pruneVersions,
  restoreVersion,
  serialQueue,
  unkeepVersion,
  withRevisedFrom,
  withoutRevisedFrom,
  versionLabel,
  versionOfPath,
  versionSettings,
  type RenderVersion,
  type VersionFiles,
} from "./versions";
export {
  CLIP_REVISE_EXPECTED_OUTPUT,
  CLIP_REVISE_INSTRUCTIONS,
  CLIP_REVISE_MAX_TOKENS,
  CLIP_REVISE_TASK,
  askRevision,
  clipReviseTask,
  createReviseModule,
  type ApplyOutcome,
  type ClipView,
  type ReviseDeps,
  type ReviseJob,
  type ReviseModule,
  type RevisionPlan,
} from "./revise";
export { finishSummary, type FinishItem, type FinishRow } from "./finishSummary";
