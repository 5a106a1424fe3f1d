// What the page's start (the shell: store, providers, routes, navigation) takes from the bridge,
// named one by one. The shell imports from here, never from the index: every client the index
// re-exports would otherwise travel in the start-up chunk as soon as two screens share it.
export {
  AI_CREDITS_EVENT,
  aiLocalStatus,
  aiSetBrain,
  aiSetLocalBrain,
  aiSetMode,
  aiStatus,
} from "./ai";
export { analyticsClear, analyticsTrack } from "./analytics";
export { crashBreadcrumb, crashReport, type CrashReport } from "./crash";
export { errorText } from "./errors";
export { subscribe } from "./events";
export { isInShell } from "./internals";
export {
  customEndpointsInUse,
  rorovAvatar,
  rorovDevSignIn,
  rorovGetEndpoints,
  rorovRefresh,
  rorovSignInPoll,
  rorovSignInStart,
  rorovSignOut,
  rorovStatus,
  type RorovAccountStatus,
  type RorovSignInPoll,
  type RorovSignInStart,
} from "./rorov";
export {
  storeDeleteProject,
  storeEmptyTrash,
  storeOpenKeptFolder,
  storeListProjects,
  storeProjectDir,
  storeReadChannels,
  storeTrashInfo,
  storeWriteChannels,
  storeWriteProject,
  type DeleteReport,
  type LoadError,
  type SaveReply,
  type TrashInfo,
} from "./store";
