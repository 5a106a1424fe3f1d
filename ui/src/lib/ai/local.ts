// The local command-line agents (Claude Code, Codex) that answer with the user's own
// subscription: what the page says about them. The back end finds, installs, signs in and runs
// them; the commands are the bridge's.
export {
  aiLocalOpenInstall,
  aiLocalOpenLogin,
  aiLocalSetupStatus,
  aiLocalStatus,
  aiLocalTest,
  aiSetLocalBrain,
  type InstallMethod,
  type InstallMethodInfo,
  type LocalSetupStatus,
  type LocalStatus,
  type LocalTestResult,
  type LocalToolStatus,
} from "../../bridge";
export {
  LOCAL_TOOL_INFO,
  npmInstallCommand,
  type LocalToolInfo,
} from "../../bridge/shapes/aiCatalog";
